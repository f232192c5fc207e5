/*
 * Lists the products matching a search in an editable grid, recomputes margins and prices as cells
 * change, and writes the marked rows back. btPesquisarClick extends FSql with the filters and
 * copies the result into cdsMateriais, which MostraLinha paints row by row. An edited cell goes
 * through CelulaAlterada to AlteraValor, which stores the value, calls Recalcula, marks the row
 * and repaints it. Grid row and record number are the same index, so the grid must not be sorted
 * on its own. FormShow has to fill the unit and category lists before rows are painted, because
 * their cells look up names there.
 */
#include "catalog/uAjusteproduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "catalog/FiltroCategoria.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

constexpr const char* kAtencao = "Atenção";

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The kind of a column settles the flags MostraLinha gives its items, how the stored value is
// shown, and how CelulaAlterada turns the cell back into a value. A new kind needs a case in both
// switches.
enum class TTipoColuna { Marca, Texto, SoLeitura, Lista, Numero, Caixa };
struct TColuna {
    const char* campo;
    const char* caption;
    TTipoColuna tipo;
    int largura;
};
// The order here is the grid's column order, and campo must be a field of cdsMateriais because
// cells are read and written by that name.
const TColuna kColunas[] = {
    {"flag_marcado", "?", TTipoColuna::Marca, 28},          {"cod_referencia", "Código", TTipoColuna::SoLeitura, 90},
    {"material", "Produto", TTipoColuna::Texto, 240},        {"id_unidade", "Und.", TTipoColuna::Lista, 60},
    {"id_categoria", "Categoria", TTipoColuna::Lista, 120},  {"valor_composicao", "V.COMP.", TTipoColuna::SoLeitura, 70},
    {"valor_custo", "V.Custo", TTipoColuna::Numero, 70},     {"margem_avista", "M. A Vista", TTipoColuna::Numero, 75},
    {"valor_avista", "V. A Vista", TTipoColuna::Numero, 75}, {"margem_aprazo", "M. A Prazo", TTipoColuna::Numero, 75},
    {"valor_aprazo", "V. A Prazo", TTipoColuna::Numero, 75}, {"margem_atacado", "M. Atacado", TTipoColuna::Numero, 75},
    {"valor_atacado", "V. Atacado", TTipoColuna::Numero, 75}, {"id_situacao", "Ativo", TTipoColuna::Caixa, 45},
    {"pro_balcao", "Venda", TTipoColuna::Caixa, 45}};
// Positions in kColunas, counted from 0: margem_aprazo is 9 and valor_atacado is 12. FormShow
// hides this range as a block, so a column added ahead of it shifts both numbers.
constexpr int kPrimeiraPrazo = 9, kUltimaAtacado = 12;

// The price of each margin.
const std::pair<const char*, const char*> kPrecos[] = {
    {"margem_avista", "valor_avista"}, {"margem_aprazo", "valor_aprazo"}, {"margem_atacado", "valor_atacado"}};

int ColunaDe(const std::string& campo) {
    for (int c = 0; c < int(std::size(kColunas)); ++c)
        if (campo == kColunas[c].campo) return c;
    return -1;
}

