/*
 * Shows an incoming invoice read from an XML file and lets the operator complete it before it is
 * recorded. The data lives in `importacao`; Mostra, MostraItens and MostraLinha copy it to the
 * widgets, and edits return through EditaCelula, DefineItem and DefineCabecalho. The usual path is
 * CarregaArquivo, then matching or registering the records, then btnImportarNFeClick, which closes
 * the screen on success. Filling a widget can fire the same signals as typing, so mostrando_ is
 * raised while showing and the edit handlers return when they find it set.
 */
#include "invoices/uControleNotaFiscalEntradaImportacao.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"
#include "ui/IconesTema.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString Q(const char* s) { return QString::fromUtf8(s); }

// The hourglass while a step works, restored however it ends.
struct CursorEspera {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a missing one
    // would leave the hourglass over the whole application.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

// One column of the lines' grid. `campo` is both the field asked of `importacao` and the key by
// which the delegate, the context menu and MostraLinha pick out special columns, so a renamed
// field has to be changed there too.
struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura;
    // Also decides how an edit is read: EditaCelulaGrade converts the text of a masked column to a
    // number.
    const char* mascara;  // a number's mask; null for text
    // The column's general permission; MostraLinha withdraws it from tipo_item and cod_ref_interno
    // on a matched line.
    bool editavel;
};

// "" is the matched mark. CÓD INT and CAT. open their searches.
const std::vector<ColunaGrade>& Colunas() {
    // The position in this list is the grid's column number, used for titles, widths, editors and
    // cells alike. Moving an entry moves the whole column, and nothing else has to be adjusted.
    static const std::vector<ColunaGrade> c = {
        {"flag_encontrado", "", 26, nullptr, false},
        {"item", "ITEM", 40, nullptr, false},
        {"codigo", "CÓD NFE", 90, nullptr, false},
        {"descricao", "NOME DO PRODUTO", 200, nullptr, true},
        {"cfop", "cfop", 45, nullptr, false},
        {"quantidade", "QTDE", 60, "#,##0.000", false},
        {"valor_unitario", "V. UNIT", 70, "#,##0.00", false},
        {"valor_total", "V. TOTAL", 75, "#,##0.00", false},
        {"fracao", "FR", 50, "#,##0.####", true},
        {"qtde_frac", "QTD FR", 60, "#,##0.###", true},
        {"vlr_frac", "V.UNIT.FR", 70, "#,##0.00", false},
        {"valor_custo", "V.CUSTO", 70, "#,##0.00", false},
        {"margem", "M.LUCRO", 60, "#,##0.00", true},
        {"valor_venda", "V. VENDA", 70, "#,##0.00", true},
        {"id_unidade", "UND", 60, nullptr, true},
        {"tipo_item", "TIPO", 100, nullptr, true},
        {"cod_ref_interno", "CÓD INT", 110, nullptr, true},
        {"id_categoria", "CAT.", 50, nullptr, true},
    };
    return c;
}

// Whatever is not "C" reads as a product, which agrees with EditaCelulaGrade, where any other text
// is stored as "M".
const char* TextoTipo(const std::string& tipo) { return tipo == "C" ? "Matéria Prima" : "Produto"; }

// The lines' grid: the unit and the kind are chosen from lists; CÓD INT and CAT. open their
// searches instead of an editor.
class DelegadoGrade : public QStyledItemDelegate {
public:
    // grItens must already exist, because it becomes the delegate's parent and so its owner; a
    // view does not take ownership of its delegate. The units are held by reference, not copied.
    DelegadoGrade(TfrmControleNotaFiscalEntradaImportacao& tela, const std::vector<std::pair<int, std::string>>& unidades)
        : QStyledItemDelegate(tela.grItens), tela_(tela), unidades_(unidades) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        const std::string campo = Colunas()[size_t(indice.column())].campo;
        if (campo == "cod_ref_interno" || campo == "id_categoria") {
            // Row and field are copied out of the index, which may no longer be valid when the
            // queued call runs.
            const int linha = indice.row();
            // After the editor's event: the search is modal.
            QMetaObject::invokeMethod(
                tela_.grItens,
                [&tela = tela_, linha, campo] {
                    // With grItens as the context object, Qt drops the queued call if the grid is
                    // destroyed first. Mostra follows the search because no cell was edited, so
                    // nothing else would bring the result to the screen.
                    RunGuarded([&] {
                        if (campo == "cod_ref_interno") tela.importacao.acBuscaMaterialExecute(linha);
                        else tela.importacao.acBuscacategoriaExecute(linha);
                        tela.Mostra();
                    });
                },
                Qt::QueuedConnection);
            // Without an editor the view opens nothing in the cell, and the queued search takes
            // its place.
            return nullptr;
        }
        if (campo != "id_unidade" && campo != "tipo_item") return QStyledItemDelegate::createEditor(pai, opcao, indice);
        // Each entry shows a readable text and carries the stored value as its data: "Matéria
        // Prima" carries "C", a unit carries its id. The data are strings because setEditorData
        // compares them with the cell's UserRole, which MostraLinha also writes as a string.
        auto* lista = new QComboBox(pai);
        if (campo == "tipo_item") {
            lista->addItem(Q("Produto"), QString("M"));
            lista->addItem(Q("Matéria Prima"), QString("C"));
        } else {
            for (const auto& [id, sigla] : unidades_) lista->addItem(Q(sigla), QString::number(id));
        }
        return lista;
    }
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            // findData gives -1 when the cell's value is not among the entries, as on a line
            // without a unit; the list then opens with nothing chosen.
            lista->setCurrentIndex(lista->findData(indice.data(Qt::UserRole)));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, indice);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            // The value goes in before the text because the first change already fires
            // cellChanged, whose handler reads UserRole. With the text first, the handler would
            // pick up the old value and MostraLinha would put the old choice back.
            modelo->setData(indice, lista->currentData(), Qt::UserRole);
            modelo->setData(indice, lista->currentText(), Qt::DisplayRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, modelo, indice);
    }

