/*
 * Offers the stock reports on one screen and sends the chosen one to a preview or to an Excel
 * file. The index of cbRelatorio is the report's number throughout: it decides which filter groups
 * are enabled, which query runs and which layout is used. btImprimirClick drives the work:
 * AbreRelatorio gathers the fields through Filtro and opens qrRelatorio, and then either the
 * export or PreparaRelatorio reads the rows from that same query. PreparaRelatorio therefore needs
 * a successful AbreRelatorio before it, with the same report still selected.
 */
#include "catalog/uRelatorioEstoque.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "report/ReportEngine.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/CamposPeriodo.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uRegistroCadastro.h"
#include "shell/tools/ArquivosExportacao.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Passes the length explicitly, so the text is not searched for a terminating zero.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// The argument relatorio is the report selected at the start; a number out of range selects the
// first one.
TfrmRelatorioEstoque::TfrmRelatorioEstoque(QWidget* owner, int relatorio) : TfrmModelo(owner) {
    setObjectName("frmRelatorioEstoque");
    setWindowTitle("Relatórios de estoque");
    auto* g = new QGridLayout(pnPrincipal);
    cbRelatorio = new QComboBox(pnPrincipal);
    cbRelatorio->setObjectName("cbRelatorio");
    // Filled before the signal is connected further down, because the first item added already
    // changes the current index and would call cbRelatorioChange with most fields not yet created.
    for (const auto& nome : NomesRelatoriosEstoque()) cbRelatorio->addItem(Q(nome));
    g->addWidget(new QLabel("Relatório", pnPrincipal), 0, 0);
    g->addWidget(cbRelatorio, 0, 1, 1, 3);
    CriaCamposPeriodo(pnPrincipal, g, 1, 0, dtpDataInicial, dtpDataFinal);

    gbCategoria = new QGroupBox("Categoria", pnPrincipal);
    gbCategoria->setObjectName("gbCategoria");
    auto* hc = new QHBoxLayout(gbCategoria);
    ckTodasCategoria = new QRadioButton("Todas", gbCategoria);
    ckTodasCategoria->setObjectName("ckTodasCategoria");
    ckCategoria = new QRadioButton(gbCategoria);
    ckCategoria->setObjectName("ckCategoria");
    cbCategoria = new QComboBox(gbCategoria);
    cbCategoria->setObjectName("cbCategoria");
    hc->addWidget(ckTodasCategoria);
    hc->addWidget(ckCategoria);
    hc->addWidget(cbCategoria, 1);
    g->addWidget(gbCategoria, 2, 0, 1, 4);

    gbMovimento = new QGroupBox("Dados do Movimento", pnPrincipal);
    gbMovimento->setObjectName("gbMovimento");
    auto* hm = new QGridLayout(gbMovimento);
    // Each option pairs its caption with the value that Valor() returns; the empty value stands
    // for no restriction by type.
    rgTipoMovimento = new TRadioGroup("", {{"Todos", ""}, {"Entrada", "E"}, {"Saída", "S"}}, 3, gbMovimento);
    rgTipoMovimento->setObjectName("rgTipoMovimento");
    edCodFornecedor = new QLineEdit(gbMovimento);
    edCodFornecedor->setObjectName("edCodFornecedor");
    edCodFornecedor->setMaxLength(10);
    edCodFornecedor->setFixedWidth(90);
    btBuscaFornecedor = new QPushButton("...", gbMovimento);
    btBuscaFornecedor->setObjectName("btBuscaFornecedor");
    btBuscaFornecedor->setAutoDefault(false);
    lbFornecedor = new QLabel(gbMovimento);
    lbFornecedor->setObjectName("lbFornecedor");
    hm->addWidget(rgTipoMovimento, 0, 0, 1, 4);
    hm->addWidget(new QLabel("Fornecedor", gbMovimento), 1, 0);
    hm->addWidget(edCodFornecedor, 1, 1);
    hm->addWidget(btBuscaFornecedor, 1, 2);
    hm->addWidget(lbFornecedor, 1, 3);
    hm->setColumnStretch(3, 1);
    g->addWidget(gbMovimento, 3, 0, 1, 4);

    gbSetor = new QGroupBox("Setor", pnPrincipal);
    gbSetor->setObjectName("gbSetor");
    auto* hs = new QHBoxLayout(gbSetor);
    ckTodosSetor = new QRadioButton("Todos", gbSetor);
    ckTodosSetor->setObjectName("ckTodosSetor");
    ckSetor = new QRadioButton(gbSetor);
    ckSetor->setObjectName("ckSetor");
    cbSetor = new QComboBox(gbSetor);
    cbSetor->setObjectName("cbSetor");
    hs->addWidget(ckTodosSetor);
    hs->addWidget(ckSetor);
    hs->addWidget(cbSetor, 1);
    g->addWidget(gbSetor, 4, 0, 1, 2);

    // Filtro takes the position of the option and not its value, so the order counts: "Negativo"
    // gives 1. Both happen to be the same numbers and should stay so.
    rgSituacoes = new TRadioGroup("Situação de Estoque", {{"Positivo", "0"}, {"Negativo", "1"}, {"Zerado", "2"}}, 3,
                                  pnPrincipal);
    rgSituacoes->setObjectName("rgSituacoes");
    g->addWidget(rgSituacoes, 4, 2, 1, 2);
    rgTipoGeracaoRelatorio = new TRadioGroup("Tipo de Geração do Relatório",
                                             {{"Impressão", "I"}, {"Arquivo Excel", "X"}}, 2, pnPrincipal);
    rgTipoGeracaoRelatorio->setObjectName("rgTipoGeracaoRelatorio");
    g->addWidget(rgTipoGeracaoRelatorio, 5, 0, 1, 4);
    g->setRowStretch(6, 1);

    btSair = AdicionaBotao("btSair", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "Imprimir");
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btImprimirClick(); }); });
    connect(btBuscaFornecedor, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaFornecedorClick(); }); });
    connect(edCodFornecedor, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodFornecedorExit(); }); });
    connect(cbRelatorio, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { RunGuarded([this] { cbRelatorioChange(); }); });

    PreencheListaSQL(cbCategoria, "select cat_001, cat_002 from categoria where emp_001 = :emp order by cat_002",
                     {ProjetoAtual().iEmp});
    PreencheListaSQL(cbSetor, "select id_setor, descricao from setor_estoque where id_empresa = :emp order by id_setor",
                     {ProjetoAtual().iEmp});
    if (cbCategoria->count() > 0) cbCategoria->setCurrentIndex(0);
    if (cbSetor->count() > 0) cbSetor->setCurrentIndex(0);
    ckTodasCategoria->setChecked(true);
    ckTodosSetor->setChecked(true);
    rgTipoMovimento->DefineValor("");
    rgTipoGeracaoRelatorio->DefineValor("I");
    rgSituacoes->DefineValor("0");
    cod_fornecedor_filtro = 0;
    // The signals are held back so that the groups are set up exactly once, by the direct call
    // below. That call is needed in any case, since choosing the index that is already current
    // sends no signal.
    cbRelatorio->blockSignals(true);
    cbRelatorio->setCurrentIndex(relatorio >= 0 && relatorio < kQuantidadeRelatoriosEstoque ? relatorio : 0);
    cbRelatorio->blockSignals(false);
    cbRelatorioChange();
    resize(640, 520);
    setMinimumSize(640, 520);
}

