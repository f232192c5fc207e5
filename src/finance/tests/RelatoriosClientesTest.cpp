// The customer reports (sales history, account movements, birthdays) and the ABC shares of
// products, categories and payment forms over the reports' month, read back from their PDFs.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <string>
#include <vector>

#include "RelatoriosTeste.h"
#include "finance/uRelatorioABC.h"
#include "finance/uRelatorioAniversariantes.h"
#include "finance/uRelatorioHistoricoVendasCliente.h"
#include "finance/uRelatorioMovimentoContaCliente.h"
#include "shell/forms/RadioGroup.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

class RelatoriosClientes : public RelatoriosTeste {
protected:
    template <class T>
    std::unique_ptr<T> Tela() {
        auto t = std::make_unique<T>(nullptr);
        if constexpr (requires { t->dtpDataInicial; }) {
            t->dtpDataInicial->SetDate(EncodeDate(2026, 5, 1));
            t->dtpDataFinal->SetDate(EncodeDate(2026, 5, 31));
        }
        return t;
    }
    static void Contem(const std::string& texto, const std::vector<std::string>& partes) {
        ASSERT_FALSE(texto.empty());
        for (const auto& p : partes) EXPECT_NE(texto.find(p), std::string::npos) << p << "\n" << texto;
    }
};

TEST_F(RelatoriosClientes, TheSalesHistoryIsSummarisedDetailedOrSummedPerCustomer) {
    auto t = Tela<TfrmRelatorioHistoricoVendasCliente>();
    // Resumido: every sale of the period, the one at 00:00 of the day after the end included.
    auto resumido = CapturaPreview("historico");
    ASSERT_TRUE(t->btConfirmaClick());
    EXPECT_EQ(t->lblNroVendas->text().toStdString(), "Nro. vendas: 6");
    EXPECT_EQ(t->lblTotalDesconto->text().toStdString(), "Total Desconto: 0,00");
    EXPECT_EQ(t->lblTotalAcrescimo->text().toStdString(), "Total Acréscimo: 13,20");
    EXPECT_EQ(t->lblValorTotal->text().toStdString(), "Valor Total: 165,20");
    Contem(resumido->Texto(),
           {"HISTÓRICO DE VENDAS",
            "Nro. Venda Cliente Telefone 1 Telefone 2 Usuário responsável Tipo Data Total Acréscimo Desconto",
            "1 MARIA SILVA 1133334444 11999990000 ANA Balcão 10/05/2026 46,00 0,00 0,00",
            "2 ANA MESA 01 15/05/2026 40,20 8,20 0,00", "7 ANA COMANDA 7 25/05/2026", "01/06/2026",
            "TOTAL 165,20 13,20 0,00"});
    // Detalhado: under each sale its lines that were sold (the table's cancelled juice is not).
    t->cbRelatorio->setCurrentIndex(1);
    auto detalhado = CapturaPreview("historico_detalhado");
    ASSERT_TRUE(t->btConfirmaClick());
    const std::string d = detalhado->Texto();
    Contem(d, {"Produto Qtde. V. Unit. Desconto Acréscimo Total", "100 - X-BURGUER 2,000 20,00 0,00 0,00 40,00",
               "300 - SUCO 2,000 8,00 0,00 0,00 16,00"});
    EXPECT_EQ(d.find("300 - SUCO 1,000"), std::string::npos) << d;
    // Somatória: one row per customer and status, smallest total first.
    t->cbRelatorio->setCurrentIndex(2);
    auto soma = CapturaPreview("historico_soma");
    ASSERT_TRUE(t->btConfirmaClick());
    const std::string s = soma->Texto();
    Contem(s, {"HISTÓRICO DE VENDAS - SOMATÓRIO", "JOAO COMPANY 1144445555 18,00", "MARIA SILVA 1133334444 11999990000 67,00",
               "80,20 8,20 0,00", "TOTAL 165,20 13,20 0,00"});
    EXPECT_LT(s.find("JOAO COMPANY"), s.find("MARIA SILVA"));
    EXPECT_EQ(t->qrVendas.RecordCount(), 3);

    // One customer; a code that is not a customer is cleared and lists them all.
    t->cbRelatorio->setCurrentIndex(0);
    t->edCodCliente->setText("1");
    t->edCodClienteExit();
    EXPECT_EQ(t->lbCliente->text().toStdString(), "MARIA SILVA");
    t->btPesquisarClick();
    EXPECT_EQ(t->lblValorTotal->text().toStdString(), "Valor Total: 67,00");
    t->edCodCliente->setText("99");
    t->edCodClienteExit();
    EXPECT_EQ(t->edCodCliente->text(), "");
    EXPECT_EQ(t->cod_cliente, 0);
    // "Em aberto": the open tables and deliveries only, never a sale open at a workstation.
    Sql("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_009) values"
        " (20, 1, 20, 'M', 8, '2026-05-30 20:00', 12), (21, 1, 21, 'B', 0, '2026-05-30 20:00', 9)");
    t->rgSituacao->DefineValor("A");
    t->btPesquisarClick();
    EXPECT_EQ(t->lblNroVendas->text().toStdString(), "Nro. vendas: 1");
    EXPECT_EQ(t->lblValorTotal->text().toStdString(), "Valor Total: 12,00");
    t->rgSituacao->DefineValor("E");
    t->dtpDataInicial->SetDate(EncodeDate(2026, 4, 1));
    t->dtpDataFinal->SetDate(EncodeDate(2026, 4, 30));
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Sem dados para exibir no relatório!");
}

