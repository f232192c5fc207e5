#pragma once
// The NF-e family of the web services: TNFeWebService (the component's status while a call runs,
// the endpoint by layout, no SOAP header for layout 4.00, NFC-e calls through the MF-e integrator
// and NF-e calls never through it) and the first service on it, TNFeStatusServico.

#include <string>

#include "base/DateTime.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"
#include "fiscal/transport/services/DFeWebService.h"
#include "fiscal/transport/ssl/SSLTypes.h"

namespace vantre {

class IntegradorDFe;
class TConfiguracoesNFe;
class TDAZaNFe;
class TNFe;

class TNFeWebService : public TDFeWebService {
public:
    explicit TNFeWebService(TDAZaNFe& AOwner);

    TStatusDAZaNFe Status() const { return status_; }
    TLayOut Layout() const { return layout_; }

    void Clear() override;
    // The model of an access key (its digits 21 and 22), else the settings' model.
    TpcnModeloDF ModeloDFDaChave(const std::string& Chave);

protected:
    TDAZaNFe& NFe() { return nfe_; }
    TConfiguracoesNFe& ConfiguracoesNFe();

    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirParametrosIntegrador() override;
    void TransmitirEnvelope() override;
    void EncerrarServico() override;
    std::string GerarVersaoDadosSoap() override;

    // The MF-e integrator's parameters of one NFC-e: versaoDados (its layout version), NumeroNFCe
    // (the digits of its Id), DataHoraNFCeGerado (its issue as "yyyymmddhhnnss") and ValorNFCe
    // (its vNF), numbers as "0.00" with a point.
    static void ParametrosIntegradorNFCe(IntegradorDFe& integrador, const TNFe& nota);

    // The header rule and the component's status, taken by PrepararServico after the endpoint.
    void GuardarEstadoDaChamada();
    void RestaurarEstadoDaChamada();

    TStatusDAZaNFe status_ = stIdle;
    TLayOut layout_ = LayNfeStatusServico;
    std::string headerElementGuardado_;

private:
    TDAZaNFe& nfe_;
    TSSLType sslTypeGuardado_ = TSSLType::LT_all;
    bool guardado_ = false;
};

// A number with two decimals and a point ("4.00"), as the layout versions and the integrator's
// values are written.
std::string Versao00(double v);

// Whether a date lies in the summer time a state kept (none from the 2019 season on).
bool HorarioDeVerao(const std::string& UF, TDateTime data);

// A date-time of an answer as the log lines show it ("dd/mm/yyyy hh:nn:ss"); "" when unset.
std::string DataHoraOuVazio(TDateTime d);

class TNFeStatusServico : public TNFeWebService {
public:
    explicit TNFeStatusServico(TDAZaNFe& AOwner);
    std::string ClassName() const override { return "TNFeStatusServico"; }

    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int TMed = 0;
    TDateTime dhRetorno;
    std::string xObs;

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParametrosIntegrador() override;
    bool TratarResposta() override;
    std::string MontarMsgLogRetorno() override;
    std::string MontarMsgErro(const std::exception* E) override;
};

}  // namespace vantre