private:
    TfrmControleNotaFiscalEntradaImportacao& tela_;
    const std::vector<std::pair<int, std::string>>& unidades_;
};

}  // namespace

const std::vector<std::string>& TfrmControleNotaFiscalEntradaImportacao::CamposGrade() {
    // Built once from Colunas(), so the names cannot fall out of step with the grid's columns.
    static const std::vector<std::string> campos = [] {
        std::vector<std::string> c;
        for (const auto& col : Colunas()) c.push_back(col.campo);
        return c;
    }();
    return campos;
}

TfrmControleNotaFiscalEntradaImportacao::TfrmControleNotaFiscalEntradaImportacao(QWidget* owner, int id_usuario)
    : TfrmModelo(owner), id_usuario_nota(id_usuario), importacao(id_usuario) {
    int ok = 0;
    // The right is looked up in the database for the id the caller passed, before any widget is
    // built. The return value decides; `ok` merely receives the selected 1.
    if (!BuscaValorInteiro(ok, "select 1 from usuarios where b_acesso_nfe and sit_001=4 and usu_001=:usu", {id_usuario},
                           "", false))
        Abort();
    setObjectName("frmControleNotaFiscalEntradaImportacao");
    setWindowTitle(Q("Controle de Nota de Fiscal de Entrada - Importação XML"));
    // Read once for the life of the screen, as pairs of id and short name. Both the delegate's
    // list and the text shown in the UND column come from here, so a unit registered later does
    // not appear until the screen is opened again.
    TQuery q;
    if (AbreSQL(q, "select uni_001, uni_003 from unidades where emp_001=:emp and sit_001=4 order by uni_003",
                {ProjetoAtual().iEmp}))
        for (q.First(); !q.Eof(); q.Next())
            unidades_.emplace_back(q.FieldByName("uni_001").AsInteger(), q.FieldByName("uni_003").AsString());

    auto* v = new QVBoxLayout(pnPrincipal);
    pgControle = new QTabWidget(pnPrincipal);
    pgControle->setObjectName("pgControle");
    v->addWidget(pgControle, 1);
    auto pagina = [&](const char* titulo) {
        auto* p = new QWidget(pgControle);
        pgControle->addTab(p, Q(titulo));
        return p;
    };
    // Fields are read-only unless the caller passes false, since much of what they show comes from
    // the document. A `tamanho` of 0 leaves Qt's own length limit.
    auto texto = [](QWidget* pai, const char* nome, bool leitura = true, int tamanho = 0) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(nome);
        e->setReadOnly(leitura);
        if (tamanho) e->setMaxLength(tamanho);
        return e;
    };
    auto valor = [](QWidget* pai, const char* nome, bool leitura = true, int decimais = 2) {
        auto* e = new TMoneyEdit(pai, decimais);
        e->setObjectName(nome);
        e->setReadOnly(leitura);
        return e;
    };
    // A mark starts as not found, and Mostra then sets it from the header.
    auto marca = [this](QWidget* pai, const char* nome) {
        auto* b = new QToolButton(pai);
        b->setObjectName(nome);
        b->setAutoRaise(true);
        MostraMarca(b, false);
        return b;
    };
    auto tabela = [](QWidget* pai, const char* nome, std::initializer_list<const char*> titulos) {
        auto* t = new QTableWidget(0, int(titulos.size()), pai);
        t->setObjectName(nome);
        QStringList l;
        for (const char* c : titulos) l << Q(c);
        t->setHorizontalHeaderLabels(l);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->horizontalHeader()->setStretchLastSection(true);
        return t;
    };

    // "Dados da Nota".
    QWidget* dados = pagina("Dados da Nota");
    {
        auto* g = new QGridLayout(dados);
        edArquivo = texto(dados, "edArquivo");
        btAdicionarItem = new QPushButton(Q("Selecionar"), dados);
        btAdicionarItem->setObjectName("btAdicionarItem");
        g->addWidget(new QLabel(Q("Arquivo XML"), dados), 0, 0);
        g->addWidget(edArquivo, 0, 1, 1, 4);
        g->addWidget(btAdicionarItem, 0, 5);
        edNumero = texto(dados, "edNumero");
        edSerie = texto(dados, "edSerie");
        edCFOP = texto(dados, "edCFOP");
        edNatureza = texto(dados, "edNatureza");
        edDataEmissao = texto(dados, "edDataEmissao");
        edFornecedor = texto(dados, "edFornecedor");
        btFornecedorEncontrado = marca(dados, "btFornecedorEncontrado");
        edCNPJ = texto(dados, "edCNPJ");
        edUF = texto(dados, "edUF");
        edChave = texto(dados, "edChave");
        // Row 0 holds the file. `par` and `total` see this counter by reference, so each ++l moves
        // whatever is placed after it to the next row.
        int l = 1;
        auto par = [&](const char* r, QWidget* w, int col, int span = 1) {
            g->addWidget(new QLabel(Q(r), dados), l, col);
            g->addWidget(w, l, col + 1, 1, span);
        };
        par("Número", edNumero, 0);
        par("Série", edSerie, 2);
        par("CFOP", edCFOP, 4);
        ++l;
        par("Natureza da operação", edNatureza, 0, 3);
        par("Data Emissão", edDataEmissao, 4);
        ++l;
        par("Fornecedor", edFornecedor, 0, 2);
        g->addWidget(btFornecedorEncontrado, l, 3);
        par("CNPJ", edCNPJ, 4);
        ++l;
        par("UF", edUF, 0);
        par("Chave de acesso", edChave, 2, 3);
        ++l;
        int c = 0;
        // Six totals go side by side, each with its label one grid row above its box. The eighth
        // has c = 7: 7 / 6 * 2 puts its label in row l + 2 and its box in l + 3, and 7 % 6 puts
        // both in column 1. The "campo" property names the header field, by which Mostra finds and
        // fills the box.
        auto total = [&](const char* r, const char* nome, const char* campo, bool editavel) {
            TMoneyEdit* e = valor(dados, nome, !editavel);
            e->setProperty("campo", campo);
            g->addWidget(new QLabel(Q(r), dados), l + (c / 6) * 2, c % 6);
            g->addWidget(e, l + (c / 6) * 2 + 1, c % 6);
            ++c;
            return e;
        };
        total("Base ICMS", "edBaseICMS", "valor_base_icms", false);
        total("Valor ICMS", "edValorICMS", "valor_icms", false);
        total("Base ICMS Sub.", "edBaseICMSSub", "valor_base_icms_sub", false);
        total("Valor ICMS Sub.", "edValorICMSSub", "valor_icms_sub", false);
        total("Valor Produtos", "edValorProdutos", "valor_produtos", false);
        // Freight and insurance are the two totals open to typing; their handlers further down
        // write them to the working header.
        edValorFrete = total("Valor Frete", "edValorFrete", "valor_frete", true);
        edValorSeguro = total("Valor Seguro", "edValorSeguro", "valor_seguro", true);
        total("Desconto", "edValorDesconto", "valor_desconto", false);
        total("Outras Despesas", "edValorDespesas", "valor_despesas", false);
        total("Valor IPI", "edValorIPI", "valor_ipi", false);
        total("Valor PIS", "edValorPIS", "valor_pis", false);
        total("Valor COFINS", "edValorCOFINS", "valor_cofins", false);
        total("Valor Total", "edValorTotal", "valor_total", false);
        // Thirteen totals take three pairs of rows, l to l + 5, so l + 6 is the first free row and
        // takes the spare height. A nineteenth total would start a fourth pair in this same row.
        g->setRowStretch(l + 6, 1);
    }

    // "Itens".
    QWidget* itens = pagina("Itens");
    {
        auto* vi = new QVBoxLayout(itens);
        grItens = new QTableWidget(0, int(Colunas().size()), itens);
        grItens->setObjectName("grItens");
        QStringList titulos;
        for (const auto& col : Colunas()) titulos << Q(col.titulo);
        grItens->setHorizontalHeaderLabels(titulos);
        for (size_t i = 0; i < Colunas().size(); ++i) grItens->setColumnWidth(int(i), Colunas()[i].largura);
        grItens->setSelectionBehavior(QAbstractItemView::SelectRows);
        grItens->setSelectionMode(QAbstractItemView::SingleSelection);
        // These triggers apply to the whole grid; which cells really open is decided by the item
        // flags that MostraLinha sets.
        grItens->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
        grItens->setItemDelegate(new DelegadoGrade(*this, unidades_));
        grItens->setContextMenuPolicy(Qt::CustomContextMenu);
        vi->addWidget(grItens, 1);
        auto* h = new QHBoxLayout;
        edMargem = valor(itens, "edMargem", false);
        edValorVenda = valor(itens, "edValorVenda", false);
        edCodigoBarras = texto(itens, "edCodigoBarras", false, 60);
        edCodigoNF = texto(itens, "edCodigoNF", false, 60);
        btnAplicarMargem = new QPushButton(Q("Margem Global"), itens);
        btnAplicarMargem->setObjectName("btnAplicarMargem");
        btnAplicarMargem->setToolTip(Q("Aplicar margem para todos os itens da nota."));
        for (auto [r, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
                 {"Margem", edMargem}, {"Preço Venda", edValorVenda}, {"Cód.Barras", edCodigoBarras}, {"Cód.NF", edCodigoNF}}) {
            h->addWidget(new QLabel(Q(r), itens));
            h->addWidget(w);
        }
        h->addWidget(btnAplicarMargem);
        h->addStretch(1);
        vi->addLayout(h);
    }

    // "Doc. Referenciados", "Faturamento", "Informações Complementares".
    QWidget* docs = pagina("Doc. Referenciados");
    grDocRef = tabela(docs, "grDocRef", {"Tipo", "Chave / Modelo", "Número do ECF", "Número do Cupom (COO)"});
    (new QVBoxLayout(docs))->addWidget(grDocRef);
    QWidget* fat = pagina("Faturamento");
    {
        auto* f = new QFormLayout(fat);
        edNumeroFatura = texto(fat, "edNumeroFatura", false, 60);
        cbTipoPagamento = new QComboBox(fat);
        cbTipoPagamento->setObjectName("cbTipoPagamento");
        // The number given with each entry is what tipo_pagamento stores and what Mostra searches
        // for, so the texts and their order can change but the numbers cannot.
        cbTipoPagamento->addItem(Q("A Vista"), 0);
        cbTipoPagamento->addItem(Q("A prazo"), 1);
        grDuplicatas = tabela(fat, "grDuplicatas", {"Número", "Vencimento", "Valor"});
        f->addRow(Q("Número da Fatura"), edNumeroFatura);
        f->addRow(Q("Tipo de Pagamento"), cbTipoPagamento);
        f->addRow(Q("Duplicatas"), grDuplicatas);
    }
    QWidget* info = pagina("Informações Complementares");
    meInfoComplementar = new QPlainTextEdit(info);
    meInfoComplementar->setObjectName("meInfoComplementar");
    (new QVBoxLayout(info))->addWidget(meInfoComplementar);

    // "Transportador / Volumes".
    QWidget* transp = pagina("Transportador / Volumes");
    {
        auto* f = new QFormLayout(transp);
        edTransportador = texto(transp, "edTransportador");
        btTransportadorEncontrado = marca(transp, "btTransportadorEncontrado");
        auto* h = new QHBoxLayout;
        h->addWidget(edTransportador, 1);
        h->addWidget(btTransportadorEncontrado);
        f->addRow(Q("Transportador"), h);
        edCNPJTransportador = texto(transp, "edCNPJTransportador");
        edIETransportador = texto(transp, "edIETransportador");
        f->addRow("CNPJ", edCNPJTransportador);
        f->addRow("IE", edIETransportador);
        cbModalidadeFrete = new QComboBox(transp);
        cbModalidadeFrete->setObjectName("cbModalidadeFrete");
        // The codes jump from 2 to 9, so "Sem frete" has code 9 but index 3. The combo is
        // therefore read and set through its data, not its index.
        for (auto [r, m] : std::initializer_list<std::pair<const char*, int>>{{"Por conta do emitente", 0},
                                                                              {"Por conta do destinatário/remetente", 1},
                                                                              {"Por conta de terceiros", 2},
                                                                              {"Sem frete", 9}})
            cbModalidadeFrete->addItem(Q(r), m);
        f->addRow(Q("Modalidade do frete"), cbModalidadeFrete);
        edQuantidadeVolumes = texto(transp, "edQuantidadeVolumes", false, 9);
        edNumeroVolumes = texto(transp, "edNumeroVolumes", false, 60);
        edEspecie = texto(transp, "edEspecie", false, 60);
        edMarca = texto(transp, "edMarca", false, 60);
        edPesoLiquido = valor(transp, "edPesoLiquido", false, 3);
        edPesoBruto = valor(transp, "edPesoBruto", false, 3);
        edFreteTransporte = valor(transp, "edFreteTransporte", false);
        edPlaca = texto(transp, "edPlaca", false, 8);
        edPlacaUF = texto(transp, "edPlacaUF", false, 2);
        edRNTC = texto(transp, "edRNTC", false, 20);
        f->addRow(Q("Quantidade de volumes"), edQuantidadeVolumes);
        f->addRow(Q("Numeração dos volumes"), edNumeroVolumes);
        f->addRow(Q("Espécie"), edEspecie);
        f->addRow(Q("Marca"), edMarca);
        f->addRow(Q("Peso líquido"), edPesoLiquido);
        f->addRow(Q("Peso bruto"), edPesoBruto);
        f->addRow(Q("Valor Frete"), edFreteTransporte);
        f->addRow(Q("Placa"), edPlaca);
        f->addRow(Q("UF da placa"), edPlacaUF);
        f->addRow(Q("RNTC (ANTT)"), edRNTC);
    }

    btIngredientes = AdicionaBotao("btIngredientes", Q("Ingredientes"));
    btProdutos = AdicionaBotao("btProdutos", Q(" Produtos"));
    btImportarCadastros = AdicionaBotao("btImportarCadastros", Q("Verificar e Importar Cadastros"));
    btnImportarNFe = AdicionaBotao("btnImportarNFe", Q("Importar NFe"));
    // Both screens are opened by name, so a button whose screen is not registered would have
    // nothing to open.
    btProdutos->setVisible(TelaRegistrada("TfrmConsProduto"));
    btIngredientes->setVisible(TelaRegistrada("TfrmConsComposicao"));

    // Held in a replaceable function, so a path can be supplied without the file dialog. A
    // cancelled dialog gives an empty string, which btAdicionarItemClick takes as no choice.
    EscolheArquivo = [this] {
        return QFileDialog::getOpenFileName(this, Q("Selecionar"), QString(), Q("Arquivo XML (*.xml)")).toStdString();
    };
    auto liga = [this](QPushButton* b, void (TfrmControleNotaFiscalEntradaImportacao::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btAdicionarItem, &TfrmControleNotaFiscalEntradaImportacao::btAdicionarItemClick);
    liga(btImportarCadastros, &TfrmControleNotaFiscalEntradaImportacao::btImportarCadastrosClick);
    liga(btnImportarNFe, &TfrmControleNotaFiscalEntradaImportacao::btnImportarNFeClick);
    liga(btnAplicarMargem, &TfrmControleNotaFiscalEntradaImportacao::btnAplicarMargemClick);
    connect(btProdutos, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { AbreTelaModal("TfrmConsProduto", this, {0}); });
    });
    connect(btIngredientes, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { AbreTelaModal("TfrmConsComposicao", this); });
    });
    connect(grItens, &QTableWidget::cellChanged, this, [this](int r, int c) {
        // Without this test, each cell written by MostraLinha would count as an edit and be sent
        // back to `importacao`.
        if (mostrando_) return;
        QTableWidgetItem* it = grItens->item(r, c);
        if (!it) return;
        // Unit and kind keep their stored value in UserRole, while the other columns have only
        // their text. The value is copied into `t` before the call because EditaCelulaGrade ends
        // in MostraLinha, which replaces this item and thereby deletes it.
        const QVariant dado = it->data(Qt::UserRole);
        const std::string t = (dado.isValid() ? dado.toString() : it->text()).toStdString();
        RunGuarded([&] { EditaCelulaGrade(r, c, t); });
    });
    connect(grItens, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        // The row is -1 when the grid has no current cell; the boxes below the grid then keep what
        // they show.
        if (mostrando_ || r < 0 || r >= importacao.Linhas()) return;
        mostrando_ = true;
        edMargem->SetValue(importacao.Item(r, "margem").AsFloat());
        edValorVenda->SetValue(importacao.Item(r, "valor_venda").AsFloat());
        edCodigoBarras->setText(Q(importacao.Item(r, "codigo_ean").AsString()));
        edCodigoNF->setText(Q(importacao.Item(r, "codigo").AsString()));
        mostrando_ = false;
    });
    connect(grItens, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { MenuGrade(p); });
    // The boxes below the grid edit the current line as its cells do.
    auto caixaLinha = [this](QLineEdit* e, const char* campo) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, campo] {
            const int linha = LinhaAtual();
            if (mostrando_ || linha < 0) return;
            RunGuarded([&] {
                const std::string c = campo;
                // Margin and selling price take the same path as an edit in the grid, while the
                // two codes are set directly. The cast is unchecked and holds because the boxes
                // bound to these two fields are TMoneyEdit.
                if (c == "margem" || c == "valor_venda")
                    importacao.EditaCelula(linha, c, static_cast<TMoneyEdit*>(e)->Value());
                else
                    importacao.DefineItem(linha, c, e->text().toStdString());
                // The grid does not follow `importacao` by itself, so the line has to be shown
                // again.
                MostraLinha(linha);
            });
        });
    };
    caixaLinha(edMargem, "margem");
    caixaLinha(edValorVenda, "valor_venda");
    caixaLinha(edCodigoBarras, "codigo_ean");
    caixaLinha(edCodigoNF, "codigo");
    // What the operator types of the header stays in the working header.
    auto caixaCabecalho = [this](QLineEdit* e, const char* campo, bool numero) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, campo, numero] {
            if (mostrando_) return;
            const std::string t = Trim(e->text().toStdString());
            // `numero` may be true only for a TMoneyEdit, since the cast is not checked. For text
            // fields, a box left empty or with blanks alone stores Null instead of an empty
            // string.
            if (numero)
                importacao.DefineCabecalho(campo, static_cast<TMoneyEdit*>(e)->Value());
            else
                importacao.DefineCabecalho(campo, t.empty() ? Variant(Null) : Variant(t));
        });
    };
    caixaCabecalho(edValorFrete, "valor_frete", true);
    caixaCabecalho(edValorSeguro, "valor_seguro", true);
    caixaCabecalho(edPesoLiquido, "transp_peso_liquido", true);
    caixaCabecalho(edPesoBruto, "transp_peso_bruto", true);
    caixaCabecalho(edNumeroFatura, "numero_fatura", false);
    caixaCabecalho(edNumeroVolumes, "transp_numero_volumes", false);
    caixaCabecalho(edEspecie, "transp_especie", false);
    caixaCabecalho(edMarca, "transp_marca", false);
    caixaCabecalho(edPlaca, "transp_placa", false);
    caixaCabecalho(edPlacaUF, "transp_placa_uf", false);
    caixaCabecalho(edRNTC, "transp_rntc", false);
    connect(edQuantidadeVolumes, &QLineEdit::editingFinished, this, [this] {
        if (mostrando_) return;
        bool ok = false;
        const int n = edQuantidadeVolumes->text().toInt(&ok);
        // Text that is not a whole number, such as an empty box or "12x", stores Null; toInt alone
        // would give 0, which reads as a real quantity.
        importacao.DefineCabecalho("transp_quantidade_volumes", ok ? Variant(n) : Variant(Null));
    });
    // Mostra also changes the index, to -1 when the header's code is not in the list. Without the
    // test that would be written back as 0, because an absent entry converts to 0, and the invoice
    // would silently get a real code.
    connect(cbModalidadeFrete, &QComboBox::currentIndexChanged, this, [this] {
        if (!mostrando_) importacao.DefineCabecalho("transp_modalidade", cbModalidadeFrete->currentData().toInt());
    });
    connect(cbTipoPagamento, &QComboBox::currentIndexChanged, this, [this] {
        if (!mostrando_) importacao.DefineCabecalho("tipo_pagamento", cbTipoPagamento->currentData().toInt());
    });
    // This widget has no editingFinished signal, so the header is rewritten at each change of the
    // text, and nothing depends on the operator leaving the box.
    connect(meInfoComplementar, &QPlainTextEdit::textChanged, this, [this] {
        if (!mostrando_) importacao.DefineCabecalho("info_complementar", meInfoComplementar->toPlainText().toStdString());
    });
    edPlacaUF->setValidator(nullptr);
    // setText does not emit textEdited, so converting to upper case here does not call the handler
    // again.
    connect(edPlacaUF, &QLineEdit::textEdited, this, [this](const QString& s) { edPlacaUF->setText(s.toUpper()); });
    connect(edPlaca, &QLineEdit::textEdited, this, [this](const QString& s) { edPlaca->setText(s.toUpper()); });

    pgControle->setCurrentIndex(0);
    importacao.FFieldNameCol.clear();
    resize(1280, 720);
    Mostra();
}

