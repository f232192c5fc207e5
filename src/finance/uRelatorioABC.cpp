/*
 * Builds two screens that total a period's closed sales, one by product or category and one by
 * payment form, and shows each row's share of the whole. In both, the constructor lays out the
 * period fields and the grid through MontaTela and wires the buttons. The filter handler then
 * opens the form's own TQuery and hands it to the grid, and the print handler turns that same open
 * query into a table report. The query member is therefore the state shared by grid and report,
 * and a filter must have run and returned rows before anything prints.
 */
#include "finance/uRelatorioABC.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "finance/RelatoriosFinance.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/CamposPeriodo.h"
#include "shell/forms/RadioGroup.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre {

namespace {

const char* const kSemDados = "Sem dados no período selecionado!";
// The mask serves the grid columns only; the report cells below spell the same mask inside their
// bracketed expressions, so a change here has to be repeated there.
const char* const kDinheiro = "#,##0.00";

// The period fields, the grid and the three buttons of both screens.
template <class Tela>
void MontaTela(Tela& t, QGridLayout* g, int linha_grade) {
    // The date pointers of the form have no initial value; this call provides the fields that the
    // filter and print handlers later read through them.
    CriaCamposPeriodo(t.pnPrincipal, g, 0, 0, t.dtpDataInicial, t.dtpDataFinal);
    t.grdRelatorio = new TDataGrid(t.pnPrincipal);
    t.grdRelatorio->setObjectName("grdRelatorio");
    // The grid spans four columns on the row given by the caller: 2 where the radio groups occupy
    // row 1, and 1 on the payments screen, which has none.
    g->addWidget(t.grdRelatorio, linha_grade, 0, 1, 4);
    g->setRowStretch(linha_grade, 1);
}

std::string Periodo(const TDateEdit* inicio, const TDateEdit* fim) { return TextoPeriodo(inicio->Date(), fim->Date()); }

}  // namespace

TfrmRelatorioABC::TfrmRelatorioABC(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmRelatorioABC");
    setWindowTitle("Relatório Curva ABC");
    auto* g = new QGridLayout(pnPrincipal);
    MontaTela(*this, g, 2);
    rgTipoAnalise = new TRadioGroup("Análise por", {{"Quantidade", "Q"}, {"Lucro", "L"}, {"Valor de venda", "V"}}, 3,
                                    pnPrincipal);
    rgTipoAnalise->setObjectName("rgTipoAnalise");
    rgTipoGrupo = new TRadioGroup("Agrupar", {{"Produto", "P"}, {"Categoria", "C"}}, 2, pnPrincipal);
    rgTipoGrupo->setObjectName("rgTipoGrupo");
    g->addWidget(rgTipoAnalise, 1, 0, 1, 2);
    g->addWidget(rgTipoGrupo, 1, 2, 1, 2);
    // Both groups start with a choice made, so a filter run without touching them analyses
    // quantity by product.
    rgTipoAnalise->DefineValor("Q");
    rgTipoGrupo->DefineValor("P");
    btSair = AdicionaBotao("btSair", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "Imprimir");
    btPesquisar = AdicionaBotao("btPesquisar", "Filtrar");
    LigarClique(btPesquisar, this, &TfrmRelatorioABC::btPesquisarClick);
    LigarClique(btImprimir, this, &TfrmRelatorioABC::btImprimirClick);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    resize(1000, 600);
}

