/*
 * Draws pie charts of sales, fees, profit and monthly financial results, and prints the one on
 * screen. The chosen report decides which filters show; opening gathers them into a FiltroGrafico
 * or a range of months, runs the query and copies its rows into label and value pairs for the
 * chart. Sales reports use qrItensVenda with DBChart1, the financial one qrLista with DBChart2.
 * Printing runs no query of its own: it needs a chart already opened and takes its picture.
 */
#include "finance/uGraficoVendas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "finance/RelatoriosFinance.h"
#include "finance/uAnalisefinanceira.h"
#include "report/ReportEngine.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/CamposPeriodo.h"
#include "shell/forms/RadioGroup.h"
#include "ui/CliqueGuardado.h"
#include "ui/Edits.h"
#include "ui/GraficoPizza.h"

namespace vantre {

namespace {

const char* const kSemDados = "Sem dados para exibir com estes critérios de pesquisa!";

// The closed sales of the period that took money (each once, whatever the shifts that took it).
const char* const kVendas =
    " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :ini and v.ven_004 < :fim"
    " and exists (select 1 from caixaitem ci where ci.id_empresa = v.emp_001 and ci.id_venda = v.ven_001)";

// The item index is the month minus one, which the readers of these combos allow for.
QComboBox* Meses(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    for (const auto& m : NomesMeses()) c->addItem(QString::fromStdString(m));
    return c;
}

// The list runs from 2017 to 2050, but other years can be typed. The validator also lets through
// an empty text or 0, so the year is checked again when the chart is opened.
QComboBox* Anos(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(true);
    for (int a = 2017; a <= 2050; ++a) c->addItem(QString::number(a));
    c->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), c));
    return c;
}

}  // namespace

// The statement is put together in SQL order: the select with kVendas as its where clause, the
// optional sale type, the grouping and ordering, then the limit. Each branch names its columns
// descricao and qtdevenda, so the caller reads every report the same way.
bool AbreGraficoVendas(TQuery& q, const FiltroGrafico& f) {
    ConsultaRelatorio c;
    // The values stand in the order in which kVendas uses them: company, start, end. The end is
    // compared with "<", so it is an exclusive limit.
    c.valores = {ProjetoAtual().iEmp, InicioPeriodo(f.inicio), FimPeriodo(f.fim)};
    const std::string produto = "m.mat_004 || ' ' || left(m.mat_003, 25)";
    const std::string itens = " from venda v join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001"
                              " join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001";
    std::string agrupa;
    switch (f.grafico) {
        case gvClientes:
            // The inner join drops sales without a matching customer. A customer with sales of
            // 30.00 and 50.00 yields 2 by quantity and 80.00 by value; the cast gives the count
            // the same numeric type as the sum.
            c.sql = std::string("select c.cli_001 || ' ' || left(c.cli_002, 20) as descricao, ") +
                    (f.valor ? "sum(v.ven_009)" : "count(*)::numeric") +
                    " as qtdevenda from venda v join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001" +
                    kVendas;
            agrupa = " group by c.cli_001, c.cli_002 order by qtdevenda desc, c.cli_001";
            break;
        case gvTaxas:
            // The label is the name found through id_entregador, else the one found through
            // gar_001 of item 1, else empty; the left joins keep the sale in all three cases.
            // Joining only item 1 keeps a sale of five items from counting its fee five times.
            c.sql = std::string("select coalesce(ue.usu_002, ug.usu_002, '') as descricao, ") +
                    (f.valor ? "sum(v.ven_008)" : "count(*)::numeric") +
                    " as qtdevenda from venda v left join vendaitem vi1 on vi1.emp_001 = v.emp_001 and"
                    " vi1.ven_001 = v.ven_001 and vi1.ite_001 = 1 left join usuarios ue on ue.usu_001 = v.id_entregador"
                    " left join usuarios ug on ug.usu_001 = vi1.gar_001" +
                    kVendas + " and v.ven_008 > 0";
            // Grouping is by the shown name, so users with the same name share one slice.
            agrupa = " group by 1 order by 1";
            break;
        default: {
            // Profit is tested first, so f.valor has no effect on it. A line with ite_005 of
            // 50.00, ite_002 of 2, mat_012 of 15.00 and mat_006 of 3.00 gives 50 - 18 * 2 = 14.00;
            // a null cost counts as zero.
            const std::string valor =
                f.grafico == gvLucro ? "sum(vi.ite_005 - (coalesce(m.mat_012, 0) + coalesce(m.mat_006, 0)) * vi.ite_002)"
                : f.valor            ? "sum(vi.ite_005)"
                                     : "sum(vi.ite_002)";
            c.sql = "select " + produto + " as descricao, " + valor + " as qtdevenda" + itens + kVendas +
                    " and vi.sit_001 not in (0, 1, 2, 3)";
            // The code as second sort key settles ties, so the limit cuts the list at the same
            // place each time. The least-sold list holds only products with at least one sale in
            // the period, because the rows start from the sales.
            agrupa = std::string(" group by m.mat_004, m.mat_003 order by qtdevenda ") +
                     (f.grafico == gvMenosVendidos ? "asc" : "desc") + ", m.mat_004";
            break;
        }
    }
    // Has to come before the grouping is appended, since it extends the where clause.
    if (!f.tipo_venda.empty()) c.Condicao(" and v.ven_024 = :tipo_venda", f.tipo_venda);
    c.sql += agrupa;
    // A count of zero or less is raised to 1.
    c.Condicao(" limit :registros", f.registros > 0 ? f.registros : 1);
    return AbreConsultaRelatorio(q, c);
}

