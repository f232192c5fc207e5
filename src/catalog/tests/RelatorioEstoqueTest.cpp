// The stock reports: the thirteen listings rendered to PDF on a seeded business (titles, captions,
// totals and page numbers read back with pdftotext), the period bounds, balances of two sectors,
// the cost of a movement written without one, products without a sector, the zero balances, the
// incoming invoices before and after their tables exist, the empty result and the spreadsheet.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

#include "EstoqueLoteTeste.h"
#include "catalog/uRelatorioEstoque.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"
#include "report/ReportTemplate.h"
#include "shell/db/RelatorioSql.h"
#include "shell/forms/RadioGroup.h"
#include "support/CupsTestServer.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Fixture for the stock reports: a small set of products, balances and movements whose totals can
// be worked out by hand. A test gets a screen from Tela, opens its query with AbreRelatorio, and
// then either reads qrRelatorio or turns it into text with Pdf.
class RelatorioEstoque : public EstoqueLoteTeste {
protected:
    void SetUp() override {
        EstoqueLoteTeste::SetUp();
        // The base's products and ingredients are removed first, so the totals come from these
        // rows alone. Each product stands for one case: COCA has stock in two sectors, X-BURGUER
        // has no balance row, QUEIJO has a zero and a null, AGUA is negative and INATIVO is
        // switched to situation 3 after the insert. The movements sit on the edges of the period:
        // 23:59 on the 15th, 00:00 on the 16th, and one from the 1st with its own cost and price
        // but no supplier.
        Sql("delete from setor_estoque_material; delete from materiais; delete from composicao;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (2, 1, 'QUILOGRAMA', 'KG');"
            "insert into categoria (cat_001, emp_001, cat_002) values (2, 1, 'LANCHES');"
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, id_usuario_cadastro) values"
            " (1, 1, 'DISTRIBUIDORA', 'DISTRIBUIDORA LTDA', 1);"
            "insert into materiais (mat_001, emp_001, mat_004, mat_003, mat_008, mat_012, mat_014, mat_015, cat_001,"
            " uni_001, ncm, cfop_consumidor, cso_codigo) values"
            " (1, 1, '100', 'COCA', 5, 2, 3, 50, 1, 1, '22021000', '5102', 102),"
            " (2, 1, '200', 'X-BURGUER', 20, 8, 0, 0, 2, 1, null, null, null),"
            " (3, 1, '300', 'QUEIJO', 40, 25, 0, 0, 2, 2, null, null, null),"
            " (4, 1, '400', 'AGUA', 3, 1, 0, 0, 1, 1, null, null, null),"
            " (5, 1, '500', 'INATIVO', 9, 9, 0, 0, 1, 1, null, null, null);"
            "update materiais set sit_001 = 3 where mat_001 = 5;"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values"
            " (1, 1, 1, 10), (1, 2, 1, 4), (3, 1, 1, 0), (3, 2, 1, null), (4, 1, 1, -2);"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, estoque_minimo, id_unidade,"
            " id_setor, codigo_ref) values (1, 1, 'MUÇARELA', 30, 1, 2, 2, 'MUC');"
            "insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) values (1, 2, 1, 5);"
            "insert into movimentoestoque (id_empresa, id_material, quantidade, id_usuario, tipo_movimento, data,"
            " id_fornecedor, valor_custo, valor_venda) values"
            " (1, 1, 5, 2, 'E', '2026-12-15 23:59', 1, 0, 0),"
            " (1, 1, 7, 2, 'S', '2026-12-16 00:00', null, 0, 0),"
            " (1, 4, 2, 2, 'S', '2026-12-01 08:00', null, 1.5, 3.25)");
        // Fixed at the day after the period that Tela sets, so the results do not depend on the
        // day the tests run.
        Clock::SetFixed(EncodeDateTime(2026, 12, 16, 10, 0, 0));
    }
    void TearDown() override {
        // Items before their invoice, and both before the base removes the rows they point to.
        Sql("delete from nota_entrada_item; delete from nota_entrada");
        EstoqueLoteTeste::TearDown();
    }
    // A screen with the given report already chosen and the period 1 to 15 December 2026. It is
    // not shown and its query is not open yet, so the caller can set filters before AbreRelatorio.
    std::unique_ptr<TfrmRelatorioEstoque> Tela(int relatorio) {
        auto t = std::make_unique<TfrmRelatorioEstoque>(nullptr, relatorio);
        t->dtpDataInicial->SetDate(EncodeDate(2026, 12, 1));
        t->dtpDataFinal->SetDate(EncodeDate(2026, 12, 15));
        return t;
    }
    // Lines for "Estoque atual" of a product code.
    int Linhas(TfrmRelatorioEstoque& t, const std::string& campo, const std::string& valor) {
        // Works on whatever report is open and on any field, comparing values as text.
        // AbreRelatorio has to come first, and the dataset is left at its end.
        int n = 0;
        for (t.qrRelatorio.First(); !t.qrRelatorio.Eof(); t.qrRelatorio.Next())
            if (t.qrRelatorio.FieldByName(campo).AsString() == valor) ++n;
        return n;
    }
    // Prints the rows that AbreRelatorio has already loaded, saves the PDF in the test's folder
    // and returns the text read back from it.
    std::string Pdf(TfrmRelatorioEstoque& t, const std::string& nome) {
        const TPreparedReport r = t.PreparaRelatorio();
        const std::string arquivo = pasta.File(nome + ".pdf");
        SaveReportPDF(r, arquivo);
        return PdfText(arquivo);
    }
};

