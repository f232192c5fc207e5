/*
 * Joins a signed NF-e and its authorisation protocol into one nfeProc document. The two texts are
 * either already set or built here: the NF-e is read from its file, and the protocol comes from a
 * receipt answer, a situation answer or the object's own fields. The alert list is the state
 * shared by the steps: each problem adds a line, and the envelope is written only while the list
 * is empty. The NF-e must be read first, because its key selects the protocol within a receipt
 * answer.
 */
#include "fiscal/model/pcnProcNFe.h"

#include <filesystem>

#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/FusoHorario.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFeConsts.h"

namespace vantre {

namespace {

constexpr const char* kArquivoNaoEncontrado = "Arquivo não encontrado";

// The error_code overload turns a file system failure into false instead of an exception. A
// directory also gives false.
bool Existe(const std::string& caminho) {
    std::error_code erro;
    return !caminho.empty() && std::filesystem::is_regular_file(caminho, erro);
}

// The text between the first `inicio` and the next `fim` (both excluded); "" when either is absent.
std::string Entre(const std::string& texto, const std::string& inicio, const std::string& fim) {
    const size_t a = texto.find(inicio);
    if (a == std::string::npos) return "";
    // The search for the end starts after the opening text, so an earlier closing text is ignored.
    // With "<a>1</a>", a is 0 and b is 4, so one character is taken from position 3.
    const size_t b = texto.find(fim, a + inicio.size());
    if (b == std::string::npos) return "";
    return texto.substr(a + inicio.size(), b - a - inicio.size());
}

// The content of the first element `tag` of `texto`, as it stands.
std::string Conteudo(const std::string& texto, const std::string& tag) {
    // Matches only a tag without attributes. Entities stay escaped, so the result can go back into
    // XML through Elemento.
    return Entre(texto, "<" + tag + ">", "</" + tag + ">");
}

// Loads an answer file into `leitor`; a text the reader refuses is an alert under `tag`.
bool Carregar(TLeitor& leitor, const std::string& caminho, TGerador& g, const char* tag) {
    try {
        ConfereTamanhoArquivoXml(caminho);
        leitor.CarregarArquivo(caminho);
        return true;
    } catch (const Exception& e) {
        g.wAlerta("XR06", tag, tag, e.Message());
        return false;
    }
}

// The key of a signed NF-e: its parsed infNFe's Id after "NFe" ("" when there is none).
std::string ChaveDaNFe(const std::string& nfe, TGerador& g) {
    // An Id that lacks the "NFe" prefix gives an empty key, just as a refused text does, but
    // without an alert here.
    TLeitor l;
    try {
        l.CarregarXML(nfe);
    } catch (const ELeitorErro& e) {
        g.wAlerta("XR04", "NFE", "NFE", e.Message());
        return "";
    }
    l.rExtrai(1, "infNFe");
    const std::string id = l.rAtributo("Id").AsString();
    return id.starts_with("NFe") ? id.substr(3) : "";
}

// Writes the content as it is, so it must already be valid XML text. Plain field values go through
// Texto.
std::string Elemento(const std::string& tag, const std::string& conteudo) {
    return "<" + tag + ">" + conteudo + "</" + tag + ">";
}

std::string Texto(const std::string& tag, const std::string& valor) {
    return Elemento(tag, TratarTextoXML(false, valor, false));
}

}  // namespace

bool TProcNFe::GerarXML() {
    Gerador.ListaDeAlertas.clear();

    // One text already set is enough to skip the files and fields altogether.
    if (XML_NFe.empty() && XML_prot.empty()) {
        // The envelope carries the signed text as it is in the file; its key comes from the parse.
        std::string nfe;
        chNFe.clear();
        if (Existe(PathNFe)) {
            bool lido = true;
            try {
                ConfereTamanhoArquivoXml(PathNFe);
                nfe = TextoDoArquivo(PathNFe);
            } catch (const ELeitorErro& e) {
                Gerador.wAlerta("XR04", "NFE", "NFE", e.Message());
                lido = false;
            }
            // A text that could not be read is not parsed, and the key stays empty.
            if (lido) chNFe = ChaveDaNFe(nfe, Gerador);
        } else {
            Gerador.wAlerta("XR04", "NFE", "NFE", kArquivoNaoEncontrado);
        }

        if (Trim(chNFe).empty()) Gerador.wAlerta("XR01", "ID/NFE", "Numero da chave da NFe", TGerador::ERR_MSG_VAZIO);

        const bool recibo = !PathRetConsReciNFe.empty();
        const bool situacao = !PathRetConsSitNFe.empty();
        bool modoCampos = false;
        if (recibo && situacao) {
            // Two answers cannot both be the source of one protocol.
            Gerador.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO",
                            "Informe só um arquivo de resposta: o do recibo ou o da situação");
        } else if (!recibo && !situacao) {
            // With no answer file, the protocol is built from the fields, provided there is a key
            // from the NF-e or a protocol number.
            if (!chNFe.empty() || !nProt.empty())
                modoCampos = true;
            else
                Gerador.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", kArquivoNaoEncontrado);
        }

        std::string protocolo;
        if (recibo && !situacao) {
            if (!Existe(PathRetConsReciNFe)) {
                Gerador.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", kArquivoNaoEncontrado);
            } else {
                TLeitor resposta;
                const bool lida = Carregar(resposta, PathRetConsReciNFe, Gerador, "PROTOCOLO");
                // Occurrences count from 1 and the first empty group ends the search. An answer
                // without any protNFe adds no alert here; the check before writing reports it.
                for (int i = 1; lida; ++i) {
                    const std::string grupo = resposta.rExtrai(1, "protNFe", "", i);
                    if (grupo.empty()) break;
                    // Only the protocol of this key counts: a number already in nProt never makes
                    // another document's protocol this one's.
                    std::string numero;
                    if (resposta.rCampo(tcStr, "chNFe").AsString() == chNFe) numero = resposta.rCampo(tcStr, "nProt").AsString();
                    if (!Trim(numero).empty()) {
                        nProt = numero;
                        protocolo = grupo;
                        // Groups passed over before the match each left an alert, which would
                        // block the output. If the key is in the third group, two such alerts are
                        // dropped here.
                        Gerador.ListaDeAlertas.clear();
                        break;
                    }
                    Gerador.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", TGerador::ERR_MSG_VAZIO);
                }
            }
        } else if (situacao && !recibo) {
            if (!Existe(PathRetConsSitNFe)) {
                Gerador.wAlerta("XR06", "SITUAÇÃO", "SITUAÇÃO", kArquivoNaoEncontrado);
            } else {
                TLeitor leitura;
                const std::string resposta = Carregar(leitura, PathRetConsSitNFe, Gerador, "SITUAÇÃO") ? leitura.Arquivo : "";
                const std::string status = Trim(Conteudo(resposta, "cStat"));
                const bool cancelada = status == "101" || status == "151" || status == "155";
                // The opening text has no ">" so that an element with attributes is found too. For
                // a cancelled document the number and the date come from infCanc.
                const std::string parte =
                    cancelada ? Entre(resposta, "<infCanc", "</infCanc>") : Entre(resposta, "<infProt", "</infProt>");
                protocolo = "<protNFe versao=\"" + Versao + "\"><infProt Id=\"ID" + Conteudo(parte, "nProt") + "\">";
                // These values are the first occurrences in the whole answer, while dhRecbto and
                // nProt are read from the chosen part. All are already escaped, hence Elemento.
                for (const char* tag : {"tpAmb", "verAplic", "chNFe"}) protocolo += Elemento(tag, Conteudo(resposta, tag));
                for (const char* tag : {"dhRecbto", "nProt"}) protocolo += Elemento(tag, Conteudo(parte, tag));
                for (const char* tag : {"digVal", "cStat", "xMotivo", "cMsg", "xMsg"})
                    protocolo += Elemento(tag, Conteudo(resposta, tag));
                protocolo += "</infProt></protNFe>";
            }
        } else if (modoCampos) {
            std::string recebimento = FormatDateTime("yyyy-mm-dd", dhRecbto) + "T" + FormatDateTime("hh:nn:ss", dhRecbto);
            // This is a text comparison, right while the major version has one digit: "4.00"
            // passes and "2.00" does not. Below 3.10 the date-time carries no offset.
            if (Versao >= "3.10") {
                std::string fuso = FusoHorario;
                if (fuso.empty()) {
                    try {
                        // A set FusoHorario wins. Otherwise the state comes from the first two
                        // digits of the key, or is DF when verAplic starts with "SV". The receipt
                        // moment is passed because a state's offset can change over time.
                        const std::string uf = verAplic.starts_with("SV") ? "DF" : CUFToUF(StrToIntDef(Trecho(chNFe, 1, 2), 0));
                        fuso = TextoDeslocamentoUF(uf, dhRecbto);
                    } catch (const Exception&) {
                        Gerador.wAlerta("XR01", "dhRecbto", "Fuso horário da UF da chave", TGerador::ERR_MSG_INVALIDO);
                    }
                }
                recebimento += fuso;
            }
            // The Id gets the "ID" prefix only when nProt does not contain it: "135" becomes
            // "ID135".
            protocolo = "<protNFe versao=\"" + Versao + "\"><infProt Id=\"" +
                        TratarTextoXML(false, nProt.find("ID") != std::string::npos ? nProt : "ID" + nProt, false) + "\">";
            protocolo += Texto("tpAmb", TipoAmbienteToStr(tpAmb));
            protocolo += Texto("verAplic", verAplic);
            protocolo += Texto("chNFe", chNFe);
            protocolo += Elemento("dhRecbto", recebimento);
            protocolo += Texto("nProt", nProt);
            protocolo += Texto("digVal", digVal);
            protocolo += Elemento("cStat", IntToStr(cStat));
            protocolo += Texto("xMotivo", xMotivo);
            // The two message fields go together: either one being set writes both.
            if (cMsg > 0 || !xMsg.empty()) {
                protocolo += Elemento("cMsg", IntToStr(cMsg));
                protocolo += Texto("xMsg", xMsg);
            }
            protocolo += "</infProt></protNFe>";
        }

        // Both texts stay in the object, so a later call uses them and reads no files unless both
        // are cleared.
        XML_NFe = nfe;
        XML_prot = protocolo;
    }

