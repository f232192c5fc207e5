/*
 * Turns NF-e and NFC-e text into models and back, and carries the results through signing,
 * checking, saving, printing and mailing. Data enters as XML or INI text and fills the model, and
 * the writer turns the model into XML again. The entry holds two texts, the latest XML and the
 * signed XML: SetXMLOriginal derives the second from the first, so new text without a signature
 * drops the old signed one. Validation and signature checks read the signed text when there is
 * one, else the latest. Signing starts with a fresh generation, and for model 65 the QR code
 * follows it because it needs the digest. The list loops over its entries or hands the whole job
 * to the print component.
 */
#include "fiscal/transport/component/NotasFiscais.h"

#include <filesystem>
#include <iterator>
#include <sstream>

#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFeConsts.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/ImpressaoDANFE.h"
#include "fiscal/transport/component/NFeIni.h"
#include "fiscal/model/IniValores.h"
#include "fiscal/transport/ssl/XmlSchemaCache.h"
#include "fiscal/transport/ssl/XmlTexto.h"

namespace vantre {

namespace {

constexpr const char* kCRLF = "\r\n";

// Writes a text file as it stands (UTF-8, no declaration), its folder created; the file is
// replaced whole or not at all.
void GravarTexto(const std::string& caminho, const std::string& texto) {
    try {
        // A bare file name has an empty parent path; then no folder is created and the name is
        // used relative to the current directory.
        const std::string pasta = std::filesystem::path(caminho).parent_path().string();
        if (!pasta.empty()) CriaDiretorio(pasta);
        WriteFileAtomically(caminho, texto);
    } catch (const std::exception& e) {
        // Callers see one exception type for a failed folder or write, with the cause appended to
        // the message.
        throw EDAZaNFeException("Erro ao salvar. " + std::string(e.what()));
    }
}

// Whether the text holds "<signature" in any letter case.
bool ContemAssinatura(std::string_view texto) {
    // The name is compared right after each "<", so the word inside ordinary text does not count,
    // and neither does a closing tag, whose "/" differs from "s".
    static constexpr std::string_view kMarca = "signature";
    for (size_t p = texto.find('<'); p != std::string_view::npos; p = texto.find('<', p + 1)) {
        // Too few characters are left for the word, and any later "<" would leave even fewer, so
        // the search can end here. The subtraction cannot wrap because p is below the size.
        if (texto.size() - p - 1 < kMarca.size()) return false;
        size_t j = 0;
        while (j < kMarca.size() && (static_cast<unsigned char>(texto[p + 1 + j]) | 0x20) == kMarca[j]) ++j;
        // OR with 0x20 turns an ASCII capital into its small letter: "S" is 0x53 and becomes 0x73,
        // "s". Small letters already have that bit set and stay as they are.
        if (j == kMarca.size()) return true;
    }
    return false;
}

// The text of the first element `tag` at or after `desde` ("" when absent).
std::string TextoDoElemento(const std::string& xml, const std::string& tag, size_t desde) {
    // The opening tag is matched without attributes, so "<X509Certificate>" is found while a tag
    // of the same name with attributes is passed over.
    const size_t a = xml.find("<" + tag + ">", desde);
    if (a == std::string::npos) return "";
    // The 2 covers "<" and ">": for "DigestValue", 11 characters long, the content begins 13 past
    // the tag's start.
    const size_t inicio = a + tag.size() + 2;
    const size_t b = xml.find("</" + tag + ">", inicio);
    return b == std::string::npos ? "" : xml.substr(inicio, b - inicio);
}

// Where a document of the text begins at or after `desde`: its first element's "<", past blanks,
// declarations, processing instructions and comments; npos when there is none.
size_t InicioDoDocumento(const std::string& texto, size_t desde) {
    size_t p = desde;
    while (true) {
        p = texto.find('<', p);
        if (p == std::string::npos) return p;
        // A processing instruction or comment is jumped over whole, so a "<" inside it is not
        // taken for an element. For "<?xml ...?><NFe" the search resumes after "?>" and stops at
        // "<NFe".
        if (texto.compare(p, 2, "<?") == 0) {
            const size_t f = texto.find("?>", p);
            // An unclosed instruction swallows the rest of the text, so no document can begin
            // after it; the same holds for an unclosed comment below.
            if (f == std::string::npos) return std::string::npos;
            p = f + 2;
        } else if (texto.compare(p, 4, "<!--") == 0) {
            const size_t f = texto.find("-->", p);
            if (f == std::string::npos) return std::string::npos;
            p = f + 3;
        } else {
            return p;
        }
    }
}

}  // namespace

// ---- NotaFiscal ---------------------------------------------------------------------------------

NotaFiscal::NotaFiscal(TNotasFiscais& lista) : lista_(lista) {}

TDAZaNFe& NotaFiscal::Componente() const { return lista_.DAZaNFe(); }
TConfiguracoesNFe& NotaFiscal::Configuracoes() const { return lista_.Configuracoes(); }

void NotaFiscal::SetXMLOriginal(const std::string& valor) {
    xmlOriginal_ = XmlUTF8ComDeclaracao(valor, false);
    // The test runs on the converted text, not on the argument, so both strings hold the same
    // bytes when a signature is present. Otherwise the emptied signed text makes the next
    // XMLAssinado call sign again.
    if (ContemAssinatura(xmlOriginal_))
        xmlAssinado_ = xmlOriginal_;
    else
        xmlAssinado_.clear();
}

const std::string& NotaFiscal::XMLAssinado() {
    // Signing happens on demand, so this getter can regenerate the XML, save a file and raise. The
    // reference it returns is to a member, whose content changes with the next generation or load.
    if (xmlAssinado_.empty()) Assinar();
    return xmlAssinado_;
}

std::string NotaFiscal::NumID() const { return ChaveDoTexto(nfe_.infNFe.ID); }
bool NotaFiscal::Confirmada() const { return Componente().CstatConfirmada(cStat()); }
bool NotaFiscal::Processada() const { return Componente().CstatProcessado(cStat()); }
bool NotaFiscal::Cancelada() const { return Componente().CstatCancelada(cStat()); }

void NotaFiscal::Gerar(TNFeW& w, bool txt) {
    TConfiguracoesNFe& c = Configuracoes();
    // Kept before the writer runs, because generation can change the access key and the file name
    // is built from it.
    const std::string idAnterior = nfe_.infNFe.ID;
    w.Gerador.Opcoes.FormatoAlerta = c.Geral().FormatoAlerta();
    w.Gerador.Opcoes.RetirarAcentos = c.Geral().RetirarAcentos;
    w.Gerador.Opcoes.RetirarEspacos = c.Geral().RetirarEspacos;
    w.Gerador.Opcoes.IdentarXML = c.Geral().IdentarXML;
    w.Opcoes.NormatizarMunicipios = c.Arquivos().NormatizarMunicipios;
    w.Opcoes.PathArquivoMunicipios = c.Arquivos().PathArquivoMunicipios;
    w.Opcoes.CamposFatObrigatorios = c.Geral().CamposFatObrigatorios;
    w.Opcoes.ForcarGerarTagRejeicao938 = c.Geral().ForcarGerarTagRejeicao938;
    w.Opcoes.ForcarGerarTagRejeicao906 = c.Geral().ForcarGerarTagRejeicao906;
    w.Opcoes.GerarTXTSimultaneamente = txt;
    // A TXT run leaves the time zone and the CSRT pair as the writer was constructed with them.
    if (!txt) {
        const TTimeZoneConf& fuso = c.WebServices().TimeZoneConf;
        switch (fuso.ModoDeteccao()) {
            case tzManual: w.Opcoes.FusoHorario = fuso.TimeZoneStr(); break;
            case tzSistema: w.Opcoes.FusoHorario = DeslocamentoDoComputador(); break;
            case tzPCN: w.Opcoes.FusoHorario.clear(); break;  // the issuer's state at each moment
        }
        w.IdCSRT = c.RespTec().IdCSRT;
        w.CSRT = c.RespTec().CSRT;
    }
    w.GerarXml();
    // Stored through the setter, so if the writer's text carries no signature, a signed text of
    // the earlier state of the model does not survive.
    SetXMLOriginal(w.Gerador.ArquivoFormatoXML);

    // When the key changed, the old name would no longer match the document. The folder stays and
    // the name is built anew: "/notas/a.xml" becomes "/notas/" plus the new key and "-nfe.xml". An
    // entry with no name yet is left without one.
    if (!nomeArq_.empty() && nfe_.infNFe.ID != idAnterior)
        nomeArq_ = CalcularNomeArquivoCompleto("", std::filesystem::path(nomeArq_).parent_path().string());
    // Alerts belong to one generation: the earlier ones are dropped here, and each new one ends in
    // CR LF. ComSuplemento later adds its own to this text.
    alertas_.clear();
    for (const std::string& a : w.Gerador.ListaDeAlertas) alertas_ += a + kCRLF;
}

std::string NotaFiscal::GerarXML() {
    TNFeW w(nfe_);
    Gerar(w, false);
    return xmlOriginal_;
}

std::string NotaFiscal::GerarTXT() {
    TNFeW w(nfe_);
    Gerar(w, true);
    // The mirror is kept in the writer only, not in the entry, so it has to be read before w goes
    // out of scope.
    return w.Gerador.ArquivoFormatoTXT;
}

// Reading and writing INI text share this one context, so both directions work with the same
// prefix, version, environment and emission form.
TContextoIniNFe NotaFiscal::ContextoIni() const {
    TConfiguracoesNFe& c = Configuracoes();
    TContextoIniNFe ctx;
    ctx.Prefixo = ModeloDFToPrefixo(c.Geral().ModeloDF());
    ctx.VersaoDF = VersaoDFToStr(c.Geral().VersaoDF);
    ctx.Ambiente = c.WebServices().Ambiente;
    ctx.FormaEmissaoCodigo = c.Geral().FormaEmissaoCodigo();
    return ctx;
}

std::string NotaFiscal::GerarNFeIni() const { return GerarIniNFe(nfe_, ContextoIni()); }

bool NotaFiscal::LerArqIni(const std::string& AIniString) {
    // The text is parsed before the model is touched, so a failure here leaves the model as it
    // was.
    const TMemIniFile ini = CarregarIni(AIniString, true);
    LerIniNFe(ini, nfe_, ContextoIni());
    // Brings the stored XML in line with the model just read; without it the entry would still
    // hold the text from before.
    GerarXML();
    return true;
}

void NotaFiscal::Assinar() {
    TDAZaNFe& comp = Componente();
    TConfiguracoesNFe& c = Configuracoes();
    // A true result from OnAntesDeAssinar skips the comparison of the issuer's CNPJ or CPF with
    // the certificate.
    if (!comp.OnAntesDeAssinar()) comp.SSL().ValidarCNPJCertificado(nfe_.Emit.CNPJCPF);

    // Generated anew even when XML is stored, so changes made to the model since the last
    // generation are part of what gets signed.
    const std::string xml = GerarXML();
    const std::string assinado = comp.SSL().Assinar(xml, "NFe", "infNFe");
    // Both texts take the signer's output directly, without passing through the conversion in
    // SetXMLOriginal.
    xmlAssinado_ = assinado;
    xmlOriginal_ = assinado;

    // The signature's values back into the model.
    size_t assinatura = assinado.rfind("<Signature ");
    // The space or ">" after the name keeps SignatureValue and SignatureMethod from matching. The
    // last occurrence is taken, and its position is where the searches below begin, so the values
    // come from that signature.
    if (assinatura == std::string::npos) assinatura = assinado.rfind("<Signature>");
    if (assinatura != std::string::npos) {
        TSignature& s = nfe_.signature;
        const size_t uri = assinado.find("<Reference URI=\"", assinatura);
        if (uri != std::string::npos) {
            // 16 is the length of <Reference URI=" with its quote; the value runs from there to
            // the next quote.
            const size_t inicio = uri + 16;
            s.URI = assinado.substr(inicio, assinado.find('"', inicio) - inicio);
        }
        // An element that is not found gives an empty string, which replaces what the model held
        // from an earlier signing.
        s.DigestValue = TextoDoElemento(assinado, "DigestValue", assinatura);
        s.SignatureValue = TextoDoElemento(assinado, "SignatureValue", assinatura);
        s.X509Certificate = TextoDoElemento(assinado, "X509Certificate", assinatura);
    }

    if (nfe_.Ide.modelo == 65) {
        // A foreign identification wins over the CNPJ or CPF, which is passed without its mask.
        // With neither, the text is empty.
        const std::string destinatario = !nfe_.Dest.idEstrangeiro.empty()
                                             ? Trim(nfe_.Dest.idEstrangeiro)
                                             : Trim(CNPJCPFSemMascara(nfe_.Dest.CNPJCPF));
        // This must follow the signing and the reading back above, because the QR code is built
        // with the signature's DigestValue.
        nfe_.infNFeSupl.qrCode = comp.GetURLQRCode(nfe_.Ide.cUF, nfe_.Ide.tpAmb, ChaveDoTexto(nfe_.infNFe.ID),
                                                   destinatario, nfe_.Ide.dEmi, nfe_.Total.ICMSTot.vNF,
                                                   nfe_.Total.ICMSTot.vICMS, nfe_.signature.DigestValue,
                                                   nfe_.infNFe.Versao);
        // The query address is filled from layout 4.00 on; a 3.10 document keeps what the model
        // holds there.
        if (nfe_.infNFe.Versao >= 4.00)
            nfe_.infNFeSupl.urlChave = comp.GetURLConsultaNFCe(nfe_.Ide.cUF, nfe_.Ide.tpAmb, nfe_.infNFe.Versao);
        // The supplement, as the writer writes it, between infNFe and the signature: it lies outside
        // what was signed, so the signature holds.
        SetXMLOriginal(ComSuplemento(xmlAssinado_));
    }

    // With SalvarApenasNFeProcessadas on, nothing is written at this stage. A name computed here
    // is used for this save and is not stored in nomeArq_.
    if (c.Arquivos().Salvar && !c.Arquivos().SalvarApenasNFeProcessadas)
        comp.Gravar(nomeArq_.empty() ? CalcularNomeArquivoCompleto() : nomeArq_, xmlAssinado_, "", true);
}

std::string NotaFiscal::ComSuplemento(const std::string& assinado) {
    // The writer's own group, written alone.
    struct TEscritorSuplemento : TNFeW {
        using TNFeW::TNFeW;
        using TNFeW::GerarInfNFeSupl;
    } w(nfe_);
    w.Gerador.Opcoes.FormatoAlerta = Configuracoes().Geral().FormatoAlerta();
    w.GerarInfNFeSupl();
    // Added to the alerts of the generation that came before instead of replacing them.
    for (const std::string& a : w.Gerador.ListaDeAlertas) alertas_ += a + kCRLF;
    const std::string& suplemento = w.Gerador.ArquivoFormatoXML;

    std::string xml = assinado;
    // A supplement already in the text is replaced, not joined by a second one.
    const size_t antigo = xml.find("<infNFeSupl>");
    if (antigo != std::string::npos) {
        const size_t fim = xml.find("</infNFeSupl>", antigo);
        if (fim != std::string::npos) {
            // 13 is the length of "</infNFeSupl>", so the old closing tag goes out with its group.
            xml.replace(antigo, fim + 13 - antigo, suplemento);
            return xml;
        }
    }
    // The place is just before the last signature, or before "</NFe>" when there is none. A text
    // with neither comes back unchanged.
    size_t assinatura = xml.rfind("<Signature ");
    if (assinatura == std::string::npos) assinatura = xml.rfind("<Signature>");
    if (assinatura == std::string::npos) assinatura = xml.rfind("</NFe>");
    if (assinatura == std::string::npos) return xml;
    xml.insert(assinatura, suplemento);
    return xml;
}

void NotaFiscal::Validar() {
    TDAZaNFe& comp = Componente();
    const std::string& xml = xmlAssinado_.empty() ? xmlOriginal_ : xmlAssinado_;
    // Takes the NFe element out of a wrapper such as nfeProc, since the schema chosen below
    // describes the NFe itself.
    const std::string documento = ExtrairDFeComNamespace(xml, "NFe", NAME_SPACE);
    std::string mensagem;
    bool valido = false;
    if (documento.empty()) {
        mensagem = "NFe não encontrada no XML";
    } else {
        bool ok = false;
        const TpcnVersaoDF versao = DblToVersaoDF(ok, nfe_.infNFe.Versao);
        // The layout depends on version, model and state together, and it decides which schema
        // file the document is held against.
        const TLayOut layout = comp.EhAutorizacao(versao, nfe_.Ide.modelo == 65 ? moNFCe : moNFe, nfe_.Ide.cUF)
                                   ? LayNfeAutorizacao
                                   : LayNfeRecepcao;
        valido = comp.SSL().Validar(documento, comp.GerarNomeArqSchema(layout, nfe_.infNFe.Versao), mensagem);
    }
    if (valido) return;
    // Three texts are kept for different readers: the summary with the generation's alerts, the
    // same plus the schema message, and the bare schema message that MensagemValidacao puts into
    // readable words.
    erroValidacao_ = "Falha na validação dos dados da nota: " + std::to_string(nfe_.Ide.nNF) + kCRLF + alertas_;
    erroValidacaoCompleto_ = erroValidacao_ + kCRLF + mensagem;
    erroSchema_ = mensagem;
    // ExibirErroSchema affects only the raised message; both forms stay available in the entry.
    throw EDAZaNFeException(Configuracoes().Geral().ExibirErroSchema ? erroValidacaoCompleto_ : erroValidacao_);
}

bool NotaFiscal::VerificarAssinatura() {
    const std::string& xml = xmlAssinado_.empty() ? xmlOriginal_ : xmlAssinado_;
    const std::string documento = ExtrairDFeComNamespace(xml, "NFe", NAME_SPACE);
    std::string mensagem;
    bool valida = false;
    if (documento.empty())
        mensagem = "NFe não encontrada no XML";
    else
        valida = Componente().SSL().VerificarAssinatura(documento, mensagem, "infNFe");
    if (!valida) {
        // The signature's reason goes straight into ErroValidacao. The schema message is emptied
        // after it so that MensagemValidacao does not append one from an earlier Validar.
        erroValidacao_ = "Falha na validação da assinatura da nota: " + std::to_string(nfe_.Ide.nNF) + kCRLF + mensagem;
        erroSchema_.clear();
    }
    return valida;
}

std::string NotaFiscal::MensagemValidacao() const {
    // Validar ends its summary with CR LF when there are no alerts; trimming keeps a blank line
    // out of the message.
    const std::string erro = Trim(erroValidacao_);
    if (erroSchema_.empty()) return erro;
    return erro + kCRLF + ErroSchemaLegivel(erroSchema_);
}

void RelancarFalhaGeracao(const NotaFiscal* nota) {
    // The alerts go first, as they tell what the writer objected to in the data. With a null note
    // there is nothing to add and the caught failure goes on.
    if (nota) {
        const std::string alertas = Trim(nota->Alertas());
        if (!alertas.empty()) throw Exception(alertas);
        if (!Trim(nota->ErroValidacao()).empty()) throw Exception(nota->MensagemValidacao());
    }
    // A bare throw needs an exception being handled; called outside a catch block, this would end
    // the program through std::terminate.
    throw;
}

bool NotaFiscal::LerXML(const std::string& AXML) {
    // The reader takes the text as it is: it parses it once and decodes each reference once.
    nfe_.SetXMLString(AXML);
    // Reached only after the reader accepted the text, so a refusal leaves the stored XML and
    // signed XML as they were.
    SetXMLOriginal(AXML);
    return true;
}

std::string NotaFiscal::CalcularNomeArquivoCompleto(std::string NomeArquivo, std::string PathArquivo) {
    if (NomeArquivo.empty()) {
        const std::string id = NumID();
        if (id.empty()) throw EDAZaNFeException("ID Inválido. Impossível Salvar XML");
        NomeArquivo = id + "-nfe.xml";
    }
    // A name that brings its own folder is final, and PathArquivo is ignored.
    if (std::filesystem::path(NomeArquivo).has_parent_path()) return NomeArquivo;
    if (Trim(PathArquivo).empty()) {
        TArquivosConfNFe& a = Configuracoes().Arquivos();
        // EmissaoPathNFe decides whether the issue date or an empty TDateTime goes into the choice
        // of folder.
        PathArquivo = a.GetPathNFe(a.EmissaoPathNFe ? nfe_.Ide.dEmi : TDateTime(), nfe_.Emit.CNPJCPF, nfe_.Emit.IE,
                                   nfe_.Ide.modelo);
    }
    return IncluiBarra(Trim(PathArquivo)) + NomeArquivo;
}

bool NotaFiscal::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo) {
    // Generation comes before naming because the default name needs the access key, which the
    // writer computes.
    if (xmlOriginal_.empty()) GerarXML();
    nomeArq_ = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return Componente().Gravar(nomeArq_, xmlOriginal_, "", true);
}