// Each case opens one report, perhaps with a filter, and looks for texts that must be on the page.
// The same rows are then printed through a template that was saved and loaded again, and the two
// texts must be equal.
TEST_F(RelatorioEstoque, EveryReportRendersItsTitleCaptionsAndTotals) {
    // The items add up to 2.5 x 24 + 1.25 x 50 = 122.50 while the invoice says 123.45, so the
    // expected total shows that the report prints the invoice's own value.
    Sql("insert into nota_entrada (id_nota_entrada, id_empresa, id_fornecedor, id_usuario, numero, data_emissao,"
        " valor_total, cfop) values (1, 1, 1, 1, 4321, '2026-12-10', 123.45, '1102');"
        "insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material, descricao_fornecedor,"
        " unidade, valor_unitario, quantidade, valor_base_pis_cofins) values"
        " (1, 1, 1, 1, 'REFRIG COCA LT', 'UN', 2.5, 24, 60), (1, 1, 2, 4, 'AGUA MINERAL', 'UN', 1.25, 50, 62.5)");
    // The expected figures follow from the seed. Stock: 10 + 4 - 2 = 12,00, with QUEIJO's zero and
    // null giving 0,00. Prices count once per listed row: 5 + 5 + 20 + 40 + 40 + 3 = 113,00.
    // Inventory is at cost: 10 x 2 + 4 x 2 - 2 x 1 = 26,00. By sector, GERAL has 10 + 0 - 2 = 8,00
    // and COZINHA 4,00, while X-BURGUER falls under N/C.
    struct Caso {
        int relatorio;
        std::function<void(TfrmRelatorioEstoque&)> filtro;
        std::vector<std::string> textos;
    } casos[] = {
        {reEstoqueAtual, {}, {"RELATÓRIO DE ESTOQUE", "CÓDIDO", "DESCRIÇÃO", "CATEGORIA", "SETOR", "UN", "EST. MIN.",
                              "EST. MAX.", "ESTOQUE", "QTD. TOTAL 12,00", "QTD. TOTAL 0,00", "COZINHA", "50,00"}},
        {reMovimento, {}, {"RELATÓRIO DE MOVIMENTO DE ESTOQUE", "DATA DO MOVIMENTO: 15/12/2026 23:59",
                           "DATA DO MOVIMENTO: 01/12/2026 08:00", "TIPO", "UN.", "QTD.", "USUÁRIO", "VENDA", "Entrada",
                           "Saída", "BETO", "5,000"}},
        {reMovimentoDetalhado, {}, {"RELATÓRIO DE MOVIMENTO DE ESTOQUE", "CUSTO", "V. VENDA", "FORNECEDOR",
                                    "DISTRIBUIDORA", "1,50", "3,25"}},
        {reIngredientes, {}, {"RELATÓRIO DE INGREDIENTES (COMPOSIÇÃO)", "VALOR CUSTO", "MUÇARELA",
                              "QTD. TOTAL 1,00 5,00 30,00"}},
        {reFiscal, {}, {"RELATÓRIO DE PRODUTOS COM INFORMAÇÕES FISCAIS", "CFOP", "CSOSN", "NCM", "22021000", "5102",
                        "102"}},
        {reResumido, {}, {"RELATÓRIO DE ESTOQUE", "Código", "Descrição", "Vl. Estoque", "Quantidade",
                          "TOTAL 70,00 12,00"}},
        {reMinimo, {}, {"RELATÓRIO DE ESTOQUE", "Estoq. Min.", "3,00"}},
        {reNotasEntrada, {}, {"RELATÓRIO NOTAS DE ENTRADA", "Número Da Nota: 4321", "Nome Fantasia do Fornecedor:",
                              "DISTRIBUIDORA", "Emissão: 10/12/2026", "CFOP: 1102", "Cód. Produto", "Preço",
                              "REFRIG COCA LT", "Total de itens: 2", "Valor total da Nota: 123,45"}},
        {rePrecoVenda, {}, {"RELATÓRIO DE ESTOQUE COM PREÇO", "Valor", "R$ 113,00"}},
        {rePrecoVenda,
         [](TfrmRelatorioEstoque& t) {
             // With drinks alone the price total is COCA twice and AGUA once: 5 + 5 + 3 = 13,00.
             t.ckCategoria->setChecked(true);
             t.cbCategoria->setCurrentIndex(t.cbCategoria->findText("BEBIDAS"));
         },
         {"R$ 13,00"}},
        {reInventario, {}, {"RELATÓRIO DE INVENTÁRIO", "UNID", "QTD", "V.TOTAL", "VALOR TOTAL EM ESTOQUE R$ 26,00"}},
        {reSetorProduto, {}, {"ESTOQUE POR SETOR - PRODUTO", "Setor: GERAL", "Setor: COZINHA", "Setor: N/C",
                              "Quantidade Total 8,00", "Quantidade Total 4,00"}},
        {reSetorComposicao, {}, {"ESTOQUE POR SETOR - COMPOSIÇÃO", "Setor: COZINHA", "Quantidade Total 5,00", "MUC"}},
        {reSituacoes,
         [](TfrmRelatorioEstoque& t) { t.rgSituacoes->DefineValor("2"); },
         {"RELATÓRIO DE ESTOQUE", "CUSTO", "PR. VENDA", "QUEIJO", "QTD. TOTAL 0,00", "25,00", "40,00"}},
    };
    for (const Caso& c : casos) {
        // The report constants count from 0 and the reports from 1, so the trace and the PDF names
        // add one.
        SCOPED_TRACE(c.relatorio + 1);
        auto t = Tela(c.relatorio);
        // Filters have to be set before AbreRelatorio, which reads them when it opens the query.
        if (c.filtro) c.filtro(*t);
        ASSERT_TRUE(t->AbreRelatorio());
        const std::string texto = Pdf(*t, "relatorio" + std::to_string(c.relatorio + 1));
        // Without any text the searches below would each fail with a misleading message, so the
        // test stops here and names pdftotext.
        ASSERT_FALSE(texto.empty()) << "pdftotext";
        for (const auto& s : c.textos) EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
        EXPECT_NE(texto.find("Página 1 de 1"), std::string::npos);
        // The template is one of the engine's template files: saved and read again, it prints the same.
        auto modelo = LoadReportTemplate(SaveReportTemplate(*ModeloRelatorioEstoque(c.relatorio)));
        // The template gets a plain pointer to this source, so linhas has to live until Prepare is
        // done.
        auto linhas = FonteRelatorio(t->qrRelatorio);
        modelo->Source = linhas.get();
        // The loaded template does not go through the screen, so the period line is given by hand.
        // It must match what the screen prints for Tela's dates: filled for the two movement
        // reports and empty for the others.
        modelo->SetVariable("sPeriodo", c.relatorio == reMovimento || c.relatorio == reMovimentoDetalhado
                                            ? "Período: 01/12/2026 a 15/12/2026"
                                            : "");
        const std::string arquivo = pasta.File("modelo.pdf");
        SaveReportPDF(TReportEngine().Prepare(*modelo), arquivo);
        EXPECT_EQ(PdfText(arquivo), texto);
    }
}

