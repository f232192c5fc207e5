/*
 * Lists a period's sales one by one or summed per customer, shows their totals under the grid and
 * prints them, with the items of each sale if asked. The filter handler builds a single condition
 * text with its values and reuses it for qrVendas, qrTotais and qrItens, so the three cover the
 * same sales. The print handler runs that filter again before reading the queries, so paper and
 * grid follow the fields as they stand. The chosen customer reaches the filter through
 * cod_cliente, and the period is first filled in when the window is shown.
 */
#include "finance/uRelatorioHistoricoVendasCliente.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "finance/RelatoriosFinance.h"
#include "report/ReportEngine.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/CamposPeriodo.h"
#include "shell/forms/RadioGroup.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

const char* const kDinheiro = "#,##0.00";

// The sales of the period, one per sale or summed per customer; the filter line goes in between.
const char* const kVendas =
    "select v.ven_001, v.emp_001, v.ven_029 as numero, coalesce(c.cli_002, '') as cliente, coalesce(c.cli_012, '') as"
    " telefone1, coalesce(c.cli_013, '') as telefone2, coalesce(u.usu_002, '') as usuario, case v.ven_024 when 'M'"
    " then coalesce(me.mes_002, '') when 'B' then 'Balcão' when 'C' then 'COMANDA ' || coalesce(v.ven_026::text, '')"
    " when 'D' then 'Delivery' when 'P' then 'PDV' else 'Outro' end as tipo, v.ven_004::date as data, v.ven_009 as"
    " total_venda, coalesce(v.ven_007, 0) as desconto, coalesce(v.ven_008, 0) as acrescimo, v.sit_001,"
    " fn_situacoes(v.sit_001) as situacao, coalesce(uv.usu_002, '') as vendedor"
    " from venda v left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " left join usuarios u on u.usu_001 = v.usu_001_1 left join usuarios uv on uv.usu_001 = v.id_vendedor"
    " left join mesa me on me.mes_001 = v.ven_025 and me.emp_001 = v.emp_001"
    " where v.emp_001 = :emp and v.ven_004 >= :ini and v.ven_004 <= :fim";
// It returns the same column names as the statement per sale, with constants where a sum has no
// single value. The text stops inside its where clause; the filter and then the group by must be
// appended. The situation is part of the grouping, so a customer with closed sales of 50 and 30
// and an open one of 20 gets two rows, 80 and 20. Sales without a customer gather under a blank
// name.
const char* const kSomatoria =
    "select 0 as ven_001, v.emp_001, 0 as numero, coalesce(c.cli_002, '') as cliente, coalesce(c.cli_012, '') as"
    " telefone1, coalesce(c.cli_013, '') as telefone2, '' as usuario, '' as tipo, date '2000-01-01' as data,"
    " sum(v.ven_009) as total_venda, sum(coalesce(v.ven_007, 0)) as desconto, sum(coalesce(v.ven_008, 0)) as acrescimo,"
    " v.sit_001, fn_situacoes(v.sit_001) as situacao, '' as vendedor"
    " from venda v left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " where v.emp_001 = :emp and v.ven_004 >= :ini and v.ven_004 <= :fim";

// The lines of the period's sales that were sold (not open, closed, cancelled or deleted); a line
// sold by size carries the company's name of its size.
const char* const kItens =
    "select vi.ven_001, vi.ite_001, vi.ite_002, vi.ite_003, m.mat_004, case when vi.b_venda_tamanho then m.mat_003 ||"
    " ' (' || coalesce(case vi.tamanho when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g"
    " when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end, vi.tamanho, '') || ')' else m.mat_003 end as"
    " descricao, coalesce(vi.ite_006, '') as observacao, vi.data_hora_lancamento, fn_situacoes(vi.sit_001) as"
    " situacao, vi.desconto, vi.acrescimo, vi.ite_005, vi.numero_pedido, vi.mat_001, vi.item_fracionado,"
    " case when vi.ite_002 * vi.ite_003 + vi.acrescimo = 0 then 0 else vi.desconto / (vi.ite_002 * vi.ite_003 +"
    " vi.acrescimo) * 100 end as perc_desconto"
    " from venda v join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001"
    " join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
    " left join desc_tamanho_material d on d.id_empresa = vi.emp_001"
    " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " where v.emp_001 = :emp and v.ven_004 >= :ini and v.ven_004 <= :fim and vi.sit_001 not in (0, 1, 2, 3)";