TfrmControleNotaFiscalEntradaImportacao::~TfrmControleNotaFiscalEntradaImportacao() = default;

int TfrmControleNotaFiscalEntradaImportacao::LinhaAtual() const {
    const int r = grItens->currentRow();
    // The grid may briefly hold more rows than `importacao`, between a load and the next
    // MostraItens, so a row past the data counts as no line, like an empty selection.
    return r >= 0 && r < importacao.Linhas() ? r : -1;
}

void TfrmControleNotaFiscalEntradaImportacao::MostraMarca(QToolButton* botao, bool encontrado) {
    botao->setIcon(encontrado ? IconeTema("emblem-ok-symbolic", style()->standardIcon(QStyle::SP_DialogApplyButton))
                              : IconeTema("dialog-error", style()->standardIcon(QStyle::SP_DialogCancelButton)));
    botao->setToolTip(Q(encontrado ? "Encontrado no cadastro" : "Não encontrado no cadastro"));
    // The state is kept as a property too, because it cannot be read back from an icon.
    botao->setProperty("encontrado", encontrado);
}

void TfrmControleNotaFiscalEntradaImportacao::btAdicionarItemClick() {
    // With no function set, the choice counts as cancelled.
    const std::string caminho = EscolheArquivo ? EscolheArquivo() : std::string();
    if (caminho.empty()) return;
    CarregaArquivo(caminho);
}

