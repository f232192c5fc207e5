/*
 * Runs the sales reports, from a screen or by direct call. The table from RelatoriosVendas()
 * drives the screen: its order fills the list, so the list index is also the report number that
 * picks the filters, the period rule and the query. Choosing a report enables its filters;
 * printing gathers the controls through Filtro() into one FiltroRelatorioVendas, prepares the
 * report and previews it, or shows a box when there are no rows. Code fields are resolved when
 * left, and the search buttons fill a field and then run that same step. The two free functions
 * can write a PDF instead of previewing.
 */
#include "finance/uRelatorioVendas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "report/ReportRender.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/BuscaDescricaoCodigo.h"
#include "shell/forms/CamposPeriodo.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/CliqueGuardado.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// An invalid date, such as a default QDate, gives a default TDateTime, so EncodeDate is not called
// with zero parts.
TDateTime Dia(const QDate& d) { return d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : TDateTime(); }

// Writes the report as a PDF file (its folder made when missing, an existing file replaced) or
// previews it.
void EntregaRelatorio(TPreparedReport r, bool exporta_pdf, const std::string& caminho_pdf, QWidget* owner,
                      const std::string& fila = {}) {
    if (exporta_pdf) {
        const std::filesystem::path p(caminho_pdf);
        // A bare name such as "vendas.pdf" has no parent, so the folder step is skipped;
        // "a/b/vendas.pdf" makes both a and b first.
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        SaveReportPDF(r, caminho_pdf);
        return;
    }
    // Only the preview uses the owner and the printer queue; the PDF branch has already returned.
    VisualizaRelatorio(owner, std::move(r), fila);
}

// No validator is set, so letters can be typed, and whoever reads the field has to deal with text
// that is not a number.
QLineEdit* Codigo(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(10);
    e->setFixedWidth(80);
    return e;
}

QPushButton* Busca(QWidget* pai, const char* nome) {
    auto* b = new QPushButton("...", pai);
    b->setObjectName(nome);
    // Enter in a code field must finish that field, not open the search.
    b->setAutoDefault(false);
    b->setFixedWidth(30);
    return b;
}

// The search dialog over the columns of `sql` (those of the company in `coluna_empresa`, when
// named); the first column of the row chosen goes into `edit`. False when cancelled.
bool PesquisaCodigo(QWidget* owner, QLineEdit* edit, const std::string& sql, const std::vector<std::string>& captions,
                    const std::string& coluna_empresa) {
    std::vector<int> colunas;
    // One column index per caption, from 0, so the captions must follow the select list: three
    // captions show columns 0, 1 and 2.
    for (size_t i = 0; i < captions.size(); ++i) colunas.push_back(int(i));
    Variant v;
    // Company 3 with the column id_empresa gives " id_empresa=3". The number is an int from the
    // project, not typed text, which is why it can be joined into the statement.
    const std::string filtro =
        coluna_empresa.empty() ? std::string() : " " + coluna_empresa + "=" + std::to_string(ProjetoAtual().iEmp);
    // Cancelling returns before the field is touched, so the earlier code stays.
    if (!PesquisaRegistro(owner, sql, colunas, captions, 0, 1, filtro, v)) return false;
    // setText does not emit editingFinished, so the caller must run the field's exit handler
    // itself to refresh the name and the stored number.
    edit->setText(QString::fromStdString(v.AsString()));
    return true;
}

QLabel* Nome(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    return l;
}

// A titled box of a code, its search button and the name found.
QGroupBox* GrupoCodigo(QWidget* pai, const char* titulo, const char* nome, QLineEdit*& edit, const char* nome_edit,
                       QPushButton*& busca, const char* nome_busca, QLabel*& label, const char* nome_label) {
    auto* grupo = new QGroupBox(titulo, pai);
    grupo->setObjectName(nome);
    auto* h = new QHBoxLayout(grupo);
    // The three controls are children of the box, so enabling or disabling the box does the same
    // to all of them. The pointers go back through the reference parameters into the form's
    // members.
    edit = Codigo(grupo, nome_edit);
    busca = Busca(grupo, nome_busca);
    label = Nome(grupo, nome_label);
    h->addWidget(edit);
    h->addWidget(busca);
    h->addWidget(label, 1);
    return grupo;
}

}  // namespace