QPushButton* Botao(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setObjectName(nome);
    // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter in a field
    // such as the customer code could then press one of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmRelatorioHistoricoVendasCliente::TfrmRelatorioHistoricoVendasCliente(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmRelatorioHistoricoVendasCliente");
    setWindowTitle("Histórico  de Vendas");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* g = new QGridLayout;
    CriaCamposPeriodo(pnPrincipal, g, 0, 0, dtpDataInicial, dtpDataFinal);
    auto* datas = new QHBoxLayout;
    btHoje = Botao(pnPrincipal, "btHoje", "Hoje");
    btOntem = Botao(pnPrincipal, "btOntem", "Ontem");
    btMesAtual = Botao(pnPrincipal, "btMesAtual", "Mês atual");
    btMesAnterior = Botao(pnPrincipal, "btMesAnterior", "Mês anterior");
    for (QPushButton* b : {btHoje, btOntem, btMesAtual, btMesAnterior}) datas->addWidget(b);
    g->addLayout(datas, 0, 4, 1, 2);
    cbRelatorio = new QComboBox(pnPrincipal);
    cbRelatorio->setObjectName("cbRelatorio");
    // Later code reads the choice by position: 1 loads and prints the items, 2 switches to the
    // sums per customer. Reordering the list means changing those tests too.
    cbRelatorio->addItems({"Resumido", "Detalhado", "Somatória de vendas"});
    g->addWidget(new QLabel("Relatório", pnPrincipal), 1, 0);
    g->addWidget(cbRelatorio, 1, 1, 1, 3);
    edCodCliente = new QLineEdit(pnPrincipal);
    edCodCliente->setObjectName("edCodCliente");
    edCodCliente->setMaxLength(10);
    // The pattern accepts digits only, and also an empty field, so the code can be cleared.
    edCodCliente->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edCodCliente));
    btBuscaCliente = Botao(pnPrincipal, "btBuscaCliente", "...");
    lbCliente = new QLabel(pnPrincipal);
    lbCliente->setObjectName("lbCliente");
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(edCodCliente);
    cliente->addWidget(btBuscaCliente);
    cliente->addWidget(lbCliente, 1);
    g->addWidget(new QLabel("Cliente", pnPrincipal), 2, 0);
    g->addLayout(cliente, 2, 1, 1, 5);
    rgFiltro = new TRadioGroup("Tipo",
                               {{"Todos", ""}, {"Mesa", "M"}, {"Delivery", "D"}, {"Balcão", "B"}, {"Comanda", "C"},
                                {"PDV", "P"}},
                               6, pnPrincipal);
    rgFiltro->setObjectName("rgFiltro");
    g->addWidget(rgFiltro, 3, 0, 1, 4);
    rgSituacao = new TRadioGroup("Situação", {{"Todas", "T"}, {"Em aberto", "A"}, {"Encerradas", "E"}}, 3, pnPrincipal);
    rgSituacao->setObjectName("rgSituacao");
    g->addWidget(rgSituacao, 3, 4, 1, 2);
    v->addLayout(g);
    grdVendas = new TDataGrid(pnPrincipal);
    grdVendas->setObjectName("grdVendas");
    v->addWidget(grdVendas, 1);
    auto* totais = new QHBoxLayout;
    lblNroVendas = new QLabel("Nro. vendas: ", pnPrincipal);
    lblNroVendas->setObjectName("lblNroVendas");
    lblTotalDesconto = new QLabel("Total Desconto: ", pnPrincipal);
    lblTotalDesconto->setObjectName("lblTotalDesconto");
    lblTotalAcrescimo = new QLabel("Total Acréscimo: ", pnPrincipal);
    lblTotalAcrescimo->setObjectName("lblTotalAcrescimo");
    lblValorTotal = new QLabel("Valor Total: ", pnPrincipal);
    lblValorTotal->setObjectName("lblValorTotal");
    for (QLabel* l : {lblNroVendas, lblTotalDesconto, lblTotalAcrescimo, lblValorTotal}) totais->addWidget(l);
    v->addLayout(totais);

    btSair = AdicionaBotao("btSair", "Sair");
    btConfirma = AdicionaBotao("btConfirma", "Imprimir");
    btPesquisar = AdicionaBotao("btPesquisar", "Filtrar");
    LigarClique(btPesquisar, this, &TfrmRelatorioHistoricoVendasCliente::btPesquisarClick);
    LigarClique(btConfirma, this, &TfrmRelatorioHistoricoVendasCliente::btConfirmaClick);
    LigarClique(btBuscaCliente, this, &TfrmRelatorioHistoricoVendasCliente::acBuscaCliente);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    // The signal comes on Enter as well as when the field loses focus, so a typed code is handled
    // in both cases.
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    // The current date is read at each click, so a screen left open past midnight still gives the
    // right day. The calculation is captured by value because the connected lambda outlives this
    // constructor.
    auto periodo = [this](QPushButton* b, auto calcula) {
        connect(b, &QPushButton::clicked, this, [this, calcula] {
            const TDateTime hoje = DateOf(Clock::Now());
            const auto [inicio, fim] = calcula(hoje);
            dtpDataInicial->SetDate(inicio);
            dtpDataFinal->SetDate(fim);
        });
    };
    auto primeiro = [](TDateTime d) {
        const DateParts p = DecodeDateTime(d);
        return EncodeDate(p.Year, p.Month, 1);
    };
    periodo(btHoje, [](TDateTime h) { return std::pair{h, h}; });
    // Dates count in days, so subtracting 1.0 gives the day before.
    periodo(btOntem, [](TDateTime h) { return std::pair{h - 1.0, h - 1.0}; });
    // The last day is the first of the next month less one day, which needs no table of month
    // lengths: on 15 April the period is 1 to 30 April.
    periodo(btMesAtual, [primeiro](TDateTime h) { return std::pair{primeiro(h), IncMonth(primeiro(h), 1) - 1.0}; });
    // The same step backwards crosses the year: on 10 January it gives 1 to 31 December of the
    // year before.
    periodo(btMesAnterior, [primeiro](TDateTime h) { return std::pair{IncMonth(primeiro(h), -1), primeiro(h) - 1.0}; });

    rgFiltro->DefineValor("");
    rgSituacao->DefineValor("T");
    cbRelatorio->setCurrentIndex(0);
    resize(1000, 620);
}