void TfrmControleNotaFiscalEntradaImportacao::CarregaArquivo(const std::string& caminho) {
    edArquivo->setText(Q(caminho));
    {
        // The inner block restores the cursor before the screen is filled. If the load throws, the
        // cursor is restored as well, but Mostra is not reached.
        CursorEspera espera;
        importacao.CarregarArquivo(caminho);
    }
    Mostra();
}

void TfrmControleNotaFiscalEntradaImportacao::btImportarCadastrosClick() {
    {
        CursorEspera espera;
        importacao.btImportarCadastrosClick();
    }
    Mostra();
}

void TfrmControleNotaFiscalEntradaImportacao::btnImportarNFeClick() {
    // Mostra runs even when the import is refused, so whatever the attempt changed in the working
    // data is visible. Only success sets Tag and closes the dialog, which is how the opener can
    // tell the two apart.
    const bool importada = importacao.btnImportarNFeClick();
    Mostra();
    if (!importada) return;
    Tag = 1;
    accept();
}

void TfrmControleNotaFiscalEntradaImportacao::btnAplicarMargemClick() {
    // The line passed may be -1 when none is current. The margin is meant for all the lines, so
    // the whole grid is shown again and not just one row.
    importacao.btnAplicarMargemClick(LinhaAtual());
    MostraItens();
}

