// The sales report screen over the reports' month: every report rendered to PDF with its title,
// captions and totals read back, the empty periods' messages, each report's own period bound,
// the filters as parameters, the receipt-printer variants and the fiscal lists written as PDF
// without the screen.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "RelatoriosTeste.h"
#include "finance/TelasFinance.h"
#include "finance/uRelatorioVendas.h"
#include "shell/forms/RadioGroup.h"
#include "base/SettingsStore.h"
#include "shell/forms/Telas.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Fixture of the report tests. Tela builds a report's screen set to May 2026 and Texto prints it,
// so a test only changes the filters it cares about between the two calls.
class TelaRelatorios : public RelatoriosTeste {
protected:
    // Both dates are set here so that no result depends on what the screen puts in them when it is
    // built. The caller owns the screen, which has no parent.
    std::unique_ptr<TfrmRelatorioVendas> Tela(int relatorio) {
        auto t = std::make_unique<TfrmRelatorioVendas>(nullptr, relatorio);
        t->dtpDataInicial->SetDate(EncodeDate(2026, 5, 1));
        t->dtpDataFinal->SetDate(EncodeDate(2026, 5, 31));
        return t;
    }
    // The report's text as its preview printed it to PDF; empty when it showed nothing.
    std::string Texto(TfrmRelatorioVendas& t, const std::string& nome) {
        // The capture has to be in place before the click, because the preview opens inside
        // btImprimirClick. The click's own result is dropped here: a refused report shows itself
        // as an empty text, and the reason is then in dialogs.LastMessage().
        auto previa = CapturaPreview(nome);
        t.btImprimirClick();
        return previa->Texto();
    }
};

// One run of a report: its number, what to change on the screen before printing, and the fragments
// its text must hold. The order of the fragments is not checked.
struct Caso {
    int relatorio;
    // May be left empty ({}), which tests as false. Calling an empty std::function throws, so the
    // loop asks before it calls.
    std::function<void(TfrmRelatorioVendas&)> filtro;
    // Each one is searched as a single run of characters, so a row given as one string also proves
    // that its columns come out side by side and in that order.
    std::vector<std::string> textos;
};