TEST_F(RelatoriosClientes, TheAccountMovementsAreGroupedByCustomerAndByCreditOrDebit) {
    auto t = Tela<TfrmRelatorioMovimentoContaCliente>();
    auto previa = CapturaPreview("movimentos");
    ASSERT_TRUE(t->btImprimirClick());
    // The credit-sale debit at 00:00 of 1 June is in the period.
    Contem(previa->Texto(), {"RELATÓRIO DE MOVIMENTO CONTA DO CLIENTE", "CLIENTE: MARIA SILVA",
                             "SALDO ATUAL -21,00 LIMITE CRÉDITO 200,00", "DATA TIPO VALOR OBSERVAÇÃO USUÁRIO",
                             "05/05/2026 09:00 Crédito 50,00 CREDITO ANTECIPADO ANA", "TOTAL Crédito 50,00",
                             "01/06/2026 00:00 Débito 21,00 VENDA FIADO ANA", "TOTAL Débito 41,00"});
    t->edCodCliente->setText("2");
    t->edCodClienteExit();
    EXPECT_FALSE(t->btImprimirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Sem dados para exibir!");
}

TEST_F(RelatoriosClientes, TheBirthdaysOfTheMonthComeByDayWithTheirLastPurchase) {
    auto t = Tela<TfrmRelatorioAniversariantes>();
    EXPECT_EQ(t->cbMes->currentText().toStdString(), "Maio");
    auto previa = CapturaPreview("aniversariantes");
    ASSERT_TRUE(t->btImprimirClick());
    const std::string texto = previa->Texto();
    Contem(texto, {"RELATÓRIO DE ANIVERSARIANTES", "Cód. Cliente Telefone 1 Celular Email Últ. Compra Dt. Nasc.",
                   "3 PEDRO SOUZA 1155556666 02/05/1985",
                   "1 MARIA SILVA 1133334444 maria@exemplo.com.br 20/05/2026 14/05/1990"});
    EXPECT_LT(texto.find("PEDRO"), texto.find("MARIA"));
    EXPECT_EQ(texto.find("JOAO"), std::string::npos);
    t->cbMes->setCurrentIndex(0);
    EXPECT_FALSE(t->btImprimirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Nenhum registro encontrado!");
}

TEST_F(RelatoriosClientes, TheABCSharesOfProductsCategoriesAndPaymentForms) {
    auto t = Tela<TfrmRelatorioABC>();
    EXPECT_FALSE(t->btImprimirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Sem dados no período selecionado!");
    // By quantity: the juice has no unit, so it has no row but counts in the totals (the shares add
    // up to less than 100); lines sold at price 0 count nowhere.
    t->btPesquisarClick();
    auto produtos = CapturaPreview("abc");
    ASSERT_TRUE(t->btImprimirClick());
    Contem(produtos->Texto(),
           {"RELATÓRIO CURVA ABC DE VENDAS", "Período: 01/05/2026 a 31/05/2026", "Análise por: Quantidade",
            "Categoria BEBIDAS", "Código Produto Quantidade Total Venda Total Custo Total Lucro % Categoria % Total",
            "200 REFRIGERANTE 6,000 36,00 18,00 18,00 75,00 50,00", "TOTAL BEBIDAS 6,000 36,00 18,00 18,00 75,00 50,00",
            "100 X-BURGUER 4,000 80,00 40,00 40,00 100,00 33,33", "TOTAL FINAL 10,000 116,00 58,00 58,00 83,33"});
    // By profit and by sale value, the shares change with the measure.
    t->rgTipoAnalise->DefineValor("L");
    t->btPesquisarClick();
    auto lucro = CapturaPreview("abc_lucro");
    ASSERT_TRUE(t->btImprimirClick());
    Contem(lucro->Texto(), {"Análise por: Lucro", "200 REFRIGERANTE 6,000 36,00 18,00 18,00 60,00 25,71",
                            "100 X-BURGUER 4,000 80,00 40,00 40,00 100,00 57,14"});
    // A product sold below its cost has a negative share.
    Sql("update materiais set mat_012 = 7 where mat_001 = 2");
    t->btPesquisarClick();
    t->qrRelatorioProdutos.First();
    EXPECT_EQ(t->qrRelatorioProdutos.FieldByName("descricao").AsString(), "REFRIGERANTE");
    EXPECT_LT(t->qrRelatorioProdutos.FieldByName("percent").AsFloat(), 0);
    Sql("update materiais set mat_012 = 3 where mat_001 = 2");
    t->rgTipoAnalise->DefineValor("V");
    t->rgTipoGrupo->DefineValor("C");
    t->btPesquisarClick();
    auto categorias = CapturaPreview("abc_categorias");
    ASSERT_TRUE(t->btImprimirClick());
    Contem(categorias->Texto(), {"Análise por: Valor de venda", "Código Categoria Quantidade Total Venda Total Custo",
                                 "1 BEBIDAS 6,000 36,00 18,00 18,00 27,27", "2 LANCHES 4,000 80,00 40,00 40,00 60,61",
                                 "TOTAL FINAL 10,000 116,00 58,00 58,00 87,88"});

    // Payment forms: a line paid with a form the company no longer has counts in the total only.
    Sql("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values (1, 1, 2, 10, 99)");
    auto p = std::make_unique<TfrmRelatorioABCPagamentos>(nullptr);
    p->dtpDataInicial->SetDate(EncodeDate(2026, 5, 1));
    p->dtpDataFinal->SetDate(EncodeDate(2026, 5, 31));
    EXPECT_EQ(p->windowTitle().toStdString(), "frmRelatorioABCPagamentos");
    p->btPesquisarClick();
    auto pagamentos = CapturaPreview("abc_pagamentos");
    ASSERT_TRUE(p->btImprimirClick());
    Contem(pagamentos->Texto(), {"RELATÓRIO CURVA ABC DE PAGAMENTOS", "Período: 01/05/2026 a 31/05/2026",
                                 "Código Forma de pagamento Total Venda % Total", "1 DINHEIRO 107,20 69,07",
                                 "2 CARTAO 38,00 24,48", "TOTAL 145,20 93,56"});
}

}  // namespace
}  // namespace vantre::test