// The menu actions differ in how much they show again: repeating a value refreshes all the lines,
// unlinking refreshes its own line, and registering refreshes the entire screen, header marks
// included.
void TfrmControleNotaFiscalEntradaImportacao::mRepetirClick(int linha, const std::string& campo) {
    importacao.mRepetirClick(linha, campo);
    MostraItens();
}

void TfrmControleNotaFiscalEntradaImportacao::mDesvincularClick(int linha) {
    importacao.mDesvincularClick(linha);
    MostraLinha(linha);
}

void TfrmControleNotaFiscalEntradaImportacao::mCadastrarClick(int linha) {
    importacao.mCadastrarClick(linha);
    Mostra();
}

void TfrmControleNotaFiscalEntradaImportacao::MenuGrade(const QPoint& posicao) {
    const QModelIndex indice = grItens->indexAt(posicao);
    const int linha = indice.row();
    // Below the last line indexAt gives an invalid index, whose row and column are -1. Leaving
    // here keeps that column from being used as a subscript into Colunas().
    if (linha < 0 || linha >= importacao.Linhas()) return;
    const std::string campo = Colunas()[size_t(indice.column())].campo;
    const bool encontrado = importacao.Item(linha, "flag_encontrado").AsBoolean();
    QMenu menu(this);
    // "Repetir" is offered in three columns, whereas the entry after it depends on the line: a
    // matched one can be unlinked, an unmatched one registered.
    if (campo == "id_unidade" || campo == "margem" || campo == "tipo_item")
        connect(menu.addAction(Q("Repetir")), &QAction::triggered, this,
                [&] { RunGuarded([&] { mRepetirClick(linha, campo); }); });
    if (encontrado)
        connect(menu.addAction(Q("Desvincular")), &QAction::triggered, this,
                [&] { RunGuarded([&] { mDesvincularClick(linha); }); });
    else
        connect(menu.addAction(Q("Cadastrar")), &QAction::triggered, this,
                [&] { RunGuarded([&] { mCadastrarClick(linha); }); });
    // exec blocks until the menu closes and the chosen action has run, so the lambdas may refer to
    // `linha` and `campo` by reference. A menu that does not block would leave them pointing at
    // dead locals.
    menu.exec(grItens->viewport()->mapToGlobal(posicao));
}