// Widens the range to whole months: 10 March to 5 May is queried with 1 March and 1 June as its
// limits. Each row holds that month's own receipts less its expenses, not a running total, despite
// the column's name. The order is by date because as text "10/2024" would sort before "2/2024".
bool AbreGraficoFinanceiro(TQuery& q, TDateTime inicio, TDateTime fim) {
    const DateParts i = DecodeDateTime(inicio), f = DecodeDateTime(fim);
    return AbreConsultaRelatorio(
        q, {"select to_char(dia, 'FMMM/YYYY') as emissao, sum(receita) - sum(despesa) as saldo_acumulado from (" +
                SqlMovimentoFinanceiro() + ") m group by to_char(dia, 'FMMM/YYYY') order by min(dia)",
            {ProjetoAtual().iEmp, EncodeDate(i.Year, i.Month, 1), IncMonth(EncodeDate(f.Year, f.Month, 1), 1)}});
}

// The query writes months without a leading zero, so "3/2024", six characters long, becomes
// "03/2024", while "10/2024" passes unchanged.
std::string RotuloMes(const std::string& rotulo) { return rotulo.size() == 6 ? "0" + rotulo : rotulo; }

// Divides by the average month of 365.25 / 12 days and rounds down, so the count can differ from
// the calendar: the whole of 2023, 365 days, gives 11, and the whole of 2024, 366 days, gives 12.
int MesesInteiros(TDateTime inicio, TDateTime fim) { return int(std::floor((fim - inicio) / 30.4375)); }