// The figures tie together across the reports. The products report totals 132,00 and the one by
// date 152,00, because the second takes in the 20,00 sale of 1 June 00:00. The margin report takes
// it too: X-BURGUER 5,000 at a cost of 8,00 and a price of 20,00 gives 40,00, 100,00 and a profit
// of 60,00, which is 150,00% of the cost. A change to the month's data therefore moves several
// rows of this table at once.
TEST_F(TelaRelatorios, EveryReportOfTheMonthPrintsItsTitleCaptionsAndTotals) {
    // In the financial summary the percentages are shares of the period's totals: 40,20 of 145,20
    // is 27,69 and 80,00 of 120,00 is 66,67. The last accumulated balance, 25,20, is 145,20 less
    // 120,00. In the payables 225,00 is 120,00 paid, 80,00 open and 25,00 cancelled, which is why
    // the paid and open columns do not add up to the first. A report may appear more than once,
    // with another filter each time.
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
        // The paid payables by the day they were paid beside the closed sales, with each day's shares.
        {rvResumoFinanceiro, {}, {"RESUMO FINANCEIRO", "DATA RECEITAS % DESPESAS % SALDO ACUMULADO",
                                  "05/05/2026 Terça-feira 0,00 0,00 40,00 33,33 -40,00 -40,00",
                                  "15/05/2026 Sexta-feira 40,20 27,69 80,00 66,67 -39,80 -33,80",
                                  "31/05/2026 Domingo 18,00 12,40 0,00 0,00 18,00 25,20", "TOTAL 145,20 120,00"}},
        // Due in the period to 1 June (its bound is inclusive); a cancelled one leaves nothing open.
        {rvContasPagar, {}, {"RELATÓRIO DE CONTAS A PAGAR",
                             "Situação: Todas | Período de Vencimento: 01/05/2026 a 31/05/2026",
                             "EMISSAO VENC. NOTA FORNECEDOR PARCELA VL. PARC VL. PAGO VL. ABERTO",
                             "28/04/2026 05/05/2026 499 DISTRIBUIDORA SUL 1/1 40,00 40,00 0,00",
                             "06/05/2026 20/05/2026 502 DISTRIBUIDORA SUL 1/1 25,00 0,00 0,00",
                             "04/05/2026 01/06/2026 501 DISTRIBUIDORA SUL 2/2 80,00 0,00 80,00",
                             "TOTAL: 225,00 120,00 80,00", "Página 1 / 1"}},
        {rvContasPagar, [](TfrmRelatorioVendas& t) { t.cbFiltroSituacao->setCurrentIndex(0); },
         {"Situação: Não Pagas", "TOTAL: 80,00 0,00 80,00"}},
        {rvContasPagar, [](TfrmRelatorioVendas& t) { t.cbFiltroSituacao->setCurrentIndex(2); },
         {"Situação: Pagas", "TOTAL: 120,00 120,00 0,00"}},
        // Posted by their entry up to 1 June (inclusive); the one still being typed is not.
        {rvNotasCompra, {}, {"RELAÇÃO DE NOTA FISCAL DE COMPRA",
                             "NÚMERO EMISSÃO LANCTO FORNECEDOR SÉRIE CFOP VALOR DA NOTA",
                             "4321 08/05/2026 09/05/2026 DISTRIBUIDORA SUL 1 1102 350,50", "TOTAL: R$ 450,00",
                             "Quantidade de notas:2"}},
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
        // Puts the report's number in the failure message, as the checks below are the same lines
        // for every case.
        SCOPED_TRACE(c.relatorio);
        // A new screen for each case, so a filter set for one report cannot leak into the next.
        auto t = Tela(c.relatorio);
        if (c.filtro) c.filtro(*t);
        const std::string texto = Texto(*t, "relatorio" + std::to_string(c.relatorio));
        // A report that shows nothing ends the whole test here, with the dialog that explains it.
        // Going on would only list all its fragments as missing.
        ASSERT_FALSE(texto.empty()) << dialogs.LastMessage();
        // Not an ASSERT, so one run lists every missing fragment beside the full text it was
        // searched in.
        for (const auto& s : c.textos) EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
    }
}

// Walks the whole table of reports instead of a list of its own, so a report added there with a
// period is covered without touching this test.
TEST_F(TelaRelatorios, AnEmptyPeriodGivesTheReportsMessageAndShowsNothing) {
    for (int r = 0; r < kQuantidadeRelatoriosVendas; ++r) {
        // The report's number is also its position in the table, so the two must stay in step.
        const InfoRelatorioVenda& info = vantre::RelatoriosVendas()[size_t(r)];
        // A report that does not depend on a period would still find its rows in April, so it has
        // no empty case to test.
        if (!info.periodo) continue;
        SCOPED_TRACE(r);
        auto t = Tela(r);
        // April 2026 replaces the May that Tela has set.
        t->dtpDataInicial->SetDate(EncodeDate(2026, 4, 1));
        t->dtpDataFinal->SetDate(EncodeDate(2026, 4, 30));
        // This report needs its supplier as well. A code it does not accept would bring the
        // supplier message in place of the one about missing data.
        if (r == rvProdutosFornecedor) t->edCodigofornecedor->setText("1");
        EXPECT_EQ(Texto(*t, "vazio"), "");
        // The table's flag chooses between the two wordings, so each report is held to its own.
        EXPECT_EQ(dialogs.LastMessage(), info.sem_dados_periodo ? "Sem dados no período selecionado!" : "Sem dados para exibir!");
        EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");
        EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Information);
    }
}

