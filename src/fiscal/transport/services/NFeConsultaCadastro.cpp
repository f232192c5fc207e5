/*
 * Looks up one taxpayer in a state's register and turns the answer into plain fields. The caller
 * sets one identifier and, if wanted, UF; the methods below are hooks that choose the address,
 * build the message and read the reply. DefinirURL must come before the steps that use UF,
 * VersaoServico, Servico or SoapAction, since it fills or empties them. PrepararServico and
 * EncerrarServico work as a pair around the call, because one changes BodyElement and the other
 * puts it back.
 */
#include "fiscal/transport/services/NFeConsultaCadastro.h"

#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/IntegradorDFe.h"

namespace vantre {

// Clear also creates retorno_, so RetConsCad() has an object to return from construction on. The
// call is needed here because a base constructor cannot reach this class's override.
TNFeConsultaCadastro::TNFeConsultaCadastro(TDAZaNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeConsultaCadastro::SetCNPJ(const std::string& v) {
    // An empty value clears its own field and leaves the other two. SetCPF with a number followed
    // by SetIE("") therefore still asks by CPF, and at most one identifier is ever filled.
    if (!v.empty()) {
        cpf_.clear();
        ie_.clear();
    }
    cnpj_ = v;
}

void TNFeConsultaCadastro::SetCPF(const std::string& v) {
    if (!v.empty()) {
        cnpj_.clear();
        ie_.clear();
    }
    cpf_ = v;
}

void TNFeConsultaCadastro::SetIE(const std::string& v) {
    if (!v.empty()) {
        cnpj_.clear();
        cpf_.clear();
    }
    ie_ = v;
}

void TNFeConsultaCadastro::Clear() {
    TNFeWebService::Clear();
    status_ = stNFeCadastro;
    layout_ = LayNfeCadastro;
    ArqEnv = "ped-cad";
    ArqResp = "cad";
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    DhCons = TDateTime();
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    retorno_ = std::make_unique<TRetConsCad>();
}

void TNFeConsultaCadastro::PrepararServico() {
    TNFeWebService::PrepararServico();
    // Saved before the MT change below, so that EncerrarServico can restore the element for the
    // next call.
    bodyGuardado_ = BodyElement;
    if (ConfiguracoesNFe().Geral().VersaoDF == ve400 && UpperCase(UF) == "MT") BodyElement = "consultaCadastro";
}

void TNFeConsultaCadastro::EncerrarServico() {
    TNFeWebService::EncerrarServico();
    if (!bodyGuardado_.empty()) BodyElement = bodyGuardado_;
    bodyGuardado_.clear();
}

void TNFeConsultaCadastro::DefinirURL() {
    // Emptied so that nothing of an earlier call remains: DefinirServicoEAction treats a non-empty
    // Servico or SoapAction as already chosen.
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    if (UF.empty()) UF = ConfiguracoesNFe().WebServices().UF();
    double versao = VersaoDFToDbl(ConfiguracoesNFe().Geral().VersaoDF);
    NFe().LerServicoDeParams(NFe().GetNomeModeloDFe(), UF, ConfiguracoesNFe().WebServices().Ambiente,
                             LayOutToServico(layout_), versao, URL, Servico, SoapAction);
    VersaoServico = FormatarDecimalXML(versao, 2, '.');
}

void TNFeConsultaCadastro::DefinirServicoEAction() {
    if (ConfiguracoesNFe().Geral().VersaoDF < ve400) {
        Servico = ObterUrlWsdl() + "CadConsultaCadastro2";
        SoapAction = Servico;
        return;
    }
    // From 4.00 on, values already found are kept and just the blanks are filled. Servico comes
    // first because the default action is built from it.
    if (Servico.empty()) Servico = ObterUrlWsdl() + "CadConsultaCadastro4";
    if (SoapAction.empty()) SoapAction = Servico + "/consultaCadastro";
}

void TNFeConsultaCadastro::DefinirDadosMsg() {
    TConsCad c;
    c.UF = UF;
    c.IE = ie_;
    c.CNPJ = cnpj_;
    c.CPF = cpf_;
    c.Versao = VersaoServico;
    DadosMsg = c.GerarXML();
    // The test must stay equal to the one in PrepararServico, as the body element and this wrapper
    // change together.
    if (ConfiguracoesNFe().Geral().VersaoDF == ve400 && UpperCase(UF) == "MT")
        DadosMsg = "<nfeDadosMsg>" + DadosMsg + "</nfeDadosMsg>";
}

void TNFeConsultaCadastro::DefinirParametrosIntegrador() {
    TNFeWebService::DefinirParametrosIntegrador();
    if (IntegradorDFe* i = NFe().Integrador())
        i->SetNomeMetodo("CadConsultaCadastro2Soap12", ConfiguracoesNFe().WebServices().Ambiente == taHomologacao);
}

std::string TNFeConsultaCadastro::MontarUFSoap() { return "<cUF>" + IntToStr(UFToCUF(UF)) + "</cUF>"; }

bool TNFeConsultaCadastro::TratarResposta() {
    RetWS = SeparaDadosResultado(
        RetornoWS, {"consultaCadastroResult", "consultaCadastro2Result", "nfeResultMsg", "consultaCadastro4Result"});
    VerificarRetornoVazio();
    // A new object keeps values of an earlier answer from showing through, but a reference taken
    // earlier from RetConsCad() is no longer valid.
    retorno_ = std::make_unique<TRetConsCad>();
    retorno_->XmlRetorno = RetWS;
    if (!retorno_->LerXML()) throw DOVAzIRaRezavodad("A resposta do webservice não pôde ser lida.");
    versao = retorno_->versao;
    verAplic = retorno_->verAplic;
    cStat = retorno_->cStat;
    xMotivo = retorno_->xMotivo;
    DhCons = retorno_->dhCons;
    cUF = retorno_->cUF;
    Msg = xMotivo;
    return cStat == 111 || cStat == 112;
}

std::string TNFeConsultaCadastro::MontarMsgLogRetorno() {
    std::string uf;
    // A code that CUFToUF rejects leaves the UF blank in the log text instead of making the
    // finished query fail.
    try {
        uf = CUFToUF(cUF);
    } catch (const Exception&) {
    }
    return "Versão Layout: " + versao + " \r\nVersão Aplicativo: " + verAplic + " \r\nStatus Código: " +
           IntToStr(cStat) + " \r\nStatus Descrição: " + xMotivo + " \r\nUF: " + uf + " \r\nConsulta: " +
           DataHoraOuVazio(DhCons) + " \r\n";
}

}  // namespace vantre