// The unit and category cells: a list of the company's choices; the cell keeps the id.
class TDelegateLista : public QStyledItemDelegate {
public:
    // Keeps a reference to the form's vector, not a copy: the delegates are made in the
    // constructor while the lists are still empty, and FormShow fills them later.
    TDelegateLista(QObject* pai, const std::vector<std::pair<int, std::string>>& itens)
        : QStyledItemDelegate(pai), itens_(itens) {}
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* c = new QComboBox(pai);
        for (const auto& [id, nome] : itens_) c->addItem(Q(nome), id);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override {
        auto* c = static_cast<QComboBox*>(editor);
        c->setCurrentIndex(c->findData(i.data(Qt::UserRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& i) const override {
        auto* c = static_cast<QComboBox*>(editor);
        // With nothing chosen the cell keeps the id it had, so opening and leaving the editor of a
        // product with an unlisted unit does not wipe its unit.
        if (c->currentIndex() < 0) return;
        model->setData(i, c->currentData(), Qt::UserRole);
        model->setData(i, c->currentText(), Qt::DisplayRole);
    }

private:
    const std::vector<std::pair<int, std::string>>& itens_;
};

// An id missing from the list gives an empty name. A product in a unit whose sit_001 is not 4
// therefore shows a blank cell while its record still holds the id, and a save writes that id back
// unchanged.
std::string NomeDe(const std::vector<std::pair<int, std::string>>& itens, const Variant& id) {
    if (id.IsEmpty()) return {};
    for (const auto& [i, nome] : itens)
        if (i == id.AsInteger()) return nome;
    return {};
}

}  // namespace

TfrmAjusteproduto::TfrmAjusteproduto(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmAjusteproduto");
    setWindowTitle("Ajuste de Produtos");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* g = new QGridLayout;
    v->addLayout(g);
    auto rotulo = [&](const char* t) { return new QLabel(QString::fromUtf8(t), pnPrincipal); };
    auto caixa = [&](const char* nome, const char* caption, bool marcada) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), pnPrincipal);
        c->setObjectName(nome);
        c->setChecked(marcada);
        return c;
    };
    auto lista = [&](const char* nome) {
        auto* c = new QComboBox(pnPrincipal);
        c->setObjectName(nome);
        c->setMinimumWidth(180);
        return c;
    };
    edBusca = new QLineEdit(pnPrincipal);
    edBusca->setObjectName("edBusca");
    cbCampoFiltro = lista("cbCampoFiltro");
    // The order must match kCampos in btPesquisarClick, which picks the column by this list's
    // index.
    for (const char* c : {"Descrição", "Código", "Categoria"}) cbCampoFiltro->addItem(QString::fromUtf8(c));
    cbCampoFiltro->setCurrentIndex(0);
    chkTermoParcialBusca = caixa("chkTermoParcialBusca", "Busca por termo parcial", false);
    edFornecedor = lista("edFornecedor");
    edCategoria = lista("edCategoria");
    ckAtivos = caixa("ckAtivos", "Somente Ativos", true);
    chkProBalcao = caixa("chkProBalcao", "Disponivél para venda", true);
    btPesquisar = new QPushButton("Pesquisar", pnPrincipal);
    btPesquisar->setObjectName("btPesquisar");
    btPesquisar->setAutoDefault(false);
    g->addWidget(rotulo("Termo de busca:"), 0, 0);
    g->addWidget(edBusca, 0, 1, 1, 3);
    g->addWidget(rotulo("Buscando por:"), 0, 4);
    g->addWidget(cbCampoFiltro, 0, 5);
    g->addWidget(chkTermoParcialBusca, 0, 6);
    g->addWidget(rotulo("Fornecedor"), 1, 0);
    g->addWidget(edFornecedor, 1, 1);
    g->addWidget(rotulo("Categoria"), 1, 2);
    g->addWidget(edCategoria, 1, 3);
    g->addWidget(ckAtivos, 1, 4);
    g->addWidget(chkProBalcao, 1, 5);
    g->addWidget(btPesquisar, 1, 6);

    grdMateriais = new QTableWidget(0, int(std::size(kColunas)), pnPrincipal);
    grdMateriais->setObjectName("grdMateriais");
    QStringList captions;
    for (const TColuna& c : kColunas) captions << QString::fromUtf8(c.caption);
    grdMateriais->setHorizontalHeaderLabels(captions);
    for (int c = 0; c < int(std::size(kColunas)); ++c) grdMateriais->setColumnWidth(c, kColunas[c].largura);
    grdMateriais->verticalHeader()->setVisible(false);
    grdMateriais->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    grdMateriais->setItemDelegateForColumn(ColunaDe("id_unidade"), new TDelegateLista(grdMateriais, unidades_));
    grdMateriais->setItemDelegateForColumn(ColunaDe("id_categoria"), new TDelegateLista(grdMateriais, categorias_));
    v->addWidget(grdMateriais, 1);

    btSair = AdicionaBotao("btSair", "Sair");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(); }); });
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdMateriais, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { RunGuarded([this, item] { CelulaAlterada(item); }); });
    connect(grdMateriais, &QTableWidget::currentCellChanged, this, [this](int, int coluna, int, int) {
        if (coluna >= 0) FFieldNameCol = kColunas[coluna].campo;
    });
    edBusca->installEventFilter(this);
    resize(1340, 640);

    // The grid's table.
    for (const char* c : {"flag_marcado", "pro_balcao"}) cdsMateriais.AddField(c, TFieldType::Boolean);
    for (const char* c : {"id_material", "id_unidade", "id_categoria", "id_fornecedor", "id_situacao"})
        cdsMateriais.AddField(c, TFieldType::Integer);
    cdsMateriais.AddField("cod_referencia", TFieldType::String, 30);
    cdsMateriais.AddField("material", TFieldType::String, 100);
    for (const char* c : {"valor_composicao", "valor_custo", "margem_avista", "valor_avista", "margem_aprazo",
                          "valor_aprazo", "margem_atacado", "valor_atacado"})
        cdsMateriais.AddField(c, TFieldType::Float);
    // The statement ends inside its where clause so that the search can append " and ..."
    // conditions. The aliases have to be field names of cdsMateriais, as the rows are copied by
    // name. The left join keeps products without a category, and coalesce turns missing numbers
    // into 0.
    FSql =
        "select m.mat_001 as id_material, m.mat_004 as cod_referencia, m.mat_003 as material, m.uni_001 as id_unidade,"
        " m.cat_001 as id_categoria, m.id_fornecedor, coalesce(m.mat_006, 0) as valor_composicao,"
        " coalesce(m.mat_012, 0) as valor_custo, coalesce(m.mat_018, 0) as margem_avista,"
        " coalesce(m.mat_008, 0) as valor_avista, coalesce(m.margem_tabela2, 0) as margem_aprazo,"
        " coalesce(m.valor_tabela2, 0) as valor_aprazo, coalesce(m.margem_atacado, 0) as margem_atacado,"
        " coalesce(m.valor_atacado, 0) as valor_atacado, m.sit_001 as id_situacao, m.pro_balcao"
        " from materiais m left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001"
        " where m.emp_001 = :emp";
}