bool GeraRelatorioCFe(int indice_rel, TDateTime data_inicial, TDateTime data_final, const std::string& tipo_fiscal,
                      bool exporta_pdf, const std::string& caminho_pdf, const std::string& cfop_rep, int cod_cliente,
                      QWidget* owner) {
    // Only the period, fiscal type, CFOP and customer are filled in; the rest of the filter keeps
    // its defaults, whatever the screen shows.
    FiltroRelatorioVendas f;
    f.inicio = data_inicial;
    f.fim = data_final;
    f.tipo_fiscal = tipo_fiscal;
    f.cfop = cfop_rep.empty() ? "0" : cfop_rep;
    f.cod_cliente = cod_cliente;
    // The sale lists take any index of theirs; every other index lists the outgoing NF-e.
    const std::string tipo = TipoFiscalRelatorio(indice_rel);
    // The type tested is the one belonging to the index, not the tipo_fiscal argument, which only
    // goes into the filter. An index whose type is "NFe", or that has none, becomes rvNFeSaida,
    // except rvNFeSaidaCanceladas, which is kept.
    const int indice = !tipo.empty() && tipo != "NFe" ? indice_rel : (indice_rel == rvNFeSaidaCanceladas ? indice_rel
                                                                                                          : rvNFeSaida);
    TPreparedReport r;
    if (!PreparaRelatorioVenda(indice, f, r)) return false;
    EntregaRelatorio(std::move(r), exporta_pdf, caminho_pdf, owner);
    return true;
}

// The period is the only limit; every other filter field keeps its default.
bool GeraRelatorioResumoFinanceiro(TDateTime data_inicial, TDateTime data_final, bool exporta_pdf,
                                   const std::string& caminho_pdf, QWidget* owner) {
    FiltroRelatorioVendas f;
    f.inicio = data_inicial;
    f.fim = data_final;
    TPreparedReport r;
    if (!PreparaRelatorioVenda(rvResumoFinanceiro, f, r)) return false;
    EntregaRelatorio(std::move(r), exporta_pdf, caminho_pdf, owner);
    return true;
}

