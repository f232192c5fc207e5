// The sales charts (their rows, order and row limit, the 13-month financial chart, the pie with its
// legend under the real window and its print) and the financial analysis of a month.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "RelatoriosTeste.h"
#include "finance/uAnalisefinanceira.h"
#include "finance/uGraficoVendas.h"
#include "shell/forms/RadioGroup.h"
#include "ui/Edits.h"
#include "ui/GraficoPizza.h"

namespace vantre::test {
namespace {

using Linhas = std::vector<std::pair<std::string, double>>;

class Graficos : public RelatoriosTeste {
protected:
    static Linhas Le(TQuery& q, const char* rotulo, const char* valor) {
        Linhas l;
        for (q.First(); !q.Eof(); q.Next()) l.emplace_back(q.FieldByName(rotulo).AsString(), q.FieldByName(valor).AsFloat());
        return l;
    }
};

TEST_F(Graficos, EachChartHasItsRowsInItsOrderUpToTheRowLimit) {
    struct Caso {
        int grafico;
        bool valor;
        std::string tipo_venda;
        int registros;
        Linhas esperado;
    };
    // Sale 2 took money in two shifts and counts once; sale 5 (1 June) is out of May.
    const std::vector<Caso> casos = {
        {gvMaisVendidos, false, "", 20, {{"200 REFRIGERANTE", 6}, {"100 X-BURGUER", 4}, {"300 SUCO", 2}, {"400 AGUA", 1}}},
        {gvMaisVendidos, false, "", 2, {{"200 REFRIGERANTE", 6}, {"100 X-BURGUER", 4}}},
        {gvMaisVendidos, true, "", 20, {{"100 X-BURGUER", 80}, {"200 REFRIGERANTE", 36}, {"300 SUCO", 16}, {"400 AGUA", 0}}},
        {gvMaisVendidos, false, "D", 20, {{"300 SUCO", 2}}},
        {gvMenosVendidos, false, "", 20, {{"400 AGUA", 1}, {"300 SUCO", 2}, {"100 X-BURGUER", 4}, {"200 REFRIGERANTE", 6}}},
        // Sales, not items: JOAO's one sale has three.
        {gvClientes, false, "", 20, {{"1 MARIA SILVA", 2}, {"2 JOAO COMPANY", 1}}},
        {gvClientes, true, "", 1, {{"1 MARIA SILVA", 67}}},
        {gvLucro, true, "", 20, {{"100 X-BURGUER", 40}, {"200 REFRIGERANTE", 18}, {"300 SUCO", 12}, {"400 AGUA", -1}}},
        {gvTaxas, false, "", 20, {{"BETO", 1}, {"CARLA", 1}}},
        {gvTaxas, true, "", 20, {{"BETO", 8.2}, {"CARLA", 5}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.grafico) + (c.valor ? " valor " : " quantidade ") + c.tipo_venda);
        FiltroGrafico f;
        f.grafico = c.grafico;
        f.inicio = EncodeDate(2026, 5, 1);
        f.fim = EncodeDate(2026, 5, 31);
        f.valor = c.valor;
        f.tipo_venda = c.tipo_venda;
        f.registros = c.registros;
        TQuery q;
        AbreGraficoVendas(q, f);
        EXPECT_EQ(Le(q, "descricao", "qtdevenda"), c.esperado);
    }
}

TEST_F(Graficos, TheFinancialChartTakesUpToThirteenMonthsLabelledByMonth) {
    auto t = std::make_unique<TfrmGraficoVendas>(nullptr, gvFinanceiro);
    EXPECT_FALSE(t->dtpDataInicial->isVisibleTo(t.get()));
    EXPECT_TRUE(t->gbPeriodo->isVisibleTo(t.get()));
    EXPECT_FALSE(t->rgFiltroTipo->isEnabled());
    auto periodo = [&](int mesInicial, const char* anoInicial, int mesFinal, const char* anoFinal) {
        t->cbMesInicial->setCurrentIndex(mesInicial - 1);
        t->cbAnoInicial->setCurrentText(anoInicial);
        t->cbMesFinal->setCurrentIndex(mesFinal - 1);
        t->cbAnoFinal->setCurrentText(anoFinal);
        return t->btAbrirRegistroClick();
    };
    // January of one year to February of the next is 13 whole months; to March, 14.
    ASSERT_TRUE(periodo(1, "2026", 2, "2027"));
    // Each month's income less its expenses (April's payable was launched in April); a month in
    // deficit draws no slice.
    const Linhas meses = Le(t->qrLista, "emissao", "saldo_acumulado");
    ASSERT_EQ(meses.size(), 3u);
    EXPECT_EQ(meses[0], (std::pair<std::string, double>{"4/2026", -40}));
    EXPECT_EQ(meses[1].first, "5/2026");
    EXPECT_NEAR(meses[1].second, 165.2, 1e-9);
    EXPECT_EQ(meses[2], (std::pair<std::string, double>{"6/2026", 20}));
    ASSERT_EQ(t->DBChart2->Fatias(), 2);
    EXPECT_EQ(t->DBChart2->RotuloFatia(0), "R$ 165,20 - 05/2026");
    EXPECT_EQ(t->DBChart2->RotuloFatia(1), "R$ 20,00 - 06/2026");
    EXPECT_FALSE(periodo(1, "2026", 3, "2027"));
    EXPECT_EQ(dialogs.LastMessage(), "INFORME UM PERÍODO MÁXIMO DE 13 MESES");
    EXPECT_EQ(dialogs.Shown().back().Title, "ALERTA");
    EXPECT_FALSE(t->DBChart2->isVisibleTo(t.get()));
    EXPECT_FALSE(periodo(1, "", 3, "2026"));
    EXPECT_EQ(dialogs.LastMessage(), "INFORME UM ANO VÁLIDO");
    EXPECT_FALSE(periodo(1, "2025", 12, "2025"));
    EXPECT_EQ(dialogs.LastMessage(), "Sem dados para exibir com estes critérios de pesquisa!");
    EXPECT_EQ(RotuloMes("5/2026"), "05/2026");
    EXPECT_EQ(RotuloMes("11/2026"), "11/2026");
}

TEST_F(Graficos, TheChartsScreenDrawsAPieWithItsLegendAndPrintsItsPicture) {
    auto t = std::make_unique<TfrmGraficoVendas>(nullptr, gvMaisVendidos);
    t->show();
    QApplication::processEvents();
    // Shown, it draws at once over the month so far.
    ASSERT_TRUE(t->DBChart1->isVisible());
    ASSERT_EQ(t->DBChart1->Fatias(), 4);
    EXPECT_TRUE(t->DBChart1->LegendaVisivel());
    EXPECT_EQ(t->DBChart1->RotuloFatia(0), "6 - 200 REFRIGERANTE");
    t->rgFiltroGraficoTipoValor->DefineValor("P");
    ASSERT_TRUE(t->btAbrirRegistroClick());
    EXPECT_EQ(t->DBChart1->RotuloFatia(0), "46,15% - 200 REFRIGERANTE");
    t->rgFiltroGraficoTipoValor->DefineValor("V");
    t->rgFiltroTipo->DefineValor("V");
    t->ckMostraLegenda->setChecked(false);
    ASSERT_TRUE(t->btAbrirRegistroClick());
    EXPECT_EQ(t->DBChart1->RotuloFatia(0), "R$ 80,00 - 100 X-BURGUER");
    EXPECT_FALSE(t->DBChart1->LegendaVisivel());
    t->ckMostraLegenda->setChecked(true);
    ASSERT_TRUE(t->btAbrirRegistroClick());
    QApplication::processEvents();
    const QImage shot = t->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/finance";
    ASSERT_TRUE(QDir().mkpath(pasta));
    EXPECT_TRUE(shot.save(pasta + "/graficos.png", "PNG"));

    // "Imprimir": the chart's picture on a report page in the preview.
    auto previa = CapturaPreview("grafico");
    ASSERT_TRUE(t->btImprimirClick());
    EXPECT_NE(previa->Texto().find("Produtos mais vendidos"), std::string::npos);
    const std::string imagens = CommandOutput("pdfimages -list '" + previa->pdf + "'");
    EXPECT_NE(imagens.find("image"), std::string::npos) << imagens;
    // The picture is the pie: most of it white, a good part of it the slices' colours.
    const std::string png = t->DBChart1->Imagem(800, 500);
    const QImage impresso = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    ASSERT_EQ(impresso.size(), QSize(800, 500));
    int coloridos = 0;
    for (int y = 0; y < impresso.height(); y += 4)
        for (int x = 0; x < impresso.width(); x += 4)
            if (QColor(impresso.pixel(x, y)).saturation() > 80) ++coloridos;
    EXPECT_GT(coloridos, 800 * 500 / 16 / 20);
    EXPECT_TRUE(impresso.save(pasta + "/grafico_impresso.png", "PNG"));
    // A period without sales: the message, an empty chart, and nothing to print.
    t->dtpDataInicial->SetDate(EncodeDate(2026, 4, 1));
    t->dtpDataFinal->SetDate(EncodeDate(2026, 4, 30));
    EXPECT_FALSE(t->btAbrirRegistroClick());
    EXPECT_EQ(dialogs.LastMessage(), "Sem dados para exibir com estes critérios de pesquisa!");
    EXPECT_FALSE(t->DBChart1->TemDados());
    EXPECT_FALSE(t->btImprimirClick());
}

TEST_F(Graficos, TheFinancialAnalysisOfAMonth) {
    Sql("update usuarios set b_acesso_cpagar_creceber = true where usu_001 = 1");
    // Closings and received receivables of 100.00 on the same day: an income of 200.00.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_004, ven_009) values (30, 1, 'B', 1, '2026-07-03 10:00', 100);"
        "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, sit_001) values"
        " (30, 1, 30, '2026-07-03 10:00', 100, 1);"
        "insert into creceber (id_empresa, data, data_vencimento, id_cliente, valor, valor_pago, id_situacao) values"
        " (1, '2026-07-03 15:00', '2026-07-03', 1, 100, 100, 7), (1, '2026-07-04 15:00', '2026-07-10', 1, 40, 0, 4)");
    // Only a user holding the right opens it.
    Supervisor("ana", "errada");
    EXPECT_THROW(TfrmAnalisefinanceira(nullptr), EAbort);
    Supervisor("ana", "a1");
    TfrmAnalisefinanceira t(nullptr);
    EXPECT_EQ(t.id_usuario, 1);
    EXPECT_EQ(t.cbMes->currentText().toStdString(), "Maio");
    t.cbMes->setCurrentIndex(6);
    t.cbAno->setCurrentText("2026");
    ASSERT_TRUE(t.btPesquisarClick());
    ASSERT_EQ(t.qrLista.RecordCount(), 1);
    EXPECT_EQ(t.qrLista.FieldByName("receita").AsFloat(), 200);
    EXPECT_EQ(t.qrLista.FieldByName("saldo_acumulado").AsFloat(), 200);
    EXPECT_EQ(t.lblReceitas->text().toStdString(), "+200,00");
    EXPECT_EQ(t.lblDespesas->text().toStdString(), "-0,00");
    EXPECT_EQ(t.lblSaldo->text().toStdString(), "+200,00");
    auto previa = CapturaPreview("analise");
    ASSERT_TRUE(t.btImprimirClick());
    const std::string texto = previa->Texto();
    for (const char* s : {"ANÁLISE FINANCEIRO - JULHO/2026", "RECEITAS +200,00", "DESPESAS -0,00", "SALDO +200,00",
                          "Data Receitas Despesas Saldo Acumulado", "03/07/2026 200,00 0,00 200,00 200,00"})
        EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
    // May: the closings of each day, the receipt and the payable by the day they were launched (the
    // payable paid in May but launched in April is April's), accumulated over the month.
    t.cbMes->setCurrentIndex(4);
    ASSERT_TRUE(t.btPesquisarClick());
    EXPECT_EQ(t.qrLista.RecordCount(), 6);
    EXPECT_EQ(t.qrLista.FieldByName("despesa").AsFloat(), 80);
    t.qrLista.Last();
    EXPECT_NEAR(t.qrLista.FieldByName("saldo_acumulado").AsFloat(), 165.2, 1e-9);
    EXPECT_EQ(t.lblDespesas->text().toStdString(), "-80,00");
    // August: expenses 50.00 beyond the income, one minus sign.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_004, ven_009) values (31, 1, 'B', 1, '2026-08-05 10:00', 100);"
        "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, sit_001) values"
        " (31, 1, 31, '2026-08-05 10:00', 100, 1);"
        "insert into cpagar (id_empresa, id_fornecedor, id_conta, data, valor, valor_pago, data_vencimento, data_pagamento,"
        " id_situacao) values (1, 1, 1, '2026-08-06 09:00', 150, 150, '2026-08-06', '2026-08-06 09:00', 7)");
    t.cbMes->setCurrentIndex(7);
    ASSERT_TRUE(t.btPesquisarClick());
    EXPECT_EQ(t.lblReceitas->text().toStdString(), "+100,00");
    EXPECT_EQ(t.lblDespesas->text().toStdString(), "-150,00");
    EXPECT_EQ(t.lblSaldo->text().toStdString(), "-50,00");
    // A month without movement: zero with a plus, zero with a minus, a plain zero, nothing to print.
    t.cbMes->setCurrentIndex(2);
    ASSERT_TRUE(t.btPesquisarClick());
    EXPECT_EQ(t.lblReceitas->text().toStdString(), "+0,00");
    EXPECT_EQ(t.lblDespesas->text().toStdString(), "-0,00");
    EXPECT_EQ(t.lblSaldo->text().toStdString(), "0,00");
    dialogs.Clear();
    EXPECT_FALSE(t.btImprimirClick());
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(TextosTotaisAnalise(1234.5, 0).receitas, "+1.234,50");
    // Letters never reach the year box; an empty year is refused.
    t.cbAno->setCurrentText("");
    QTest::keyClicks(t.cbAno->lineEdit(), "2a0b2c6");
    EXPECT_EQ(t.cbAno->currentText().toStdString(), "2026");
    t.cbAno->setCurrentText("");
    EXPECT_FALSE(t.btPesquisarClick());
    EXPECT_EQ(dialogs.LastMessage(), "INFORME UM ANO VÁLIDO");
    EXPECT_EQ(dialogs.Shown().back().Title, "ALERTA");
}

}  // namespace
}  // namespace vantre::test