// One statement does all the work: linhas yields one row per sale line with its measure, total
// sums them all, por_categoria sums them by category, and the outer select groups and divides. If
// a product measures 30, its category 50 and the period 200, percent is 15 and percent_cat is 60.
// The totals come from single joined rows, so max() only carries them through the grouping, and
// nullif with coalesce turns a zero total into a share of 0 instead of a division error.
void TfrmRelatorioABC::btPesquisarClick() {
    const std::string analise = rgTipoAnalise->Valor();
    // The measure of a line: its quantity, its value less its cost, or its value.
    const std::string custo = "(coalesce(m.mat_012, 0) + coalesce(m.mat_006, 0)) * vi.ite_002";
    // The cost text is a bracketed sum times the quantity, so it can follow the minus sign as it
    // is. With unit costs of 30 and 10, quantity 2 and a line value of 100, the cost is 80 and the
    // profit measure 20. Any value other than "L" or "V" falls back to quantity.
    const std::string medida = analise == "L" ? "vi.ite_005 - " + custo : analise == "V" ? "vi.ite_005" : "vi.ite_002";
    // Any value but "C" means grouping by product, and the print handler applies the same test.
    // Both groupings return the same column names, with the category's id and name standing in
    // cod_ref and descricao when products are not listed.
    const bool produto = rgTipoGrupo->Valor() != "C";
    // The closed sales' lines of the period that were sold at a price; the period's and each
    // category's measure count every such line, the rows only those of a product with a unit and a
    // category.
    const std::string sql =
        "with linhas as (select m.mat_001, m.mat_003, m.mat_004, m.cat_001, m.uni_001, vi.ite_002 as quantidade,"
        " vi.ite_005 as valor, " + custo + " as custo, " + medida + " as medida"
        " from venda v join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001"
        " left join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
        " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :ini and v.ven_004 < :fim and vi.ite_003 > 0"
        " and vi.sit_001 not in (0, 1, 2, 3)),"
        " total as (select sum(medida) as medida from linhas),"
        " por_categoria as (select cat_001, sum(medida) as medida from linhas group by cat_001)"
        " select cat.cat_001 as id_categoria, cat.cat_002 as descricao_categoria, " +
        std::string(produto ? "l.mat_001 as id_material, l.mat_003 as descricao, l.mat_004 as cod_ref,"
                            : "cat.cat_001 as id_material, cat.cat_002 as descricao, cat.cat_001::text as cod_ref,") +
        " sum(l.quantidade) as total_quantidade, sum(l.valor) as total_valorvenda, sum(l.custo) as total_custo,"
        " sum(l.valor - l.custo) as total_lucro, coalesce(sum(l.medida) * 100 / nullif(max(t.medida), 0), 0) as percent,"
        " coalesce(sum(l.medida) * 100 / nullif(max(c.medida), 0), 0) as percent_cat"
        " from linhas l join unidades u on u.uni_001 = l.uni_001 and u.emp_001 = :emp"
        " join categoria cat on cat.cat_001 = l.cat_001 and cat.emp_001 = :emp"
        " cross join total t join por_categoria c on c.cat_001 = l.cat_001"
        " group by cat.cat_001, cat.cat_002" + (produto ? ", l.mat_001, l.mat_003, l.mat_004" : "") +
        " order by cat.cat_001, cat.cat_002" + (produto ? ", l.mat_004" : "");
    // The values follow the order in which the names first appear in the text: :emp, :ini, :fim.
    // The later uses of :emp need no further value.
    AbreConsultaRelatorio(qrRelatorioProdutos, {sql, {ProjetoAtual().iEmp, InicioPeriodo(dtpDataInicial->Date()),
                                                      FimPeriodo(dtpDataFinal->Date())}});
    grdRelatorio->SetDataSet(qrRelatorioProdutos);
    // The columns are rebuilt at each filter because the grouping decides which of them exist; the
    // category name leads in both cases.
    std::vector<TGridColumn> colunas = {{"descricao_categoria", "Categoria"}};
    if (produto) {
        colunas.push_back({"cod_ref", "Código"});
        colunas.push_back({"descricao", "Produto"});
    }
    // The category share is dropped when grouping by category, where it would only compare a
    // category with itself.
    for (TGridColumn c : std::vector<TGridColumn>{{"total_quantidade", "Quantidade", 0, {}, "#,##0.000"},
                                                  {"total_valorvenda", "Total Venda", 0, {}, kDinheiro},
                                                  {"total_custo", "Total Custo", 0, {}, kDinheiro},
                                                  {"total_lucro", "Total Lucro", 0, {}, kDinheiro},
                                                  {"percent_cat", "% Categoria", 0, {}, kDinheiro},
                                                  {"percent", "% Total", 0, {}, kDinheiro}})
        if (produto || c.FieldName != "percent_cat") colunas.push_back(c);
    grdRelatorio->SetColumns(std::move(colunas));
}