TfrmRelatorioVendas::TfrmRelatorioVendas(QWidget* owner, int i_relatorio) : TfrmModelo(owner) {
    setObjectName("frmRelatorioVendas");
    setWindowTitle("Relatórios");
    auto* g = new QGridLayout(pnPrincipal);
    cbRelatorio = new QComboBox(pnPrincipal);
    cbRelatorio->setObjectName("cbRelatorio");
    // Items are added in table order without sorting. Sorting or skipping one would make
    // currentIndex() point at another report's entry.
    for (const auto& r : RelatoriosVendas()) cbRelatorio->addItem(QString::fromStdString(r.caption));
    g->addWidget(new QLabel("Relatório", pnPrincipal), 0, 0);
    g->addWidget(cbRelatorio, 0, 1, 1, 3);
    CriaCamposPeriodo(pnPrincipal, g, 1, 0, dtpDataInicial, dtpDataFinal);

    // Each pair is a caption and the value Valor() returns. "B" is the counter here and the
    // receipt printer in the next group; the two are read separately.
    rgFiltro = new TRadioGroup("Filtrar por",
                               {{"Todos", ""}, {"Mesa", "M"}, {"Delivery", "D"}, {"Balcão", "B"}, {"Comanda", "C"},
                                {"PDV", "P"}},
                               3, pnPrincipal);
    rgFiltro->setObjectName("rgFiltro");
    g->addWidget(rgFiltro, 2, 0, 1, 4);
    rgImpressora = new TRadioGroup("Impressora", {{"Gráfica A4", "A4"}, {"Térmica (bobina)", "B"}}, 2, pnPrincipal);
    rgImpressora->setObjectName("rgImpressora");
    g->addWidget(rgImpressora, 3, 0, 1, 4);

    // A caption and its list in a row of the grid.
    auto lista = [&](int linha, const char* caption, const char* nome_label, QLabel*& label, const char* nome,
                     QComboBox*& combo) {
        label = new QLabel(QString::fromUtf8(caption), pnPrincipal);
        label->setObjectName(nome_label);
        combo = new QComboBox(pnPrincipal);
        combo->setObjectName(nome);
        g->addWidget(label, linha, 0);
        g->addWidget(combo, linha, 1, 1, 3);
    };
    lista(4, "Categoria", "lbCategoria", lbCategoria, "cbFiltroCategoria", cbFiltroCategoria);
    lista(5, "Situação", "lbSituacao", lbSituacao, "cbFiltroSituacao", cbFiltroSituacao);

    gbFiltroNFe = new QGroupBox("Filtro NFe", pnPrincipal);
    gbFiltroNFe->setObjectName("gbFiltroNFe");
    auto* gn = new QGridLayout(gbFiltroNFe);
    edCodCliente = Codigo(gbFiltroNFe, "edCodCliente");
    btBuscaCliente = Busca(gbFiltroNFe, "btBuscaCliente");
    lbCliente = Nome(gbFiltroNFe, "lbCliente");
    edCFOP = Codigo(gbFiltroNFe, "edCFOP");
    // Replaces the limit of 10 set by Codigo, since a CFOP has four digits.
    edCFOP->setMaxLength(4);
    btBuscaCFOP = Busca(gbFiltroNFe, "btBuscaCFOP");
    lbCFOP = Nome(gbFiltroNFe, "lbCFOP");
    gn->addWidget(new QLabel("Cliente", gbFiltroNFe), 0, 0);
    gn->addWidget(edCodCliente, 0, 1);
    gn->addWidget(btBuscaCliente, 0, 2);
    gn->addWidget(lbCliente, 0, 3);
    gn->addWidget(new QLabel("CFOP", gbFiltroNFe), 1, 0);
    gn->addWidget(edCFOP, 1, 1);
    gn->addWidget(btBuscaCFOP, 1, 2);
    gn->addWidget(lbCFOP, 1, 3);
    gn->setColumnStretch(3, 1);
    g->addWidget(gbFiltroNFe, 6, 0, 1, 4);

    gbFornecedor = GrupoCodigo(pnPrincipal, "Fornecedor", "gbFornecedor", edCodigofornecedor, "edCodigofornecedor",
                               btBuscafornecedor, "btBuscafornecedor", lblFornecedor, "lblFornecedor");
    g->addWidget(gbFornecedor, 7, 0, 1, 4);
    gbCliente = GrupoCodigo(pnPrincipal, "Cliente", "gbCliente", edCodigoCliente, "edCodigoCliente", btBuscaClienteVenda,
                            "btBuscaClienteVenda", lblCliente, "lblCliente");
    g->addWidget(gbCliente, 8, 0, 1, 4);
    g->setRowStretch(9, 1);

    btCancelar = AdicionaBotao("btCancelar", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "Imprimir");
    LigarClique(btImprimir, this, &TfrmRelatorioVendas::btImprimirClick);
    LigarClique(btCancelar, this, &TfrmRelatorioVendas::btCancelarClick);
    LigarClique(btBuscaCliente, this, &TfrmRelatorioVendas::acBuscaClienteExecute);
    LigarClique(btBuscaCFOP, this, &TfrmRelatorioVendas::acBuscaCFOPExecute);
    LigarClique(btBuscafornecedor, this, &TfrmRelatorioVendas::acBuscafornecedorExecute);
    LigarClique(btBuscaClienteVenda, this, &TfrmRelatorioVendas::acClienteExecute);
    // Connects a code field to its exit handler, run through RunGuarded so that an exception, from
    // a failed query for instance, does not reach Qt's event loop.
    auto sair = [this](QLineEdit* e, void (TfrmRelatorioVendas::*h)()) {
        connect(e, &QLineEdit::editingFinished, this, [this, h] { RunGuarded([this, h] { (this->*h)(); }); });
    };
    sair(edCodCliente, &TfrmRelatorioVendas::edCodClienteExit);
    sair(edCFOP, &TfrmRelatorioVendas::edCFOPExit);
    sair(edCodigofornecedor, &TfrmRelatorioVendas::edCodigofornecedorExit);
    sair(edCodigoCliente, &TfrmRelatorioVendas::edCodigoClienteExit);

    PreencheListaSQL(cbFiltroCategoria, "select cat_001, cat_002 from categoria where emp_001 = :emp order by cat_001",
                     {ProjetoAtual().iEmp});
    // Added after the categories so that it heads the list. Its invalid QVariant is what Filtro()
    // turns into category 0.
    cbFiltroCategoria->insertItem(0, "(TODAS)", QVariant());
    // Inserting ahead of a selected item moves the selection along with that item, so the first
    // entry is chosen explicitly.
    cbFiltroCategoria->setCurrentIndex(0);
    rgFiltro->DefineValor("");
    rgImpressora->DefineValor("A4");
    // A number outside the list, such as -1 or one equal to the count, opens the first report.
    cbRelatorio->setCurrentIndex(i_relatorio >= 0 && i_relatorio < cbRelatorio->count() ? i_relatorio : 0);
    // Connected after the first selection, so the handler does not run halfway. The direct call
    // below is needed anyway, as choosing the index already current emits no signal.
    connect(cbRelatorio, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { RunGuarded([this] { cbRelatorioChange(); }); });
    cbRelatorioChange();
    setMinimumSize(530, 630);
    resize(530, 630);
}

