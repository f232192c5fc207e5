/*
 * Writes the request for distributed fiscal documents and reads the answer into typed items.
 * TRetDistDFeInt::LerXml takes the answer's own fields first, then walks the docZip groups: each
 * is decoded from Base64, inflated by DescompactarDocumento and handed to LerDocumento, which
 * fills the part of the item that matches the document's root. FtpDFe, such as "NFe" or "CTe",
 * supplies the variable piece of the tag names. A document that cannot be decoded, inflated or
 * parsed stops the reading with EDistribuicaoDFe naming its NSU. NomeArquivoDocZip works from the
 * keys LerDocumento stored, so it is meant for items already read.
 */
#include "fiscal/model/messages/DistDFeInt.h"

#include <zip.h>

#include <memory>

#include "base/Clock.h"
#include "base/Compressao.h"
#include "base/Format.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

namespace {

// "123" becomes "000000000000123". Blank or non-numeric text counts as 0 and gives fifteen zeros.
std::string NumeroComZeros(const std::string& texto) {
    return InteiroComZeros(StrToInt64Def(Trim(texto), 0), 15);
}

// The leading blanks go because an XML declaration is valid only at the very start of the text. A
// declaration already present is kept as it is.
std::string ComDeclaracao(const std::string& xml) {
    const std::string t = TrimLeft(xml);
    return t.starts_with("<?xml") ? t : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + t;
}

std::string PrimeiraEntradaZip(std::string_view dados, size_t limite) {
    zip_error_t erro;
    zip_error_init(&erro);
    // The 0 leaves the bytes with the caller: libzip reads straight from `dados`, which must stay
    // alive until the archive is closed.
    zip_source_t* fonte = zip_source_buffer_create(dados.data(), dados.size(), 0, &erro);
    zip_error_fini(&erro);
    if (!fonte) throw EDistribuicaoDFe("Arquivo compactado inválido.");
    zip_t* arquivo = zip_open_from_source(fonte, ZIP_RDONLY, nullptr);
    if (!arquivo) {
        // zip_open_from_source takes over the source only when it succeeds. After a failure it is
        // still ours to free; after a success freeing it here would release it twice.
        zip_source_free(fonte);
        throw EDistribuicaoDFe("Arquivo compactado inválido.");
    }
    std::unique_ptr<zip_t, int (*)(zip_t*)> guarda(arquivo, zip_close);
    // Only entry 0 is read, whatever else the archive holds. An archive without entries ends in
    // the same exception as an entry that cannot be opened.
    zip_file_t* entrada = zip_get_num_entries(arquivo, 0) > 0 ? zip_fopen_index(arquivo, 0, 0) : nullptr;
    if (!entrada) throw EDistribuicaoDFe("Arquivo compactado sem documento.");
    // Declared after the archive's guard so that it is destroyed first: the entry has to be closed
    // before its archive.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guardaEntrada(entrada, zip_fclose);
    std::string saida;
    char bloco[16384];
    for (;;) {
        const zip_int64_t n = zip_fread(entrada, bloco, sizeof bloco);
        if (n < 0) throw EDistribuicaoDFe("Arquivo compactado inválido.");
        if (n == 0) break;
        saida.append(bloco, size_t(n));
        // Checked on the bytes really produced, block by block, so a small archive that inflates
        // enormously is stopped at most 16384 bytes past the limit. Exactly `limite` bytes still
        // pass.
        if (saida.size() > limite) throw EDistribuicaoDFe("Os dados descompactados passam do limite de " + std::to_string(limite) + " bytes.");
    }
    return saida;
}

}  // namespace

std::string DescompactarDocumento(std::string_view dados, size_t limite) {
    // These four bytes are the signature that opens a zip's first local file header; all other
    // data is left to DescompactarGZip.
    if (dados.starts_with("PK\x03\x04")) return PrimeiraEntradaZip(dados, limite);
    try {
        return DescompactarGZip(dados, limite);
    } catch (const ECompressaoErro& e) {
        // Translated so that both formats fail with one exception type: LerXml catches only
        // EDistribuicaoDFe when it adds the NSU to the message.
        throw EDistribuicaoDFe(e.what());
    }
}

