/*
 * Asks the tax authority for the current status of one NF-e or NFC-e by its access key and brings
 * the matching loaded note up to date. The key, set through SetNFeChave, decides the model and the
 * state, and from them the endpoint. TratarResposta copies the answer into the public fields,
 * picks the protocol that now applies, then updates the note's procNFe and XML and saves the
 * files. With ChaveAvulsa on, or with no notes loaded, only the fields and the event files are
 * produced.
 */
#include "fiscal/transport/services/NFeConsulta.h"

#include <filesystem>

#include "base/Clock.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/ConsSitNFe.h"
#include "fiscal/model/messages/ProcEventoNFe.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/IntegradorDFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/ssl/XmlTexto.h"

namespace vantre {

TNFeConsulta::TNFeConsulta(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais) : TNFeWebService(AOwner), notas_(ANotasFiscais) {
    Clear();
}

// The text is reduced by ChaveDoTexto before it is validated. chave_ is assigned last, so an
// invalid value throws and leaves the previous key in place.
void TNFeConsulta::SetNFeChave(const std::string& valor) {
    if (valor == chave_) return;
    const std::string digitos = ChaveDoTexto(valor);
    if (!ValidarChave(digitos)) throw EDAZaNFeException("Chave \"" + valor + "\" inválida.");
    chave_ = digitos;
}

// chave_ is not reset here, because PrepararServico calls Clear at the start of each call and the
// query would lose its key. TpAmb and cUF only get defaults from the configuration; DefinirURL
// replaces both.
void TNFeConsulta::Clear() {
    TNFeWebService::Clear();
    status_ = stNFeConsulta;
    layout_ = LayNfeConsulta;
    ArqEnv = "ped-sit";
    ArqResp = "sit";
    verAplic.clear();
    cStat = 0;
    XMotivo.clear();
    Protocolo.clear();
    DhRecbto = TDateTime();
    versao.clear();
    RetNFeDFe.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    protNFe_ = std::make_unique<TProcDFe>("4.00", "xmlns=\"" + NFe().GetNameSpaceURI() + "\"", "NFe");
    retCancNFe_ = std::make_unique<TRetCancNFe>();
    procEventoNFe_ = std::make_unique<TRetEventoNFeCollection>();
}

// ChaveAvulsa makes the query behave as if no notes were loaded, so a note in the list is neither
// used for the environment nor changed.
int TNFeConsulta::NotasDaConsulta() const { return ChaveAvulsa ? 0 : notas_.Count(); }

void TNFeConsulta::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    if (chave_.empty()) GerarException("Chave não informada para a consulta.");
    const std::string prefixo = ModeloDFDaChave(chave_) == moNFCe ? "NFCe" : "NFe";
    cUF = ExtrairUFChaveAcesso(chave_);
    double versao = VersaoDFToDbl(ConfiguracoesNFe().Geral().VersaoDF);
    // The first loaded note decides the environment, whichever note the key belongs to.
    TpAmb = NotasDaConsulta() > 0 ? notas_[0].NFe().Ide.tpAmb : ConfiguracoesNFe().WebServices().Ambiente;
    std::string lugar;
    const TpcnTipoEmissao forma = ConfiguracoesNFe().Geral().FormaEmissao;
    // In the two SVC contingency modes the virtual service replaces the state's own. Otherwise the
    // state comes from the key, so a note from another state is looked up where it was issued.
    if (forma == teSVCAN)
        lugar = "SVC-AN";
    else if (forma == teSVCRS)
        lugar = "SVC-RS";
    else
        lugar = CUFToUF(cUF);
    NFe().LerServicoDeParams(prefixo, lugar, TpAmb, LayOutToServico(layout_), versao, URL, Servico, SoapAction);
    VersaoServico = FormatarDecimalXML(versao, 2, '.');
}

void TNFeConsulta::DefinirServicoEAction() {
    TConfiguracoesNFe& c = ConfiguracoesNFe();
    // Below version 4.00 the names are rebuilt here whatever the lookup returned, and
    // "NfeConsulta" without the 2 needs all four conditions at once. From 4.00 on, names found by
    // DefinirURL are kept and only empty ones are filled in.
    if (c.Geral().VersaoDF < ve400) {
        const bool ba = c.WebServices().UFCodigo() == 29 && c.Geral().ModeloDF() == moNFe &&
                        c.Geral().VersaoDF == ve310 && c.Geral().FormaEmissao == teNormal;
        Servico = ObterUrlWsdl() + (ba ? "NfeConsulta" : "NfeConsulta2");
        SoapAction = Servico;
        return;
    }
    if (Servico.empty()) Servico = ObterUrlWsdl() + "NFeConsultaProtocolo4";
    if (SoapAction.empty()) SoapAction = Servico + "/nfeConsultaNF";
}

void TNFeConsulta::DefinirDadosMsg() {
    TConsSitNFe c;
    c.tpAmb = TpAmb;
    c.chNFe = chave_;
    c.Versao = VersaoServico;
    DadosMsg = c.GerarXML();
}