void TfrmRelatorioVendas::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // Qt sends a show event each time the window appears again. Without this flag, reopening it
    // would replace the dates the user chose with the current month.
    if (mostrado_) return;
    mostrado_ = true;
    PeriodoMesAtual(dtpDataInicial, dtpDataFinal);
    cbRelatorioChange();
}

void TfrmRelatorioVendas::cbRelatorioChange() {
    const int r = cbRelatorio->currentIndex();
    // With nothing selected the index is -1: the table is not read, every filter is off and the
    // period stays enabled.
    const unsigned filtros = r >= 0 ? RelatoriosVendas()[size_t(r)].filtros : 0u;
    rgFiltro->setEnabled(filtros & frTipoVenda);
    // The printer choice is tied to these four reports by number, not by a flag in the table, so a
    // new receipt-printer report must be added here too.
    rgImpressora->setEnabled(r == rvProdutosVendidos || r == rvProdutosVendidosData || r == rvProdutosCancelados ||
                             r == rvTaxasServicos);
    lbCategoria->setEnabled(filtros & frCategoria);
    cbFiltroCategoria->setEnabled(filtros & frCategoria);
    gbFiltroNFe->setEnabled(filtros & frNFe);
    gbFornecedor->setEnabled(filtros & frFornecedor);
    gbCliente->setEnabled(filtros & frCliente);
    const bool situacao = filtros & frSituacao;
    // Status is hidden when it does not apply, unlike the other filters, which are only disabled.
    lbSituacao->setVisible(situacao);
    cbFiltroSituacao->setVisible(situacao);
    if (situacao) {
        // The captions differ between payables and receivables, but the positions must agree
        // because Filtro() passes the index: "Pagas" and "Recebidas" are both 2. Rebuilding the
        // list also resets the choice to "Todas", index 4.
        cbFiltroSituacao->clear();
        if (r == rvContasPagar)
            cbFiltroSituacao->addItems({"Não Pagas", "Vencidas", "Pagas", "Canceladas", "Todas"});
        else
            cbFiltroSituacao->addItems({"Não Recebidas", "Vencidas", "Recebidas", "Canceladas", "Todas"});
        cbFiltroSituacao->setCurrentIndex(4);
    }
    const bool periodo = r < 0 || RelatoriosVendas()[size_t(r)].periodo;
    dtpDataInicial->setEnabled(periodo);
    dtpDataFinal->setEnabled(periodo);
}