void TfrmAjusteproduto::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

void TfrmAjusteproduto::FormShow() {
    // showEvent comes with every showing and btPesquisarClick may get here first, but the lists
    // load once; a second load would also reset the chosen supplier and category.
    if (mostrada_) return;
    mostrada_ = true;
    const int emp = ProjetoAtual().iEmp;
    ItensLista fornecedores{{"TODOS", Variant(0)}};
    TQuery q;
    AbreSQL(q,
            "select id_fornecedor, coalesce(nullif(trim(nome_fantasia), ''), nullif(trim(razao_social), ''),"
            " 'SEM DADOS') from fornecedor where id_empresa = :emp order by 2",
            {emp});
    for (q.First(); !q.Eof(); q.Next()) fornecedores.emplace_back(q.Field(1).AsString(), q.Field(0).Value());
    PreencheLista(edFornecedor, fornecedores);
    PreencheCategorias(edCategoria, "TODOS");
    categorias_.clear();
    for (int i = 1; i < edCategoria->count(); ++i)
        categorias_.emplace_back(edCategoria->itemData(i).toInt(), edCategoria->itemText(i).toStdString());
    edFornecedor->setCurrentIndex(0);
    edCategoria->setCurrentIndex(0);
    AbreSQL(q, "select uni_001, uni_003 from unidades where emp_001 = :emp and sit_001 = 4 order by uni_003", {emp});
    unidades_.clear();
    for (q.First(); !q.Eof(); q.Next()) unidades_.emplace_back(q.Field(0).AsInteger(), q.Field(1).AsString());
    // Hidden columns stay part of the row: a change of cost still recomputes their margins, and
    // btSalvarClick writes them with the rest.
    const bool tabelas = LerLogicoXML("ckUtilizar_selecao_precos", ArquivoConfiguracao(), false);
    for (int c = kPrimeiraPrazo; c <= kUltimaAtacado; ++c) grdMateriais->setColumnHidden(c, !tabelas);
    edBusca->setFocus();
}

bool TfrmAjusteproduto::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edBusca && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Both Enter keys search. Focus leaves edBusca first, and returning true stops the key
        // here, so neither the line edit nor the dialog acts on it as well.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            RunGuarded([this] { btPesquisarClick(); });
            return true;
        }
    }
    return TfrmModelo::eventFilter(watched, event);
}