void TNFeConsulta::DefinirParametrosIntegrador() {
    // The base version comes first because it clears the integrator.
    TNFeWebService::DefinirParametrosIntegrador();
    if (IntegradorDFe* i = NFe().Integrador())
        i->SetNomeMetodo("NfeConsulta2Soap12", ConfiguracoesNFe().WebServices().Ambiente == taHomologacao);
}

// Takes the state from the key instead of the configuration used by the base class, so the header
// agrees with the note being queried.
std::string TNFeConsulta::MontarUFSoap() { return "<cUF>" + IntToStr(ExtrairUFChaveAcesso(chave_)) + "</cUF>"; }

bool TNFeConsulta::TratarResposta() {
    RetWS = SeparaDadosResultado(RetornoWS, {"NfeConsultaNF2Result", "NfeConsultaNFResult", "nfeResultMsg"});
    VerificarRetornoVazio();
    TRetConsSitNFe r(VersaoServico);
    r.XmlRetorno = RetWS;
    if (!r.LerXml()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    XMotivo = r.xMotivo;
    cUF = r.cUF;
    Msg = XMotivo;

    // The protocol that describes the note now: the cancellation's, else the authorisation's.
    bool achado = false;
    // A positive status means that the answer carries a cancellation, whose protocol takes
    // precedence over the authorisation.
    if (r.retCancNFe().cStat > 0) {
        *retCancNFe_ = r.retCancNFe();
        Protocolo = r.retCancNFe().nProt;
        DhRecbto = r.retCancNFe().dhRecbto;
        achado = true;
    }
    protNFe_->Assign(r.protNFe());
    if (TRetEventoNFeCollection* eventos = r.procEventoNFe(); eventos && eventos->Count() > 0) {
        procEventoNFe_ = std::make_unique<TRetEventoNFeCollection>();
        for (int i = 0; i < eventos->Count(); ++i) {
            TRetEventoNFe& destino = procEventoNFe_->New().RetEventoNFe;
            // The XML texts are copied and parsed again, so the new collection holds its own data
            // after the local r is gone.
            destino.XmlRetorno = eventos->Items(i).RetEventoNFe.XmlRetorno;
            destino.XML = eventos->Items(i).RetEventoNFe.XML;
            destino.LerXml();
            for (const auto& ret : destino.retEvento) {
                const TRetInfEvento& ri = ret.RetInfEvento;
                // Cancellation events override a protocol taken from retCancNFe, and if there are
                // several the last one read wins.
                if (ri.tpEvento == teCancelamento || ri.tpEvento == teCancSubst) {
                    Protocolo = ri.nProt;
                    DhRecbto = ri.dhRegEvento;
                    Msg = ri.xMotivo;
                    achado = true;
                }
            }
        }
    }
    // The authorisation protocol is used only when no cancellation was found.
    if (!achado && !r.protNFe().nProt.empty()) {
        Protocolo = r.protNFe().nProt;
        DhRecbto = r.protNFe().dhRecbto;
        Msg = r.protNFe().xMotivo;
    }

    const bool processado = NFe().CstatProcessado(cStat), cancelado = NFe().CstatCancelada(cStat);
    // The public fields are already filled at this point, but no note or file has been touched.
    if (!processado && !cancelado) return false;

    const std::string parteEventos = ParteEventosConsulta(RetWS);
    TArquivosConfNFe& a = ConfiguracoesNFe().Arquivos();
    if (NotasDaConsulta() == 0) {
        if (ExtrairEventos && a.Salvar && !parteEventos.empty()) SalvarEventos(parteEventos);
        return true;
    }
    NotaFiscal* nota = nullptr;
    for (int i = 0; i < NotasDaConsulta() && !nota; ++i)
        if (notas_[i].NumID() == chave_) nota = &notas_[i];
    // A key that matches none of the loaded notes is still a successful query; there is just
    // nothing to update.
    if (!nota) return true;

    const bool atualizarCancelado = ConfiguracoesNFe().Geral().AtualizarXMLCancelado;
    // A cancelled note is normally not updated unless AtualizarXMLCancelado is on. The next line
    // can still turn the update on when the protocol's own cStat counts as processed, even with
    // that option off.
    bool atualizar = !r.XMLprotNFe.empty() && !(cancelado && !atualizarCancelado);
    atualizar = atualizar || NFe().CstatProcessado(r.protNFe().cStat);

    // Compared only when both digests are present. The check comes before procNFe is changed, so a
    // mismatch leaves the note and its file as they were.
    if (ConfiguracoesNFe().Geral().ValidarDigest && !r.protNFe().digVal.empty() &&
        !nota->NFe().signature.DigestValue.empty() &&
        UpperCase(r.protNFe().digVal) != UpperCase(nota->NFe().signature.DigestValue))
        throw EDAZaNFeException("DigestValue do documento " + nota->NumID() + " não confere.");

    TProcNFe& proc = nota->NFe().procNFe;
    // Set even when no other field will be updated; the authorisation branch below replaces it
    // with the protocol's own status.
    proc.cStat = cStat;
    if (atualizar) {
        // A cancelled note gets the status of the query with the cancellation's protocol and date,
        // and its XML is generated anew. In the other case the original XML is kept and wrapped
        // together with the protocol received.
        if (cancelado && atualizarCancelado) {
            proc.tpAmb = r.tpAmb;
            proc.verAplic = r.verAplic;
            proc.chNFe = r.chNfe;
            proc.dhRecbto = DhRecbto;
            proc.nProt = Protocolo;
            proc.digVal = r.protNFe().digVal;
            proc.cStat = cStat;
            proc.xMotivo = r.xMotivo;
            proc.Versao = versao;
            nota->GerarXML();
        } else {
            const TProcDFe& p = r.protNFe();
            proc.tpAmb = p.tpAmb;
            proc.verAplic = p.verAplic;
            proc.chNFe = p.chDFe;
            proc.dhRecbto = p.dhRecbto;
            proc.nProt = p.nProt;
            proc.digVal = p.digVal;
            proc.cStat = p.cStat;
            proc.xMotivo = p.xMotivo;
            proc.cMsg = p.cMsg;
            proc.xMsg = p.xMsg;
            proc.Versao = versao;
            TProcDFe wrapper(versao.empty() ? VersaoServico : versao, "xmlns=\"" + NFe().GetNameSpaceURI() + "\"", "NFe");
            // An XML declaration is allowed only at the start of a document, so it has to go
            // before the note is placed inside the wrapper.
            wrapper.XML_DFe = TrimLeft(RemoverDeclaracaoXML(TrimLeft(nota->XMLOriginal())));
            wrapper.XML_prot = StringReplaceAll(r.XMLprotNFe, "'", "\"");
            const std::string nfeProc = wrapper.GerarXML();
            // If the wrapper produces nothing, the note keeps the XML it had.
            if (!nfeProc.empty()) nota->SetXMLOriginal(nfeProc);
        }
    }
    // Built after the update above, so the note inside it already carries the new protocol.
    if (!parteEventos.empty()) RetNFeDFe = MontarNFeDFe(versao, nota->XMLOriginal(), parteEventos);

    if (atualizar && a.Salvar) {
        const TNFe& n = nota->NFe();
        const std::string pasta =
            a.GetPathNFe(a.EmissaoPathNFe ? n.Ide.dEmi : Clock::Now(), n.Emit.CNPJCPF, n.Emit.IE, n.Ide.modelo);
        if (!RetNFeDFe.empty()) NFe().Gravar(chave_ + "-NFeDFe.xml", RetNFeDFe, pasta);
        std::error_code erro;
        // A file that still exists at the note's known path is rewritten there; otherwise
        // GravarXML is called without a path. The error_code overload makes exists return false
        // instead of throwing.
        if (!nota->NomeArq().empty() && std::filesystem::exists(nota->NomeArq(), erro))
            nota->GravarXML(nota->NomeArq());
        else
            nota->GravarXML();
        if (ExtrairEventos && !parteEventos.empty()) SalvarEventos(parteEventos);
    }
    return true;
}

void TNFeConsulta::SalvarEventos(const std::string& parteEventos) {
    for (const std::string& doc : SepararProcEventos(parteEventos, versao)) {
        TLeitor l;
        std::string tipo, cnpj;
        // An event that cannot be parsed is still saved: tipo and cnpj keep what was read so far,
        // possibly nothing, and only the choice of folder depends on them.
        try {
            l.CarregarXML(doc);
            l.rExtrai(1, "infEvento");
            tipo = l.rCampo(tcStr, "tpEvento").AsString();
            cnpj = l.rCampo(tcStr, "CNPJ").AsString();
        } catch (const Exception&) {
        }
        bool ok = false;
        const TpcnTpEvento t = StrToTpEventoNFe(ok, tipo);
        NFe().Gravar(NomeArquivoProcEvento(doc), doc, ConfiguracoesNFe().Arquivos().GetPathEvento(t, cnpj));
    }
}

std::string TNFeConsulta::MontarMsgLogRetorno() {
    std::string uf;
    // An unknown state code leaves the UF blank in the log. Executar also calls this while an
    // error from TratarResposta is being handled, and an exception from here would take the place
    // of that error.
    try {
        uf = CUFToUF(cUF);
    } catch (const Exception&) {
    }
    return "Versão Layout: " + versao + " \r\nIdentificador: " + chave_ + " \r\nAmbiente: " + TipoAmbienteToStr(TpAmb) +
           " \r\nVersão Aplicativo: " + verAplic + " \r\nStatus Código: " + IntToStr(cStat) + " \r\nStatus Descrição: " +
           XMotivo + " \r\nUF: " + uf + " \r\nChave Acesso: " + chave_ + " \r\nRecebimento: " +
           DataHoraOuVazio(DhRecbto) + " \r\nProtocolo: " + Protocolo + " \r\nDigest Value: " + protNFe_->digVal + " \r\n";
}

}  // namespace vantre