// Two of everything a report reads, one at 23:59:59 on 31 May (worth 1) and one at 00:00 on
// 1 June (worth 10): a report of May sums 1 when it stops before 1 June and 11 when it takes it.
TEST_F(TelaRelatorios, EachReportKeepsItsOwnPeriodBound) {
    // The month loaded by the fixture is removed, since its sales would add to the sums of 1 and
    // 11.
    Sql(Limpeza() + ";" + LimpezaRelatorios());
    // Keeps only the part of the script before its first sale, that is the records the rows below
    // refer to. The space after "venda" matters: without it the search would also stop at "insert
    // into vendaitem". If the phrase were ever absent, find would give npos and substr would take
    // the whole script, sales included.
    Sql(Mes().substr(0, Mes().find("insert into venda ")));
    // With a commission of 100 the commission equals the amount it is taken on, so it also sums to
    // 1 or 11. Sales 13 and 14 have status 2 and serve the cancelled products; the other sales
    // reports must not count them. The payables and receivables have a third row of 100 due on 2
    // June, so a bound one day too late would show as 111. Both advance payments are dated 31 May
    // but belong to sales on either side of midnight, so the 1 expected of that report shows that
    // the sale's date decides.
    Sql("update empresas set comissao_vendedor = 100 where emp_001 = 1;"
        "insert into caixa (id_caixa, id_empresa, id_usuario, data_abertura, hora_abertura, id_situacao) values"
        " (3, 1, 1, '2026-05-31 23:59:59', '23:59:59', 4), (4, 1, 1, '2026-06-01 00:00', '00:00', 4);"
        "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, cli_001, ven_025, ven_008, ven_009,"
        " valor_couvert_m, id_vendedor, tipofiscal, ven_038, ven_037, numero_cupom) values"
        " (11, 1, 11, 'M', 1, '2026-05-31 23:59:59', 1, 1, 2, 1, 1, 54, 'SAT', repeat('1', 44), '2026-05-31 23:59:59', 1),"
        " (12, 1, 12, 'M', 1, '2026-06-01 00:00', 1, 1, 20, 10, 10, 54, 'SAT', repeat('2', 44), '2026-06-01 00:00', 2),"
        " (13, 1, 13, 'M', 2, '2026-05-31 23:59:59', null, 1, 0, 1, null, null, null, null, null, null),"
        " (14, 1, 14, 'M', 2, '2026-06-01 00:00', null, 1, 0, 10, null, null, null, null, null, null);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001) values"
        " (1, 11, 1, 2, 1, 1, 1, 4, 52), (1, 12, 1, 2, 10, 1, 10, 4, 52), (1, 13, 1, 2, 1, 1, 1, 4, 52),"
        " (1, 14, 1, 2, 10, 1, 10, 4, 52);"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, id_formapgto, id_venda,"
        " classificacao) values (3, 1, 1, 'E', 1, '2026-05-31 23:59:59', 1, 11, 'V'),"
        " (4, 1, 1, 'E', 10, '2026-06-01 00:00', 1, 12, 'V'), (3, 1, 2, 'S', 1, '2026-05-31 23:59:59', 1, null, 'R'),"
        " (4, 1, 2, 'S', 10, '2026-06-01 00:00', 1, null, 'R'), (3, 1, 3, 'E', 1, '2026-05-31 23:59:59', 1, 13, 'V'),"
        " (4, 1, 3, 'E', 10, '2026-06-01 00:00', 1, 14, 'V');"
        "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, data_hora, id_situacao) values"
        " (11, 1, 1, 1, '2026-05-31 23:00', 4), (12, 1, 1, 10, '2026-05-31 23:30', 4);"
        "insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor) values (3, 1, 52, 11, 1),"
        " (4, 1, 52, 12, 10);"
        "insert into creceber (id_empresa, data, data_vencimento, id_cliente, valor, id_situacao) values"
        " (1, '2026-05-01', '2026-05-31', 1, 1, 4), (1, '2026-05-01', '2026-06-01', 1, 10, 4),"
        " (1, '2026-05-01', '2026-06-02', 1, 100, 4);"
        "insert into nota_saida (id_empresa, id_cliente, numero, cfop, valor_total, id_situacao, data_emissao) values"
        " (1, 1, 1, '5102', 1, 11, '2026-05-31 23:59:59'), (1, 1, 2, '5102', 10, 11, '2026-06-01 00:00');"
        "insert into cpagar (id_empresa, id_fornecedor, id_conta, data, valor, valor_pago, data_vencimento,"
        " data_pagamento, id_situacao) values (1, 1, 1, '2026-05-01', 1, 1, '2026-05-31', '2026-05-31 23:59:59', 7),"
        " (1, 1, 1, '2026-05-01', 10, 10, '2026-06-01', '2026-06-01 00:00', 7),"
        " (1, 1, 1, '2026-05-01', 100, 0, '2026-06-02', null, 4);"
        "insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, id_situacao, numero, data_emissao, data_entrada,"
        " cfop, valor_total) values (1, 1, 1, 1, 1, '2026-05-31', '2026-05-31 23:59:59', '1102', 1),"
        " (1, 1, 1, 1, 2, '2026-05-31', '2026-06-01 00:00', '1102', 10)");
    // A report, the column of its query to add up, and the sum that its bound must give.
    struct Limite {
        int relatorio;
        // Has to be a field the report's query returns, and the name differs between them (valor,
        // total, comissao and so on).
        const char* soma;  // what the rows are worth
        double esperado;
    };
    // The differences are part of what is being kept: two reports over the same sales, such as
    // rvProdutosVendidos and rvProdutosVendidosData, expect 1 and 11. The payables expect 11 by
    // due date, while the summary's expenses expect 1, as the payable of 10 was paid at 00:00 on 1
    // June. Giving all the queries one common bound would break about half of these rows.
    const Limite casos[] = {
        {rvProdutosVendidos, "valor", 1},       {rvProdutosVendidosData, "valor", 11},
        {rvProdutosCancelados, "valor", 1},     {rvTaxasServicos, "valor", 1},
        {rvTaxasCouvert, "valor", 1},           {rvCFeSAT, "valor", 11},
        {rvCaixinhaGarcons, "total", 11},       {rvComissao, "total_comissao", 11},
        {rvComissaoDetalhado, "comissao", 11},  {rvNFeSaida, "valor_total", 1},
        {rvPagamentosParciais, "valor", 1},     {rvSangriaSuprimento, "valor", 1},
        {rvEntradaFormaPagamento, "total", 1},  {rvVendasGarcom, "total", 11},
        {rvContasReceber, "valor", 11},         {rvVendidosMargem, "valor", 11},
        {rvResumoFinanceiro, "despesa", 1},     {rvContasPagar, "valor", 11},
        {rvNotasCompra, "valor_total", 11},
    };
    // Shared by all the cases. The loop changes only the fiscal type, and the period stays May.
    FiltroRelatorioVendas f;
    f.inicio = EncodeDate(2026, 5, 1);
    f.fim = EncodeDate(2026, 5, 31);
    for (const Limite& c : casos) {
        SCOPED_TRACE(c.relatorio);
        // Has to be set before the query is built, as the query is made from the filter. Leaving
        // the value of the previous report would select its kind of fiscal document.
        f.tipo_fiscal = TipoFiscalRelatorio(c.relatorio);
        TQuery q;
        // The result is not checked because a query with no rows leaves the sum at 0, which
        // matches neither 1 nor 11.
        AbreConsultaRelatorio(q, ConsultaRelatorioVenda(c.relatorio, f));
        double soma = 0;
        for (q.First(); !q.Eof(); q.Next()) soma += q.FieldByName(c.soma).AsFloat();
        // The amounts are small whole numbers, which a double holds exactly, so the comparison has
        // no rounding to allow for.
        EXPECT_DOUBLE_EQ(soma, c.esperado);
    }
    // The period reaches the last day: a report of 31 May alone takes its 23:59:59.
    f.inicio = EncodeDate(2026, 5, 31);
    TQuery q;
    ASSERT_TRUE(AbreConsultaRelatorio(q, ConsultaRelatorioVenda(rvProdutosVendidos, f)));
    // Reads the row the query is on after opening, the product of sale 11, worth 1.
    EXPECT_EQ(q.FieldByName("valor").AsFloat(), 1);
}