bool TfrmAjusteproduto::btPesquisarClick() {
    if (!mostrada_) FormShow();
    // 1. and 2. The typed term, the category and the supplier go as values.
    std::string sql = FSql;
    // Values are added in the order in which their placeholders enter sql; a new condition must
    // push its value right where it appends its text.
    VariantArray valores{ProjetoAtual().iEmp};
    const std::string termo = Trim(edBusca->text().toStdString());
    if (!termo.empty()) {
        static const char* const kCampos[] = {"m.mat_003", "m.mat_004", "c.cat_002"};
        // The column name comes from the fixed kCampos list, not from typed text; the clamp turns
        // the index -1 of an empty selection into 0.
        sql += std::string(" and upper(") + kCampos[std::clamp(cbCampoFiltro->currentIndex(), 0, 2)] +
               ") like upper(:termo)";
        // Typing par searches for par% and finds texts that begin with it; with the partial box
        // ticked it becomes %par% and matches anywhere. The upper on both sides makes case
        // irrelevant.
        valores.push_back(std::string(chkTermoParcialBusca->isChecked() ? "%" : "") + termo + "%");
    }
    if (edCategoria->currentIndex() > 0) {
        sql += " and m.cat_001 = :categoria";
        valores.push_back(edCategoria->currentData().toInt());
    }
    if (edFornecedor->currentIndex() > 0) {
        sql += " and m.id_fornecedor = :fornecedor";
        valores.push_back(edFornecedor->currentData().toInt());
    }
    // Unticked, ckAtivos drops its condition and brings every status, whereas chkProBalcao
    // unticked asks for the products not for sale. A null pro_balcao satisfies neither form and
    // stays out of both searches.
    if (ckAtivos->isChecked()) sql += " and m.sit_001 = 4";
    sql += chkProBalcao->isChecked() ? " and m.pro_balcao = true" : " and m.pro_balcao = false";
    sql += " order by m.mat_003, m.mat_001";
    TQuery q;
    AbreSQL(q, sql, valores);
    // 3. The grid, every row unmarked, with the rules quiet.
    FImportando = true;
    cdsMateriais.EmptyDataSet();
    for (q.First(); !q.Eof(); q.Next()) {
        cdsMateriais.Append();
        for (int i = 0; i < q.FieldCount(); ++i) cdsMateriais.SetValue(q.FieldDef(i).Name, q.Field(i).Value());
        // The check box knows two states: 4 is ticked, and whatever else the table holds becomes
        // 3. Once the row is marked, a save writes that 3.
        cdsMateriais.SetValue("id_situacao", q.FieldByName("id_situacao").AsInteger() == 4 ? 4 : 3);
        cdsMateriais.SetValue("flag_marcado", false);
    }
    {
        const QSignalBlocker bloqueio(grdMateriais);
        grdMateriais->setRowCount(cdsMateriais.RecordCount());
        for (int l = 0; l < cdsMateriais.RecordCount(); ++l) MostraLinha(l);
    }
    FImportando = false;
    if (cdsMateriais.RecordCount() > 0) {
        cdsMateriais.First();
        grdMateriais->setCurrentCell(0, ColunaDe("material"));
    }
    return true;
}

// Paints one row from its record and leaves the data set on that record. The blocker keeps the
// painting from coming back as edits through itemChanged, which would recompute and mark the row.
void TfrmAjusteproduto::MostraLinha(int linha) {
    const QSignalBlocker bloqueio(grdMateriais);
    cdsMateriais.SetRecNo(linha);
    for (int c = 0; c < int(std::size(kColunas)); ++c) {
        const TColuna& col = kColunas[c];
        const Variant valor = cdsMateriais.FieldValue(col.campo);
        QTableWidgetItem* item = grdMateriais->item(linha, c);
        if (!item) {
            item = new QTableWidgetItem;
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (col.tipo == TTipoColuna::Marca || col.tipo == TTipoColuna::Caixa) f |= Qt::ItemIsUserCheckable;
            else if (col.tipo != TTipoColuna::SoLeitura) f |= Qt::ItemIsEditable;
            item->setFlags(f);
            if (col.tipo == TTipoColuna::Numero || std::string(col.campo) == "valor_composicao")
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdMateriais->setItem(linha, c, item);
        }
        switch (col.tipo) {
            case TTipoColuna::Marca: item->setCheckState(valor.AsBoolean() ? Qt::Checked : Qt::Unchecked); break;
            case TTipoColuna::Caixa: {
                const bool marcada = std::string(col.campo) == "id_situacao" ? valor.AsInteger() == 4 : valor.AsBoolean();
                item->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
                break;
            }
            case TTipoColuna::Lista:
                item->setData(Qt::UserRole, valor.IsEmpty() ? QVariant() : QVariant(valor.AsInteger()));
                item->setText(Q(NomeDe(std::string(col.campo) == "id_unidade" ? unidades_ : categorias_, valor)));
                break;
            case TTipoColuna::Numero: item->setText(Q(FormatFloat("#,##0.00", valor.AsFloat()))); break;
            case TTipoColuna::SoLeitura:
                item->setText(Q(std::string(col.campo) == "valor_composicao" ? FormatFloat("#,##0.00", valor.AsFloat())
                                                                            : valor.AsString()));
                break;
            case TTipoColuna::Texto: item->setText(Q(valor.AsString())); break;
        }
    }
}

