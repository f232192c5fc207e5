#pragma once
// TNFeConsultaCadastro: looks a taxpayer up in a state's register by CNPJ, CPF or state
// registration (ConsCad). Writing one identifier empties the other two. In MT (layout 4.00) the
// body element is consultaCadastro and the message goes inside nfeDadosMsg.

#include <memory>
#include <string>

#include "base/DateTime.h"
#include "fiscal/model/messages/ConsCad.h"
#include "fiscal/transport/services/NFeWebService.h"

namespace vantre {

class TNFeConsultaCadastro : public TNFeWebService {
public:
    explicit TNFeConsultaCadastro(TDAZaNFe& AOwner);
    std::string ClassName() const override { return "TNFeConsultaCadastro"; }

    std::string UF;
    const std::string& CNPJ() const { return cnpj_; }
    const std::string& CPF() const { return cpf_; }
    const std::string& IE() const { return ie_; }
    void SetCNPJ(const std::string& v);
    void SetCPF(const std::string& v);
    void SetIE(const std::string& v);

    std::string versao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime DhCons;
    TRetConsCad& RetConsCad() { return *retorno_; }

    void Clear() override;

protected:
    void PrepararServico() override;
    void EncerrarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParametrosIntegrador() override;
    bool TratarResposta() override;
    std::string MontarMsgLogRetorno() override;
    std::string MontarUFSoap() override;

private:
    std::string cnpj_, cpf_, ie_;
    std::string bodyGuardado_;
    std::unique_ptr<TRetConsCad> retorno_;
};

}  // namespace vantre
