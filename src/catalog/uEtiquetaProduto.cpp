/*
 * Prints price labels for ticked products through a template the operator picks. "Filtrar" builds
 * a query from the filter fields and loads its rows into the marked list; "Imprimir" checks the
 * template, copies the ticked rows into dbEtiqueta once per copy, and prepares the report from
 * them. The result goes to a preview or to a chosen printer. The list's rows and its ticks are
 * parallel, joined by row index. A run that stops early leaves the list as it was, while a
 * finished one closes it and empties the product and category filters.
 */
#include "catalog/uEtiquetaProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "catalog/BuscaProduto.h"
#include "report/ReportEngine.h"
#include "report/ReportPrinter.h"
#include "report/ReportTemplate.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/CliqueGuardado.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

constexpr const char* kAtencao = "Atenção";
// Used both to check a template and to bind the rows, so the name that was checked is the one that
// gets the data.
constexpr const char* kDataSet = "dbEtiqueta";
// A label template is a small file: anything bigger is no template.
constexpr size_t kTamanhoMaximo = 16u << 20;

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

void Aviso(const std::string& texto) { MessageBox(texto, kAtencao, DialogIcon::Information); }

// The text cut to the field's size (in characters).
std::string Corta(const std::string& texto, size_t tamanho) {
    // Counted in code points, not bytes, so an accented letter is never split: "Descrição" has 9
    // characters in 11 bytes, and cut to 8 it gives "Descriçã".
    const auto pontos = Utf8ToCodePoints(texto);
    if (pontos.size() <= tamanho) return texto;
    return CodePointsToUtf8(std::vector<char32_t>(pontos.begin(), pontos.begin() + long(tamanho)));
}

// Searches depth first: the set's own dataset name, then the subreports of its bands, at whatever
// depth. Letter case is ignored, and one match is enough.
bool LeEtiquetas(const TBandSet& bandas) {
    if (SameText(bandas.DataSetName, kDataSet)) return true;
    for (const auto& b : bandas.Bands)
        if (b->SubReport && LeEtiquetas(*b->SubReport)) return true;
    return false;
}

// Shortens a path for the messages: "Etiquetas/preco.fr3" gives "preco.fr3", and a name without a
// slash comes back whole.
std::string NomeArquivo(const std::string& arquivo) {
    const size_t barra = arquivo.find_last_of('/');
    return barra == std::string::npos ? arquivo : arquivo.substr(barra + 1);
}

}  // namespace

std::string ValorEtiqueta(double preco) { return "R$ " + FormatFloat("###,##0.00", preco); }