// The period takes in the whole end day: a movement counts from 01/12 00:00 up to, but not
// including, 16/12 00:00. Type and supplier are then tried one at a time on the two rows that
// remain.
TEST_F(RelatorioEstoque, ThePeriodRunsToTheStartOfTheDayAfterTheEnd) {
    for (int r : {reMovimento, reMovimentoDetalhado}) {
        auto t = Tela(r);
        ASSERT_TRUE(t->AbreRelatorio());
        EXPECT_EQ(t->qrRelatorio.RecordCount(), 2);  // 23:59 of the end day in, 00:00 of the next out
        // The exit of 7 is the movement at midnight on the 16th.
        EXPECT_EQ(Linhas(*t, "quantidade", "7"), 0);
        // Of the two movements in the period, AGUA's exit on the 1st is the one of type S.
        t->rgTipoMovimento->DefineValor("S");
        ASSERT_TRUE(t->AbreRelatorio());
        EXPECT_EQ(t->qrRelatorio.RecordCount(), 1);
        EXPECT_EQ(t->qrRelatorio.FieldByName("tipo_mov").AsString(), "Saída");
        EXPECT_EQ(t->qrRelatorio.FieldByName("tipo_venda").AsString(), "");
        // The type filter is cleared so that the supplier filter is tested alone. Supplier 1
        // appears on COCA's entry and on no other movement.
        t->rgTipoMovimento->DefineValor("");
        t->edCodFornecedor->setText("1");
        // Called by hand, since setText does not emit editingFinished.
        t->edCodFornecedorExit();
        ASSERT_TRUE(t->AbreRelatorio());
        EXPECT_EQ(t->qrRelatorio.RecordCount(), 1);
        if (r == reMovimentoDetalhado) {
            // Written without a cost or price: the product's current ones.
            EXPECT_DOUBLE_EQ(t->qrRelatorio.FieldByName("valor_custo").AsFloat(), 2);
            EXPECT_DOUBLE_EQ(t->qrRelatorio.FieldByName("valor_venda").AsFloat(), 5);
        }
    }
}

