#pragma once
// The 31 reports of the sales report screen ("Relatórios"): for each, its caption, the filters it
// takes, its query (one statement, every value a parameter, its own period bound) and its layout
// with the texts it passes as report variables. Headless: the screen and the monthly fiscal export
// both prepare them from here.

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "finance/RelatoriosFinance.h"
#include "report/PreparedReport.h"

namespace vantre {

constexpr int kQuantidadeRelatoriosVendas = 31;

// Report indexes of the screen's list that other code names.
enum TRelatorioVenda {
    rvProdutosVendidos = 0, rvProdutosVendidosData = 1, rvProdutosCancelados = 2, rvProdutosFornecedor = 3,
    rvTaxasServicos = 4, rvTaxasCouvert = 5, rvCFeSAT = 6, rvCFeSATCancelados = 7, rvNFCe = 8, rvNFCeCanceladas = 9,
    rvECF = 10, rvECFCancelados = 11, rvCaixinhaGarcons = 12, rvComissao = 13, rvComissaoDetalhado = 14,
    rvNFeSaida = 15, rvNFeSaidaCanceladas = 16, rvPagamentosParciais = 17, rvPagamentosParciaisCancelados = 18,
    rvResumoFinanceiro = 19, rvProdutosMargem = 20, rvSangriaSuprimento = 21, rvEntradaFormaPagamento = 22,
    rvMFE = 23, rvMFECancelados = 24, rvContasPagar = 25, rvNotasCompra = 26, rvVendasGarcom = 27,
    rvContasReceber = 28, rvVendidosMargem = 29, rvProdutosValorizacao = 30
};

// The filters a report applies besides the period and the company.
enum TFiltroRelatorioVenda : unsigned {
    frNenhum = 0, frTipoVenda = 1, frCategoria = 2, frFornecedor = 4, frNFe = 8, frSituacao = 16, frCliente = 32
};

struct InfoRelatorioVenda {
    std::string caption;
    unsigned filtros = frNenhum;
    bool periodo = true;        // false: the report reads no period
    bool sem_dados_periodo = true;  // the empty message: "Sem dados no período selecionado!" or "Sem dados para exibir!"
};

// The reports in the order of the screen's list.
const std::vector<InfoRelatorioVenda>& RelatoriosVendas();

// "Sem dados no período selecionado!" / "Sem dados para exibir!".
extern const char* const kSemDadosPeriodo;
extern const char* const kSemDados;

// What the screen's filters hold.
struct FiltroRelatorioVendas {
    TDateTime inicio, fim;          // the chosen days
    std::string tipo_venda;         // "" all, or "M", "D", "B", "C", "P"
    int id_categoria = 0;           // 0 "(TODAS)"
    int id_fornecedor = 0;
    int cod_cliente = 0;            // the NF-e customer, 0 none
    std::string cfop = "0";         // the NF-e CFOP, "0" none
    int situacao = 4;               // status combo: 0 not paid / not received, 1 overdue, 2 paid / received, 3 cancelled, 4 all
    TDateTime agora;                // "overdue" is due on or before this moment
    bool bobina = false;            // "Térmica (bobina)": the receipt-printer layout where a report has one
    std::string tipo_fiscal;        // the fiscal-document reports: "SAT", "NFCE", "ECF", "MFE" or "NFe"
};

// The query of report `indice` with the company of the login record.
ConsultaRelatorio ConsultaRelatorioVenda(int indice, const FiltroRelatorioVendas& filtro);
// Its layout.
TTableReport ModeloRelatorioVenda(int indice, const FiltroRelatorioVendas& filtro);
// The fiscal type of the fiscal-document reports ("" for the others).
std::string TipoFiscalRelatorio(int indice);
// Whether report `indice` prints on the receipt printer's roll with this filter.
bool RelatorioNaBobina(int indice, const FiltroRelatorioVendas& filtro);

// Runs report `indice` and lays it out; false when its query has no rows (nothing in `saida`).
bool PreparaRelatorioVenda(int indice, const FiltroRelatorioVendas& filtro, TPreparedReport& saida);

}  // namespace vantre