// A period with a sale of 100.00 on its first day and a payable of 30.00 paid on its second.
TEST_F(TelaRelatorios, TheFinancialSummaryAccumulatesEachDaysBalance) {
    // The dates are in August so that the month loaded by the fixture stays out of the totals. The
    // payable was launched in July and falls in the period only by its due and payment dates.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_004, ven_009) values (40, 1, 'B', 1, '2026-08-01 10:00', 100);"
        "insert into cpagar (id_empresa, id_fornecedor, id_conta, data, valor, valor_pago, data_vencimento, data_pagamento,"
        " id_situacao) values (1, 1, 1, '2026-07-20', 30, 30, '2026-08-02', '2026-08-02 16:00', 7)");
    const std::string pdf = pasta.File("resumo.pdf");
    ASSERT_TRUE(GeraRelatorioResumoFinanceiro(EncodeDate(2026, 8, 1), EncodeDate(2026, 8, 31), true, pdf));
    const std::string texto = PdfText(pdf);
    // The first day holds all the income (100,00 of 100,00, so 100,00%) and the second all the
    // expenses (30,00 of 30,00). The balance of the second day is -30,00 and the accumulated one
    // 100,00 - 30,00 = 70,00.
    for (const char* s : {"01/08/2026 Sábado 100,00 100,00 0,00 0,00 100,00 100,00",
                          "02/08/2026 Domingo 0,00 0,00 30,00 100,00 -30,00 70,00", "TOTAL 100,00 30,00"})
        EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
    // September has neither sales nor payables: the function answers false and must not leave an
    // empty PDF behind.
    EXPECT_FALSE(GeraRelatorioResumoFinanceiro(EncodeDate(2026, 9, 1), EncodeDate(2026, 9, 30), true, pasta.File("x.pdf")));
    EXPECT_FALSE(std::filesystem::exists(pasta.File("x.pdf")));
}

