/*
 * Sends a batch of note events and writes each answer back into the caller's own list. DefinirURL
 * picks the destination, layout and environment from the first event; DefinirDadosMsg then builds
 * a copy of the batch, signs it piece by piece and validates it; TratarResposta pairs the answers
 * with the events and assembles the documents of the registered ones. The steps share layout_,
 * TpAmb, VersaoServico and DadosMsg, so they depend on that order. DadosMsg must stay as sent
 * until the answer is handled, because the signed events are cut out of it again.
 */
#include "fiscal/transport/services/NFeEnvEvento.h"

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/ProcEventoNFe.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/IntegradorDFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

namespace {

// The detail schema of an event type; schErro for a type the batch cannot be validated for.
TSchemaNFe SchemaDoEvento(TpcnTpEvento t) {
    switch (t) {
        case teCCe: return schEnvCCe;
        case teCancelamento: return schcancNFe;
        case teManifDestConfirmacao: return schManifDestConfirmacao;
        case teManifDestCiencia: return schManifDestCiencia;
        case teManifDestDesconhecimento: return schManifDestDesconhecimento;
        case teManifDestOperNaoRealizada: return schManifDestOperNaoRealizada;
        case teEPECNFe: return schEnvEPEC;
        case tePedProrrog1: return schPedProrrog1;
        case tePedProrrog2: return schPedProrrog2;
        case teCanPedProrrog1: return schCanPedProrrog1;
        case teCanPedProrrog2: return schCanPedProrrog2;
        case teCancSubst: return schCancSubst;
        case teComprEntregaNFe: return schCompEntrega;
        case teCancComprEntregaNFe: return schCancCompEntrega;
        case teAtorInteressadoNFe: return schAtorInteressadoNFe;
        case teInsucessoEntregaNFe: return schInsucessoEntregaNFe;
        case teCancInsucessoEntregaNFe: return schCancInsucessoEntregaNFe;
        case teConcFinanceira: return schConcFinanceira;
        case teCancConcFinanceira: return schCancConcFinanceira;
        // A batch made up solely of types that end here is refused in DefinirDadosMsg, so a new
        // event type needs its own case.
        default: return schErro;
    }
}

}  // namespace

// The event list is held by reference: it must outlive the service, and ids and results are
// written into it.
TNFeEnvEvento::TNFeEnvEvento(TDAZaNFe& AOwner, TEventoNFe& AEvento) : TNFeWebService(AOwner), evento_(AEvento) {
    Clear();
}

void TNFeEnvEvento::Clear() {
    TNFeWebService::Clear();
    status_ = stNFeEvento;
    layout_ = LayNFeEvento;
    ArqEnv = "ped-eve";
    ArqResp = "eve";
    cStat = 0;
    xMotivo.clear();
    cnpj_.clear();
    ie_.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    retorno_ = std::make_unique<TRetEventoNFe>();
}

void TNFeEnvEvento::DefinirURL() {
    // The next line reads the first event, so this relies on GerarException not returning.
    if (evento_.Evento.Count() == 0) GerarException("ERRO: Nenhum Evento adicionado ao Lote");
    const TInfEvento& ev = evento_.Evento[0].InfEvento;
    TConfiguracoesNFe& c = ConfiguracoesNFe();
    // Set back on each call because the branches below may change it, and DefinirDadosMsg later
    // picks the batch schema from it.
    layout_ = LayNFeEvento;
    double versao = VersaoDFToDbl(c.Geral().VersaoDF);
    cnpj_ = ev.CNPJ;
    ie_ = ev.detEvento.IE;
    TpAmb = ev.tpAmb;
    const TpcnModeloDF modelo = ModeloDFDaChave(ev.chNFe);
    const std::string prefixo = modelo == moNFCe ? "NFCe" : "NFe";
    std::string lugar;
    if (c.Geral().FormaEmissao == teSVCAN)
        lugar = "SVC-AN";
    else if (c.Geral().FormaEmissao == teSVCRS)
        lugar = "SVC-RS";
    else
        lugar = CUFToUF(ExtrairUFChaveAcesso(ev.chNFe));

    // This case keeps the place chosen above and changes the layout alone. The model tested is the
    // one in the settings, while prefixo follows the model in the event's key. Any other EPEC
    // falls to the default branch and goes to AN.
    if (ev.tpEvento == teEPECNFe && c.WebServices().UFCodigo() == 35 && c.Geral().ModeloDF() == moNFCe) {
        layout_ = LayNFCeEPEC;
    } else {
        // The type can override the place chosen above. With normal emission, teCCe stays with the
        // state of the key; teConcFinanceira goes to SVRS with the layout unchanged;
        // teManifDestCiencia goes to AN with LayNFeEventoAN, even when FormaEmissao is teSVCAN.
        switch (ev.tpEvento) {
            case teCCe: case teCancelamento: case tePedProrrog1: case tePedProrrog2: case teCanPedProrrog1:
            case teCanPedProrrog2: case teCancSubst: break;
            case teInsucessoEntregaNFe: case teCancInsucessoEntregaNFe: case teConcFinanceira:
            case teCancConcFinanceira: lugar = "SVRS"; break;
            default:
                layout_ = LayNFeEventoAN;
                lugar = "AN";
                break;
        }
    }
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    NFe().LerServicoDeParams(prefixo, lugar, TpAmb, LayOutToServico(layout_), versao, URL, Servico, SoapAction);
    VersaoServico = FormatarDecimalXML(versao, 2, '.');
}