// Reads the controls whether or not they are enabled. The supplier, customer and CFOP come from
// the numbers stored by the lookups, not from the text in the fields.
FiltroRelatorioVendas TfrmRelatorioVendas::Filtro() const {
    FiltroRelatorioVendas f;
    f.inicio = dtpDataInicial->Date();
    f.fim = dtpDataFinal->Date();
    f.tipo_venda = rgFiltro->Valor();
    f.id_categoria = cbFiltroCategoria->currentData().isValid() ? cbFiltroCategoria->currentData().toInt() : 0;
    f.id_fornecedor = cod_fornecedor;
    f.cod_cliente = cod_cliente;
    // The filter holds the CFOP as text: 5102 becomes "5102", and no CFOP becomes "0".
    f.cfop = cfop > 0 ? std::to_string(cfop) : "0";
    // The status list stays empty until a report that uses it is chosen. Its index is then -1, and
    // 4, the position of "Todas", is sent instead.
    f.situacao = cbFiltroSituacao->currentIndex() >= 0 ? cbFiltroSituacao->currentIndex() : 4;
    f.agora = Clock::Now();
    f.bobina = rgImpressora->Valor() == "B";
    return f;
}

bool TfrmRelatorioVendas::btImprimirClick() {
    const int r = cbRelatorio->currentIndex();
    if (r < 0) return false;
    const InfoRelatorioVenda& info = RelatoriosVendas()[size_t(r)];
    // Reads the supplier again from the field, since the exit handler may not have settled it. " 7
    // " gives 7, an empty field gives 0 and "12a" is refused with the focus put back. This must
    // come before Filtro(), which copies cod_fornecedor.
    if (r == rvProdutosFornecedor) {
        const std::string codigo = Trim(edCodigofornecedor->text().toStdString());
        int numero = 0;
        if (!codigo.empty() && !TryStrToInt(codigo, numero)) {
            MessageBox("Fornecedor inválido, Por favor informe um fornecedor válido", "Atenção", DialogIcon::Information);
            edCodigofornecedor->setFocus();
            return false;
        }
        cod_fornecedor = codigo.empty() ? 0 : numero;
    }
    const FiltroRelatorioVendas f = Filtro();
    if (!TipoFiscalRelatorio(r).empty()) {
        // The qualified name is needed: unqualified, it would find the member function of the same
        // name, which takes QDate and QString.
        const bool mostrado = vantre::GeraRelatorioCFe(r, f.inicio, f.fim, TipoFiscalRelatorio(r), false, {}, f.cfop,
                                                       cod_cliente, this);
        if (!mostrado) MessageBox(kSemDadosPeriodo, "Atenção", DialogIcon::Information);
        return mostrado;
    }
    TPreparedReport rel;
    if (!PreparaRelatorioVenda(r, f, rel)) {
        MessageBox(info.sem_dados_periodo ? kSemDadosPeriodo : kSemDados, "Atenção", DialogIcon::Information);
        return false;
    }
    // The cash register's printer is looked up only when RelatorioNaBobina accepts both the report
    // and the choices made.
    VisualizaRelatorio(this, std::move(rel),
                       RelatorioNaBobina(r, f) ? Trim(LerTextoExato("CAMIMPCAIXA", ArquivoConfiguracao(), "")) : "");
    return true;
}

void TfrmRelatorioVendas::btCancelarClick() { reject(); }

// Takes Qt types so that it can be invoked by name through the meta-object system, then converts
// them for the free function. The customer is not a parameter: it is whatever cod_cliente the form
// holds.
bool TfrmRelatorioVendas::GeraRelatorioCFe(int indice_rel, const QDate& data_inicial, const QDate& data_final,
                                           const QString& tipo_fiscal, bool exporta_pdf, const QString& caminho_pdf,
                                           const QString& cfop_rep) {
    return vantre::GeraRelatorioCFe(indice_rel, Dia(data_inicial), Dia(data_final), tipo_fiscal.toStdString(),
                                    exporta_pdf, caminho_pdf.toStdString(), cfop_rep.toStdString(), cod_cliente, this);
}