// Counts rows straight from the queries first, one filter at a time, and then goes through the
// screen to see that what is typed there reaches the same filters.
TEST_F(TelaRelatorios, TheFiltersTakeTheirValuesAsParameters) {
    FiltroRelatorioVendas f;
    f.inicio = EncodeDate(2026, 5, 1);
    f.fim = EncodeDate(2026, 5, 31);
    // Takes f by reference, so each call sees the filter as it stands at that moment. A filter set
    // in one step stays on for the next unless it is put back.
    auto linhas = [&](int relatorio) {
        TQuery q;
        AbreConsultaRelatorio(q, ConsultaRelatorioVenda(relatorio, f));
        return q.RecordCount();
    };
    f.cfop = "5102";
    EXPECT_EQ(linhas(rvNFeSaida), 1);
    // Sent as a parameter, the whole string is compared with the CFOP and equals none. Joined into
    // the SQL text, its "or" would be true for every row and the count would not be 0.
    f.cfop = "5102' or '1'='1";
    EXPECT_EQ(linhas(rvNFeSaida), 0);
    // "0" stands for no CFOP filter: the cancelled note counted below has CFOP 5102 and is still
    // found.
    f.cfop = "0";
    f.cod_cliente = 1;
    // Customer 1 has only the cancelled note of the month, so the same filter gives 0 here and 1
    // in the next report.
    EXPECT_EQ(linhas(rvNFeSaida), 0);
    EXPECT_EQ(linhas(rvNFeSaidaCanceladas), 1);
    f.cod_cliente = 0;
    f.tipo_venda = "M";
    EXPECT_EQ(linhas(rvProdutosVendidos), 2);  // the table's X-BURGUER and REFRIGERANTE
    // The same check for the sale type, which reaches the query by another field of the filter.
    f.tipo_venda = "M' or 'x'='x";
    EXPECT_EQ(linhas(rvProdutosVendidos), 0);
    f.tipo_venda.clear();
    f.id_categoria = 2;
    EXPECT_EQ(linhas(rvProdutosVendidos), 1);  // LANCHES: the X-BURGUER
    EXPECT_EQ(linhas(rvProdutosMargem), 1);
    // Taken off before the supplier is set, so that the last count depends on the supplier alone.
    f.id_categoria = 0;
    f.id_fornecedor = 1;
    EXPECT_EQ(linhas(rvProdutosFornecedor), 1);

    // On the screen: the CFOP and the customer are looked up when their boxes are left.
    auto t = Tela(rvNFeSaida);
    t->edCFOP->setText("6102");
    // Called directly, since no focus moves between the boxes in the test. It is this call that
    // turns the text into t->cfop, which the report then uses.
    t->edCFOPExit();
    EXPECT_EQ(t->cfop, 6102);
    EXPECT_NE(Texto(*t, "cfop").find("CFOP: 6102"), std::string::npos);
    // An unknown CFOP clears the box and sets the filter to 0. Without that the 6102 accepted just
    // before would go on filtering behind an empty box.
    t->edCFOP->setText("9999");
    t->edCFOPExit();
    EXPECT_EQ(t->cfop, 0);
    EXPECT_EQ(t->edCFOP->text(), "");
    t->edCodCliente->setText("1");
    t->edCodClienteExit();
    EXPECT_EQ(t->lbCliente->text(), "MARIA SILVA");
    EXPECT_EQ(t->cod_cliente, 1);
    // A supplier code that is not a number is refused and nothing is shown.
    auto s = Tela(rvProdutosFornecedor);
    // Starts with the code of a real supplier, so a conversion that stopped at the first letter
    // would read 1 and print that supplier's report.
    s->edCodigofornecedor->setText("1a");
    EXPECT_EQ(Texto(*s, "fornecedor"), "");
    EXPECT_EQ(dialogs.LastMessage(), "Fornecedor inválido, Por favor informe um fornecedor válido");
}