std::string NomeArquivoDocZip(const TdocZipCollectionItem& item) {
    // Requiring digits alone also means that no path separator from the received text can reach
    // the file name.
    auto chave = [](const std::string& c) { return c.size() == 44 && TextoSoDigitos(c); };
    switch (item.schema) {
        case schresNFe: return chave(item.resDFe.chDFe) ? item.resDFe.chDFe + "-resNFe.xml" : "";
        case schprocNFe: return chave(item.resDFe.chDFe) ? item.resDFe.chDFe + "-nfe.xml" : "";
        case schresEvento: {
            if (!chave(item.resEvento.chDFe)) return "";
            // The sequence takes at least two digits: event code 110111, a 44-digit key and
            // sequence 1 give 110111, the key and 01, 52 digits in all.
            std::string seq = std::to_string(int(item.resEvento.nSeqEvento));
            if (seq.size() < 2) seq.insert(0, 2 - seq.size(), '0');
            std::string codigo;
            try {
                // An event type without a code raises here; the name is then built from the key
                // and sequence alone.
                codigo = TpEventoToStr(item.resEvento.tpEvento);
            } catch (const std::exception&) {
            }
            return SomenteDigitos(codigo + item.resEvento.chDFe + seq) + "-resEventoNFe.xml";
        }
        case schprocEventoNFe: {
            // The identifier is expected as letters followed by event code, key and sequence, 6 +
            // 44 + 2 = 52 digits; SomenteDigitos drops the letters before the length is tested.
            const std::string id = SomenteDigitos(item.procEvento.Id);
            return chave(item.procEvento.chDFe) && id.size() == 52 ? id + "-procEventoNFe.xml" : "";
        }
        default: return "";
    }
}

// ---- Request ----------------------------------------------------------------------------------

TDistDFeInt::TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg,
                         std::string AtagconsChDFe, std::string AtagchDFe, bool AGerarcUFAutor)
    : FVersao(std::move(AVersao)), FNameSpace(std::move(ANameSpace)), FtagGrupoMsg(std::move(AtagGrupoMsg)),
      FtagconsChDFe(std::move(AtagconsChDFe)), FtagchDFe(std::move(AtagchDFe)), FGerarcUFAutor(AGerarcUFAutor) {}