void TfrmAjusteproduto::CelulaAlterada(QTableWidgetItem* item) {
    if (FImportando || !item) return;
    const int linha = item->row();
    const TColuna& col = kColunas[item->column()];
    Variant valor;
    switch (col.tipo) {
        case TTipoColuna::Marca: valor = item->checkState() == Qt::Checked; break;
        case TTipoColuna::Caixa:
            valor = std::string(col.campo) == "id_situacao" ? Variant(item->checkState() == Qt::Checked ? 4 : 3)
                                                           : Variant(item->checkState() == Qt::Checked);
            break;
        case TTipoColuna::Lista: valor = item->data(Qt::UserRole).isValid() ? Variant(item->data(Qt::UserRole).toInt()) : Variant(Null); break;
        case TTipoColuna::Numero: {
            double d = 0;
            const std::string t = Trim(item->text().toStdString());
            // An emptied cell counts as 0. Text that is not a number is refused, and MostraLinha
            // puts the stored value back over what was typed.
            if (!t.empty() && !TryStrToFloat(t, d)) {
                MessageBox("Valor inválido!", kAtencao, DialogIcon::Information);
                MostraLinha(linha);
                return;
            }
            valor = d;
            break;
        }
        case TTipoColuna::Texto: valor = item->text().toStdString(); break;
        case TTipoColuna::SoLeitura: return;
    }
    AlteraValor(linha, col.campo, valor);
}

// Positions the data set on the row first, because Recalcula reads and writes whichever record is
// current. Sets FFieldNameCol itself, so a call that does not come from a cell edit recomputes
// too. A row number outside the data set is ignored.
void TfrmAjusteproduto::AlteraValor(int linha, const std::string& campo, const Variant& valor) {
    if (linha < 0 || linha >= cdsMateriais.RecordCount()) return;
    cdsMateriais.SetRecNo(linha);
    FFieldNameCol = campo;
    const Variant antes = cdsMateriais.FieldValue(campo);
    const bool mudou = antes.IsEmpty() != valor.IsEmpty() || antes.ToSqlText() != valor.ToSqlText();
    cdsMateriais.SetValue(campo, valor);
    // Ticking the mark by hand must neither recompute nor mark the row again; otherwise unticking
    // would count as a change and set the mark back.
    if (campo != "flag_marcado") {
        // A value typed again recomputes too (the same price typed gives its margin).
        Recalcula(campo);
        // The row is posted: marked when one of its values changed.
        if (mudou && !FImportando) cdsMateriais.SetValue("flag_marcado", true);
    }
    MostraLinha(linha);
}