// The same three reports are asked for on the roll, and the queue and the page size of each show
// where it really went.
TEST_F(TelaRelatorios, TheReceiptPrinterVariantsPrintOnTheCashRegistersRoll) {
    // Stores the queue's name in the settings file under the key of the cash register's printer.
    // It comes before the screens are made, and the check on previa->fila expects this same name.
    GravaTextoXML("CAMIMPCAIXA", "Caixa_Bobina", ArquivoConfiguracao());
    for (int r : {rvProdutosVendidos, rvTaxasServicos, rvTaxasCouvert}) {
        SCOPED_TRACE(r);
        auto t = Tela(r);
        // "B" is the value of the roll option in the radio group.
        t->rgImpressora->DefineValor("B");
        auto previa = CapturaPreview("bobina" + std::to_string(r));
        ASSERT_TRUE(t->btImprimirClick());
        // pdfinfo prints the page size in points. An A4 page is 210 mm wide, which is 210 / 25.4 *
        // 72 = 595.28, so "595." in its output marks the A4 pages.
        const std::string info = CommandOutput("pdfinfo '" + previa->pdf + "'");
        // Report 5 always prints on A4.
        const bool bobina = r != rvTaxasCouvert;
        // A report that stays on A4 names no queue, even with the roll chosen on the screen.
        EXPECT_EQ(previa->fila, bobina ? "Caixa_Bobina" : "");
        EXPECT_EQ(info.find("595.") != std::string::npos, !bobina) << info;
        if (r == rvProdutosVendidos) {
            // The roll has its own layout: "SubTotal:" here against "Sub total:" on the A4 page,
            // with the same 132,00.
            EXPECT_NE(previa->Texto().find("SubTotal: 132,00"), std::string::npos);
        } else if (r == rvTaxasServicos) {
            EXPECT_NE(previa->Texto().find("ACRÉSCIMOS E TAXAS EM VENDAS"), std::string::npos);
        }
    }
}