bool NotaFiscal::GravarTXT(const std::string& NomeArquivo, const std::string& PathArquivo) {
    nomeArq_ = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    // Only the written path takes the new extension: "x-nfe.xml" in nomeArq_ gives a file
    // "x-nfe.txt", and nomeArq_ keeps its own.
    GravarTexto(std::filesystem::path(nomeArq_).replace_extension(".txt").string(), GerarTXT());
    return true;
}

bool NotaFiscal::GravarStream(std::ostream& AStream) {
    if (xmlOriginal_.empty()) GerarXML();
    AStream.write(xmlOriginal_.data(), std::streamsize(xmlOriginal_.size()));
    return true;
}

void NotaFiscal::ExigirDANFE() const {
    if (!Componente().DANFE()) throw EDAZaNFeException("Componente DA" + Componente().GetNomeModeloDFe() + " não associado.");
}

void NotaFiscal::Imprimir() {
    ExigirDANFE();
    // Passing this entry's model prints one document; the list passes nullptr instead, which
    // stands for every entry.
    Componente().DANFE()->ImprimirDANFE(&nfe_);
}

void NotaFiscal::ImprimirPDF() {
    ExigirDANFE();
    Componente().DANFE()->ImprimirDANFEPDF(&nfe_);
}

bool NotaFiscal::ImprimirPDF(std::ostream& AStream) {
    ExigirDANFE();
    Componente().DANFE()->ImprimirDANFEPDF(AStream, &nfe_);
    return true;
}

