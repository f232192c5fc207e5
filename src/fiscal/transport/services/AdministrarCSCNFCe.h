#pragma once
// TAdministrarCSCNFCe: shows, creates or revokes the taxpayer's NFC-e security codes (CSC). The
// request (with the code to revoke) and the answer (with the codes) are secrets: the service writes
// no request or answer file whatever the save settings say, and its log lines hold no code.

#include <memory>
#include <string>

#include "fiscal/model/messages/AdmCSCNFCe.h"
#include "fiscal/transport/services/NFeWebService.h"

namespace vantre {

class TAdministrarCSCNFCe : public TNFeWebService {
public:
    explicit TAdministrarCSCNFCe(TDAZaNFe& AOwner);
    std::string ClassName() const override { return "TAdministrarCSCNFCe"; }

    std::string RaizCNPJ;
    TpcnIndOperacao indOP = ioConsultaCSC;
    int idCsc = 0;
    std::string codigoCsc;
    TRetAdmCSCNFCe& retAdmCSCNFCe() { return *retorno_; }

    void Clear() override;

protected:
    void PrepararServico() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    // An empty answer is reported without the answer's text, which may hold the codes.
    void VerificarRetornoVazio() override;
    std::string MontarMsgLogRetorno() override;
    std::string MontarMsgErro(const std::exception* E) override;

private:
    std::unique_ptr<TRetAdmCSCNFCe> retorno_;
};

}  // namespace vantre
