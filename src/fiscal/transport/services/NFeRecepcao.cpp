/*
 * Sends a batch of signed notes for authorisation, asks for the result by receipt and writes the
 * protocols back onto the notes. TNFeLoteWebService takes layout version, model and state from the
 * first note; TNFeRecepcao builds the batch and keeps the receipt or, when synchronous, the
 * protocol. TNFeConsultaRecibo holds the receipt request and its reading, which TNFeRetRecepcao
 * repeats in a loop and TNFeRecibo uses without touching the notes. The services work on the
 * caller's note list by reference. PrepararServico must come before DefinirURL, and DefinirURL
 * before the SOAP names and the message, because each step reads fields the earlier one set.
 */
#include "fiscal/transport/services/NFeRecepcao.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/Clock.h"
#include "base/Compressao.h"
#include "base/Format.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "fiscal/model/messages/ConsReciDFe.h"
#include "fiscal/model/messages/ProcDFe.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/IntegradorDFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/ssl/XmlTexto.h"

namespace vantre {

namespace {

// Blocks the calling thread; zero returns at once, so a wait configured as 0 adds no delay.
void Esperar(unsigned ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// The text is trimmed and accepted only if removing non-digits changes nothing: " 123 " gives
// "123", while "12/3" or an empty text gives the current time. This keeps separators and other
// characters unfit for a file name out of the prefix.
std::string PrefixoDoRecibo(const std::string& recibo) {
    const std::string r = Trim(recibo);
    if (!r.empty() && SomenteDigitos(r) == r) return r;
    return FormatDateTime("yyyymmddhhnnss", Clock::Now());
}

// ---- Joining ------------------------------------------------------------------------------------

bool JuntarProtocolo(TDAZaNFe& componente, TNotasFiscais& notas, const TProtocoloRecebido& prot,
                     const std::string& versaoServico) {
    // Only the digits of the key are compared, so a key that arrives with a prefix or punctuation
    // still finds its note.
    const std::string chave = SomenteDigitos(prot.chDFe);
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal& nota = notas.Items(i);
        if (nota.NumID() != chave) continue;
        TConfiguracoesNFe& c = componente.Configuracoes();
        // The digest is compared before anything is written, so a mismatch raises with the note's
        // procNFe and XML still as they were. An answer without digVal skips the check.
        if (c.Geral().ValidarDigest && !prot.digVal.empty() && nota.NFe().signature.DigestValue != prot.digVal)
            throw EDAZaNFeException("DigestValue do documento " + nota.NumID() + " não confere.");
        TProcNFe& p = nota.NFe().procNFe;
        p.tpAmb = prot.tpAmb;
        p.verAplic = prot.verAplic;
        p.chNFe = prot.chDFe;
        p.dhRecbto = prot.dhRecbto;
        p.nProt = prot.nProt;
        p.digVal = prot.digVal;
        p.cStat = prot.cStat;
        p.xMotivo = prot.xMotivo;
        p.cMsg = prot.cMsg;
        p.xMsg = prot.xMsg;
        // The protocol fields above are copied for a refused note too, so its status and reason
        // can be reported; only a confirmed status goes on to replace the XML.
        if (componente.CstatConfirmada(prot.cStat)) {
            TProcDFe proc(versaoServico, "xmlns=\"" + componente.GetNameSpaceURI() + "\"", "NFe");
            // The XML declaration is removed because the signed note is about to be nested inside
            // another document, where a second declaration would be malformed.
            proc.XML_DFe = RemoverDeclaracaoXML(nota.XMLAssinado());
            proc.XML_prot = prot.XMLprot;
            const std::string autorizado = proc.GerarXML();
            // When the joined document cannot be generated the note keeps its previous XML and
            // nothing is saved, yet the function still returns true because the note was found.
            if (!autorizado.empty()) {
                nota.SetXMLOriginal(autorizado);
                if (c.Arquivos().Salvar && (!c.Arquivos().SalvarApenasNFeProcessadas || nota.Processada())) {
                    // The error_code overload makes exists() answer false instead of throwing when
                    // the path cannot be examined.
                    std::error_code erro;
                    if (!nota.NomeArq().empty() && std::filesystem::exists(nota.NomeArq(), erro))
                        componente.Gravar(nota.NomeArq(), nota.XMLOriginal());
                    // A note loaded from a file under another name is written twice: its existing
                    // file is updated above, then GravarXML saves it too. When the two names are
                    // equal this second save is skipped.
                    if (nota.NomeArq() != nota.CalcularNomeArquivoCompleto()) nota.GravarXML();
                }
            }
        }
        return true;
    }
    return false;
}

// ---- The batch base -----------------------------------------------------------------------------

TNFeLoteWebService::TNFeLoteWebService(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), notas_(ANotasFiscais) {}

// The version of the first note wins over the configured one, which remains in use when the list
// is empty or the note's number matches no known version.
void TNFeLoteWebService::PrepararServico() {
    versaoDF_ = ConfiguracoesNFe().Geral().VersaoDF;
    if (notas_.Count() > 0) {
        bool ok = false;
        const TpcnVersaoDF v = DblToVersaoDF(ok, notas_.Items(0).NFe().infNFe.Versao);
        if (ok) versaoDF_ = v;
    }
    TNFeWebService::PrepararServico();
    // Must follow the base call, which stores the header in headerElementGuardado_ and may blank
    // it by the configured version. The choice is made again here by the note's version: with 4.00
    // configured and a 3.10 note, the base empties the header and this line puts it back.
    HeaderElement = versaoDF_ < ve400 ? headerElementGuardado_ : "";
}

// Relies on versaoDF_ as PrepararServico left it. The four texts are emptied first so that nothing
// from an earlier call survives; DefinirServicoEAction later treats an empty Servico or SoapAction
// as not found in the table. With no notes, the configured model and state are used.
void TNFeLoteWebService::DefinirURLLote(TLayOut layoutAutorizacao, TLayOut layoutRecepcao) {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    TConfiguracoesNFe& c = ConfiguracoesNFe();
    TpcnModeloDF modelo = c.Geral().ModeloDF();
    int uf = c.WebServices().UFCodigo();
    if (notas_.Count() > 0) {
        const TNFe& n = notas_.Items(0).NFe();
        modelo = n.Ide.modelo == 65 ? moNFCe : moNFe;
        uf = n.Ide.cUF;
        // Stops a note made for one environment from being sent to the endpoint of the other. Only
        // the first note is compared.
        if (n.Ide.tpAmb != c.WebServices().Ambiente)
            throw EDAZaNFeException("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                    "(Configuracoes.WebServices.Ambiente)");
    }
    // Kept so that the receipt request names the same environment the endpoint was chosen for.
    tpAmbLote_ = c.WebServices().Ambiente;
    // layout_ is more than a lookup key: DefinirServicoEAction and DefinirDadosMsg branch on it
    // afterwards.
    layout_ = NFe().EhAutorizacao(versaoDF_, modelo, uf) ? layoutAutorizacao : layoutRecepcao;
    const TpcnTipoEmissao forma = c.Geral().FormaEmissao;
    // Under either SVC contingency the endpoint belongs to the contingency server, so its name
    // replaces the state of the note in the lookup.
    const std::string estado = forma == teSVCAN ? "SVC-AN" : forma == teSVCRS ? "SVC-RS" : CUFToUF(uf);
    double versao = VersaoDFToDbl(versaoDF_);
    NFe().LerServicoDeParams(ModeloDFToPrefixo(modelo), estado, c.WebServices().Ambiente, LayOutToServico(layout_),
                             versao, URL, Servico, SoapAction);
    VersaoServico = Versao00(versao);
}

// ---- TNFeRecepcao -------------------------------------------------------------------------------

TNFeRecepcao::TNFeRecepcao(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais) : TNFeLoteWebService(AOwner, ANotasFiscais) {
    Clear();
}

std::string TNFeRecepcao::Lote() const { return Trim(lote_); }
std::string TNFeRecepcao::Recibo() const { return Trim(recibo_); }

// The base Clear sets status_ to stIdle, so the service's own status has to be assigned after it.
// The batch number, Sincrono and Zipado are the caller's input and are left alone. New answer
// objects keep values of an earlier answer from being read as current.
void TNFeRecepcao::Clear() {
    TNFeWebService::Clear();
    status_ = stNFeRecepcao;
    layout_ = LayNfeRecepcao;
    ArqEnv = "env-lot";
    ArqResp = "rec";
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    cUF = 0;
    TMed = 0;
    dhRecbto = TDateTime();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    recibo_.clear();
    protocolo_.clear();
    retAssincrono_ = std::make_unique<TretEnvNFe>();
    retSincrono_ = std::make_unique<TRetConsSitNFe>("4.00");
}

// The configured model decides the limit here. An NFC-e batch is forced into synchronous mode,
// which later also selects the answer object. The counts are checked before the base call, which
// saves the call state and changes the component's status.
void TNFeRecepcao::PrepararServico() {
    if (ConfiguracoesNFe().Geral().ModeloDF() == moNFCe) {
        Sincrono = true;
        if (Notas().Count() > 1)
            GerarException("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: " +
                           IntToStr(Notas().Count()));
    } else if (Notas().Count() > kMaximoNFeLote) {
        GerarException("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
                       IntToStr(Notas().Count()));
    }
    TNFeLoteWebService::PrepararServico();
}

void TNFeRecepcao::DefinirURL() { DefinirURLLote(LayNfeAutorizacao, LayNfeRecepcao); }

// Before 4.00 the names are fixed and overwrite whatever the table supplied; from 4.00 the table's
// values stay and only empty ones are filled in.
void TNFeRecepcao::DefinirServicoEAction() {
    const std::string wsdl = ObterUrlWsdl();
    if (layout_ == LayNfeRecepcao) {
        Servico = wsdl + "NfeRecepcao2";
        SoapAction = Servico;
    } else if (VersaoDF() < ve400) {
        Servico = wsdl + "NfeAutorizacao";
        SoapAction = Servico;
    } else {
        if (Servico.empty()) Servico = wsdl + "NFeAutorizacao4";
        if (SoapAction.empty()) SoapAction = Servico + "/nfeAutorizacaoLote";
    }
    if (Zipado) {
        // The suffix extends the action built above: before 4.00 "NfeAutorizacao" becomes
        // "NfeAutorizacaoLoteZip", and from 4.00 "nfeAutorizacaoLote" becomes
        // "nfeAutorizacaoLoteZIP". Servico itself is unchanged.
        SoapAction += VersaoDF() < ve400 ? "LoteZip" : "ZIP";
        BodyElement = "nfeDadosMsgZip";
    } else {
        BodyElement = "nfeDadosMsg";
    }
}

// Needs VersaoServico and layout_ from DefinirURL. The message is assembled as text rather than
// through an XML writer, so the signed notes go in exactly as they were signed.
void TNFeRecepcao::DefinirDadosMsg() {
    const bool indSinc = layout_ == LayNfeAutorizacao || ConfiguracoesNFe().Geral().ModeloDF() == moNFCe ||
                         VersaoDF() >= ve310;
    std::string notas;
    for (int i = 0; i < Notas().Count(); ++i) {
        // Cuts out the span from "<NFe" to the end of "</NFe>", whose 6 characters are the + 6.
        // Anything around it, such as a declaration or an nfeProc wrapper, stays out, and the
        // bytes covered by the signature are not altered. A note lacking either tag adds nothing
        // to the batch.
        const std::string& x = Notas().Items(i).XMLAssinado();
        const size_t inicio = x.find("<NFe");
        const size_t fim = inicio == std::string::npos ? std::string::npos : x.find("</NFe>", inicio);
        if (fim != std::string::npos) notas += x.substr(inicio, fim + 6 - inicio);
    }
    std::string dados = "<enviNFe xmlns=\"" + NFe().GetNameSpaceURI() + "\" versao=\"" + VersaoServico +
                        "\"><idLote>" + lote_ + "</idLote>";
    if (indSinc) dados += std::string("<indSinc>") + (Sincrono ? "1" : "0") + "</indSinc>";
    dados += notas + "</enviNFe>";
    // The compressed document has to stand on its own once unpacked, hence the declaration that
    // the plain form does not add here.
    if (Zipado) dados = EncodeBase64(CompactarGZip("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + dados));
    DadosMsg = std::move(dados);
    // The limit applies to what is really sent, so for a zipped batch it measures the Base64 text.
    // size() counts bytes, and an accented UTF-8 letter counts as two. 512000 bytes still pass,
    // being 512000 / 1024 = 500 Kbytes.
    if (DadosMsg.size() > kMaximoTamanhoLote)
        GerarException("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: " +
                       IntToStr(int64_t(DadosMsg.size() / 1024)) + " Kbytes");
    // A receipt left from an earlier batch must not name the files of this one; TratarResposta
    // fills it again.
    recibo_.clear();
}

// Without an integrator there is nothing to set. With an empty list the method name is still
// given, but the values taken from the first note are left out.
void TNFeRecepcao::DefinirParametrosIntegrador() {
    TNFeWebService::DefinirParametrosIntegrador();
    IntegradorDFe* i = NFe().Integrador();
    if (!i) return;
    i->SetNomeMetodo("NfeAutorizacaoLote12", ConfiguracoesNFe().WebServices().Ambiente == taHomologacao);
    if (Notas().Count() == 0) return;
    ParametrosIntegradorNFCe(*i, Notas().Items(0).NFe());
}

// TratarResposta, the log text and the file prefix all ask here, so they agree on which answer
// object is filled. A model-55 batch before 3.10 is read as asynchronous even if Sincrono is set.
// The const_cast is needed only because ConfiguracoesNFe() is not const; nothing is modified.
bool TNFeRecepcao::LeComoAssincrono() const {
    return !Sincrono || (const_cast<TNFeRecepcao*>(this)->ConfiguracoesNFe().Geral().ModeloDF() == moNFe &&
                         VersaoDF() < ve310);
}

bool TNFeRecepcao::TratarResposta() {
    // The result element is named differently across services and versions, and this one list
    // serves them all.
    RetWS = SeparaDadosResultado(RetornoWS, {"nfeAutorizacaoLoteResult", "nfeAutorizacaoResult",
                                             "nfeAutorizacaoLoteZipResult", "nfeResultMsg", "nfeResultMsgZip",
                                             "nfeRecepcaoLote2Result"});
    VerificarRetornoVazio();
    if (LeComoAssincrono()) {
        TretEnvNFe& r = *retAssincrono_;
        r.Leitor.Arquivo = RetWS;
        if (!r.LerXml()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
        versao = r.versao;
        TpAmb = r.tpAmb;
        verAplic = r.verAplic;
        cStat = r.cStat;
        xMotivo = r.xMotivo;
        cUF = r.cUF;
        dhRecbto = r.infRec.dhRecbto;
        TMed = r.infRec.tMed;
        Msg = xMotivo;
        recibo_ = r.infRec.nRec;
        // In asynchronous mode success means the batch was accepted with 103. No note is touched;
        // the receipt has to be queried for the protocols.
        return cStat == 103;
    }
    TRetConsSitNFe& r = *retSincrono_;
    r.XmlRetorno = RetWS;
    if (!r.LerXml()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cUF = r.cUF;
    recibo_ = r.nRec;
    dhRecbto = r.dhRecbto;
    TProcDFe& prot = r.protNFe();
    // The protocol's own status and reason take precedence over those of the batch. With batch
    // status 104 and protocol status 204, cStat becomes 204; with no protocol status, the batch's
    // 104 stays.
    cStat = prot.cStat > 0 ? prot.cStat : r.cStat;
    xMotivo = !prot.xMotivo.empty() ? prot.xMotivo : r.xMotivo;
    Msg = xMotivo;
    // Both levels must agree: batch status 104 and a confirmed protocol. Otherwise it returns
    // before JuntarProtocolo, so a refusal shows in cStat and xMotivo but not in the note's
    // procNFe.
    if (r.cStat != 104 || !NFe().CstatConfirmada(prot.cStat)) return false;
    protocolo_ = prot.nProt;
    TProtocoloRecebido p;
    p.tpAmb = r.tpAmb;
    p.verAplic = r.verAplic;
    p.chDFe = prot.chDFe;
    p.dhRecbto = prot.dhRecbto;
    p.nProt = prot.nProt;
    p.digVal = prot.digVal;
    p.cStat = prot.cStat;
    p.xMotivo = prot.xMotivo;
    p.cMsg = prot.cMsg;
    p.xMsg = prot.xMsg;
    p.XMLprot = r.XMLprotNFe;
    JuntarProtocolo(NFe(), Notas(), p, VersaoServico);
    return true;
}

// The synchronous text takes status and reason from the protocol, and the asynchronous one adds
// the receipt and the average time.
std::string TNFeRecepcao::MontarMsgLogRetorno() {
    if (!LeComoAssincrono()) {
        TRetConsSitNFe& r = *retSincrono_;
        return "Versão Layout: " + r.versao + " \r\nAmbiente: " + TipoAmbienteToStr(r.tpAmb) +
               " \r\nVersão Aplicativo: " + r.verAplic + " \r\nStatus Código: " + IntToStr(r.protNFe().cStat) +
               " \r\nStatus Descrição: " + r.protNFe().xMotivo + " \r\nUF: " + CUFToUF(r.cUF) +
               " \r\ndhRecbto: " + DataHoraOuVazio(r.dhRecbto) + " \r\nchNFe: " + r.chNfe + " \r\n";
    }
    TretEnvNFe& r = *retAssincrono_;
    return "Versão Layout: " + r.versao + " \r\nAmbiente: " + TipoAmbienteToStr(r.tpAmb) + " \r\nVersão Aplicativo: " +
           r.verAplic + " \r\nStatus Código: " + IntToStr(r.cStat) + " \r\nStatus Descrição: " + r.xMotivo +
           " \r\nUF: " + CUFToUF(r.cUF) + " \r\nRecibo: " + r.infRec.nRec + " \r\nRecebimento: " +
           DataHoraOuVazio(r.infRec.dhRecbto) + " \r\nTempo Médio: " + IntToStr(r.infRec.tMed) + " \r\n";
}

// Also changes ArqResp: a synchronous answer is filed as "pro-rec" when it brought a receipt and
// "pro-lot" when it did not, while an asynchronous one keeps the "rec" set by Clear.
std::string TNFeRecepcao::ObterPrefixoArquivo() {
    // Both the batch number and the receipt become file names: digits only, else the date-time.
    if (LeComoAssincrono()) return PrefixoDoRecibo(Lote());
    if (!Recibo().empty()) {
        ArqResp = "pro-rec";
        return PrefixoDoRecibo(Recibo());
    }
    ArqResp = "pro-lot";
    return PrefixoDoRecibo(Lote());
}

// ---- The receipt query ---------------------------------------------------------------------------

namespace {

std::string ResultadoDoRecibo(const std::string& resposta) {
    return SeparaDadosResultado(resposta, {"nfeRetAutorizacaoResult", "nfeRetAutorizacaoLoteResult", "nfeResultMsg",
                                           "nfeRetRecepcao2Result"});
}

}  // namespace

// retorno_ is still null here. The derived constructors call Clear, which creates it through
// LimparResposta, and the reading and logging methods dereference it without a test.
TNFeConsultaRecibo::TNFeConsultaRecibo(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeLoteWebService(AOwner, ANotasFiscais) {}

std::string TNFeConsultaRecibo::Recibo() const { return Trim(recibo_); }

void TNFeConsultaRecibo::DefinirURL() { DefinirURLLote(LayNfeRetAutorizacao, LayNfeRetRecepcao); }

// Follows the same rule as the sending service: fixed names before 4.00, and from 4.00 the table's
// names with defaults for the empty ones.
void TNFeConsultaRecibo::DefinirServicoEAction() {
    const std::string wsdl = ObterUrlWsdl();
    if (layout_ == LayNfeRetRecepcao) {
        Servico = wsdl + "NfeRetRecepcao2";
        SoapAction = Servico;
    } else if (VersaoDF() < ve400) {
        Servico = wsdl + "NfeRetAutorizacao";
        SoapAction = Servico;
    } else {
        if (Servico.empty()) Servico = wsdl + "NFeRetAutorizacao4";
        if (SoapAction.empty()) SoapAction = Servico + "/nfeRetAutorizacaoLote";
    }
}

void TNFeConsultaRecibo::DefinirDadosMsg() {
    TConsReciDFe c(VersaoServico, "xmlns=\"" + NFe().GetNameSpaceURI() + "\"", "NFe");
    // Both values depend on earlier steps: tpAmbLote_ is set by DefinirURLLote, and the receipt
    // must have been given through SetRecibo.
    c.tpAmb = tpAmbLote_;
    c.nRec = Recibo();
    AplicarOpcoesGerador(c.Gerador.Opcoes);
    c.GerarXML();
    DadosMsg = c.Gerador.ArquivoFormatoXML;
}

void TNFeConsultaRecibo::DefinirParametrosIntegrador() {
    TNFeWebService::DefinirParametrosIntegrador();
    if (IntegradorDFe* i = NFe().Integrador()) {
        i->SetNomeMetodo("NfeRetAutorizacaoLote12", ConfiguracoesNFe().WebServices().Ambiente == taHomologacao);
        i->Parametros.SetValor("versaoDados", VersaoDFToStr(ConfiguracoesNFe().Geral().VersaoDF));
    }
}

// Replacing the answer object also drops its protocol list, so whoever still needs the old
// protocols must use them before this call.
void TNFeConsultaRecibo::LimparResposta() {
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xMsg.clear();
    cStat = 0;
    cUF = 0;
    cMsg = 0;
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    retorno_ = std::make_unique<TRetConsReciDFe>("NFe");
}

// Reads the batch-level fields only; the protocols stay in retorno_ until TratarRetorno goes
// through them.
void TNFeConsultaRecibo::LerResposta() {
    RetWS = ResultadoDoRecibo(RetornoWS);
    VerificarRetornoVazio();
    TRetConsReciDFe& r = *retorno_;
    r.Leitor.Arquivo = RetWS;
    if (!r.LerXML()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    cUF = r.cUF;
    xMotivo = r.xMotivo;
    cMsg = r.cMsg;
    xMsg = r.xMsg;
    Msg = xMotivo;
}

std::string TNFeConsultaRecibo::MsgLogRecibo() {
    TRetConsReciDFe& r = *retorno_;
    return "Versão Layout: " + r.versao + " \r\nAmbiente: " + TipoAmbienteToStr(r.tpAmb) + " \r\nVersão Aplicativo: " +
           r.verAplic + " \r\nRecibo: " + r.nRec + " \r\nStatus Código: " + IntToStr(r.cStat) +
           " \r\nStatus Descrição: " + r.xMotivo + " \r\nUF: " + CUFToUF(r.cUF) + " \r\n";
}

// ---- TNFeRetRecepcao ----------------------------------------------------------------------------

TNFeRetRecepcao::TNFeRetRecepcao(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeConsultaRecibo(AOwner, ANotasFiscais) {
    Clear();
}

void TNFeRetRecepcao::Clear() {
    // The protocols the previous answer put on the notes are withdrawn first.
    if (retorno_) {
        // This has to run before LimparResposta replaces retorno_, since the old answer is the
        // only record of which notes were given a protocol. On the call from the constructor
        // retorno_ is null and the step is skipped. The fields of each matching note are emptied;
        // its XML is not changed.
        for (int i = 0; i < retorno_->ProtDFe.Count(); ++i) {
            const std::string chave = SomenteDigitos(retorno_->ProtDFe.Items(i).chDFe);
            for (int n = 0; n < Notas().Count(); ++n) {
                NotaFiscal& nota = Notas().Items(n);
                if (nota.NumID() != chave) continue;
                TProcNFe& p = nota.NFe().procNFe;
                p.verAplic.clear();
                p.chNFe.clear();
                p.dhRecbto = TDateTime();
                p.nProt.clear();
                p.digVal.clear();
                p.cStat = 0;
                p.xMotivo.clear();
                p.cMsg = 0;
                p.xMsg.clear();
            }
        }
    }
    TNFeWebService::Clear();
    status_ = stNFeRetRecepcao;
    layout_ = LayNfeRetRecepcao;
    ArqEnv = "ped-rec";
    ArqResp = "pro-rec";
    LimparResposta();
}

// True here means "still being processed", not success. Executar uses the result as its loop
// condition.
bool TNFeRetRecepcao::TratarResposta() {
    LerResposta();
    return cStat == 105;
}

void TNFeRetRecepcao::EncerrarServico() {
    // The polling loop owns the component's status.
    RestaurarEstadoDaChamada();
}

// The whole polling cycle. The first query is not counted as a repetition, so Tentativas of 5
// allows up to 6 queries.
bool TNFeRetRecepcao::Executar() {
    NFe().SetStatus(stNFeRetRecepcao);
    // The destructor returns the component to idle on every way out, including an exception from a
    // query or from joining a protocol. EncerrarServico does not do it, so the status holds
    // between queries.
    struct Ocioso {
        TDAZaNFe& n;
        ~Ocioso() { n.SetStatus(stIdle); }
    } ocioso{NFe()};
    TWebServicesConf& ws = ConfiguracoesNFe().WebServices();
    Esperar(ws.AguardarConsultaRet);
    bool emProcessamento = TNFeWebService::Executar();
    for (int repeticoes = 0; emProcessamento && repeticoes < ws.Tentativas(); ++repeticoes) {
        Esperar(std::max(1000u, ws.IntervaloTentativas()));
        emProcessamento = TNFeWebService::Executar();
    }
    // An answer still at 105 when the attempts run out, or one with another status, gives false
    // and leaves the notes unjoined. cStat must be tested first because TratarRetorno overwrites
    // it.
    return cStat == 104 ? TratarRetorno() : false;
}

// Joins the protocols, then judges the whole list. One confirmed note is enough for true: with two
// confirmed and one refused, the result is true and Msg lists the refused one.
bool TNFeRetRecepcao::TratarRetorno() {
    TRetConsReciDFe& r = *retorno_;
    if (r.ProtDFe.Count() > 0) {
        xMotivo = r.ProtDFe.Items(0).xMotivo;
        Msg = xMotivo;
    }
    for (int i = 0; i < r.ProtDFe.Count(); ++i) {
        const TProtDFeCollectionItem& item = r.ProtDFe.Items(i);
        TProtocoloRecebido p;
        p.tpAmb = item.tpAmb;
        p.verAplic = item.verAplic;
        p.chDFe = item.chDFe;
        p.dhRecbto = item.dhRecbto;
        p.nProt = item.nProt;
        p.digVal = item.digVal;
        p.cStat = item.cStat;
        p.xMotivo = item.xMotivo;
        p.cMsg = item.cMSg;
        p.xMsg = item.xMsg;
        p.XMLprot = item.XMLprotDFe;
        // A digest mismatch raises out of this loop, leaving the protocols after it unjoined.
        JuntarProtocolo(NFe(), Notas(), p, VersaoServico);
    }
    bool algumaConfirmada = false;
    std::string naoConfirmadas;
    // Goes over the notes rather than the protocols, so a note for which no protocol came is also
    // listed as unconfirmed. An entry reads number->status-reason, for example "15->204-" and the
    // reason.
    for (int i = 0; i < Notas().Count(); ++i) {
        NotaFiscal& n = Notas().Items(i);
        if (n.Confirmada()) {
            algumaConfirmada = true;
        } else {
            naoConfirmadas += IntToStr(n.NFe().Ide.nNF) + "->" + IntToStr(n.NFe().procNFe.cStat) + "-" +
                              n.NFe().procNFe.xMotivo + "\r\n";
        }
    }
    if (!naoConfirmadas.empty()) Msg = "Nota(s) não confirmadas:\r\n" + naoConfirmadas;
    if (r.ProtDFe.Count() > 0) {
        chaveNFe_ = r.ProtDFe.Items(0).chDFe;
        protocolo_ = r.ProtDFe.Items(0).nProt;
        // From here cStat holds the first protocol's status in place of the batch's 104, as
        // chaveNFe_ and protocolo_ hold its key and number.
        cStat = r.ProtDFe.Items(0).cStat;
    }
    return algumaConfirmada;
}

std::string TNFeRetRecepcao::MontarMsgLogRetorno() {
    TRetConsReciDFe& r = *retorno_;
    return MsgLogRecibo() + "cMsg: " + IntToStr(r.cMsg) + " \r\nxMsg: " + r.xMsg + " \r\n";
}

std::string TNFeRetRecepcao::ObterPrefixoArquivo() { return PrefixoDoRecibo(Recibo()); }

// ---- TNFeRecibo ---------------------------------------------------------------------------------

TNFeRecibo::TNFeRecibo(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais) : TNFeConsultaRecibo(AOwner, ANotasFiscais) {
    Clear();
}

// Unlike the polling service, this one withdraws no protocols from the notes, because its answers
// are never joined to them.
void TNFeRecibo::Clear() {
    TNFeWebService::Clear();
    status_ = stNFeRecibo;
    layout_ = LayNfeRetRecepcao;
    ArqEnv = "ped-rec";
    ArqResp = "pro-rec";
    LimparResposta();
}

// True means that the batch has been processed; it says nothing of whether its notes were
// authorised, which NFeRetorno() shows.
bool TNFeRecibo::TratarResposta() {
    LerResposta();
    return cStat == 104;
}

}  // namespace vantre