// Covers the two ways to the same PDF: the function called directly, and the method of that name
// on a screen made by the registry.
TEST_F(TelaRelatorios, TheFiscalListIsWrittenAsPDFWithoutTheScreen) {
    const std::string pdf = pasta.File("export/2026/05/cfe.pdf");
    // The report asked for is the SAT one but the fiscal type given is "MFE", and the type wins:
    // the title and the rows are those of the MF-e.
    ASSERT_TRUE(GeraRelatorioCFe(rvCFeSAT, EncodeDate(2026, 5, 1), EncodeDate(2026, 6, 1), "MFE", true, pdf, "0"));
    const std::string texto = PdfText(pdf);
    EXPECT_NE(texto.find("RELATÓRIO DE CFe EMITIDOS (MFE)"), std::string::npos) << texto;
    EXPECT_NE(texto.find("301 01/06/2026 00:00:00 CLIENTE COSUMIDOR 20,00"), std::string::npos);
    // Looks for the digits anywhere in the text, so no other number on the page may contain 201.
    EXPECT_EQ(texto.find("201"), std::string::npos);  // the SAT document is not an MF-e
    // This path runs with nobody at the screen, so a dialog, even one that only informs, would
    // count as a failure.
    EXPECT_TRUE(dialogs.Shown().empty());
    // Written again over the file.
    ASSERT_TRUE(GeraRelatorioCFe(rvNFeSaida, EncodeDate(2026, 5, 1), EncodeDate(2026, 5, 31), "NFe", true, pdf, "6102"));
    EXPECT_NE(PdfText(pdf).find("CFOP: 6102"), std::string::npos);
    // An empty list writes nothing.
    const std::string vazio = pasta.File("export/vazio.pdf");
    // The result and the missing file are checked together, as a caller may go by either of them.
    EXPECT_FALSE(GeraRelatorioCFe(rvCFeSAT, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30), "MFE", true, vazio, "0"));
    EXPECT_FALSE(std::filesystem::exists(vazio));
    // Through the screen registry, as the monthly export reaches it.
    RegistraTelasFinance();
    std::unique_ptr<QDialog> tela = CriaTela("TfrmRelatorioVendas", nullptr, {rvNFeSaida});
    bool ok = false;
    const std::string outro = pasta.File("export/nfe.pdf");
    // Qt finds the method by name and argument types at run time, so a change to its signature
    // still compiles and fails only here. The direct connection runs it within this call, which is
    // what allows a return value. The screen was made for rvNFeSaida but the report passed as
    // argument is the one written.
    ASSERT_TRUE(QMetaObject::invokeMethod(tela.get(), "GeraRelatorioCFe", Qt::DirectConnection, Q_RETURN_ARG(bool, ok),
                                          Q_ARG(int, rvMFECancelados), Q_ARG(QDate, QDate(2026, 5, 1)),
                                          Q_ARG(QDate, QDate(2026, 5, 31)), Q_ARG(QString, "MFE"), Q_ARG(bool, true),
                                          Q_ARG(QString, QString::fromStdString(outro)), Q_ARG(QString, "0")));
    // The ASSERT above only says that the method was found and called; its own answer is in ok.
    EXPECT_TRUE(ok);
    EXPECT_NE(PdfText(outro).find("RELATÓRIO DE CFe CANCELADOS (MFE)"), std::string::npos);
}

}  // namespace
}  // namespace vantre::test