void TfrmRelatorioHistoricoVendasCliente::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // Qt sends a show event each time the window is shown again, so the flag keeps a period chosen
    // by the user from being reset to the current month.
    if (mostrado_) return;
    mostrado_ = true;
    PeriodoMesAtual(dtpDataInicial, dtpDataFinal);
}

// Typing a code and picking one in the search both work on cod_cliente; the filter looks at that
// number and not at the text of the field.
void TfrmRelatorioHistoricoVendasCliente::edCodClienteExit() { SaiCodigoCliente(cod_cliente, edCodCliente, lbCliente); }

void TfrmRelatorioHistoricoVendasCliente::acBuscaCliente() {
    PesquisaCodigoCliente(this, cod_cliente, edCodCliente, lbCliente);
}

// The text and its values grow side by side: the base uses :emp, :ini and :fim, and the filter may
// add :tipo and :cliente. For "Delivery" and customer 12 the values are the company, the two
// period limits, "D" and 12.
void TfrmRelatorioHistoricoVendasCliente::btPesquisarClick() {
    const bool somatoria = cbRelatorio->currentIndex() == 2;
    ConsultaRelatorio c;
    c.valores = {ProjetoAtual().iEmp, InicioPeriodo(dtpDataInicial->Date()), FimPeriodo(dtpDataFinal->Date())};
    // The statement's three lines: the base, the filter (line i_where), the ordering.
    std::string linhas[3] = {somatoria ? kSomatoria : kVendas, "", ""};
    ConsultaRelatorio filtro;
    // The filter keeps its own text and values, so that it can be placed after either base
    // statement and then after the items statement.
    const std::string tipo = rgFiltro->Valor();
    if (!tipo.empty()) filtro.Condicao(" and v.ven_024 = :tipo ", tipo);
    // A code of 0 or less means no customer was chosen, and the sales of all customers are kept.
    if (cod_cliente > 0) filtro.Condicao(" and v.cli_001 = :cliente ", cod_cliente);
    const std::string situacao = rgSituacao->Valor();
    // Situation 1 is taken as closed and 8, 21 and 6 as open. Every choice adds a condition, so
    // even "Todas" leaves out sales in any other situation.
    filtro.sql += situacao == "A" ? " and v.sit_001 in (8, 21, 6) "
                  : situacao == "E" ? " and v.sit_001 in (1) "
                                    : " and v.sit_001 in (1, 8, 21, 6) ";
    linhas[i_where] = filtro.sql;
    // The grouping has to come after the filter, since SQL takes no where condition behind a group
    // by. The sums are listed from the smallest total up.
    linhas[2] = somatoria ? " group by v.emp_001, c.cli_002, c.cli_012, c.cli_013, v.sit_001 order by sum(v.ven_009),"
                            " c.cli_002, v.sit_001"
                          : " order by v.ven_004, v.ven_001";
    c.sql = linhas[0] + linhas[1] + linhas[2];
    // The filter's values go after the first three, in the order their names appear in the text.
    c.valores.insert(c.valores.end(), filtro.valores.begin(), filtro.valores.end());
    AbreConsultaRelatorio(qrVendas, c);
    std::vector<TGridColumn> colunas;
    // The number, type, date and user columns are shown only for single sales, because the summed
    // statement fills them with constants.
    if (!somatoria) colunas.push_back({"numero", "Nro. Venda"});
    colunas.push_back({"cliente", "Cliente"});
    if (!somatoria) {
        colunas.push_back({"tipo", "Tipo"});
        colunas.push_back({"data", "Data", 0, {}, "dd/mm/yyyy"});
        colunas.push_back({"usuario", "Usuário"});
    }
    colunas.push_back({"total_venda", "Total", 0, {}, kDinheiro});
    colunas.push_back({"desconto", "Desconto", 0, {}, kDinheiro});
    colunas.push_back({"acrescimo", "Acréscimo", 0, {}, kDinheiro});
    colunas.push_back({"situacao", "Situação"});
    grdVendas->SetDataSet(qrVendas);
    grdVendas->SetColumns(std::move(colunas));

    ConsultaRelatorio totais = c;
    // The totals wrap the whole statement just shown, with the same values, so they match the rows
    // of the grid in both modes. A sum over no rows still returns one row for the labels to read.
    totais.sql = "select sum(total_venda) as total, sum(desconto) as total_desconto, sum(acrescimo) as total_acrescimo"
                 " from (" + c.sql + ") soma";
    AbreConsultaRelatorio(qrTotais, totais);
    auto valor = [this](const char* campo) { return FormatFloat(kDinheiro, qrTotais.FieldByName(campo).AsFloat()); };
    lblNroVendas->setText(QString::fromStdString("Nro. vendas: " + std::to_string(qrVendas.RecordCount())));
    lblTotalDesconto->setText(QString::fromStdString("Total Desconto: " + valor("total_desconto")));
    lblTotalAcrescimo->setText(QString::fromStdString("Total Acréscimo: " + valor("total_acrescimo")));
    lblValorTotal->setText(QString::fromStdString("Valor Total: " + valor("total")));

    // The items of the same sales, for the detailed report.
    ConsultaRelatorio itens = c;
    // The items statement uses the same first three names and the same alias v as the sales
    // statement, so the filter text and the copied values fit it unchanged.
    itens.sql = std::string(kItens) + filtro.sql + " order by vi.ven_001, vi.ite_001";
    // Items are read only for the detailed report; otherwise the query is closed, so that no items
    // of an earlier filter stay loaded.
    if (cbRelatorio->currentIndex() == 1) AbreConsultaRelatorio(qrItens, itens);
    else qrItens.Close();
}

