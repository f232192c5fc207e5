#pragma once
// TDistribuicaoDFe: asks the national distribution service for the documents addressed to or
// issued by a CNPJ/CPF (by last NSU, one NSU or one access key) and files what comes back: note
// summaries and full notes always, event summaries and full events when SalvarEvento is on. Only
// names made of a valid key are used (NomeArquivoDocZip); other items stay in retDistDFeInt.

#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/messages/DistDFeInt.h"
#include "fiscal/transport/services/NFeWebService.h"

namespace vantre {

class TDistribuicaoDFe : public TNFeWebService {
public:
    explicit TDistribuicaoDFe(TDAZaNFe& AOwner);
    std::string ClassName() const override { return "TDistribuicaoDFe"; }

    int cUFAutor = 0;
    std::string CNPJCPF;
    std::string ultNSU;
    std::string NSU;
    std::string chNFe;
    std::string NomeArq;
    std::vector<std::string> ListaArqs;
    TRetDistDFeInt& retDistDFeInt() { return *retorno_; }

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string MontarMsgLogRetorno() override;
    std::string MontarMsgErro(const std::exception* E) override;

private:
    std::unique_ptr<TRetDistDFeInt> retorno_;
};

}  // namespace vantre