// These reports list balances, not products, so COCA with 10 in one sector and 4 in another has to
// give two rows.
TEST_F(RelatorioEstoque, ABalanceInTwoSectorsIsListedTwice) {
    for (int r : {reEstoqueAtual, reResumido, rePrecoVenda, reInventario, reSetorProduto, reSituacoes}) {
        SCOPED_TRACE(r + 1);
        auto t = Tela(r);
        ASSERT_TRUE(t->AbreRelatorio());
        EXPECT_EQ(Linhas(*t, "codigo", "100"), 2);
        EXPECT_EQ(Linhas(*t, "codigo", "500"), r == reEstoqueAtual ? 1 : 0);  // inactive: only report 1 lists it
    }
    auto t = Tela(reEstoqueAtual);
    ASSERT_TRUE(t->AbreRelatorio());
    // COCA 2, X-BURGUER 1, QUEIJO 2, AGUA 1 and INATIVO 1 make 7 rows; a product without a balance
    // still gets one.
    EXPECT_EQ(t->qrRelatorio.RecordCount(), 7);
    t->ckCategoria->setChecked(true);
    t->cbCategoria->setCurrentIndex(t->cbCategoria->findText("LANCHES"));
    ASSERT_TRUE(t->AbreRelatorio());
    // X-BURGUER once and QUEIJO twice.
    EXPECT_EQ(t->qrRelatorio.RecordCount(), 3);
}

