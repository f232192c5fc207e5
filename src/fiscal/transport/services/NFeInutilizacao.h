#pragma once
// TNFeInutilizacao: voids a range of never-used note numbers of one model and series in one year
// (inutNFe, signed with the company's certificate). An accepted voiding (102), or one already made
// (563), is kept as the document ProcInutNFe (request and answer) and saved. Inutilizar is the
// entry that checks the CNPJ/CPF and the reason before anything is sent and raises a refusal.

#include <string>

#include "base/DateTime.h"
#include "fiscal/transport/services/NFeWebService.h"

namespace vantre {

class TNFeInutilizacao : public TNFeWebService {
public:
    explicit TNFeInutilizacao(TDAZaNFe& AOwner);
    std::string ClassName() const override { return "TNFeInutilizacao"; }

    std::string CNPJ;
    int Modelo = 55;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    const std::string& Justificativa() const { return justificativa_; }
    // Trimmed; refused (the error route) when empty or under 15 characters.
    void SetJustificativa(const std::string& valor);
    std::string ID;
    std::string Protocolo;
    std::string versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    std::string XML_ProcInutNFe;
    std::string NomeArquivo;

    void Clear() override;

    // Fills the service, runs it and raises the authority's reason when the voiding is refused.
    void Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int AModelo, int ASerie,
                    int ANumeroInicial, int ANumeroFinal);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParametrosIntegrador() override;
    bool TratarResposta() override;
    std::string MontarMsgLogRetorno() override;
    std::string ObterPrefixoArquivo() override;

private:
    std::string justificativa_;
};

}  // namespace vantre