void TNFeEnvEvento::DefinirServicoEAction() {
    // Below 4.00 the service name is fixed and replaces whatever the lookup gave; from 4.00 on,
    // only blanks are filled.
    if (ConfiguracoesNFe().Geral().VersaoDF < ve400) {
        Servico = ObterUrlWsdl() + "RecepcaoEvento";
        SoapAction = Servico;
        return;
    }
    if (Servico.empty()) Servico = ObterUrlWsdl() + "NFeRecepcaoEvento4";
    if (SoapAction.empty()) SoapAction = Servico + "/nfeRecepcaoEvento";
}

void TNFeEnvEvento::DefinirDadosMsg() {
    // Building and signing work on this copy, so the caller's events stay as they were until the
    // ids are copied back at the end.
    TEventoNFe lote;
    lote.idLote = idLote;
    lote.Versao = VersaoServico;
    TSchemaNFe schema = schErro;
    for (const auto& origem : evento_.Evento) {
        auto& item = lote.Evento.New();
        const TInfEvento& de = origem.InfEvento;
        TInfEvento& para = item.InfEvento;
        para.CopiarCabecalho(de);
        // The first event's environment is stamped on every event, so one batch cannot mix
        // environments.
        para.tpAmb = TpAmb;
        // Every detail field goes: the writer writes those of the type.
        para.detEvento = de.detEvento;
        if (SchemaDoEvento(de.tpEvento) != schErro) schema = SchemaDoEvento(de.tpEvento);
    }
    lote.GerarXml();

    // Each evento signed on its own, the signed pieces joined in order.
    const std::string& xml = lote.XmlEnvio;
    // Everything before the first evento, the opening envEvento tag included, is kept as the head.
    // The closing tag is added again by hand when the pieces are joined.
    const size_t inicio = xml.find("<evento ");
    std::string cabeca = xml.substr(0, inicio);
    std::string assinados, declaracao;
    for (int i = 0; i < lote.Evento.Count(); ++i) {
        // The signed piece comes back in DadosMsg, which the next pass overwrites, so it has to be
        // copied out at once.
        AssinarDadosMsg(EventoEnviado(xml, i), "evento", "infEvento", "", "", "", "Falha ao assinar o Envio de Evento ");
        std::string peca = DadosMsg;
        // XML allows one declaration, at the very start. The first one found is kept for the whole
        // batch and cut from each piece: three signed events that each carry one become one
        // declaration, the head and three bare evento elements.
        if (peca.starts_with("<?xml")) {
            const size_t fim = peca.find("?>") + 2;
            if (declaracao.empty()) declaracao = peca.substr(0, fim);
            peca.erase(0, fim);
        }
        assinados += peca;
    }
    DadosMsg = declaracao + cabeca + assinados + "</envEvento>";

    Msg.clear();
    const double versao = StrToFloatDef(VersaoServico, 0);
    std::string erro;
    const bool valido = NFe().SSL().Validar(DadosMsg, NFe().GerarNomeArqSchema(layout_, versao), erro);
    // A batch that passes its schema is still refused when no event has a known detail schema. The
    // validator's own message takes precedence over the fixed one.
    if (!valido || schema == schErro) {
        Msg = erro.empty() && schema == schErro ? "Schema do Evento não foi definido" : erro;
        GerarException("Falha na validação da Mensagem do Evento: " + Msg);
    }
    for (int i = 0; i < lote.Evento.Count(); ++i) {
        const std::string ev = EventoEnviado(DadosMsg, i);
        const size_t a = ev.find("<detEvento");
        const size_t b = ev.find("</detEvento>");
        if (a == std::string::npos || b == std::string::npos) continue;
        const size_t c = ev.find('>', a);
        // A fragment cut out of its parent loses the inherited namespace, so the opening tag is
        // rebuilt with it. The slice starts after the tag's closing bracket: in <detEvento
        // v>AB</detEvento>, c is 12 and b is 15, so 15 - 12 - 1 = 2 characters, AB, are taken.
        const std::string det = "<detEvento versao=\"" + VersaoServico + "\" xmlns=\"" + NFe().GetNameSpaceURI() +
                                "\">" + ev.substr(c + 1, b - c - 1) + "</detEvento>";
        if (!NFe().SSL().Validar(det, NFe().GerarNomeArqSchemaEvento(SchemaDoEvento(lote.Evento[i].InfEvento.tpEvento), versao), erro)) {
            Msg = erro;
            GerarException("Falha na validação dos dados do Evento: " + Msg);
        }
    }
    // TratarResposta names the saved files from these ids, so the caller's events need them before
    // the answer arrives.
    for (int i = 0; i < lote.Evento.Count() && i < evento_.Evento.Count(); ++i)
        evento_.Evento[i].InfEvento.id = lote.Evento[i].InfEvento.id;
}