// Converts the cell's text to the kind of value the column holds. The special columns are tested
// first, then a mask means a number, and the rest stays text. A number that cannot be read becomes
// 0, so "abc" typed under M.LUCRO stores a margin of 0.
void TfrmControleNotaFiscalEntradaImportacao::EditaCelulaGrade(int linha, int coluna, const std::string& texto) {
    if (linha < 0 || linha >= importacao.Linhas() || coluna < 0 || coluna >= int(Colunas().size())) return;
    const ColunaGrade& c = Colunas()[size_t(coluna)];
    const std::string campo = c.campo;
    Variant valor;
    if (campo == "tipo_item") {
        valor = texto == "C" ? std::string("C") : std::string("M");
    } else if (campo == "id_unidade") {
        // An empty text is Null, meaning no unit, and is kept apart from the 0 given to text that
        // is not a number.
        valor = texto.empty() ? Variant(Null) : Variant(StrToIntDef(texto, 0));
    } else if (c.mascara) {
        valor = StrToFloatDef(texto, 0.0);
    } else {
        valor = texto;
    }
    importacao.EditaCelula(linha, campo, valor);
    // Shows the stored values in place of what was typed, in each column's format: a 5 under
    // M.LUCRO comes back with two decimals.
    MostraLinha(linha);
}