void TfrmRelatorioEstoque::cbRelatorioChange() {
    const int r = cbRelatorio->currentIndex();
    // If the screen opens with this report, the groups therefore keep the enabled state they were
    // created with.
    if (r == reFiscal) return;  // the groups stay as they were
    const bool categoria = r == reEstoqueAtual || r == reIngredientes || r == reResumido || r == reMinimo ||
                           r == rePrecoVenda || r == reInventario || r == reSituacoes;
    const bool movimento = r == reMovimento || r == reMovimentoDetalhado || r == reNotasEntrada;
    gbCategoria->setEnabled(categoria);
    gbMovimento->setEnabled(movimento);
    // Enabling it has no effect while gbMovimento is disabled, as Qt keeps the children of a
    // disabled widget disabled. So this line only makes a difference for the movement reports,
    // where reNotasEntrada has no choice of type.
    rgTipoMovimento->setEnabled(r != reNotasEntrada);
    // The dates lie outside gbMovimento, directly on the panel, and have to be switched
    // separately.
    dtpDataInicial->setEnabled(movimento);
    dtpDataFinal->setEnabled(movimento);
    gbSetor->setEnabled(r == reSetorProduto || r == reSetorComposicao);
    rgSituacoes->setEnabled(r == reSituacoes);
}