void TNFeEnvEvento::DefinirParametrosIntegrador() {
    TNFeWebService::DefinirParametrosIntegrador();
    IntegradorDFe* i = NFe().Integrador();
    if (!i) return;
    i->SetNomeMetodo("RecepcaoEvento", ConfiguracoesNFe().WebServices().Ambiente == taHomologacao);
    // A cancellation carries the cancelled NFC-e's own parameters: the loaded note of the event's
    // key, else the first one loaded.
    if (evento_.Evento.Count() == 0 || evento_.Evento[0].InfEvento.tpEvento != teCancelamento) return;
    TNotasFiscais& notas = NFe().NotasFiscais();
    if (notas.Count() == 0) return;
    // Both sides are reduced to digits because a note's ID carries the prefix NFe before its key.
    const std::string chave = SomenteDigitos(evento_.Evento[0].InfEvento.chNFe);
    const NotaFiscal* nota = &notas.Items(0);
    for (int k = 0; k < notas.Count(); ++k)
        if (SomenteDigitos(notas.Items(k).NFe().infNFe.ID) == chave) {
            nota = &notas.Items(k);
            break;
        }
    ParametrosIntegradorNFCe(*i, nota->NFe());
}

bool TNFeEnvEvento::TratarResposta() {
    evento_.idLote = idLote;
    RetWS = SeparaDadosResultado(RetornoWS, {"nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult", "nfeResultMsg"});
    VerificarRetornoVazio();
    retorno_ = std::make_unique<TRetEventoNFe>();
    retorno_->XmlRetorno = RetWS;
    if (!retorno_->LerXml()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
    cStat = retorno_->cStat;
    xMotivo = retorno_->xMotivo;
    TpAmb = retorno_->tpAmb;
    Msg = xMotivo;
    // Any other batch status stops here, and the events keep the results they had before.
    if (cStat != 128) return false;

    const std::vector<std::string> registros = InfEventosRetorno(RetWS);
    const std::string versao = NFe().LerVersaoDeParams(LayNFeEvento);
    std::vector<bool> usados;
    for (int i = 0; i < evento_.Evento.Count(); ++i) {
        TInfEventoCollectionItem& item = evento_.Evento[i];
        // Answers need not come in the order sent, so i counts sent events and j answers. If event
        // 0 is answered second, j is 1, and the document joins sent event 0 with registros[1]. An
        // event without an answer is skipped and keeps its former result.
        const int j = IndiceRetornoEvento(*retorno_, item.InfEvento, usados);
        if (j < 0) continue;
        TRetInfEvento& r = retorno_->retEvento[j].RetInfEvento;
        item.RetInfEvento.tpAmb = r.tpAmb;
        item.RetInfEvento.nProt = r.nProt;
        item.RetInfEvento.dhRegEvento = r.dhRegEvento;
        item.RetInfEvento.cStat = r.cStat;
        item.RetInfEvento.xMotivo = r.xMotivo;
        std::string documento;
        if ((r.cStat == 135 || r.cStat == 136 || r.cStat == 155) && size_t(j) < registros.size()) {
            documento = MontarProcEventoNFe(versao, EventoEnviado(DadosMsg, i), registros[size_t(j)]);
            if (ConfiguracoesNFe().Arquivos().Salvar) {
                const std::string pasta = ConfiguracoesNFe().Arquivos().GetPathEvento(
                    evento_.Evento[0].InfEvento.tpEvento, item.InfEvento.CNPJ, item.InfEvento.detEvento.IE);
                const std::string nome = SomenteDigitos(item.InfEvento.id) + "-procEventoNFe.xml";
                NFe().Gravar(nome, documento, pasta);
                r.NomeArquivo = IncluiBarra(pasta) + nome;
                item.RetInfEvento.NomeArquivo = r.NomeArquivo;
            }
            // Added after saving: Gravar receives the text without the declaration, while the XML
            // kept in memory has it.
            documento = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + documento;
        }
        // For an event that was not registered documento is empty, so any XML of an earlier
        // attempt is wiped.
        r.XML = documento;
        item.RetInfEvento.XML = documento;
    }
    // True means the batch was processed, not that each event was accepted; the caller has to look
    // at the cStat of every event.
    return true;
}

std::string TNFeEnvEvento::MontarMsgLogRetorno() {
    std::string m = "Versão Layout: " + retorno_->versao + " \r\nAmbiente: " + TipoAmbienteToStr(retorno_->tpAmb) +
                    " \r\nVersão Aplicativo: " + retorno_->verAplic + " \r\nStatus Código: " +
                    IntToStr(retorno_->cStat) + " \r\nStatus Descrição: " + retorno_->xMotivo + " \r\n";
    if (retorno_->retEvento.Count() > 0)
        m += "Recebimento: " + DataHoraOuVazio(retorno_->retEvento[0].RetInfEvento.dhRegEvento) + " \r\n";
    return m;
}

}  // namespace vantre