// Unlike the call above, this takes its period from the date fields, so a caller that never shows
// the screen must run DefinePeriodo first.
bool TfrmRelatorioVendas::GeraRelatorioResumoFinanceiro(bool exporta_pdf, const QString& caminho_pdf) {
    return vantre::GeraRelatorioResumoFinanceiro(dtpDataInicial->Date(), dtpDataFinal->Date(), exporta_pdf,
                                                 caminho_pdf.toStdString(), this);
}

void TfrmRelatorioVendas::DefinePeriodo(const QDate& inicio, const QDate& fim) {
    // Setting the flag before the first show also skips the cbRelatorioChange there, which the
    // constructor has already run once.
    mostrado_ = true;  // the period given stays when the screen is shown
    dtpDataInicial->SetDate(Dia(inicio));
    dtpDataFinal->SetDate(Dia(fim));
}

// ---- lookups ----

void TfrmRelatorioVendas::edCodClienteExit() { SaiCodigoCliente(cod_cliente, edCodCliente, lbCliente); }

void TfrmRelatorioVendas::acBuscaClienteExecute() { PesquisaCodigoCliente(this, cod_cliente, edCodCliente, lbCliente); }

// Resolves the typed CFOP by its text. A known code shows its description and stores its number;
// an unknown one is wiped from the field; in both the unknown and the empty case the label is
// cleared and cfop returns to 0, so an old filter does not linger.
void TfrmRelatorioVendas::edCFOPExit() {
    const std::string codigo = Trim(edCFOP->text().toStdString());
    std::string descricao;
    if (!codigo.empty() &&
        BuscaValorString(descricao, "select cfop_descricao from cfop where cfop_codigo = :cfop", {codigo}, "", false)) {
        lbCFOP->setText(QString::fromStdString(descricao));
        int n = 0;
        // A code found in the table that is not a whole number still shows its description, but
        // leaves the filter at 0.
        cfop = TryStrToInt(codigo, n) ? n : 0;
        return;
    }
    if (!codigo.empty()) edCFOP->clear();
    lbCFOP->clear();
    cfop = 0;
}

void TfrmRelatorioVendas::acBuscaCFOPExecute() {
    if (PesquisaCodigo(this, edCFOP, " select cfop_codigo, cfop_descricao from cfop ", {"CFOP", "Descrição"}, "")) edCFOPExit();
}

// The company condition matches the one given to the search dialog below, so a supplier picked
// there can be found again here.
void TfrmRelatorioVendas::edCodigofornecedorExit() {
    BuscaDescricaoCodigo(cod_fornecedor, edCodigofornecedor, lblFornecedor,
                         "select nome_fantasia from fornecedor where id_fornecedor = :codigo and id_empresa = :emp",
                         {ProjetoAtual().iEmp}, "Fornecedor", false);
}

void TfrmRelatorioVendas::acBuscafornecedorExecute() {
    if (PesquisaCodigo(this, edCodigofornecedor, " select id_fornecedor, nome_fantasia, razao_social from fornecedor ",
                       {"Código", "Nome Fantasia", "Razão Social"}, "id_empresa"))
        edCodigofornecedorExit();
}

// Works on the same cod_cliente as the NF-e box, so the two customer fields do not hold separate
// choices. The lookup accepts only customers of the current company with sit_001 = 4.
void TfrmRelatorioVendas::edCodigoClienteExit() {
    BuscaDescricaoCodigo(cod_cliente, edCodigoCliente, lblCliente,
                         "select cli_002 from clientes where cli_001 = :codigo and emp_001 = :emp and sit_001 = 4",
                         {ProjetoAtual().iEmp}, "Cliente", false);
}

void TfrmRelatorioVendas::acClienteExecute() {
    // Captions pair with the selected columns by position, and cli_001 must stay first because
    // that value is put into the field and looked up again by the exit handler.
    if (PesquisaCodigo(this, edCodigoCliente, " select cli_001, cli_002, cep_003, cidade_desc from clientes ",
                       {"Código", "Nome Fantasia", "Bairro", "Cidade"}, "emp_001"))
        edCodigoClienteExit();
}

}  // namespace vantre
