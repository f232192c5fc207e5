#pragma once
// TDFeWebService: one call of a tax-authority web service. Executar fixes the order of the steps:
// the endpoint and the SOAP names, the request body, the SOAP 1.2 envelope, the request files, the
// send (the component's OnTransmit, the MF-e integrator or the SSL facade's HTTPS), the reading of
// the answer by the subclass, the answer files and the component's error route. A subclass gives
// the service's own steps by overriding the virtual operations.
//
// One object serves one call at a time on the caller's thread; it is reused, each call starting
// with Clear, so the previous answer stays readable until the next call.

#include <exception>
#include <string>

#include "fiscal/model/pcnGerador.h"

namespace vantre {

class TConfiguracoes;
class TDAZaDFe;

class TDFeWebService {
public:
    explicit TDFeWebService(TDAZaDFe& AOwner);
    virtual ~TDFeWebService() = default;
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    // At most this many resends an OnTransmitError handler may ask for in one call; then the
    // failure passes on.
    static constexpr int kMaximoRetentativas = 3;

    std::string SoapVersion = "soap12";
    std::string SoapEnvelopeAtributtes =
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";
    std::string HeaderElement = "nfeCabecMsg";
    std::string BodyElement = "nfeDadosMsg";
    std::string CabMsg;
    std::string DadosMsg;
    std::string EnvelopeSoap;
    std::string RetornoWS;
    std::string RetWS;
    std::string Msg;
    std::string URL;
    std::string VersaoServico;
    std::string ArqEnv;
    std::string ArqResp;
    std::string Servico;
    std::string SoapAction;
    std::string MimeType;
    std::string AuthorizationHeader;
    bool ValidateReturnCode = true;

    // The codes of the last send: the HTTP status and the transport's internal code (0 when none).
    int HttpResultCode() const { return httpResultCode_; }
    int InternalErrorCode() const { return internalErrorCode_; }

    // The class name the base messages end with ("TNFeStatusServico").
    virtual std::string ClassName() const = 0;

    virtual void Clear();
    // True when TratarResposta answered true. Failures from sending to the end of the answer go
    // through the component's error route: raised as DOVAzIRaRezavodad, or false when its log
    // handler took them over.
    virtual bool Executar();

    bool UsaIntegrador() const;
    void AplicarOpcoesGerador(TGeradorOpcoes& opcoes);

protected:
    TDAZaDFe& Owner() { return owner_; }
    TConfiguracoes& Configuracoes();

    virtual void FazerLog(const std::string& Msg, bool Exibir);
    [[noreturn]] virtual void GerarException(const std::string& Msg, const std::exception* E = nullptr);
    virtual void PrepararServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void DefinirParametrosIntegrador();
    virtual void MontarEnvelopeSoap();
    virtual void GravarArquivosEnvio();
    virtual void TransmitirEnvelope();
    virtual bool TratarResposta();
    virtual void GravarArquivosResposta();
    virtual void EncerrarServico() {}
    virtual void VerificarRetornoVazio();
    virtual std::string ObterUrlWsdl();
    void AssinarDadosMsg(const std::string& ConteudoXML, const std::string& docElement,
                         const std::string& infElement, const std::string& SignatureNode = "",
                         const std::string& SelectionNamespaces = "", const std::string& IdSignature = "",
                         const std::string& MensagemErro = "");
    virtual std::string MontarMsgLogRetorno() { return ""; }
    virtual std::string MontarMsgErro(const std::exception* E) { return ""; }
    virtual std::string MontarCabecalhoSoap();
    virtual std::string GerarVersaoDadosSoap();
    virtual std::string MontarUFSoap();
    virtual std::string ObterPrefixoArquivo();

private:
    TDAZaDFe& owner_;
    int httpResultCode_ = 0;
    int internalErrorCode_ = 0;
};

// The text of the first element of `nomes` (compared ignoring case, with or without a namespace
// prefix) found in `resposta` with a content that is not blank, without its own tags; "" when none.
std::string SeparaDadosResultado(const std::string& resposta, std::initializer_list<std::string_view> nomes);

}  // namespace vantre