void NotaFiscal::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                             const std::vector<std::string>& sMensagem, bool EnviaPDF,
                             const std::vector<std::string>& sCC, const std::vector<std::string>& Anexos,
                             const std::vector<std::string>& sReplyTo) {
    TDAZaNFe& comp = Componente();
    // Checked first, so a missing mail component fails before any XML or PDF is produced.
    if (!comp.MAIL()) throw EDAZaNFeException("Componente DAZaMail não associado");
    std::vector<std::string> anexos = Anexos;
    std::ostringstream xml;
    GravarStream(xml);
    // A PDF asked for without a print component is left out and the message still goes with the
    // XML.
    if (EnviaPDF && comp.DANFE()) {
        comp.DANFE()->ImprimirDANFEPDF(&nfe_);
        // ArquivoPDF is read after the printing call, which produces the file it names. It joins a
        // copy of the attachments, so the caller's list is unchanged.
        anexos.push_back(comp.DANFE()->ArquivoPDF());
    }
    const std::string conteudo = xml.str();
    comp.EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &conteudo, NumID() + "-nfe.xml", sReplyTo, {});
}

// ---- TNotasFiscais ------------------------------------------------------------------------------

TConfiguracoesNFe& TNotasFiscais::Configuracoes() const { return dono_.Configuracoes(); }