// Turns the typed code into cod_fornecedor_filtro and shows the supplier's name. An empty field
// means all suppliers and gives 0 without a message. Text that is no number, such as "abc", also
// becomes 0 but is rejected below, as are negative codes and suppliers of another company.
void TfrmRelatorioEstoque::edCodFornecedorExit() {
    const std::string texto = Trim(edCodFornecedor->text().toStdString());
    int codigo = 0;
    if (texto.empty() || !TryStrToInt(texto, codigo)) codigo = 0;
    // Set before the lookup and put back to 0 if it fails, so a rejected code does not stay behind
    // as a filter.
    cod_fornecedor_filtro = codigo;
    if (texto.empty()) {
        lbFornecedor->clear();
        return;
    }
    std::string nome;
    if (codigo > 0 && BuscaValorString(nome,
                                       "select razao_social from fornecedor where id_fornecedor = :id and"
                                       " id_empresa = :emp",
                                       {codigo, ProjetoAtual().iEmp}, "Fornecedor", true)) {
        lbFornecedor->setText(Q(nome));
        return;
    }
    // Only codes that were never looked up get this message; for a positive code the lookup itself
    // was given the caption "Fornecedor".
    if (codigo <= 0) MessageBox("Fornecedor não encontrada(o)!", "Atenção", DialogIcon::Warning);
    lbFornecedor->clear();
    cod_fornecedor_filtro = 0;
    edCodFornecedor->setFocus();
}

void TfrmRelatorioEstoque::btBuscaFornecedorClick() {
    Variant valor;
    if (!PesquisaRegistro(this,
                          "select id_fornecedor, nome_fantasia, razao_social, coalesce(cnpj, cpf) as cnpj,"
                          " cast(fn_situacoes(id_situacao) as varchar(100)) as status from fornecedor",
                          {0, 1, 2, 3, 4}, {"Código", "Nome Fantasia", "Razão social", "CNPJ", "Status"}, 0, 1,
                          "id_empresa = " + std::to_string(ProjetoAtual().iEmp), valor))
        return;
    // setText does not send editingFinished, so the handler is called by hand. It reads the code
    // back from the field and fills both the filter and the name, just as for a typed code.
    edCodFornecedor->setText(Q(valor.AsString()));
    edCodFornecedorExit();
}

FiltroRelatorioEstoque TfrmRelatorioEstoque::Filtro() const {
    FiltroRelatorioEstoque f;
    f.id_empresa = ProjetoAtual().iEmp;
    f.inicio = dtpDataInicial->Date();
    f.fim = dtpDataFinal->Date();
    if (ckCategoria->isChecked() && cbCategoria->currentIndex() >= 0) {
        f.id_categoria = cbCategoria->currentData().toString().toInt();
        f.categoria = cbCategoria->currentText().toStdString();
    }
    f.tipo_movimento = rgTipoMovimento->Valor();
    // The text is checked again because cod_fornecedor_filtro changes only when the field is left;
    // an emptied field must give no supplier, whatever was stored before.
    f.id_fornecedor = Trim(edCodFornecedor->text().toStdString()).empty() ? 0 : cod_fornecedor_filtro;
    if (ckSetor->isChecked() && cbSetor->currentIndex() >= 0) f.id_setor = cbSetor->currentData().toString().toInt();
    // Without a selected option the index is -1, which counts as the first one, "Positivo".
    f.situacao = std::max(0, rgSituacoes->Indice());
    return f;
}