// Exactly one query group is written, by precedence: a non-blank NSU wins over Chave, and ultNSU
// is used when both are blank. Fields left over from an earlier request therefore change which
// query is made.
bool TDistDFeInt::GerarXML() {
    // Both are emptied so the object can be used again and the result reflects this call's alerts
    // alone.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    if (!FtagGrupoMsg.empty()) Gerador.wGrupo(FtagGrupoMsg);
    // The attributes travel inside the group name, so FNameSpace has to be a complete attribute,
    // xmlns="...", and not a bare URI. The closing call takes the name alone.
    Gerador.wGrupo("distDFeInt " + FNameSpace + " versao=\"" + FVersao + "\"");
    Gerador.wCampo(tcStr, "A03", "tpAmb", 1, 1, 1, TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
    if (FGerarcUFAutor) Gerador.wCampo(tcInt, "A04", "cUFAutor", 2, 2, 0, cUFAutor, "Sigla da UF");
    Gerador.wCampoCNPJCPF("A05", "A06", CNPJCPF);
    if (!Trim(NSU).empty()) {
        Gerador.wGrupo("consNSU");
        Gerador.wCampo(tcStr, "A10", "NSU", 1, 15, 1, NumeroComZeros(NSU), "NSU específico");
        Gerador.wGrupo("/consNSU");
    } else if (!Trim(Chave).empty()) {
        Gerador.wGrupo(FtagconsChDFe);
        Gerador.wCampo(tcStr, "A12", FtagchDFe, 44, 44, 1, Trim(Chave), "Chave do DFe");
        // A key that fails the check is still written; it is the alert that makes GerarXML return
        // false.
        if (!ChaveAcessoValida(Trim(Chave))) Gerador.wAlerta("A12", FtagchDFe, "", "Chave do DFe inválida");
        Gerador.wGrupo("/" + FtagconsChDFe);
    } else {
        Gerador.wGrupo("distNSU");
        // A blank ultNSU goes out as fifteen zeros, which asks for the documents from the start of
        // the numbering.
        Gerador.wCampo(tcStr, "A08", "ultNSU", 1, 15, 1, NumeroComZeros(ultNSU), "Último NSU recebido pela Empresa");
        Gerador.wGrupo("/distNSU");
    }
    Gerador.wGrupo("/distDFeInt");
    if (!FtagGrupoMsg.empty()) Gerador.wGrupo("/" + FtagGrupoMsg);
    return Gerador.ListaDeAlertas.empty();
}

std::string TDistDFeInt::ObterNomeArquivo() const {
    // In this pattern nn stands for the minutes, since mm is the month.
    return FormatDateTime("yyyymmddhhnnss", Clock::Now()) + "-con-dist-dfe.xml";
}

// ---- Answer -----------------------------------------------------------------------------------

TRetDistDFeInt::TRetDistDFeInt(std::string AtpDFe) : FtpDFe(std::move(AtpDFe)) {}

bool TRetDistDFeInt::LerXMLFromFile(const std::string& CaminhoArquivo) {
    Leitor.Arquivo = TextoDoArquivo(CaminhoArquivo);
    return LerXml();
}

bool TRetDistDFeInt::LerXml() {
    // Copied before NormalizarArquivo works on the reader's text, so XML keeps the answer as
    // received, even when the method then returns false.
    XML = Leitor.Arquivo;
    Leitor.NormalizarArquivo();
    // Besides testing for the answer, this selects the group from which the rCampo calls below
    // read.
    if (Leitor.rExtrai(1, "retDistDFeInt").empty()) return false;
    versao = Leitor.rAtributo("versao", "retDistDFeInt").AsString();
    tpAmb = TextoParaCodigo(&StrToTipoAmbiente, Leitor.rCampo(tcStr, "tpAmb").AsString());
    verAplic = Leitor.rCampo(tcStr, "verAplic").AsString();
    cStat = int(Leitor.rCampo(tcInt, "cStat").AsInteger());
    xMotivo = Leitor.rCampo(tcStr, "xMotivo").AsString();
    dhResp = Leitor.rCampo(tcDatHor, "dhResp").AsDateTime();
    ultNSU = Leitor.rCampo(tcStr, "ultNSU").AsString();
    maxNSU = Leitor.rCampo(tcStr, "maxNSU").AsString();

    // docZip items are searched for in the answer itself, one by one.
    TLeitor resposta;
    // A second reader over the answer's text, so that stepping through the docZip groups does not
    // move the selection in Leitor.
    resposta.Arquivo = Leitor.Nivel(1);
    for (int n = 1;; ++n) {
        const std::string grupo = resposta.rExtrai(1, "docZip", "", n);
        // n counts from 1 and the first missing group ends the loop; an answer without documents
        // is therefore a success with docZip unchanged.
        if (grupo.empty()) return true;
        const std::string nsu = resposta.rAtributo("NSU").AsString();
        // An unknown schema raises at this point, before an item exists for it.
        const TSchemaDFe schema = StrToSchemaDFe(resposta.rAtributo("schema").AsString());
        const size_t inicio = grupo.find('>');
        const size_t fim = grupo.rfind("</docZip");
        // The text between the end of the start tag and the last closing tag. In
        // <docZip>QUJD</docZip> inicio is 7 and fim 12, so four characters are taken from position
        // 8: QUJD. A group without a closing tag gives "".
        const std::string infZip =
            inicio == std::string::npos || fim == std::string::npos || fim < inicio ? "" : grupo.substr(inicio + 1, fim - inicio - 1);
        std::string compactado;
        if (!DecodeBase64(Trim(infZip), compactado))
            throw EDistribuicaoDFe("Documento de NSU " + nsu + " não está em Base64.");
        std::string documento;
        try {
            documento = DescompactarDocumento(compactado);
        } catch (const EDistribuicaoDFe& e) {
            throw EDistribuicaoDFe("Documento de NSU " + nsu + " não pôde ser lido: " + e.what());
        }
        // Added only after decoding and inflating have succeeded, so a failure in those steps
        // leaves the list with just the earlier items.
        TdocZipCollectionItem& item = docZip.New();
        item.NSU = nsu;
        item.schema = schema;
        item.InfZip = infZip;
        LerDocumento(item, documento);
    }
}

// Chooses what to fill by the groups found in the document and not by item.schema. The four blocks
// are tested independently, and each sets item.XML; a document matching none of them leaves it
// empty.
void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& item, const std::string& documento) {
    TLeitor d;
    try {
        d.CarregarXML(documento);
    } catch (const Exception& e) {
        throw EDistribuicaoDFe("Documento de NSU " + item.NSU + " não pôde ser lido: " + e.what());
    }
    const std::string& K = FtpDFe;
    // With K "NFe" the tags become resNFe, chNFe and procEventoNFe, while the processed document
    // starts in lower case, nfeProc, hence the second form.
    const std::string k = LowerCase(K);
    const std::string xml = ComDeclaracao(documento);
    // These helpers read from the group last selected with rExtrai on `d`. Moving one of their
    // calls across an rExtrai makes it read another group.
    auto texto = [&](const std::string& tag) { return d.rCampo(tcStr, tag).AsString(); };
    auto inteiro = [&](const std::string& tag) { return int(d.rCampo(tcInt, tag).AsInteger()); };
    auto dataHora = [&](const std::string& tag) { return d.rCampo(tcDatHor, tag).AsDateTime(); };
    auto decimal = [&](const std::string& tag) { return d.rCampo(tcDe2, tag).AsFloat(); };

    if (!d.rExtrai(1, "res" + K).empty()) {
        item.XML = xml;
        TresDFe& r = item.resDFe;
        r.chDFe = texto("ch" + K);
        r.CNPJCPF = d.rCampoCNPJCPF();
        r.xNome = texto("xNome");
        r.IE = texto("IE");
        r.dhEmi = dataHora("dhEmi");
        r.tpNF = TextoParaCodigo(&StrToTipoNFe, texto("tpNF"));
        r.vNF = decimal("vNF");
        r.digVal = texto("digVal");
        r.dhRecbto = dataHora("dhRecbto");
        r.nProt = texto("nProt");
        r.cSitDFe = TextoParaCodigo(&StrToSituacaoDFe, texto("cSit" + K));
    }
    if (!d.rExtrai(1, "resEvento").empty()) {
        item.XML = xml;
        TresEvento& r = item.resEvento;
        r.cOrgao = inteiro("cOrgao");
        r.CNPJCPF = d.rCampoCNPJCPF();
        r.chDFe = texto("ch" + K);
        r.dhEvento = dataHora("dhEvento");
        bool ok = false;
        r.tpEvento = StrToTpEventoDFe(ok, texto("tpEvento"), K);
        r.nSeqEvento = int8_t(inteiro("nSeqEvento"));
        r.xEvento = texto("xEvento");
        r.dhRecbto = dataHora("dhRecbto");
        r.nProt = texto("nProt");
    }
    // The possible roots are tried in turn: for "CTe" they are cteProc, cteOSProc and GTVeProc.
    // The one found becomes level 1, inside which the level 2 searches below look.
    std::string proc = d.rExtrai(1, k + "Proc");
    if (proc.empty()) proc = d.rExtrai(1, k + "OSProc");
    if (proc.empty()) proc = d.rExtrai(1, "GTVeProc");
    if (!proc.empty()) {
        item.XML = xml;
        TresDFe& r = item.resDFe;
        // The CT-e spells this group infCte, so joining "inf" and K would miss it.
        const std::string inf = d.rExtrai(2, K == "CTe" ? "infCte" : "inf" + K);
        const std::string marca = "Id=\"" + K;
        // The key follows the document type inside the Id attribute: for Id="NFe followed by 44
        // digits the marker is 7 characters long and the next 44 are taken. Their content is
        // checked later, in NomeArquivoDocZip.
        if (const size_t p = inf.find(marca); p != std::string::npos) r.chDFe = inf.substr(p + marca.size(), 44);
        // Narrowed to emit first because other parties in the document carry tags such as xNome
        // and IE too.
        if (!d.rExtrai(3, "emit").empty()) {
            r.CNPJCPF = d.rCampoCNPJCPF();
            r.xNome = texto("xNome");
            r.IE = texto("IE");
        }
        // Selects the document's main group again, so that the next level 3 search starts from it
        // and not from emit.
        d.rExtrai(2, K == "CTe" ? "infCte" : "inf" + K);
        if (!d.rExtrai(3, "ide").empty()) {
            r.dhEmi = dataHora("dhEmi");
            // A date of 0 means dhEmi was absent; documents that carry only the day have it in
            // dEmi.
            if (r.dhEmi.Value == 0) r.dhEmi = d.rCampo(tcDat, "dEmi").AsDateTime();
            r.tpNF = TextoParaCodigo(&StrToTipoNFe, texto("tpNF"));
        }
        d.rExtrai(2, K == "CTe" ? "infCte" : "inf" + K);
        if (!d.rExtrai(3, "total").empty()) {
            r.vNF = decimal("vNF");
            // A zero here stands for a missing vNF, and the total is then looked for under
            // vTPrest.
            if (r.vNF == 0) r.vNF = decimal("vTPrest");
        }
        // Searched at level 2 because the protocol stands beside the document's main group in the
        // processed file, not inside it.
        if (!d.rExtrai(2, "infProt").empty()) {
            r.digVal = texto("digVal");
            r.dhRecbto = dataHora("dhRecbto");
            r.nProt = texto("nProt");
            switch (inteiro("cStat")) {
                case 100: r.cSitDFe = snAutorizado; break;
                case 101: r.cSitDFe = snCancelado; break;
                case 110: r.cSitDFe = snDenegado; break;
                case 132: r.cSitDFe = snEncerrado; break;
                // Other codes keep the value cSitDFe already had, which is snAutorizado for a new
                // item.
                default: break;
            }
        }
    }
    if (!d.rExtrai(1, "procEvento" + K).empty()) {
        item.XML = xml;
        TprocEvento& p = item.procEvento;
        bool ok = false;
        // The event is read by descending one level at a time: evento 2, infEvento 3, detEvento 4
        // and its groups 5. Each search depends on the level above having been selected first.
        d.rExtrai(2, "evento");
        const std::string inf = d.rExtrai(3, "infEvento");
        p.Id = d.rAtributo("Id").AsString();
        p.cOrgao = inteiro("cOrgao");
        p.tpAmb = TextoParaCodigo(&StrToTipoAmbiente, texto("tpAmb"));
        p.CNPJ = texto("CNPJ");
        p.chDFe = texto("ch" + K);
        p.dhEvento = dataHora("dhEvento");
        p.tpEvento = StrToTpEventoDFe(ok, texto("tpEvento"), K);
        p.nSeqEvento = inteiro("nSeqEvento");
        p.verEvento = texto("verEvento");
        // Without infEvento there is no level 3 to search in, so detEvento keeps its defaults.
        if (!inf.empty() && !d.rExtrai(4, "detEvento").empty()) {
            TprocEvento_DetEvento& de = p.detEvento;
            de.versao = d.rAtributo("versao").AsString();
            de.nProt = texto("nProt");
            de.xJust = texto("xJust");
            de.xCorrecao = texto("xCorrecao");
            de.descEvento = texto("descEvento");
            de.tpAutor = inteiro("tpAutor");
            de.verAplic = texto("verAplic");
            if (!d.rExtrai(5, "CTe").empty()) {
                de.CTe.chCTe = texto("chCTe");
                de.CTe.modal = TextoParaCodigo(&StrToModal, texto("modal"));
                de.CTe.dhEmi = dataHora("dhEmi");
                de.CTe.nProt = texto("nProt");
                de.CTe.dhRecbto = dataHora("dhRecbto");
            }
            // Returns to detEvento after the CTe group, so that emit and itensAverbados are looked
            // for beside that group.
            d.rExtrai(4, "detEvento");
            if (!d.rExtrai(5, "emit").empty()) {
                de.emit.CNPJ = texto("CNPJ");
                de.emit.IE = texto("IE");
                de.emit.xNome = texto("xNome");
            }
            // i counts from 1, and the first missing group ends the list; none at all leaves it
            // empty.
            for (int i = 1; !d.rExtrai(5, "itensAverbados", "", i).empty(); ++i) {
                auto& ia = de.itensAverbados.New();
                ia.dhEmbarque = dataHora("dhEmbarque");
                ia.dhAverbacao = dataHora("dhAverbacao");
                ia.nDue = texto("nDue");
                ia.nItem = inteiro("nItem");
                ia.nItemDue = inteiro("nItemDue");
                ia.qItem = inteiro("qItem");
                ia.motAlteracao = inteiro("motAlteracao");
            }
        }
        // The authority's reply is a sibling of evento, hence level 2 again. Its tag may carry the
        // document type, as in retEventoCTe, so that form is tried second. Its values go to
        // RetinfEvento, apart from the fields of the same name read from the event itself.
        std::string ret = d.rExtrai(2, "retEvento");
        if (ret.empty()) ret = d.rExtrai(2, "retEvento" + K);
        if (!ret.empty()) {
            TprocEvento_RetInfEvento& r = p.RetinfEvento;
            r.Id = d.rAtributo("Id").AsString();
            r.tpAmb = TextoParaCodigo(&StrToTipoAmbiente, texto("tpAmb"));
            r.verAplic = texto("verAplic");
            r.cOrgao = inteiro("cOrgao");
            r.cStat = inteiro("cStat");
            r.xMotivo = texto("xMotivo");
            r.chDFe = texto("ch" + K);
            r.tpEvento = StrToTpEventoDFe(ok, texto("tpEvento"), K);
            r.xEvento = texto("xEvento");
            r.nSeqEvento = inteiro("nSeqEvento");
            r.CNPJDest = texto("CNPJDest");
            r.dhRegEvento = dataHora("dhRegEvento");
            r.nProt = texto("nProt");
        }
    }
}

}  // namespace vantre