bool TfrmRelatorioABC::btImprimirClick() {
    // Active is tested first, so IsEmpty is not asked of a query that was never opened.
    if (!qrRelatorioProdutos.Active() || qrRelatorioProdutos.IsEmpty()) {
        MessageBox(kSemDados, "Atenção", DialogIcon::Information);
        return false;
    }
    const bool produto = rgTipoGrupo->Valor() != "C";
    TTableReport t;
    t.Title = "RELATÓRIO CURVA ABC DE VENDAS";
    // The bracketed names sPeriodo and sTipoAnalise are not query fields; their texts are supplied
    // in the list passed to PreparaListagem at the end.
    t.Header = {{{}, "Período: [sPeriodo]", true, false}, {{}, "Análise por: [sTipoAnalise]", true, false}};
    const TTableColumn quantidade{"Quantidade", "[total_quantidade:#,##0.000]", 10, true};
    const TTableColumn venda{"Total Venda", "[total_valorvenda:#,##0.00]", 10, true};
    const TTableColumn custo{"Total Custo", "[total_custo:#,##0.00]", 10, true};
    const TTableColumn lucro{"Total Lucro", "[total_lucro:#,##0.00]", 10, true};
    const TTableColumn total{"% Total", "[percent:#,##0.00]", 8, true};
    // These sums go by position and must keep the order of the quantity, sale, cost and profit
    // columns used in both layouts.
    const std::vector<std::string> somas = {"[Sum(total_quantidade):#,##0.000]", "[Sum(total_valorvenda):#,##0.00]",
                                            "[Sum(total_custo):#,##0.00]", "[Sum(total_lucro):#,##0.00]"};
    if (produto) {
        t.Columns = {{"Código", "[cod_ref]", 8}, {"Produto", "[descricao]", 28}, quantidade, venda, custo, lucro,
                     {"% Categoria", "[percent_cat:#,##0.00]", 9, true}, total};
        TTableGroup g;
        // Grouping on the category name relies on the query's ordering by category id and name,
        // which keeps the rows of a category together.
        g.Field = "descricao_categoria";
        g.Header = {{{}, "Categoria [descricao_categoria]", true, true}};
        g.Captions = true;
        // The footer has one cell per column: a caption, a blank under the product, four sums and
        // two shares, eight in all.
        std::vector<std::string> rodape = {"TOTAL [descricao_categoria]", ""};
        rodape.insert(rodape.end(), somas.begin(), somas.end());
        rodape.push_back("[Sum(percent_cat):#,##0.00]");
        rodape.push_back("[Sum(percent):#,##0.00]");
        g.Footer = {{rodape}};
        t.Groups = {g};
        // The grand total leaves the category share blank, because shares with different bases do
        // not add up: two categories of 100 each would print 200.
        std::vector<std::string> final = {"TOTAL FINAL", ""};
        final.insert(final.end(), somas.begin(), somas.end());
        final.push_back("");
        final.push_back("[Sum(percent):#,##0.00]");
        t.Summary = {{final}};
    } else {
        // This layout has seven columns, so its summary has one cell fewer than the product layout
        // and needs no blank before the last share.
        t.Columns = {{"Código", "[cod_ref]", 8}, {"Categoria", "[descricao]", 28}, quantidade, venda, custo, lucro, total};
        std::vector<std::string> final = {"TOTAL FINAL", ""};
        final.insert(final.end(), somas.begin(), somas.end());
        final.push_back("[Sum(percent):#,##0.00]");
        t.Summary = {{final}};
    }
    // The texts follow the order of the options in rgTipoAnalise. An index outside 0 to 2 prints
    // "Quantidade", which matches the fallback of the query.
    static const char* const analises[] = {"Quantidade", "Lucro", "Valor de venda"};
    const int a = rgTipoAnalise->Indice();
    VisualizaRelatorio(this, PreparaListagem(t, qrRelatorioProdutos,
                                             {{"sPeriodo", Periodo(dtpDataInicial, dtpDataFinal)},
                                              {"sTipoAnalise", analises[a >= 0 && a < 3 ? a : 0]}}));
    return true;
}