// Returns true with qrRelatorio open and holding rows, and false when there is nothing to print.
// Only the two movement reports insist on valid dates here, although reNotasEntrada has the date
// fields enabled as well.
bool TfrmRelatorioEstoque::AbreRelatorio() {
    const int r = cbRelatorio->currentIndex();
    if ((r == reMovimento || r == reMovimentoDetalhado) && (!dtpDataInicial->IsValid() || !dtpDataFinal->IsValid())) {
        MessageBox("Informe as datas de início e fim do período!", "Atenção", DialogIcon::Warning);
        return false;
    }
    const ConsultaRelatorioEstoque c = ConsultaRelatorio(r, Filtro());
    if (AbreConsultaRelatorio(qrRelatorio, c)) return true;
    // These two reports end without a message when there are no rows; the caller just gets false.
    if (r != reNotasEntrada && r != rePrecoVenda)
        MessageBox("Sem dados para os critérios selecionados!", "Atenção", DialogIcon::Information);
    return false;
}

TPreparedReport TfrmRelatorioEstoque::PreparaRelatorio() {
    const int r = cbRelatorio->currentIndex();
    std::unique_ptr<TReport> rep = ModeloRelatorioEstoque(r);
    // sPeriodo is set in both branches, so the layout finds the variable defined even for a report
    // without a period.
    if (r == reMovimento || r == reMovimentoDetalhado)
        rep->SetVariable("sPeriodo", "Período: " + FormatDateTime("dd/mm/yyyy", dtpDataInicial->Date()) + " a " +
                                         FormatDateTime("dd/mm/yyyy", dtpDataFinal->Date()));
    else
        rep->SetVariable("sPeriodo", "");
    auto linhas = FonteRelatorio(qrRelatorio);
    // Source is a plain pointer, while linhas owns the rows. linhas must live until Prepare has
    // returned, so it cannot be shortened to a temporary in this line.
    rep->Source = linhas.get();
    return TReportEngine().Prepare(*rep);
}

// True means that the report was exported or shown; false means no rows, invalid dates or no file
// name given.
bool TfrmRelatorioEstoque::btImprimirClick() {
    if (!AbreRelatorio()) return false;
    if (rgTipoGeracaoRelatorio->Valor() == "X") {
        // With no function set to ask for the file name, the export is left to ExportaXLSX.
        if (!PedeArquivoXLSX) {
            ExportaXLSX(qrRelatorio, false);
            return true;
        }
        std::string arquivo = PedeArquivoXLSX();
        if (arquivo.empty()) return false;
        // The length is tested first because size() - 5 would wrap around for a shorter name and
        // substr would throw. "estoque" becomes "estoque.xlsx", "estoque.XLSX" stays as it is, and
        // "estoque.xls" becomes "estoque.xls.xlsx".
        if (arquivo.size() < 5 || LowerCase(arquivo.substr(arquivo.size() - 5)) != ".xlsx") arquivo += ".xlsx";
        GravaXLSX(qrRelatorio, arquivo);
        return true;
    }
    TPreparedReport preparado = PreparaRelatorio();
    // When MostraRelatorio is set it receives the prepared report in place of the preview window.
    if (MostraRelatorio) {
        MostraRelatorio(preparado);
        return true;
    }
    // The report is moved into the preview, so preparado must not be used after this line.
    TfrmVisualizaRelatorio preview(std::move(preparado), this);
    preview.setObjectName("TfrmVisualizaRelatorio");
    ExibeModal(preview, "TfrmVisualizaRelatorio");
    return true;
}

}  // namespace vantre
