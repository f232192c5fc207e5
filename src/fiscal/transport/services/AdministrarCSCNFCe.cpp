/*
 * Fills in the steps of the web service base class for managing the NFC-e's CSC codes: the
 * service's address names, the request built from the public fields, and the reading of the answer
 * into retorno_. That object is replaced on every Clear and on every answer that is not empty.
 */
#include "fiscal/transport/services/AdministrarCSCNFCe.h"

#include "base/Format.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"

namespace vantre {

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TDAZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

// Also run by the constructor, so retorno_ is set before retAdmCSCNFCe can dereference it.
void TAdministrarCSCNFCe::Clear() {
    TNFeWebService::Clear();
    status_ = stAdmCSCNFCe;
    layout_ = LayAdministrarCSCNFCe;
    // No request or answer file: both carry the codes.
    ArqEnv.clear();
    ArqResp.clear();
    retorno_ = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::PrepararServico() {
    TNFeWebService::PrepararServico();
    HeaderElement = "nfeCabecMsg";
}

void TAdministrarCSCNFCe::DefinirServicoEAction() {
    // Servico comes first because the action is built on it, ending in "CscNFCe/admCscNFCe".
    Servico = ObterUrlWsdl() + "CscNFCe";
    SoapAction = Servico + "/admCscNFCe";
}

void TAdministrarCSCNFCe::DefinirDadosMsg() {
    TAdmCSCNFCe m;
    m.tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    m.raizCNPJ = RaizCNPJ;
    m.indOP = indOP;
    m.idCsc = idCsc;
    m.codigoCsc = codigoCsc;
    m.Versao = VersaoServico;
    DadosMsg = m.GerarXML();
}

bool TAdministrarCSCNFCe::TratarResposta() {
    // The service's own result element; the family's nfeResultMsg is taken too.
    RetWS = SeparaDadosResultado(RetornoWS, {"admCscNFCeResult", "nfeResultMsg"});
    VerificarRetornoVazio();
    // A fresh object keeps values of an earlier answer from showing through.
    retorno_ = std::make_unique<TRetAdmCSCNFCe>();
    retorno_->XmlRetorno = RetWS;
    if (!retorno_->LerXml()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
    Msg = retorno_->xMotivo;
    // Only 150 to 153 count as success; for another status, such as 149, Msg still holds the
    // reason.
    return retorno_->cStat >= 150 && retorno_->cStat <= 153;
}

void TAdministrarCSCNFCe::VerificarRetornoVazio() {
    if (RetWS.empty()) throw DOVAzIRaRezavodad("Erro ao obter resposta do webservice.");
}

std::string TAdministrarCSCNFCe::MontarMsgLogRetorno() {
    return "Versão Layout: " + retorno_->versao + " \r\nAmbiente: " + TipoAmbienteToStr(retorno_->tpAmb) +
           " \r\nStatus Código: " + IntToStr(retorno_->cStat) + " \r\nStatus Descrição: " + retorno_->xMotivo + " \r\n";
}

// The exception is ignored, so its text does not reach this message.
std::string TAdministrarCSCNFCe::MontarMsgErro(const std::exception*) {
    return "WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace vantre