TfrmRelatorioABCPagamentos::TfrmRelatorioABCPagamentos(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmRelatorioABCPagamentos");
    setWindowTitle("frmRelatorioABCPagamentos");
    auto* g = new QGridLayout(pnPrincipal);
    MontaTela(*this, g, 1);
    btSair = AdicionaBotao("btSair", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "Imprimir");
    btPesquisar = AdicionaBotao("btPesquisar", "Filtrar");
    LigarClique(btPesquisar, this, &TfrmRelatorioABCPagamentos::btPesquisarClick);
    LigarClique(btImprimir, this, &TfrmRelatorioABCPagamentos::btImprimirClick);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    resize(760, 560);
}

// Shares are taken of all payment lines, including those whose form finds no match in formapgto.
// With 60 and 30 in two known forms and 10 in an unmatched one, the total is 100, the rows show 60
// and 30, and the printed shares add up to 90.
void TfrmRelatorioABCPagamentos::btPesquisarClick() {
    // The payment lines of the closings of the period's closed sales; the total counts them all, the
    // rows those of a payment form of the company.
    AbreConsultaRelatorio(
        qrRelatorio,
        {"with pagamentos as (select ei.id_formapgto, ei.ite_003 from encerravendaitem ei"
         " join encerravenda e on e.enc_001 = ei.enc_001 and e.emp_001 = ei.emp_001"
         " join venda v on v.ven_001 = e.ven_001 and v.emp_001 = e.emp_001"
         " where v.emp_001 = :emp and v.sit_001 = 1 and e.sit_001 = 1 and v.ven_004 >= :ini and v.ven_004 < :fim),"
         " total as (select sum(ite_003) as valor from pagamentos)"
         " select f.for_001 as id_forma, f.for_002 as descricao_forma, sum(p.ite_003) as total_valor,"
         " coalesce(sum(p.ite_003) * 100 / nullif(max(t.valor), 0), 0) as percent"
         " from pagamentos p join formapgto f on f.for_001 = p.id_formapgto and f.emp_001 = :emp cross join total t"
         " group by f.for_001, f.for_002 order by f.for_001",
         {ProjetoAtual().iEmp, InicioPeriodo(dtpDataInicial->Date()), FimPeriodo(dtpDataFinal->Date())}});
    grdRelatorio->SetDataSet(qrRelatorio);
    grdRelatorio->SetColumns({{"id_forma", "Código"},
                              {"descricao_forma", "Forma de pagamento"},
                              {"total_valor", "Total Venda", 0, {}, kDinheiro},
                              {"percent", "% Total", 0, {}, kDinheiro}});
}

bool TfrmRelatorioABCPagamentos::btImprimirClick() {
    if (!qrRelatorio.Active() || qrRelatorio.IsEmpty()) {
        MessageBox(kSemDados, "Atenção", DialogIcon::Information);
        return false;
    }
    TTableReport t;
    t.Title = "RELATÓRIO CURVA ABC DE PAGAMENTOS";
    t.Header = {{{}, "Período: [sPeriodo]", true, false}};
    t.Columns = {{"Código", "[id_forma]", 10}, {"Forma de pagamento", "[descricao_forma]", 40},
                 {"Total Venda", "[total_valor:#,##0.00]", 14, true}, {"% Total", "[percent:#,##0.00]", 10, true}};
    // The blank cell stands under the payment form's name, which keeps both sums beneath their own
    // columns.
    t.Summary = {{{"TOTAL", "", "[Sum(total_valor):#,##0.00]", "[Sum(percent):#,##0.00]"}}};
    VisualizaRelatorio(this, PreparaListagem(t, qrRelatorio, {{"sPeriodo", Periodo(dtpDataInicial, dtpDataFinal)}}));
    return true;
}

}  // namespace vantre
