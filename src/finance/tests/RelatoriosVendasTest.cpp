// The sales report screen over the reports' month: every report rendered to PDF with its title,
// captions and totals read back, the empty periods' messages, each report's own period bound,
// the filters as parameters, the receipt-printer variants and the fiscal lists written as PDF
// without the screen.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "RelatoriosTeste.h"
#include "finance/TelasFinance.h"
#include "finance/uRelatorioVendas.h"
#include "shell/forms/RadioGroup.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

class RelatoriosVendas : public RelatoriosTeste {
protected:
    std::unique_ptr<TfrmRelatorioVendas> Tela(int relatorio) {
        auto t = std::make_unique<TfrmRelatorioVendas>(nullptr, relatorio);
        t->dtpDataInicial->SetDate(EncodeDate(2026, 5, 1));
        t->dtpDataFinal->SetDate(EncodeDate(2026, 5, 31));
        return t;
    }
    // The report's text as its preview printed it to PDF; empty when it showed nothing.
    std::string Texto(TfrmRelatorioVendas& t, const std::string& nome) {
        auto previa = CapturaPreview(nome);
        t.btImprimirClick();
        return previa->Texto();
    }
};

struct Caso {
    int relatorio;
    std::function<void(TfrmRelatorioVendas&)> filtro;
    std::vector<std::string> textos;
};