void TfrmControleNotaFiscalEntradaImportacao::Mostra() {
    mostrando_ = true;
    const TImportacaoNFeEntrada& n = importacao;
    auto cab = [&](const char* c) { return Q(n.Cabecalho(c).AsString()); };
    edNumero->setText(cab("numero"));
    edSerie->setText(cab("serie"));
    edCFOP->setText(cab("cfop"));
    edNatureza->setText(cab("natureza_operacao"));
    // The date is formatted only with a file loaded; until then the field stays blank.
    edDataEmissao->setText(n.Carregada() ? Q(FormatDateTime("dd/mm/yyyy", n.Cabecalho("data_emissao").AsDateTime()))
                                         : QString());
    edFornecedor->setText(cab("fornecedor_razao"));
    edCNPJ->setText(cab("fornecedor_cnpj"));
    edUF->setText(cab("fornecedor_uf"));
    edChave->setText(cab("chave_autorizacao"));
    // Reaches the money boxes on all the tabs but fills only those that `total` tagged with a
    // field name, so a new total needs no line here. The weights are filled by name below, and the
    // boxes under the grid follow the current line.
    for (TMoneyEdit* e : findChildren<TMoneyEdit*>()) {
        const QVariant campo = e->property("campo");
        if (campo.isValid()) e->SetValue(n.Cabecalho(campo.toString().toStdString()).AsFloat());
    }
    // A line of the own register counts as found when its internal id is filled in the header; the
    // names and numbers shown beside the marks come from the document either way.
    MostraMarca(btFornecedorEncontrado, !n.Cabecalho("id_fornecedor_interno").IsEmpty());
    MostraMarca(btTransportadorEncontrado, !n.Cabecalho("id_transportador_interno").IsEmpty());
    edNumeroFatura->setText(cab("numero_fatura"));
    cbTipoPagamento->setCurrentIndex(cbTipoPagamento->findData(n.Cabecalho("tipo_pagamento").AsInteger()));
    meInfoComplementar->setPlainText(cab("info_complementar"));
    edTransportador->setText(cab("transportador_razao"));
    edCNPJTransportador->setText(cab("transportador_cnpj"));
    edIETransportador->setText(cab("transportador_ie"));
    cbModalidadeFrete->setCurrentIndex(cbModalidadeFrete->findData(n.Cabecalho("transp_modalidade").AsInteger()));
    edQuantidadeVolumes->setText(cab("transp_quantidade_volumes"));
    edNumeroVolumes->setText(cab("transp_numero_volumes"));
    edEspecie->setText(cab("transp_especie"));
    edMarca->setText(cab("transp_marca"));
    edPesoLiquido->SetValue(n.Cabecalho("transp_peso_liquido").AsFloat());
    edPesoBruto->SetValue(n.Cabecalho("transp_peso_bruto").AsFloat());
    edFreteTransporte->SetValue(n.Cabecalho("valor_frete").AsFloat());
    edPlaca->setText(cab("transp_placa"));
    edPlacaUF->setText(cab("transp_placa_uf"));
    edRNTC->setText(cab("transp_rntc"));
    // Columns follow the order of `campos`, which has to match the titles given when the table was
    // created. Each field is found by name in the data set, and dates and fractional numbers get a
    // format while other kinds are shown as they are.
    auto enche = [](QTableWidget* t, const TMemDataSet& ds, std::initializer_list<const char*> campos) {
        t->setRowCount(ds.RecordCount());
        for (int r = 0; r < ds.RecordCount(); ++r) {
            int c = 0;
            for (const char* campo : campos) {
                const Variant v = ds.Row(r)[size_t(ds.FieldIndex(campo))];
                std::string s = v.AsString();
                if (v.GetKind() == Variant::Kind::DateTime) s = FormatDateTime("dd/mm/yyyy", v.AsDateTime());
                else if (v.GetKind() == Variant::Kind::Float) s = FormatFloat("#,##0.00", v.AsFloat());
                t->setItem(r, c++, new QTableWidgetItem(Q(s)));
            }
        }
    };
    enche(grDocRef, n.cdsDocRef, {"tipo_doc", "chave_nfe", "numero_ecf", "numero_cupom_ecf"});
    enche(grDuplicatas, n.cdsDuplicata, {"numero_duplicata", "data_vencimento", "valor"});
    mostrando_ = false;
    MostraItens();
}