bool TfrmRelatorioHistoricoVendasCliente::btConfirmaClick() {
    // Filtering again here means the user need not press "Filtrar" first, and the items are loaded
    // whenever the detailed report is chosen.
    btPesquisarClick();
    if (!qrVendas.Active() || qrVendas.IsEmpty()) {
        MessageBox("Sem dados para exibir no relatório!", "Atenção", DialogIcon::Information);
        return false;
    }
    const int tipo = cbRelatorio->currentIndex();
    TTableReport t;
    t.Paper = TTablePaper::A4Landscape;
    if (tipo == 2) {
        t.Title = "HISTÓRICO DE VENDAS - SOMATÓRIO";
        t.Columns = {{"Cliente", "[cliente]", 40}, {"Telefone 1", "[telefone1]", 14}, {"Telefone 2", "[telefone2]", 14},
                     {"Total", "[total_venda:#,##0.00]", 12, true}, {"Acréscimo", "[acrescimo:#,##0.00]", 12, true},
                     {"Desconto", "[desconto:#,##0.00]", 12, true}};
        // One cell per column: the caption, two blanks under the telephones, then the sums in the
        // columns' order, with the surcharge before the discount, unlike the grid.
        t.Summary = {{{"TOTAL", "", "", "[Sum(total_venda):#,##0.00]", "[Sum(acrescimo):#,##0.00]",
                       "[Sum(desconto):#,##0.00]"}}};
    } else {
        t.Title = "HISTÓRICO DE VENDAS";
        t.Columns = {{"Nro. Venda", "[numero]", 8},          {"Cliente", "[cliente]", 24},
                     {"Telefone 1", "[telefone1]", 12},       {"Telefone 2", "[telefone2]", 12},
                     {"Usuário responsável", "[usuario]", 14}, {"Tipo", "[tipo]", 11},
                     {"Data", "[data]", 9},                    {"Total", "[total_venda:#,##0.00]", 9, true},
                     {"Acréscimo", "[acrescimo:#,##0.00]", 9, true}, {"Desconto", "[desconto:#,##0.00]", 9, true}};
        // The caption and six blanks cover the seven text columns, so the three sums fall under
        // the last three of the ten.
        t.Summary = {{{"TOTAL", "", "", "", "", "", "", "[Sum(total_venda):#,##0.00]", "[Sum(acrescimo):#,##0.00]",
                       "[Sum(desconto):#,##0.00]"}}};
    }
    std::unique_ptr<TReport> rep = BuildTableReport(t);
    auto vendas = FonteRelatorio(qrVendas);
    // The report is given a plain pointer, so the source must stay alive until the report has been
    // prepared.
    rep->Source = vendas.get();
    // Declared outside the condition for the same reason: a source local to the block would be
    // gone before Prepare reads it.
    std::unique_ptr<TFonteDetalheRelatorio> itens;
    if (tipo == 1) {
        // Under each sale its items, with the product's code.
        itens = std::make_unique<TFonteDetalheRelatorio>(qrItens, *vendas, "ven_001", "ven_001");
        // The sub-report hangs from the band named "detalhe". The result of FindBand is
        // dereferenced at once, so BuildTableReport has to create a band of that name. The item
        // source is tied to the sales source by ven_001 on both sides, which selects the items of
        // the sale being printed.
        AddTableSubReport(*rep, *rep->FindBand("detalhe"),
                          {{"Produto", "[mat_004] - [descricao]", 50}, {"Qtde.", "[ite_002:#,##0.000]", 10, true},
                           {"V. Unit.", "[ite_003:#,##0.00]", 10, true}, {"Desconto", "[desconto:#,##0.00]", 10, true},
                           {"Acréscimo", "[acrescimo:#,##0.00]", 10, true}, {"Total", "[ite_005:#,##0.00]", 10, true}},
                          itens.get(), 60);
    }
    // The engine is called directly instead of through PreparaListagem, which leaves room to add
    // the sub-report between building the report and preparing it.
    VisualizaRelatorio(this, TReportEngine().Prepare(*rep));
    return true;
}

}  // namespace vantre