// The entry knows its list but is not in it yet; the caller decides where it goes or drops it. The
// values below are a starting point that a later XML or INI read writes over.
std::unique_ptr<NotaFiscal> TNotasFiscais::NovaNota() {
    auto nota = std::make_unique<NotaFiscal>(*this);
    TNFe& n = nota->NFe();
    TConfiguracoesNFe& c = Configuracoes();
    n.Ide.tpNF = tnSaida;
    n.Ide.indPag = ipVista;
    n.Ide.verProc = "DAZaNFe";
    n.Emit.EnderEmit.xPais = "BRASIL";
    n.Emit.EnderEmit.cPais = 1058;
    n.Emit.EnderEmit.nro = "SEM NUMERO";
    n.Dest.EnderDest.xPais = "BRASIL";
    n.Dest.EnderDest.cPais = 1058;
    n.Ide.modelo = c.Geral().ModeloDFCodigo();
    n.infNFe.Versao = VersaoDFToDbl(c.Geral().VersaoDF);
    n.Ide.tpAmb = c.WebServices().Ambiente;
    n.Ide.tpEmis = c.Geral().FormaEmissao;
    // Without a print component the print type keeps the model's own default.
    if (dono_.DANFE()) n.Ide.tpImp = dono_.DANFE()->TipoDANFE;
    return nota;
}