TfrmGraficoVendas::TfrmGraficoVendas(QWidget* owner, int indice) : TfrmModelo(owner) {
    setObjectName("frmGraficoVendas");
    setWindowTitle("Gráficos");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* g = new QGridLayout;
    cbRelatorio = new QComboBox(pnPrincipal);
    cbRelatorio->setObjectName("cbRelatorio");
    // The position of each text is the report's identity: the index is compared with the gv
    // constants and passed on as the chart kind, so the order here must match them.
    cbRelatorio->addItems({"Produtos mais vendidos", "Produtos menos vendidos", "Clientes mais frequentes",
                           "Lucro de produtos vendidos", "Taxas e serviços", "Financeiro Acumulado"});
    g->addWidget(cbRelatorio, 0, 0, 1, 2);
    pnDatas = new QWidget(pnPrincipal);
    pnDatas->setObjectName("pnDatas");
    auto* datas = new QGridLayout(pnDatas);
    datas->setContentsMargins(0, 0, 0, 0);
    CriaCamposPeriodo(pnDatas, datas, 0, 0, dtpDataInicial, dtpDataFinal);
    g->addWidget(pnDatas, 0, 2, 1, 2);
    rgFiltro = new TRadioGroup("Filtrar por",
                               {{"Todos", ""}, {"Mesa", "M"}, {"Delivery", "D"}, {"Balcão", "B"}, {"Comanda", "C"},
                                {"PDV", "P"}},
                               6, pnPrincipal);
    rgFiltro->setObjectName("rgFiltro");
    g->addWidget(rgFiltro, 1, 0, 1, 4);
    rgFiltroTipo = new TRadioGroup("Analisar por", {{"Quantidade", "Q"}, {"Valor", "V"}}, 2, pnPrincipal);
    rgFiltroTipo->setObjectName("rgFiltroTipo");
    g->addWidget(rgFiltroTipo, 2, 0);
    rgFiltroGraficoTipoValor =
        new TRadioGroup("Opções de gráfico", {{"Porcentagem", "P"}, {"Valor", "V"}}, 2, pnPrincipal);
    rgFiltroGraficoTipoValor->setObjectName("rgFiltroGraficoTipoValor");
    g->addWidget(rgFiltroGraficoTipoValor, 2, 1);
    auto* registros = new QHBoxLayout;
    registros->addWidget(new QLabel("Número de registros", pnPrincipal));
    edNroRec = new QSpinBox(pnPrincipal);
    edNroRec->setObjectName("edNroRec");
    edNroRec->setRange(1, 9999);
    edNroRec->setValue(20);
    registros->addWidget(edNroRec);
    ckMostraLegenda = new QCheckBox("Mostrar legenda", pnPrincipal);
    ckMostraLegenda->setObjectName("ckMostraLegenda");
    ckMostraLegenda->setChecked(true);
    registros->addWidget(ckMostraLegenda);
    g->addLayout(registros, 2, 2, 1, 2);
    gbPeriodo = new QGroupBox("Período", pnPrincipal);
    gbPeriodo->setObjectName("gbPeriodo");
    auto* p = new QHBoxLayout(gbPeriodo);
    cbMesInicial = Meses(gbPeriodo, "cbMesInicial");
    cbAnoInicial = Anos(gbPeriodo, "cbAnoInicial");
    cbMesFinal = Meses(gbPeriodo, "cbMesFinal");
    cbAnoFinal = Anos(gbPeriodo, "cbAnoFinal");
    for (QWidget* w : {static_cast<QWidget*>(cbMesInicial), static_cast<QWidget*>(cbAnoInicial)}) p->addWidget(w);
    p->addWidget(new QLabel("a", gbPeriodo));
    for (QWidget* w : {static_cast<QWidget*>(cbMesFinal), static_cast<QWidget*>(cbAnoFinal)}) p->addWidget(w);
    g->addWidget(gbPeriodo, 3, 0, 1, 4);
    v->addLayout(g);
    DBChart1 = new TGraficoPizza(pnPrincipal);
    DBChart1->setObjectName("DBChart1");
    DBChart2 = new TGraficoPizza(pnPrincipal);
    DBChart2->setObjectName("DBChart2");
    v->addWidget(DBChart1, 1);
    v->addWidget(DBChart2, 1);
    btSair = AdicionaBotao("btSair", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "Imprimir");
    btAbrirRegistro = AdicionaBotao("btAbrirRegistro", "Abrir");
    LigarClique(btAbrirRegistro, this, &TfrmGraficoVendas::btAbrirRegistroClick);
    LigarClique(btImprimir, this, &TfrmGraficoVendas::btImprimirClick);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(cbRelatorio, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { cbRelatorioChange(); });

    rgFiltro->DefineValor("");
    rgFiltroTipo->DefineValor("Q");
    rgFiltroGraficoTipoValor->DefineValor("V");
    // FormCreate: January of the current year to the current month.
    const DateParts hoje = DecodeDateTime(Clock::Now());
    cbMesInicial->setCurrentIndex(0);
    cbAnoInicial->setCurrentText(QString::number(hoje.Year));
    // The month list starts at index 0, so March, month 3, is item 2.
    cbMesFinal->setCurrentIndex(hoje.Month - 1);
    cbAnoFinal->setCurrentText(QString::number(hoje.Year));
    // An index outside the list falls back to the first report. The explicit call after it is
    // needed because setting the index already selected emits no signal.
    cbRelatorio->setCurrentIndex(indice >= 0 && indice < cbRelatorio->count() ? indice : 0);
    cbRelatorioChange();
    DBChart1->hide();
    DBChart2->hide();
    resize(1000, 700);
}