void TfrmAjusteproduto::Recalcula(const std::string& campo) {
    // Only a change in the column being edited recomputes: the computed values do not go on.
    if (FImportando || campo != FFieldNameCol) return;
    auto valor = [this](const char* c) { return cdsMateriais.FieldByName(c).AsFloat(); };
    const double custo = valor("valor_custo");
    // A price's margin from the cost alone; a zero cost leaves the margin as it is.
    auto margemDoPreco = [&](const char* margem, const char* preco) {
        if (custo == 0) return;
        const double p = valor(preco);
        // Price 15 on cost 10 gives (15 / 10 - 1) * 100 = 50. A price below cost gives 0 instead
        // of a negative margin.
        cdsMateriais.SetValue(margem, p >= custo ? (p / custo - 1) * 100 : 0.0);
    };
    for (const auto& [margem, preco] : kPrecos) {
        if (campo == margem) {
            // Here the base includes valor_composicao: cost 10, composition 2 and margin 50 give
            // 12 + 12 * 50 / 100 = 18. A margin of 0 or less gives the base itself, 12.
            const double base = custo + valor("valor_composicao");
            const double m = valor(margem);
            cdsMateriais.SetValue(preco, m > 0 ? base + base * m / 100 : base);
        } else if (campo == preco) {
            margemDoPreco(margem, preco);
        }
    }
    // Prices stay when the cost changes: with price 15, a cost going from 10 to 12 takes the
    // margin from 50 to 25.
    if (campo == "valor_custo")
        for (const auto& [margem, preco] : kPrecos) margemDoPreco(margem, preco);
}

// Goes by the marks, so a row ticked by hand counts as pending and one unticked after a change
// does not. Rows are read by index, which leaves the current record where it is.
bool TfrmAjusteproduto::AlteracoesPendentes() const {
    for (int l = 0; l < cdsMateriais.RecordCount(); ++l)
        if (cdsMateriais.Row(l)[size_t(cdsMateriais.FieldIndex("flag_marcado"))].AsBoolean()) return true;
    return false;
}

// Drops rows and marks without asking, both after a successful save and on "Cancelar". The grid's
// signals are blocked while its rows go, so no handler looks for a record that is already gone.
void TfrmAjusteproduto::Esvazia() {
    cdsMateriais.EmptyDataSet();
    const QSignalBlocker bloqueio(grdMateriais);
    grdMateriais->setRowCount(0);
    edBusca->setFocus();
}

bool TfrmAjusteproduto::btSalvarClick() {
    // An open cell editor still holds text the record does not have. Taking the focus from it
    // makes the delegate commit, which runs CelulaAlterada, so the value is in cdsMateriais before
    // the rows are read.
    if (QWidget* editor = grdMateriais->focusWidget(); editor && editor != grdMateriais) grdMateriais->setFocus();
    // Every marked row in grid order, in one transaction.
    try {
        TTransacao t;
        for (int l = 0; l < cdsMateriais.RecordCount(); ++l) {
            cdsMateriais.SetRecNo(l);
            // Unmarked rows are skipped. With none marked no update runs, yet the grid is still
            // emptied and the result is true.
            if (!cdsMateriais.FieldByName("flag_marcado").AsBoolean()) continue;
            auto v = [this](const char* c) { return cdsMateriais.FieldValue(c); };
            // Writes every editable field of the row, changed or not. Values stand in the order of
            // the placeholders, and emp_001 in the where clause keeps the update within the
            // current company. cod_referencia and valor_composicao are display only and are not
            // written.
            ExecutaSQLParametros(
                "update materiais set mat_003 = :material, mat_012 = :custo, mat_018 = :margem, mat_008 = :venda,"
                " margem_tabela2 = :margem2, valor_tabela2 = :prazo, margem_atacado = :margem3,"
                " valor_atacado = :atacado, uni_001 = :unidade, cat_001 = :categoria, sit_001 = :situacao,"
                " pro_balcao = :balcao where mat_001 = :id and emp_001 = :emp",
                {v("material"), v("valor_custo"), v("margem_avista"), v("valor_avista"), v("margem_aprazo"),
                 v("valor_aprazo"), v("margem_atacado"), v("valor_atacado"), v("id_unidade"), v("id_categoria"),
                 v("id_situacao"), v("pro_balcao"), v("id_material"), ProjetoAtual().iEmp});
        }
        t.Commit();
    } catch (const EAbort&) {
        // An abort is passed on as it is, before the general handler could log it and show it as a
        // write error.
        throw;
    } catch (const Exception& e) {
        // Nothing was written: the rows and their marks stay for another try.
        GravaLogErroSql("-- Ajuste de produtos\n" + e.Message());
        MessageBox(MensagemErroGravacao(e) + " Nenhum produto foi alterado.", kAtencao, DialogIcon::Error);
        return false;
    }
    Esvazia();
    return true;
}

void TfrmAjusteproduto::btCancelarClick() { Esvazia(); }

}  // namespace vantre