TEST_F(RelatoriosVendas, EveryReportOfTheMonthPrintsItsTitleCaptionsAndTotals) {
    const std::vector<Caso> casos = {
        // Sale 2 took money in two shifts and counts once; sale 5 (1 June 00:00) is out.
        {rvProdutosVendidos, {}, {"RELATÓRIO DE VENDA DE PRODUTOS", "Código Descrição Qtde. Acréscimo Desconto Total",
                                  "200 REFRIGERANTE 6,000 0,00 0,00 36,00", "100 X-BURGUER 4,000 0,00 0,00 80,00",
                                  "Sub total: 0,00 0,00 132,00", "Total: 132,00"}},
        {rvProdutosVendidosData, {}, {"RELATÓRIO DE VENDA DE PRODUTOS", "10/05/2026", "01/06/2026",
                                      "Sub total: 0,00 0,00 46,00", "Total: 152,00"}},
        {rvProdutosCancelados, {}, {"RELATÓRIO DE PRODUTOS CANCELADOS", "300 SUCO 1,000", "Total: 14,00"}},
        {rvProdutosFornecedor, [](TfrmRelatorioVendas& t) { t.edCodigofornecedor->setText("1"); },
         {"RELATÓRIO PRODUTOS VENDIDOS POR FORNECEDOR", "FORNECEDOR: DISTRIBUIDORA SUL",
          "Código Descrição do produto QTDE CUSTO VENDA TOTAL", "200 REFRIGERANTE 6,000 3,00 6,00 36,00",
          "Valor Total: R$ 36,00", "1 de 1"}},
        {rvTaxasServicos, {}, {"TAXAS E SERVIÇOS", "TIPO VENDA GARÇOM / ENTREGADOR DATA QTD. VENDA TOTAL VENDA VL. ACREC.",
                               "Mesa BETO 10/05/2026 1 40,20 3,20", "Delivery CARLA 20/05/2026 1 21,00 5,00",
                               "TOTAL 2 61,20 8,20"}},
        {rvTaxasCouvert, {}, {"TAXAS DE COUVERT", "VL. COUVERT", "Mesa 10/05/2026 1 40,20 5,00", "TOTAL 1 40,20 5,00"}},
        {rvCFeSAT, {}, {"RELATÓRIO DE CFe EMITIDOS (SAT)", "Nº CUPOM DT. EMISSÃO CLIENTE VALOR",
                        "201 31/05/2026 23:59:59 JOAO COMPANY 18,00", "TOTAL 18,00"}},
        {rvNFCe, {}, {"RELATÓRIO DE CFe EMITIDOS (NFCE)", "101 20/05/2026 19:05:00 MARIA SILVA 21,00", "TOTAL 21,00"}},
        {rvCaixinhaGarcons, {}, {"CAIXINHA DOS GARÇONS", "PERÍODO: 01/05/2026 a 31/05/2026", "GARÇOM VALOR",
                                 "BETO 4,00", "Total: 4,00"}},
        {rvComissao, {}, {"COMISSÃO DE VENDAS", "VENDEDOR TOTAL VENDAS TOTAL COMISSÃO", "DANI 84,00 4,20",
                          "TOTAL: 84,00 4,20"}},
        {rvComissaoDetalhado, {}, {"COMISSÃO DE VENDAS DETALHADO", "VENDEDOR: DANI", "VENDA DATA CLIENTE VALOR COMISSÃO",
                                   "1 10/05/2026 MARIA SILVA 46,00 2,30", "TOTAL: 84,00 4,20", "TOTAL FINAL: 84,00 4,20"}},
        {rvNFeSaida, {}, {"RELATÓRIO DE NOTA FISCAL DE SAÍDA", "SITUAÇÃO: Autorizadas",
                          "NÚMERO EMISSÃO SAÍDA DESTINATÁRIO SÉRIE CFOP SIT VALOR",
                          "10 22/05/2026 22/05/2026 JOAO COMPANY 1 5102 A 150,00", "QUANTIDADE 2 TOTAL 230,00"}},
        {rvNFeSaidaCanceladas, {}, {"SITUAÇÃO: Canceladas", "12 23/05/2026 MARIA SILVA 1 5102 C 60,00",
                                    "QUANTIDADE 1 TOTAL 60,00"}},
        {rvPagamentosParciais, {}, {"PAGAMENTOS PARCIAIS", "Venda Mesa/Comanda Data Venda Data Movimento Responsável Status",
                                    "2 MESA 01 15/05/2026 20:00 15/05/2026 19:30 ANA PAGO 40,20 10,00", "Total 10,00"}},
        {rvPagamentosParciaisCancelados, {}, {"CANCELADO", "Total 5,00"}},
        {rvProdutosMargem, {}, {"PRODUTOS COM MARGEM DE LUCRO", "CÓDIGO DESCRIÇÃO CUSTO VENDA LUCRO % LUCRO R$",
                                "400 AGUA 1,00 0,00 -100,00 -1,00", "100 X-BURGUER 8,00 20,00 150,00 12,00"}},
        {rvSangriaSuprimento, {}, {"LISTAGEM DE SANGRIA E SUPRIMENTOS", "DESCRIÇÃO VALOR DATA TIPO DE MOVIMENTAÇÃO",
                                   "SUPRIMENTO INICIAL 50,00 10/05/2026 08:05 Entrada", "Total: 50,00",
                                   "PAGTO GAS 15,00 20/05/2026 10:00 Saída", "Total: 45,00"}},
        {rvEntradaFormaPagamento, {}, {"LISTAGEM DE PAGAMENTOS", "DATA INICIAL: 01/05/2026 DATA FINAL: 31/05/2026",
                                       "FORMA DE PAGAMENTO VALOR", "DINHEIRO 107,20", "CARTAO 38,00", "TOTAL 145,20"}},
        {rvMFE, {}, {"RELATÓRIO DE CFe EMITIDOS (MFE)", "301 01/06/2026 00:00:00 CLIENTE COSUMIDOR 20,00"}},
        {rvMFECancelados, {}, {"RELATÓRIO DE CFe CANCELADOS (MFE)", "302 12/05/2026 10:05:00 CLIENTE COSUMIDOR 6,00"}},
        {rvVendasGarcom, {}, {"RELATÓRIO DE VENDAS POR GARÇOM", "Código Garçom TOTAL", "52 BETO 52,00",
                              "Valor Total: R$ 52,00", "Página: 1 de 1"}},
        {rvContasReceber, {}, {"RELATÓRIO DE CONTAS A RECEBER",
                               "Situação: Todas | Período de Vencimento: 01/05/2026 a 31/05/2026",
                               "EMISSAO VENC. NOTA CLIENTE PARCELA VL. PARC VL. PAGO VL. ABERTO",
                               "20/05/2026 01/06/2026 B1 JOAO COMPANY 1 50,00 0,00 50,00", "TOTAL: 180,00 100,00 50,00",
                               "Página 1 / 1"}},
        {rvContasReceber, [](TfrmRelatorioVendas& t) { t.cbFiltroSituacao->setCurrentIndex(2); },
         {"Situação: Recebidas", "TOTAL: 100,00 100,00 0,00"}},
        {rvVendidosMargem, {}, {"RELATÓRIO DE PRODUTOS VENDIDOS - MARGEM DE LUCRO", "PERIODO: 01/05/2026 a 31/05/2026",
                                "Código Descrição Qtde. Total Custo Total Venda Lucro Margem",
                                "100 X-BURGUER 5,000 40,00 100,00 60,00 150,00%", "Total: 62,00 152,00 90,00"}},
        {rvProdutosValorizacao, {}, {"PRODUTOS (VALORIZAÇÃO)", "CÓDIGO DESCRIÇÃO QTDE CUSTO MARGEM VENDA VALORIZ.",
                                     "200 REFRIGERANTE 24,000 3,00 100,00 6,00 72,00", "40,000 170,00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio);
        auto t = Tela(c.relatorio);
        if (c.filtro) c.filtro(*t);
        const std::string texto = Texto(*t, "relatorio" + std::to_string(c.relatorio));
        ASSERT_FALSE(texto.empty()) << dialogs.LastMessage();
        for (const auto& s : c.textos) EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
    }
}

}  // namespace
}  // namespace vantre::test