// "Estoque atual" by unit abbreviation, code (as text) and sector, whatever order the units' and
// products' own numbers would give: a unit numbered last that sorts first, codes where "10" comes
// before "9", products without a code, without a unit or with a unit of another company, and a
// balance of a sector no longer there (after the product's others).
TEST_F(RelatorioEstoque, CurrentStockRunsByUnitCodeAndSector) {
    // Unit 7 belongs to company 2 while product 15 belongs to company 1, so a join that also
    // compares the company finds no unit for it. Sector 99 has no row in setor_estoque, so that
    // balance of product 11 has no sector name.
    Sql("insert into unidades (uni_001, emp_001, uni_002, uni_003) values (9, 1, 'AMARRADO', 'AM'), (7, 2, 'X', 'AA');"
        "insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, uni_001) values"
        " (10, 1, '9', 'NOVE', 2, 9), (11, 1, '10', 'DEZ', 2, 9), (12, 1, null, 'SEM CODIGO A', 1, 1),"
        " (13, 1, null, 'SEM CODIGO B', 1, 1), (14, 1, '050', 'SEM UNIDADE', 2, null), (15, 1, '060', 'OUTRA', 1, 7);"
        "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values"
        " (10, 2, 1, 1), (10, 1, 1, 1), (11, 99, 1, 1), (11, 2, 1, 1), (12, 2, 1, 1), (12, 1, 1, 1), (13, 1, 1, 1), (13, 2, 1, 1),"
        " (14, 2, 1, 1), (14, 1, 1, 1)");
    // Turns a row into one line of text without the product's id. Products 12 and 13 tie on unit,
    // code and sector, and this way their order between themselves cannot fail the comparison.
    auto linhas = [](TDataSet& q) {
        std::vector<std::string> r;
        for (q.First(); !q.Eof(); q.Next())
            r.push_back(q.FieldByName("unidade").AsString() + "|" + q.FieldByName("codigo").AsString() + "|" +
                        q.FieldByName("descricao_setor").AsString());
        return r;
    };
    // 0 means no category filter; 2 is LANCHES.
    for (const int categoria : {0, 2}) {
        SCOPED_TRACE(categoria);
        TQuery esperado;
        // The expected order comes from a plain query on the same tables, which leaves the sorting
        // to the database. PostgreSQL puts nulls last in ascending order, so missing units, codes
        // and sectors follow the existing ones.
        AbreSQL(esperado,
                "select uni.uni_003 as unidade, m.mat_004 as codigo, se.descricao as descricao_setor from materiais m"
                " left join unidades uni on uni.uni_001 = m.uni_001 and uni.emp_001 = m.emp_001"
                " left join setor_estoque_material sem on sem.id_material = m.mat_001 and sem.id_empresa = m.emp_001"
                " left join setor_estoque se on se.id_setor = sem.id_setor and se.id_empresa = sem.id_empresa"
                " where m.emp_001 = 1 and (:categoria = 0 or m.cat_001 = :categoria)"
                " order by uni.uni_003, m.mat_004, se.id_setor",
                {categoria});
        auto t = Tela(reEstoqueAtual);
        if (categoria) {
            t->ckCategoria->setChecked(true);
            t->cbCategoria->setCurrentIndex(t->cbCategoria->findText("LANCHES"));
        }
        ASSERT_TRUE(t->AbreRelatorio());
        const std::vector<std::string> lidas = linhas(t->qrRelatorio);
        EXPECT_EQ(lidas, linhas(esperado));
        // Two empty lists would also be equal, and front and back need at least one row.
        ASSERT_FALSE(lidas.empty());
        // AM sorts before the other units, and as text "10" comes before "9". Product 11's COZINHA
        // row precedes its sector 99 row, whose sector is null.
        EXPECT_EQ(lidas.front(), "AM|10|COZINHA");
        // Rows without a unit come last. Over all categories that ends with 060, which has no
        // balance and so no sector; within LANCHES it ends with the second sector of 050.
        EXPECT_EQ(lidas.back(), categoria ? "|050|COZINHA" : "|060|");
    }
}

TEST_F(RelatorioEstoque, ProductsWithoutASectorAndZeroBalances) {
    auto t = Tela(reSetorProduto);
    ASSERT_TRUE(t->AbreRelatorio());
    EXPECT_EQ(Linhas(*t, "setor_estoque", "N/C"), 1);  // X-BURGUER
    // With a sector chosen, products without one drop out. COZINHA keeps COCA's 4 and QUEIJO's
    // null balance.
    t->ckSetor->setChecked(true);
    t->cbSetor->setCurrentIndex(t->cbSetor->findText("COZINHA"));
    ASSERT_TRUE(t->AbreRelatorio());
    EXPECT_EQ(t->qrRelatorio.RecordCount(), 2);
    EXPECT_EQ(Linhas(*t, "setor_estoque", "N/C"), 0);

    auto s = Tela(reSituacoes);
    // Situation 0 lists balances above zero, 1 those below zero, and 2 those that are zero or
    // null, which is why QUEIJO appears twice.
    for (const auto& [situacao, codigos] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{{"0", {"100", "100"}}, {"1", {"400"}},
                                                                        {"2", {"300", "300"}}}) {
        SCOPED_TRACE(situacao);
        s->rgSituacoes->DefineValor(situacao);
        ASSERT_TRUE(s->AbreRelatorio());
        std::vector<std::string> lidos;
        for (s->qrRelatorio.First(); !s->qrRelatorio.Eof(); s->qrRelatorio.Next())
            lidos.push_back(s->qrRelatorio.FieldByName("codigo").AsString());
        EXPECT_EQ(lidos, codigos);  // X-BURGUER, without a balance row, never
    }
}