    // A document is only ever reported as wrapped when it was: a missing NF-e element or
    // protocol is an alert.
    const std::string abre = "<NFe xmlns";
    const size_t inicio = XML_NFe.find(abre);
    const size_t fim = inicio == std::string::npos ? std::string::npos : XML_NFe.find("</NFe>", inicio);
    // Checked only while there are no alerts, so an earlier cause is not followed by a second
    // alert about its consequence.
    if (Gerador.ListaDeAlertas.empty() && fim == std::string::npos)
        Gerador.wAlerta("XR01", "NFE", "NF-e assinada", TGerador::ERR_MSG_VAZIO);
    if (Gerador.ListaDeAlertas.empty() && XML_prot.empty())
        Gerador.wAlerta("XR01", "PROTOCOLO", "Protocolo de autorização", TGerador::ERR_MSG_VAZIO);

    if (Gerador.ListaDeAlertas.empty()) {
        Gerador.ArquivoFormatoXML.clear();
        Gerador.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
        Gerador.wGrupo(std::string("nfeProc versao=\"") + Versao + "\" xmlns=\"" + NAME_SPACE + "\"");
        // The element is cut out unchanged, since altering the signed content would invalidate its
        // signature. Anything around it, such as an XML declaration, is left behind.
        Gerador.wTexto(abre + XML_NFe.substr(inicio + abre.size(), fim - inicio - abre.size()) + "</NFe>");
        Gerador.wTexto(XML_prot);
        Gerador.wGrupo("/nfeProc");
    }
    return Gerador.ListaDeAlertas.empty();
}

}  // namespace vantre