NotaFiscal& TNotasFiscais::Add() {
    itens_.push_back(NovaNota());
    // Entries are held by pointer, so this reference stays valid while the list grows and ends
    // when the entry is removed.
    return *itens_.back();
}

NotaFiscal& TNotasFiscais::Insert(int Index) {
    // Index equal to Count is accepted and appends: with 3 entries, 0 to 3 are valid here, while
    // Items takes 0 to 2.
    if (Index < 0 || Index > Count())
        throw EArgumentOutOfRangeException("Índice fora dos limites da lista (" + std::to_string(Index) +
                                           ", itens: " + std::to_string(Count()) + ")");
    return **itens_.insert(itens_.begin() + Index, NovaNota());
}

NotaFiscal& TNotasFiscais::Items(int Index) {
    if (Index < 0 || Index >= Count())
        throw EArgumentOutOfRangeException("Índice fora dos limites da lista (" + std::to_string(Index) +
                                           ", itens: " + std::to_string(Count()) + ")");
    return *itens_[size_t(Index)];
}

void TNotasFiscais::GerarNFe() {
    for (auto& n : itens_) n->GerarXML();
}

void TNotasFiscais::Assinar() {
    // An exception stops the loop; the entries before the failing one stay signed.
    for (auto& n : itens_) n->Assinar();
}

