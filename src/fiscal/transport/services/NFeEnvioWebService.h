#pragma once
// TNFeEnvioWebService: sends a message the caller made (and signed, where a signature is needed)
// to the address and SOAP action the caller gives, and keeps the authority's answer as it came
// (the content of the SOAP body). It saves no request or answer file.

#include <string>

#include "fiscal/transport/services/NFeWebService.h"

namespace vantre {

class TNFeEnvioWebService : public TNFeWebService {
public:
    explicit TNFeEnvioWebService(TDAZaNFe& AOwner);
    std::string ClassName() const override { return "TNFeEnvioWebService"; }

    std::string XMLEnvio;
    std::string URLEnvio;
    std::string SoapActionEnvio;
    // The versao attribute of the message's root, read when it is sent.
    const std::string& Versao() const { return versao_; }

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string MontarMsgErro(const std::exception* E) override;
    std::string GerarVersaoDadosSoap() override;

private:
    std::string versao_;
};

}  // namespace vantre