// Members are built in the order the header declares them: grdProdutos must stay ahead of lista,
// which takes the grid by reference, and lista ahead of qrProdutos and marcados, which refer to
// its members.
TfrmEtiquetaProduto::TfrmEtiquetaProduto(QWidget* owner)
    : TfrmModelo(owner),
      grdProdutos(new QTableWidget(pnPrincipal)),
      lista(*grdProdutos, {{"cod_ref", "Código"},
                           {"descricao", "Descrição"},
                           {"valor_venda", "Valor Venda", "#,##0.00"},
                           {"valor_venda2", "Valor Prazo", "#,##0.00"}}) {
    setObjectName("frmEtiquetaProduto");
    setWindowTitle("Etiqueta");
    auto* principal = new QHBoxLayout(pnPrincipal);
    auto* esquerda = new QVBoxLayout;
    principal->addLayout(esquerda, 1);
    auto* g = new QGridLayout;
    esquerda->addLayout(g);
    rbPorProduto = new QRadioButton("Por Produto", pnPrincipal);
    rbPorProduto->setObjectName("rbPorProduto");
    rbPorProduto->setChecked(true);
    // Both radio buttons have the same parent, so Qt unchecks one when the other is checked.
    rbPorCategoria = new QRadioButton("Por Categoria", pnPrincipal);
    rbPorCategoria->setObjectName("rbPorCategoria");
    edCodProduto = new QLineEdit(pnPrincipal);
    edCodProduto->setObjectName("edCodProduto");
    edCodProduto->setFixedWidth(140);
    btBuscaProduto = new QPushButton("...", pnPrincipal);
    btBuscaProduto->setObjectName("btBuscaProduto");
    // In a QDialog an auto-default button can be pressed by Enter typed in another field; this
    // turns that off.
    btBuscaProduto->setAutoDefault(false);
    lbProduto = new QLabel(pnPrincipal);
    lbProduto->setObjectName("lbProduto");
    cbCategoria = new QComboBox(pnPrincipal);
    cbCategoria->setObjectName("cbCategoria");
    cbCategoria->setMinimumWidth(220);
    ckAtivos = new QCheckBox("Somente Ativos", pnPrincipal);
    ckAtivos->setObjectName("ckAtivos");
    ckAtivos->setChecked(true);
    edCopias = new QSpinBox(pnPrincipal);
    edCopias->setObjectName("edCopias");
    // The minimum of 1 means a ticked product always gives at least one label row.
    edCopias->setRange(1, 1000);
    edCopias->setValue(1);
    ckTela = new QCheckBox("Visualizar", pnPrincipal);
    ckTela->setObjectName("ckTela");
    ckTela->setChecked(true);
    btFiltrar = new QPushButton("Filtrar", pnPrincipal);
    btFiltrar->setObjectName("btFiltrar");
    btFiltrar->setAutoDefault(false);
    auto* linhaProduto = new QHBoxLayout;
    linhaProduto->addWidget(new QLabel("Produto:", pnPrincipal));
    linhaProduto->addWidget(edCodProduto);
    linhaProduto->addWidget(btBuscaProduto);
    linhaProduto->addWidget(lbProduto, 1);
    g->addWidget(rbPorProduto, 0, 0);
    g->addLayout(linhaProduto, 0, 1, 1, 3);
    g->addWidget(rbPorCategoria, 1, 0);
    g->addWidget(new QLabel("Categoria:", pnPrincipal), 1, 1);
    g->addWidget(cbCategoria, 1, 2, 1, 2);
    g->addWidget(ckAtivos, 2, 0);
    g->addWidget(new QLabel("Cópias:", pnPrincipal), 2, 1);
    g->addWidget(edCopias, 2, 2);
    g->addWidget(ckTela, 2, 3);
    g->addWidget(btFiltrar, 3, 3);

    auto* gbProdutos = new QGroupBox(" Produtos Selecionados ", pnPrincipal);
    gbProdutos->setObjectName("gbProdutos");
    auto* vp = new QVBoxLayout(gbProdutos);
    grdProdutos->setObjectName("grdProdutos");
    grdProdutos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    vp->addWidget(grdProdutos, 1);
    auto* marcas = new QHBoxLayout;
    btMarcarTodos = new QPushButton("Marcar Todos", gbProdutos);
    btMarcarTodos->setObjectName("btMarcarTodos");
    btDesmarcarTodos = new QPushButton("Desmarcar Todos", gbProdutos);
    btDesmarcarTodos->setObjectName("btDesmarcarTodos");
    for (QPushButton* b : {btMarcarTodos, btDesmarcarTodos}) {
        b->setAutoDefault(false);
        marcas->addWidget(b);
    }
    marcas->addStretch(1);
    vp->addLayout(marcas);
    esquerda->addWidget(gbProdutos, 1);

    auto* gbFormato = new QGroupBox(" Formato de Etiqueta ", pnPrincipal);
    gbFormato->setObjectName("gbFormato");
    auto* vf = new QVBoxLayout(gbFormato);
    FileListBox1 = new QListWidget(gbFormato);
    FileListBox1->setObjectName("FileListBox1");
    vf->addWidget(FileListBox1);
    gbFormato->setFixedWidth(260);
    principal->addWidget(gbFormato);

    btSair = AdicionaBotao("btSair", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "Imprimir");
    LigarClique(btFiltrar, this, &TfrmEtiquetaProduto::btFiltrarClick);
    LigarClique(btImprimir, this, &TfrmEtiquetaProduto::btImprimirClick);
    LigarClique(btBuscaProduto, this, &TfrmEtiquetaProduto::btBuscaProdutoClick);
    // Exceptions must not escape into Qt's event loop, so the lambdas run their handlers inside
    // RunGuarded.
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { RunGuarded([this] { MarcaTodos(true); }); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { RunGuarded([this] { MarcaTodos(false); }); });
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodProdutoExit(); }); });
    connect(FileListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The list holds bare file names, so the folder is put in front to make the full name kept
        // in NomedoFR3.
        RunGuarded([this, item] { EscolheFormato(PastaEtiquetas() + item->text().toStdString()); });
    });
    resize(1000, 600);

    // "(TODAS)" is the entry at index 0, which btFiltrarClick takes as no category filter.
    PreencheCategorias(cbCategoria, "(TODAS)");
}

