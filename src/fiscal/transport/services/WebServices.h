#pragma once
// TWebServices: the component's web services, each created once and reused: the service status,
// the authorisation of a batch, the polling of its result, the plain receipt query, the
// consultation of a note, the voiding of numbers, the taxpayer lookup, the events, the NFC-e
// security codes, the distribution of documents and the generic sender. Envia is the flow that
// sends a batch and, when the authority answers with a receipt, polls it; Inutiliza fills the
// voiding from its arguments and runs it.

#include <cstdint>
#include <memory>
#include <string>

namespace vantre {

class TAdministrarCSCNFCe;
class TDAZaNFe;
class TDistribuicaoDFe;
class TNFeConsulta;
class TNFeConsultaCadastro;
class TNFeEnvEvento;
class TNFeEnvioWebService;
class TNFeInutilizacao;
class TNFeRecepcao;
class TNFeRecibo;
class TNFeRetRecepcao;
class TNFeStatusServico;

class TWebServices {
public:
    explicit TWebServices(TDAZaNFe& AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TNFeStatusServico& StatusServico() { return *statusServico_; }
    TNFeRecepcao& Enviar() { return *enviar_; }
    TNFeRetRecepcao& Retorno() { return *retorno_; }
    TNFeRecibo& Recibo() { return *recibo_; }
    TNFeConsulta& Consulta() { return *consulta_; }
    TNFeInutilizacao& Inutilizacao() { return *inutilizacao_; }
    TNFeConsultaCadastro& ConsultaCadastro() { return *consultaCadastro_; }
    TNFeEnvEvento& EnvEvento() { return *envEvento_; }
    TAdministrarCSCNFCe& AdministrarCSCNFCe() { return *administrarCSCNFCe_; }
    TDistribuicaoDFe& DistribuicaoDFe() { return *distribuicaoDFe_; }
    TNFeEnvioWebService& EnvioWebService() { return *envioWebService_; }

    // Sends the component's notes as one batch: true when authorised (synchronously) or when the
    // polled result confirmed a note. A rejection raises the authority's reason through the
    // component's error route; when its log handler takes it over the result is false, never true.
    bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(int64_t ALote, bool ASincrono = false, bool AZipado = false);

    // Voids the numbers: the CNPJ/CPF and the reason are checked before anything is sent
    // ("CNPJ: … , inválido."); a refusal raises the authority's reason through the error route.
    void Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo, int Serie,
                   int NumeroInicial, int NumeroFinal);

private:
    TDAZaNFe& owner_;
    std::unique_ptr<TNFeStatusServico> statusServico_;
    std::unique_ptr<TNFeRecepcao> enviar_;
    std::unique_ptr<TNFeRetRecepcao> retorno_;
    std::unique_ptr<TNFeRecibo> recibo_;
    std::unique_ptr<TNFeConsulta> consulta_;
    std::unique_ptr<TNFeInutilizacao> inutilizacao_;
    std::unique_ptr<TNFeConsultaCadastro> consultaCadastro_;
    std::unique_ptr<TNFeEnvEvento> envEvento_;
    std::unique_ptr<TAdministrarCSCNFCe> administrarCSCNFCe_;
    std::unique_ptr<TDistribuicaoDFe> distribuicaoDFe_;
    std::unique_ptr<TNFeEnvioWebService> envioWebService_;
};

}  // namespace vantre