// Two kinds of empty result: the movement report warns the user, while the invoice report stays
// silent. In both cases btImprimirClick returns false.
TEST_F(RelatorioEstoque, EmptyResultsShowTheirMessageOrNothing) {
    auto t = Tela(reMovimento);
    // January 2025 lies before the seeded movements.
    t->dtpDataInicial->SetDate(EncodeDate(2025, 1, 1));
    t->dtpDataFinal->SetDate(EncodeDate(2025, 1, 31));
    EXPECT_FALSE(t->btImprimirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Sem dados para os critérios selecionados!");
    EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");

    // Drops the message of the first report, so that the check at the end sees what the second one
    // shows.
    dialogs.Clear();
    auto n = Tela(reNotasEntrada);
    EXPECT_FALSE(n->btImprimirClick());  // no invoices: nothing, not even a message
    EXPECT_TRUE(dialogs.Shown().empty());
}

// Which filter groups are enabled depends on the chosen report, both when the screen opens with
// one and when the box changes. The screen is kept through the changes because fiscal products
// leaves the groups as the previous report set them.
TEST_F(RelatorioEstoque, TheFiltersFollowTheChosenReport) {
    auto t = Tela(reMinimo);
    EXPECT_EQ(t->cbRelatorio->currentText().toStdString(), "Estoque minimo");
    EXPECT_TRUE(t->gbCategoria->isEnabled());
    EXPECT_FALSE(t->gbMovimento->isEnabled());
    EXPECT_FALSE(t->gbSetor->isEnabled());
    EXPECT_FALSE(t->rgSituacoes->isEnabled());
    EXPECT_TRUE(t->ckTodasCategoria->isChecked());
    t->cbRelatorio->setCurrentIndex(reNotasEntrada);
    EXPECT_TRUE(t->gbMovimento->isEnabled());
    EXPECT_FALSE(t->rgTipoMovimento->isEnabled());
    EXPECT_FALSE(t->gbCategoria->isEnabled());
    t->cbRelatorio->setCurrentIndex(reFiscal);  // the groups stay
    EXPECT_TRUE(t->gbMovimento->isEnabled());
    t->cbRelatorio->setCurrentIndex(reSituacoes);
    EXPECT_TRUE(t->rgSituacoes->isEnabled());
    // A new screen, so no earlier choice can have left the dates enabled.
    EXPECT_EQ(Tela(reEstoqueAtual)->dtpDataInicial->isEnabled(), false);
}

TEST_F(RelatorioEstoque, TheSpreadsheetReadsBackWithItsRows) {
    auto t = Tela(reEstoqueAtual);
    t->rgTipoGeracaoRelatorio->DefineValor("X");
    const std::string arquivo = pasta.File("estoque");
    // Takes the place of the file question. It returns a name without an extension, and the file
    // read below has .xlsx added.
    t->PedeArquivoXLSX = [&] { return arquivo; };
    ASSERT_TRUE(t->btImprimirClick());
    // Reads the file with openpyxl, a library apart from the program. The first row holds the
    // field names, so the row count is one less than the sheet's, and the last line gives both
    // balances of code 100. Error output is joined in, so a Python failure shows up in the
    // comparison.
    const std::string saida = CommandOutput(
        "/usr/bin/python3 -c \"import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.active; print(ws.title);"
        " rows=list(ws.iter_rows(values_only=True)); print(rows[0][1], rows[0][5]); print(len(rows)-1);"
        " print([r[5] for r in rows[1:] if r[1]=='100'])\" " +
        arquivo + ".xlsx 2>&1");
    EXPECT_EQ(saida, "Planilha 1\ncodigo estoque\n7\n[10, 4]\n");
    // Cancelling the file question writes nothing.
    t->PedeArquivoXLSX = [] { return std::string(); };
    EXPECT_FALSE(t->btImprimirClick());
}

// Checks that the screen fits in 1366 x 768 and saves pictures of the screen and of the first
// report page as artefacts.
TEST_F(RelatorioEstoque, TheScreenOnTheSmallScreen) {
    auto t = Tela(reEstoqueAtual);
    t->show();
    EXPECT_LE(t->width(), 1366);
    EXPECT_LE(t->height(), 768);
    EXPECT_TRUE(t->grab().toImage().save(PastaArtefatos() + "/relatorio_estoque.png", "PNG"));
    ASSERT_TRUE(t->AbreRelatorio());
    const TPreparedReport r = t->PreparaRelatorio();
    ASSERT_FALSE(r.Pages.empty());
    const std::string png = ReportPagePNG(r, 0);
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // QImage reads it on the next line.
    std::ofstream(pasta.File("pagina.png"), std::ios::binary) << png;
    EXPECT_TRUE(QImage(QString::fromStdString(pasta.File("pagina.png"))).save(PastaArtefatos() + "/relatorio_estoque_1.png"));
    t->hide();
}

}  // namespace
}  // namespace vantre::test