void TfrmGraficoVendas::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // Only the first showing sets the current month and opens the chart; later ones keep the
    // operator's dates. The flag is set before opening, as a message box there runs an event loop
    // of its own.
    if (mostrado_) return;
    mostrado_ = true;
    PeriodoMesAtual(dtpDataInicial, dtpDataFinal);
    cbRelatorioChange();
    btAbrirRegistroClick();
}

void TfrmGraficoVendas::cbRelatorioChange() {
    const int r = cbRelatorio->currentIndex();
    const bool financeiro = r == gvFinanceiro;
    for (QWidget* w : {static_cast<QWidget*>(pnDatas), static_cast<QWidget*>(rgFiltro), static_cast<QWidget*>(rgFiltroTipo)})
        w->setVisible(!financeiro);
    gbPeriodo->setVisible(financeiro);
    // Profit and the financial result exist only as money, so the measure is forced to "V" and
    // locked. The opening step relies on this to pick the currency mask. Going back to another
    // report unlocks the choice but leaves it at "V".
    const bool medida_fixa = financeiro || r == gvLucro;
    rgFiltroTipo->setEnabled(!medida_fixa);
    if (medida_fixa) rgFiltroTipo->DefineValor("V");
}

FiltroGrafico TfrmGraficoVendas::Filtro() const {
    FiltroGrafico f;
    f.grafico = cbRelatorio->currentIndex();
    f.inicio = dtpDataInicial->Date();
    f.fim = dtpDataFinal->Date();
    f.tipo_venda = rgFiltro->Valor();
    f.valor = rgFiltroTipo->Valor() == "V";
    f.registros = edNroRec->value();
    return f;
}