// Clears mostrando_ on its own instead of restoring it, so it must not be called inside a stretch
// that still relies on the flag. Mostra calls it last for that reason.
void TfrmControleNotaFiscalEntradaImportacao::MostraItens() {
    mostrando_ = true;
    // Painting is held back until all the lines are filled, which avoids a repaint for each cell.
    grItens->setUpdatesEnabled(false);
    // Removing rows can move the current cell, and that signal would refill the boxes below the
    // grid in the middle of the update; the raised flag prevents it.
    grItens->setRowCount(importacao.Linhas());
    mostrando_ = false;
    for (int r = 0; r < importacao.Linhas(); ++r) MostraLinha(r);
    grItens->setUpdatesEnabled(true);
}

void TfrmControleNotaFiscalEntradaImportacao::MostraLinha(int linha) {
    if (linha < 0 || linha >= importacao.Linhas()) return;
    // The earlier state is put back at the end instead of false, so a caller that is itself
    // showing stays protected.
    const bool estava = mostrando_;
    mostrando_ = true;
    const bool encontrado = importacao.Item(linha, "flag_encontrado").AsBoolean();
    for (size_t c = 0; c < Colunas().size(); ++c) {
        const ColunaGrade& col = Colunas()[c];
        const std::string campo = col.campo;
        const Variant v = importacao.Item(linha, campo);
        // Each showing makes new items, and setItem deletes the one it replaces, so a pointer to a
        // cell's item must not be kept across this call.
        auto* it = new QTableWidgetItem;
        if (campo == "flag_encontrado") {
            it->setIcon(encontrado ? IconeTema("emblem-ok-symbolic", style()->standardIcon(QStyle::SP_DialogApplyButton))
                                   : IconeTema("dialog-error", style()->standardIcon(QStyle::SP_DialogCancelButton)));
            it->setToolTip(Q(encontrado ? "Encontrado" : "Não encontrado"));
        } else if (campo == "tipo_item") {
            it->setText(Q(TextoTipo(v.AsString())));
            // The text is for reading; this is the value that the list editor and the cellChanged
            // handler work with.
            it->setData(Qt::UserRole, Q(v.AsString()));
        } else if (campo == "id_unidade") {
            std::string sigla;
            // If the id is not among the units loaded, the cell stays blank, yet UserRole still
            // holds the id, so the stored unit is not lost by showing the line.
            for (const auto& [id, s] : unidades_)
                if (!v.IsEmpty() && id == v.AsInteger()) sigla = s;
            it->setText(Q(sigla));
            it->setData(Qt::UserRole, v.IsEmpty() ? QString() : QString::number(v.AsInteger()));
        } else if (campo == "cod_ref_interno") {
            // The ellipsis hints at the search behind the cell. It cannot end up in the data,
            // because the delegate opens no text editor for this column.
            it->setText(Q(v.AsString()) + Q(" …"));
        } else if (col.mascara) {
            it->setText(Q(FormatFloat(col.mascara, v.AsFloat())));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            it->setText(Q(v.AsString()));
        }
        // The kind and the record are chosen only on a line not matched.
        const bool editavel = col.editavel && !((campo == "tipo_item" || campo == "cod_ref_interno") && encontrado);
        // Table items are editable by default, so the flag has to be taken away; without it the
        // view does not ask the delegate for an editor, nor for the search behind CÓD INT.
        if (!editavel) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        grItens->setItem(linha, int(c), it);
    }
    mostrando_ = estava;
}

}  // namespace vantre
