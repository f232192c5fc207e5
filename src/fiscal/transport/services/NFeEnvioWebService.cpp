/*
 * Passes a ready-made message through to an address and action given by the caller, reading it
 * only to find its version, and keeps the content of the SOAP body as the result.
 */
#include "fiscal/transport/services/NFeEnvioWebService.h"

#include "fiscal/model/messages/DAZaXmlDocument.h"

namespace vantre {

TNFeEnvioWebService::TNFeEnvioWebService(TDAZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeEnvioWebService::Clear() {
    TNFeWebService::Clear();
    status_ = stEnvioWebService;
    ArqEnv.clear();
    ArqResp.clear();
    versao_.clear();
}

void TNFeEnvioWebService::DefinirURL() { URL = URLEnvio; }

void TNFeEnvioWebService::DefinirServicoEAction() {
    // An empty action leaves the service undefined, and the base refuses the call.
    SoapAction = SoapActionEnvio;
    Servico = SoapActionEnvio;
}

void TNFeEnvioWebService::DefinirDadosMsg() {
    versao_.clear();
    TDAZaXmlDocument d;
    std::string falha;
    // Text that cannot be parsed is still sent unchanged; versao_ then stays empty, and so does
    // the versaoDados element.
    if (d.TryLoadFromXml(XMLEnvio, falha)) versao_ = d.Root().Attribute("versao").Content();
    DadosMsg = XMLEnvio;
}

bool TNFeEnvioWebService::TratarResposta() {
    RetWS = SeparaDadosResultado(RetornoWS, {"Body"});
    VerificarRetornoVazio();
    // Any non-empty body counts as success, so a refusal by the authority must be looked for in
    // RetWS.
    return true;
}

std::string TNFeEnvioWebService::MontarMsgErro(const std::exception*) {
    return "WebService: " + Servico + "\r\n- Inativo ou Inoperante tente novamente.";
}

std::string TNFeEnvioWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + versao_ + "</versaoDados>"; }

}  // namespace vantre