bool TfrmGraficoVendas::btAbrirRegistroClick() {
    // Both charts are hidden before the checks, so a refused opening leaves no earlier chart on
    // screen, and printing, which requires a visible one, is refused too.
    DBChart1->hide();
    DBChart2->hide();
    const FiltroGrafico f = Filtro();
    std::vector<std::pair<std::string, double>> valores;
    TGraficoPizza* grafico = DBChart1;
    if (f.grafico == gvFinanceiro) {
        grafico = DBChart2;
        // A combo without a selection has index -1, which would turn into month 0 below.
        if (cbMesInicial->currentIndex() < 0 || cbMesFinal->currentIndex() < 0) {
            MessageBox("INFORME UM MÊS VÁLIDO", "ALERTA", DialogIcon::Warning);
            (cbMesInicial->currentIndex() < 0 ? cbMesInicial : cbMesFinal)->setFocus();
            return false;
        }
        int anoInicial = 0, anoFinal = 0;
        // Kept apart so that the focus can go to the year at fault. When the first year is
        // invalid, the second is not even parsed.
        const bool inicialValido = TryStrToInt(Trim(cbAnoInicial->currentText().toStdString()), anoInicial) &&
                                   anoInicial > 0;
        if (!inicialValido || !TryStrToInt(Trim(cbAnoFinal->currentText().toStdString()), anoFinal) || anoFinal <= 0) {
            MessageBox("INFORME UM ANO VÁLIDO", "ALERTA", DialogIcon::Warning);
            (inicialValido ? cbAnoFinal : cbAnoInicial)->setFocus();
            return false;
        }
        // Month and year are known to be usable by now. For a final month of February 2024 the end
        // becomes 29 February 23:59:59.999; it must stay inside that month, because
        // AbreGraficoFinanceiro extends the range to the month after the one it finds there.
        const TDateTime inicio = EncodeDate(anoInicial, cbMesInicial->currentIndex() + 1, 1);
        // The last moment of the final month.
        const TDateTime fim = IncMonth(EncodeDate(anoFinal, cbMesFinal->currentIndex() + 1, 1), 1) - 1.0 / 86400000.0;
        if (MesesInteiros(inicio, fim) > 13) {
            MessageBox("INFORME UM PERÍODO MÁXIMO DE 13 MESES", "ALERTA", DialogIcon::Warning);
            return false;
        }
        if (!AbreGraficoFinanceiro(qrLista, inicio, fim)) {
            MessageBox(kSemDados, "Atenção", DialogIcon::Information);
            return false;
        }
        for (qrLista.First(); !qrLista.Eof(); qrLista.Next())
            valores.emplace_back(RotuloMes(qrLista.FieldByName("emissao").AsString()),
                                 qrLista.FieldByName("saldo_acumulado").AsFloat());
        // The loop leaves the dataset past its last row, so it is put back on the first.
        qrLista.First();
    } else {
        // The result is kept rather than tested at once; with no rows the loop does nothing and
        // the empty case is handled after it.
        const bool linhas = AbreGraficoVendas(qrItensVenda, f);
        for (qrItensVenda.First(); !qrItensVenda.Eof(); qrItensVenda.Next())
            valores.emplace_back(qrItensVenda.FieldByName("descricao").AsString(),
                                 qrItensVenda.FieldByName("qtdevenda").AsFloat());
        qrItensVenda.First();
        if (!linhas) {
            MessageBox(kSemDados, "Atenção", DialogIcon::Information);
            // Unlike the financial report, an empty sales report shows a cleared chart. Printing
            // is still refused then, because the query has no rows.
            DBChart1->DefineValores({});
            DBChart1->show();
            return false;
        }
    }
    // Money gets two decimals and the currency sign; quantities show up to three decimals and no
    // needless zeros.
    grafico->DefineMascara(f.valor ? "R$ #,##0.00" : "0.###");
    grafico->DefinePorcentagem(rgFiltroGraficoTipoValor->Valor() == "P");
    grafico->DefineLegendaVisivel(ckMostraLegenda->isChecked());
    grafico->DefineTitulo(cbRelatorio->currentText().toStdString());
    grafico->DefineValores(valores);
    grafico->show();
    return true;
}

bool TfrmGraficoVendas::btImprimirClick() {
    const bool financeiro = cbRelatorio->currentIndex() == gvFinanceiro;
    TGraficoPizza* grafico = financeiro ? DBChart2 : DBChart1;
    TQuery& q = financeiro ? qrLista : qrItensVenda;
    // Printing needs the chart of the selected report to be shown and its query to hold rows, so
    // switching between the sales and financial groups requires opening again first.
    if (!grafico->isVisibleTo(this) || !q.Active() || q.IsEmpty()) return false;
    TReport rep;
    rep.Name = "Gráfico";
    rep.Title = cbRelatorio->currentText().toStdString();
    rep.Page = TReportPage::A4(true);
    rep.Page.SetMarginsMM(10, 10, 10, 10);
    const double largura = rep.Page.Width - rep.Page.MarginLeft - rep.Page.MarginRight;
    // The 40 units taken off make room for the title. The picture starts at 28, below the 24 of
    // the title, and the band is the picture's height plus 30, which leaves 10 units free on the
    // page.
    const double altura = rep.Page.Height - rep.Page.MarginTop - rep.Page.MarginBottom - 40;
    auto& banda = rep.AddBand(TBandKind::Title, altura + 30);
    auto& titulo = rep.AddText(banda, rep.Title, 0, 0, largura, 24);
    titulo.Font.Bold = true;
    titulo.Font.Size = 14;
    titulo.HAlign = THAlign::Center;
    auto& imagem = banda.Add<TReportImage>("grafico");
    imagem.Left = 0;
    imagem.Top = 28;
    imagem.Width = largura;
    imagem.Height = altura;
    // Drawn with two pixels per page unit in each direction for a sharper print: a width of 700
    // units gives a picture 1400 pixels wide.
    imagem.Bytes = grafico->Imagem(int(largura * 2), int(altura * 2));
    VisualizaRelatorio(this, TReportEngine().Prepare(rep));
    return true;
}

}  // namespace vantre