TfrmEtiquetaProduto::~TfrmEtiquetaProduto() = default;

// The slash at the end is needed: callers append a file name or the "*.fr3" pattern directly.
std::string TfrmEtiquetaProduto::PastaEtiquetas() { return ProgramFolder::File("Relatorios/Etiquetas/"); }

void TfrmEtiquetaProduto::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

void TfrmEtiquetaProduto::FormShow() {
    // A window can get several show events. The list is built at the first one only, so files
    // added to the folder later do not appear in this window.
    if (mostrada_) return;
    mostrada_ = true;
    CriaDiretorio(PastaEtiquetas());
    FileListBox1->clear();
    for (const std::string& nome : ListaArquivos(PastaEtiquetas() + "*.fr3")) FileListBox1->addItem(Q(nome));
}

// Only keeps the name. The file is read and checked at each "Imprimir", so changes saved in the
// meantime count.
void TfrmEtiquetaProduto::EscolheFormato(const std::string& arquivo) { NomedoFR3 = arquivo; }

// Refuses in three cases, each with its own message: the file cannot be read, it does not load as
// a report, or it has no band on dbEtiqueta. The caller owns the report returned.
std::unique_ptr<TReport> TfrmEtiquetaProduto::CarregaFormato(const std::string& arquivo) {
    const std::string nome = NomeArquivo(arquivo);
    std::unique_ptr<TReport> rep;
    try {
        std::string xml;
        if (!ReadWholeFile(arquivo, xml, nullptr, kTamanhoMaximo)) {
            Aviso("O formato de etiqueta \"" + nome + "\" não foi encontrado na pasta Relatorios/Etiquetas.");
            return nullptr;
        }
        rep = LoadReportTemplate(xml);
    } catch (const std::exception& e) {
        Aviso("O arquivo \"" + nome + "\" não pode ser usado como formato de etiqueta: ele não é um relatório deste"
              " programa ou está danificado.\n\n" + e.what());
        return nullptr;
    }
    // A sound report made for other data also loads without error, so the dataset is checked
    // separately.
    if (!LeEtiquetas(*rep)) {
        Aviso("O arquivo \"" + nome + "\" não pode ser usado como formato de etiqueta: nenhuma faixa dele lê os dados"
              " \"dbEtiqueta\" (Codigo, Descricao, Valor, Cod_Interno, Empresa).");
        return nullptr;
    }
    return rep;
}

bool TfrmEtiquetaProduto::btFiltrarClick() {
    std::string sql =
        "select m.mat_001, m.emp_001, m.mat_003 as descricao, m.mat_004 as cod_ref, e.emp_002 as razaosocial,"
        " e.emp_003 as fantasia, coalesce(m.mat_008, 0) as valor_venda, coalesce(m.valor_tabela2, 0) as valor_venda2"
        " from materiais m join empresas e on e.emp_001 = m.emp_001 where m.emp_001 = :emp";
    // The values carry no names, so they must follow the order of the placeholders in the SQL.
    // Each condition below adds its text and its value together: code "A10" in company 1 gives {1,
    // "A10"} for :emp and :codigo.
    VariantArray valores{ProjetoAtual().iEmp};
    const std::string codigo = Trim(edCodProduto->text().toStdString());
    // An empty code adds no condition, so the company's products are listed whole. A code left in
    // the field is ignored while "Por Categoria" is checked.
    if (rbPorProduto->isChecked() && !codigo.empty()) {
        sql += " and m.mat_004 = :codigo";
        valores.push_back(codigo);
    }
    if (rbPorCategoria->isChecked() && cbCategoria->currentIndex() > 0) {
        sql += " and m.cat_001 = :categoria";
        valores.push_back(cbCategoria->currentData().toInt());
    }
    if (ckAtivos->isChecked()) sql += " and m.sit_001 = 4";
    // The labels come out in this order; mat_001 settles ties between equal descriptions.
    sql += " order by m.mat_003, m.mat_001";
    TQuery q;
    AbreSQL(q, sql, valores);
    lista.Carrega(q);
    return true;
}