void TNotasFiscais::Validar() {
    for (auto& n : itens_) n->Validar();
}

bool TNotasFiscais::VerificarAssinatura(std::string& Erros) {
    Erros.clear();
    // An empty list counts as a failure here, with its own message, whereas
    // ValidarRegrasdeNegocios returns true for it.
    if (itens_.empty()) {
        Erros = "Nenhuma " + dono_.GetNomeModeloDFe() + " carregada";
        return false;
    }
    bool todas = true;
    for (auto& n : itens_) {
        // A failure does not end the loop, so Erros gathers the reason of each failing entry, one
        // after the other.
        if (n->VerificarAssinatura()) continue;
        todas = false;
        Erros += n->ErroValidacao() + kCRLF;
    }
    return todas;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(std::string& Erros) {
    Erros.clear();
    bool todas = true;
    for (auto& n : itens_) {
        if (n->ValidarRegrasdeNegocios()) continue;
        todas = false;
        // When several entries break the same rule, its message is listed once.
        if (Erros.find(n->ErroRegrasdeNegocios()) == std::string::npos) Erros += n->ErroRegrasdeNegocios() + kCRLF;
    }
    return todas;
}

void TNotasFiscais::VerificarDANFE() const {
    if (!dono_.DANFE()) throw EDAZaNFeException("Componente DANFE não associado.");
}

void TNotasFiscais::Imprimir() {
    VerificarDANFE();
    // The null model asks the print component for the whole list; the operations below use the
    // same convention.
    dono_.DANFE()->ImprimirDANFE(nullptr);
}
void TNotasFiscais::ImprimirCancelado() {
    VerificarDANFE();
    dono_.DANFE()->ImprimirDANFECancelado(nullptr);
}
void TNotasFiscais::ImprimirResumido() {
    VerificarDANFE();
    dono_.DANFE()->ImprimirDANFEResumido(nullptr);
}
void TNotasFiscais::ImprimirPDF() {
    VerificarDANFE();
    dono_.DANFE()->ImprimirDANFEPDF(nullptr);
}
void TNotasFiscais::ImprimirResumidoPDF() {
    VerificarDANFE();
    dono_.DANFE()->ImprimirDANFEResumidoPDF(nullptr);
}
void TNotasFiscais::ImprimirPDF(std::ostream& AStream) {
    VerificarDANFE();
    dono_.DANFE()->ImprimirDANFEPDF(AStream, nullptr);
}
void TNotasFiscais::ImprimirResumidoPDF(std::ostream& AStream) {
    VerificarDANFE();
    dono_.DANFE()->ImprimirDANFEResumidoPDF(AStream, nullptr);
}

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFe) {
    // UTF-8 throughout (bytes that are not UTF-8 read as CP1252): the documents' characters and
    // the signed bytes stay as they came.
    const std::string texto = DecodeText(AXMLString);
    // New entries are collected aside and join the list after the last piece was read, so a
    // refusal halfway adds none of them.
    std::vector<std::unique_ptr<NotaFiscal>> novas;
    size_t pos = 0;
    // The loop goes on while another "</NFe>" lies ahead, so trailing text after the last document
    // is ignored and a text without one loads nothing.
    while (texto.find("</NFe>", pos) != std::string::npos) {
        const size_t inicio = InicioDoDocumento(texto, pos);
        if (inicio == std::string::npos) break;
        // The document's own name (with its prefix, if any) closes it.
        size_t fimNome = inicio + 1;
        while (fimNome < texto.size() && !std::isspace(static_cast<unsigned char>(texto[fimNome])) &&
               texto[fimNome] != '>' && texto[fimNome] != '/')
            ++fimNome;
        // For <nfeProc versao="4.00"> the name ends at the blank and the closing tag sought is
        // "</nfeProc>". The piece thus keeps the protocol that follows "</NFe>" inside the
        // wrapper.
        const std::string fecha = "</" + texto.substr(inicio + 1, fimNome - inicio - 1) + ">";
        const size_t f = texto.find(fecha, fimNome);
        // Without a closing tag the piece runs to the end of the text, and the reader decides
        // whether to accept it.
        const size_t fim = f == std::string::npos ? texto.size() : f + fecha.size();
        auto nota = NovaNota();
        nota->LerXML(texto.substr(inicio, fim - inicio));
        // Replaces the loaded text with one written from the model.
        if (AGerarNFe) nota->GerarXML();
        novas.push_back(std::move(nota));
        // The next search starts past this document, so the "</NFe>" inside it is not met again.
        pos = fim;
    }
    for (auto& n : novas) itens_.push_back(std::move(n));
    // Entries loaded earlier count too: a text that adds nothing still gives true when the list
    // was not empty.
    return !itens_.empty();
}

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe) {
    // Marks where the new entries begin, so those already in the list keep their file names.
    const int antes = Count();
    // The size is checked before the whole file is read into memory.
    ConfereTamanhoArquivoXml(CaminhoArquivo);
    if (!LoadFromString(TextoDoArquivo(CaminhoArquivo), AGerarNFe)) return false;
    for (int i = antes; i < Count(); ++i) itens_[size_t(i)]->SetNomeArq(CaminhoArquivo);
    return true;
}

