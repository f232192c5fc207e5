#pragma once
// The TicketCar fleet and benefit card client: started for every request, it takes a field file
// of its own numbers (500 onwards), writes a return file (517: refused, with its text) and an
// answer with the receipt lines (514/515). It needs no confirmation: an approval is final.

#include "tef/DAZaTEFDBanese.h"

#include <functional>
#include <vector>

namespace vantre {

class TDAZaTEFDRespTicketCar : public TDAZaTEFDRespBanese {
public:
    TDAZaTEFDRespTicketCar();
    void Clear() override;
    std::unique_ptr<TDAZaTEFResp> Clone() const override;
};

using TDAZaTEFDTicketCarObtemDadosVenda = std::function<void(
    int& NumGNF, int& NumCOO, int& NumCNF, int& CodProduto, int& IndProdServ, int& IndISS, int& PosTotalizador,
    std::string& CodTCS, std::string& DescricaoProduto, double& QuantProduto, double& VlrDesconto,
    double& VlrUnitario)>;
using TDAZaTEFDTicketCarObtemListaProdutos = std::function<void(std::vector<std::string>& ListaProdutos)>;

class TDAZaTEFDTicketCar : public TDAZaTEFDClassArqProprio {
public:
    explicit TDAZaTEFDTicketCar(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDTicketCar"; }

    int NumLoja = 0;
    int NumCaixa = 0;
    bool AtualizaPrecos = false;  // the administrative call sends the product list
    TDAZaTEFDTicketCarObtemDadosVenda OnObtemDadosVenda;
    TDAZaTEFDTicketCarObtemListaProdutos OnObtemListaProdutos;

    void AtivarGP() override;
    bool ADM() override;
    bool CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
             int Moeda = 0) override;
    void CNF() override {}
    void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
             const std::string& DocumentoVinculado = "") override {}

private:
    void Executar(const std::string& header, double valor, const std::string& IndiceFPG_ECF);
    std::vector<std::string> RequisicaoPagamento(double valor);

    TDAZaTEFArquivo FRetorno;   // the last return file
    TDAZaTEFArquivo FResposta;  // the last answer
};

}  // namespace vantre