void TfrmEtiquetaProduto::MarcaTodos(bool marcado) {
    if (!ListaCarregada()) {
        Aviso("Não existem Produtos para Imprimir Etiqueta!");
        return;
    }
    lista.MarcaTodos(marcado);
}

// Qt fires editingFinished on Enter and when the field loses focus, so the product's label follows
// the code without a button.
void TfrmEtiquetaProduto::edCodProdutoExit() { MostraProdutoCodigo(edCodProduto, lbProduto, false); }

void TfrmEtiquetaProduto::btBuscaProdutoClick() { BuscaProdutoCampo(this, edCodProduto, lbProduto, false); }

bool TfrmEtiquetaProduto::btImprimirClick() {
    // 1. and 2.
    if (NomedoFR3.empty()) {
        Aviso("Formato de Etiqueta não selecionado!");
        return false;
    }
    // Loaded before the list is looked at, so an unusable template is reported first.
    std::unique_ptr<TReport> rep = CarregaFormato(NomedoFR3);
    if (!rep) return false;
    // 3. to 5. One row per label, the copies of a product one after the other.
    if (!ListaCarregada()) {
        Aviso("Não existem Produtos para Imprimir Etiqueta!");
        return false;
    }
    // Replaces the rows of the previous run. The column names are those the templates read, and
    // linha below must list its values in the same order.
    dbEtiqueta = std::make_unique<TMemRecordSource>(
        std::vector<std::string>{"Codigo", "Descricao", "Valor", "Cod_Interno", "Empresa"});
    const int copias = edCopias->value();
    for (int l = 0; l < qrProdutos.RecordCount(); ++l) {
        // The tick and the record share the zero-based index l.
        if (!marcados[size_t(l)]) continue;
        qrProdutos.SetRecNo(l);
        // The texts are cut to 50, 60, 20, 20 and 40 characters. Only valor_venda is printed;
        // valor_venda2 is just shown in the grid.
        std::vector<std::string> linha{Corta(qrProdutos.FieldByName("cod_ref").AsString(), 50),
                                       Corta(qrProdutos.FieldByName("descricao").AsString(), 60),
                                       Corta(ValorEtiqueta(qrProdutos.FieldByName("valor_venda").AsFloat()), 20),
                                       Corta(qrProdutos.FieldByName("mat_001").AsString(), 20),
                                       Corta(qrProdutos.FieldByName("fantasia").AsString(), 40)};
        // With 3 copies and products A and B ticked, the rows are A, A, A, B, B, B.
        for (int c = 0; c < copias; ++c) dbEtiqueta->AddRow(linha);
    }
    // Since there is at least one copy, no rows means that nothing was ticked.
    if (dbEtiqueta->RowCount() == 0) {
        Aviso("Não foi selecionado nenhum produto!");
        return false;
    }
    // 6. The labels shown, or printed on the printer chosen.
    rep->BindSource(kDataSet, dbEtiqueta.get());
    TPreparedReport preparado = TReportEngine().Prepare(*rep);
    if (ckTela->isChecked()) {
        // The preview takes over the prepared report. However it is closed, the run counts as done
        // and goes on to step 7.
        TfrmVisualizaRelatorio preview(std::move(preparado), this);
        preview.setObjectName("TfrmVisualizaRelatorio");
        ExibeModal(preview, "TfrmVisualizaRelatorio");
    } else {
        TReportPrintOptions opcoes;
        opcoes.Title = "Etiquetas";
        TfrmEscolheImpressora escolha(opcoes, this);
        // Cancelling leaves here, before step 7, so the list and its ticks are still there for
        // another try.
        if (ExibeModal(escolha, "TfrmEscolheImpressora") != QDialog::Accepted) return false;
        opcoes = escolha.Opcoes();
        // The line above replaced the whole options object, so the title is set again.
        opcoes.Title = "Etiquetas";
        try {
            PrintReport(preparado, opcoes);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            MessageBox(std::string("Não foi possível imprimir as etiquetas.\n\n") + e.what(), kAtencao,
                       DialogIcon::Warning);
            return false;
        }
        Aviso("Etiqueta(s) Impressa(s) com sucesso!");
    }
    // 7.
    lista.Fecha();
    edCodProduto->clear();
    // Clearing the code from the program does not fire editingFinished, so the product's label has
    // to be emptied here too.
    lbProduto->clear();
    cbCategoria->setCurrentIndex(0);
    return true;
}

}  // namespace vantre