bool TNotasFiscais::LoadFromStream(std::istream& AStream, bool AGerarNFe) {
    // Clearing comes before the seek, because seekg does nothing on a stream left in a failed
    // state. The stream is then read from its start, wherever the caller had left it.
    AStream.clear();
    AStream.seekg(0);
    const std::string bytes((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
    return LoadFromString(bytes, AGerarNFe);
}

bool TNotasFiscais::LoadFromIni(const std::string& AIniString) {
    itens_.push_back(NovaNota());
    try {
        itens_.back()->LerArqIni(AIniString);
    } catch (...) {
        itens_.pop_back();  // a read that failed leaves no half-filled entry behind
        throw;
    }
    return !itens_.empty();
}

std::string TNotasFiscais::GerarIni() const { return itens_.empty() ? std::string() : itens_.front()->GerarNFeIni(); }

bool TNotasFiscais::GravarTXT(const std::string& APathNomeArquivo) {
    if (itens_.empty()) return false;
    std::string texto = "NOTA FISCAL|" + std::to_string(Count());
    for (auto& n : itens_) {
        const std::string txt = n->GerarTXT();
        // The line break goes before each mirror, so the list adds none at the end and an empty
        // mirror leaves no blank line.
        if (!txt.empty()) texto += kCRLF + txt;
    }
    const std::string caminho =
        APathNomeArquivo.empty() ? IncluiBarra(Configuracoes().Arquivos().PathSalvar()) + "NFe.TXT" : APathNomeArquivo;
    GravarTexto(caminho, texto);
    return true;
}

bool TNotasFiscais::GravarXML(const std::string& APathNomeArquivo) {
    const std::filesystem::path p(APathNomeArquivo);
    // "/notas/" splits into an empty name and the folder "/notas", so each entry is saved there
    // under its own key. An empty argument leaves both parts empty, and the folder then comes from
    // the settings.
    const std::string nome = p.filename().string();
    const std::string pasta = p.parent_path().string();
    for (auto& n : itens_)
        if (!n->GravarXML(nome, pasta)) return false;
    return true;
}

}  // namespace vantre
