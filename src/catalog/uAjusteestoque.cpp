/*
 * Lets a user enter or remove stock of products or ingredients by hand, in batches. btNovoClick
 * opens a batch, edCodProdutoExit turns a typed code into an id, btInserirClick checks the item
 * and adds it to the in-memory list cdsListaprodutos, and btSalvarClick writes the list to stock
 * in one go. Nothing reaches the stock tables before that, so cancelling just empties the list.
 * The current item lives in id_produto and codigo_encontrado, which have to change together with
 * the code field. Estado switches the controls between idle and editing.
 */
#include "catalog/uAjusteestoque.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Text.h"
#include "catalog/LoteEstoque.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/venda/uEstoque.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Largest quantity one line may have; the value itself is still accepted.
constexpr double kQuantidadeMaxima = 9999999;

// Passes the length along, so the UTF-8 text is converted whole without relying on a terminator.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// The permission is asked for before the list and the controls are made. The rest builds the
// screen, connects the buttons and leaves it idle until NOVO is pressed.
TfrmAjusteestoque::TfrmAjusteestoque(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmAjusteestoque");
    setWindowTitle("AJUSTE DE ESTOQUE");
    if (!ConfirmacaoSenha("b_permite_transferencia_estoque", id_usuario)) Abort();

    // The grid shows the first four columns. The other four carry what btSalvarClick needs: the
    // item's id, the sector's id, the item kind and the direction.
    cdsListaprodutos = TMemDataSet({{"codigo", TFieldType::String, 50},
                                    {"descricao", TFieldType::String, 120},
                                    {"quantidade", TFieldType::Float},
                                    {"setor", TFieldType::String, 100},
                                    {"id_codigo", TFieldType::Integer},
                                    {"id_setor", TFieldType::Integer},
                                    {"tipo_material", TFieldType::String, 1},
                                    {"tipo_movimento", TFieldType::String, 1}});

    auto* v = new QVBoxLayout(pnPrincipal);
    auto* topo = new QHBoxLayout;
    // The short values are the ones the code works with: M or C picks the table to search and is
    // passed on when saving, and E or S is kept on each line.
    rgTipoestoque = new TRadioGroup("TIPO ESTOQUE", {{"PRODUTOS", "M"}, {"INGREDIENTES", "C"}}, 2, pnPrincipal);
    rgTipoestoque->setObjectName("rgTipoestoque");
    rgTipomovimento =
        new TRadioGroup("TIPO DE MOVIMENTO", {{"ENTRADA", "E"}, {"SAÍDA", "S"}}, 2, pnPrincipal);
    rgTipomovimento->setObjectName("rgTipomovimento");
    gbFiltro = new QGroupBox("FILTRO", pnPrincipal);
    gbFiltro->setObjectName("gbFiltro");
    auto* hf = new QHBoxLayout(gbFiltro);
    cbsetororigem = new QComboBox(gbFiltro);
    cbsetororigem->setObjectName("cbsetororigem");
    cbsetororigem->setMinimumWidth(200);
    hf->addWidget(new QLabel("SETOR", gbFiltro));
    hf->addWidget(cbsetororigem, 1);
    topo->addWidget(rgTipoestoque);
    topo->addWidget(rgTipomovimento);
    topo->addWidget(gbFiltro, 1);
    v->addLayout(topo);

    auto* g = new QGridLayout;
    dtpData = new TDateEdit(pnPrincipal);
    dtpData->setObjectName("dtpData");
    dtpData->setFixedWidth(110);
    edCodProduto = new QLineEdit(pnPrincipal);
    edCodProduto->setObjectName("edCodProduto");
    edCodProduto->setMaxLength(50);
    btBuscaProduto = new QPushButton("...", pnPrincipal);
    btBuscaProduto->setObjectName("btBuscaProduto");
    // Qt makes the buttons of a dialog auto-default, so Enter in the code field could press one of
    // them. The insert and delete buttons turn this off too.
    btBuscaProduto->setAutoDefault(false);
    lbDescricao = new QLabel(pnPrincipal);
    lbDescricao->setObjectName("lbDescricao");
    lbDescricao->setMinimumWidth(260);
    edQuantidade = new TMoneyEdit(pnPrincipal, 2);
    edQuantidade->setObjectName("edQuantidade");
    edQuantidade->setFixedWidth(110);
    btInserir = new QPushButton("+", pnPrincipal);
    btInserir->setObjectName("btInserir");
    btInserir->setToolTip("Inserir item");
    btInserir->setAutoDefault(false);
    g->addWidget(new QLabel("DATA", pnPrincipal), 0, 0);
    g->addWidget(new QLabel("CÓDIGO PRODUTO", pnPrincipal), 0, 1);
    g->addWidget(new QLabel("QUANTIDADE", pnPrincipal), 0, 4);
    g->addWidget(dtpData, 1, 0);
    auto* hc = new QHBoxLayout;
    hc->addWidget(edCodProduto);
    hc->addWidget(btBuscaProduto);
    g->addLayout(hc, 1, 1);
    g->addWidget(lbDescricao, 1, 2, 1, 2);
    g->addWidget(edQuantidade, 1, 4);
    g->addWidget(btInserir, 1, 5);
    g->setColumnStretch(2, 1);
    v->addLayout(g);

    grLista = new TDataGrid(pnPrincipal);
    grLista->setObjectName("grLista");
    grLista->SetDataSet(cdsListaprodutos);
    grLista->SetColumns({{"codigo", "CÓDIGO", 120},
                         {"descricao", "DESCRIÇÃO", 330},
                         {"quantidade", "QUANTIDADE", 110, {}, "#,##0.00"},
                         {"setor", "SETOR", 180}});
    v->addWidget(grLista, 1);
    btExcluirItem = new QPushButton("EXCLUIR ITEM", pnPrincipal);
    btExcluirItem->setObjectName("btExcluirItem");
    btExcluirItem->setAutoDefault(false);
    auto* he = new QHBoxLayout;
    he->addStretch(1);
    he->addWidget(btExcluirItem);
    v->addLayout(he);

    btSair = AdicionaBotao("btSair", "SAIR (F9)");
    btSalvar = AdicionaBotao("btSalvar", "SALVAR (F5)");
    btCancelar = AdicionaBotao("btCancelar", "CANCELAR (F3)");
    btNovo = AdicionaBotao("btNovo", "NOVO (F2)");

    // The slots that do work run inside RunGuarded, because Qt does not support exceptions thrown
    // out of a slot into its event loop. SAIR just closes the dialog and needs no guard.
    connect(btNovo, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovoClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(); }); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(btInserir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btInserirClick(); }); });
    connect(btExcluirItem, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirItemClick(); }); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaProdutoClick(); }); });
    // Sent on Enter and again when the field loses focus, so edCodProdutoExit has to cope with
    // repeated calls for the same code.
    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodProdutoExit(); }); });
    connect(rgTipoestoque, &TRadioGroup::Escolhido, this, [this] { RunGuarded([this] { rgTipoestoqueClick(); }); });
    resize(900, 560);

    edQuantidade->SetValue(1);
    Estado(false);
}

// The function keys press the matching button, so they obey the state set by Estado. A key whose
// button is disabled is still accepted and does nothing: F9 during a batch neither closes the
// screen nor reaches the base class.
void TfrmAjusteestoque::keyPressEvent(QKeyEvent* event) {
    QPushButton* b = nullptr;
    switch (event->key()) {
        case Qt::Key_F2: b = btNovo; break;
        case Qt::Key_F3: b = btCancelar; break;
        case Qt::Key_F5: b = btSalvar; break;
        case Qt::Key_F9: b = btSair; break;
        default: break;
    }
    if (b) {
        if (b->isEnabled()) b->click();
        event->accept();
        return;
    }
    TfrmModelo::keyPressEvent(event);
}

// While idle, just NOVO and SAIR work. While editing it is the reverse, so SAIR becomes available
// again after the batch is saved or cancelled.
void TfrmAjusteestoque::Estado(bool editando) {
    btNovo->setEnabled(!editando);
    btSair->setEnabled(!editando);
    btCancelar->setEnabled(editando);
    btSalvar->setEnabled(editando);
    for (QWidget* w : std::initializer_list<QWidget*>{rgTipoestoque, rgTipomovimento, cbsetororigem, dtpData, edCodProduto,
                                                      btBuscaProduto, edQuantidade, btInserir, btExcluirItem})
        w->setEnabled(editando);
}

// Forgets the current item but keeps the list, the sector, the date and the two choices. The id
// and the code found are cleared with the text; if they stayed, typing the same code again would
// skip the search. The quantity is cleared too, not set back to 1.
void TfrmAjusteestoque::LimpaItem() {
    edCodProduto->clear();
    edQuantidade->clear();
    lbDescricao->clear();
    id_produto = 0;
    codigo_encontrado.clear();
}

// Has to follow each change to cdsListaprodutos, so that the grid shows the rows the list now
// holds.
void TfrmAjusteestoque::MostraLista() { grLista->Model().Reload(); }

void TfrmAjusteestoque::btNovoClick() {
    // Filled again for each batch, so the box has the sectors active at that moment.
    PreencheSetoresAtivos(cbsetororigem);
    if (cbsetororigem->count() > 0) cbsetororigem->setCurrentIndex(0);
    // Enabled before the fields are filled, since setFocus at the end has no effect on a disabled
    // field.
    Estado(true);
    rgTipoestoque->DefineValor("M");
    rgTipomovimento->DefineValor("E");
    dtpData->SetDate(DateOf(Clock::Now()));
    LimpaItem();
    // After LimpaItem, which would clear it.
    edQuantidade->SetValue(1);
    cdsListaprodutos.EmptyDataSet();
    MostraLista();
    edCodProduto->setFocus();
}

// The id found belongs to the table of the previous kind and could mean another item in the new
// one, so the item is dropped. Lines already in the list stay.
void TfrmAjusteestoque::rgTipoestoqueClick() {
    LimpaItem();
    edCodProduto->setFocus();
}

// Looks up the typed code and keeps its id. It returns false when the code is not found, after
// clearing the item and going back to the field. An empty field also gives true, so a caller that
// needs an item has to check for that first, as btInserirClick does.
bool TfrmAjusteestoque::edCodProdutoExit() {
    const std::string codigo = Trim(edCodProduto->text().toStdString());
    if (codigo.empty()) return true;
    // The same code was already found, so the database is not asked again when the focus leaves or
    // the insert button repeats the call.
    if (id_produto != 0 && codigo == codigo_encontrado) return true;
    TQuery q;
    // Anything but C searches the products, also when no kind is chosen.
    const bool produto = rgTipoestoque->Valor() != "C";
    // The code has to match exactly, and the item must be in situation 4 and belong to the current
    // company. Products with utiliza_combo set are left out.
    const bool achou =
        produto ? AbreSQL(q,
                          "select mat_001 as id, mat_004 as codigo, mat_003 as descricao from materiais"
                          " where mat_004 = :codigo and sit_001 = 4 and utiliza_combo = false and emp_001 = :emp",
                          {codigo, ProjetoAtual().iEmp})
                : AbreSQL(q,
                          "select id_composicao as id, codigo_ref as codigo, descricao from composicao"
                          " where codigo_ref = :codigo and id_situacao = 4 and id_empresa = :emp",
                          {codigo, ProjetoAtual().iEmp});
    if (!achou) {
        Alerta(produto ? "PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!"
                       : "INGREDIENTE NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!");
        LimpaItem();
        edCodProduto->setFocus();
        return false;
    }
    codigo_encontrado = q.FieldByName("codigo").AsString();
    id_produto = q.FieldByName("id").AsInteger();
    // The field gets the code as stored, so the comparison at the top matches on the next call.
    edCodProduto->setText(Q(codigo_encontrado));
    lbDescricao->setText(Q(q.FieldByName("descricao").AsString()));
    return true;
}

// The search covers the chosen kind and sector, and a cancelled one changes nothing. A picked code
// goes through the same lookup as a typed one; if that fails, the focus stays where
// edCodProdutoExit put it.
void TfrmAjusteestoque::btBuscaProdutoClick() {
    std::string codigo;
    if (!PesquisaItemSetor(this, rgTipoestoque->Valor() != "C", SetorEscolhido(cbsetororigem), "mat_008", codigo))
        return;
    edCodProduto->setText(Q(codigo));
    if (edCodProdutoExit()) edQuantidade->setFocus();
}

// Checks the fields one by one and stops at the first problem with a message and the focus on that
// field. The list is touched after the last check, so a refused item leaves no half-filled line.
bool TfrmAjusteestoque::btInserirClick() {
    if (Trim(edCodProduto->text().toStdString()).empty()) {
        Alerta("PRODUTO NÃO PODE SER VAZIO,POR FAVOR INSIRA UM PRODUTO!");
        edCodProduto->setFocus();
        return false;
    }
    const double quantidade = edQuantidade->Value();
    // Written as a negation so that a value that is not a number is refused too. 0 and 10000000
    // fail, 0.01 and 9999999 pass.
    if (!(quantidade > 0) || quantidade > kQuantidadeMaxima) {
        Alerta("QUANTIDADE INVÁLIDA!");
        edQuantidade->setFocus();
        return false;
    }
    if (rgTipoestoque->Indice() < 0) {
        Alerta("CAMPO PRODUTO OU INGREDIENTE NÃO PODE SER VAZIO");
        rgTipoestoque->setFocus();
        return false;
    }
    if (rgTipomovimento->Indice() < 0) {
        Alerta("CAMPO TIPO DE MOVIMENTO NÃO PODE SER VAZIO, POR FAVIR INFORME SE O MOVIMENTO É ENTRADA OU SAIDA!");
        rgTipomovimento->setFocus();
        return false;
    }
    // A code typed and not yet looked up (the insert clicked straight from the code field).
    if (!edCodProdutoExit()) return false;
    if (SetorEscolhido(cbsetororigem) <= 0) {
        Alerta("POR FAVOR PREENCHER O CAMPO SETOR!");
        cbsetororigem->setFocus();
        return false;
    }
    if (!dtpData->IsValid()) {
        Alerta("DATA INVÁLIDA!");
        dtpData->setFocus();
        return false;
    }
    const std::string tipo = rgTipoestoque->Valor();
    // Compares the item with the lines already in the list, by id and kind. A repeated item is
    // cleared so another can be typed; after any other refusal it stays in the fields.
    if (const TRecusaLote recusa = RecusaItemLote(cdsListaprodutos, "id_codigo", id_produto, tipo);
        recusa != TRecusaLote::Nenhuma) {
        if (recusa == TRecusaLote::Repetido) LimpaItem();
        edCodProduto->setFocus();
        return false;
    }
    cdsListaprodutos.Append();
    cdsListaprodutos.SetValue("codigo", codigo_encontrado);
    cdsListaprodutos.SetValue("descricao", lbDescricao->text().toStdString());
    cdsListaprodutos.SetValue("quantidade", quantidade);
    cdsListaprodutos.SetValue("setor", cbsetororigem->currentText().toStdString());
    cdsListaprodutos.SetValue("id_codigo", id_produto);
    cdsListaprodutos.SetValue("id_setor", SetorEscolhido(cbsetororigem));
    cdsListaprodutos.SetValue("tipo_material", tipo);
    // Sector and direction are kept per line, so one batch can mix entries and exits in several
    // sectors.
    cdsListaprodutos.SetValue("tipo_movimento", rgTipomovimento->Valor());
    MostraLista();
    // After MostraLista, since the grid must already have the new row before it can be selected.
    grLista->SetCurrentRow(cdsListaprodutos.RecNo());
    LimpaItem();
    edCodProduto->setFocus();
    return true;
}

// Removes the selected line after a confirmation and tells whether it did. Without a selected row
// the question is not asked.
bool TfrmAjusteestoque::btExcluirItemClick() {
    const int linha = grLista->CurrentRow();
    bool excluiu = false;
    if (linha >= 0 && MessageBox("DESEJA REALMENTE EXCLUIR ESSE PRODUTO?", kTituloAlerta, DialogIcon::Question,
                                 DialogButtons::OkCancel) == DialogResult::Ok) {
        // Grid rows and the list's records share the same numbering, so the row can be used as it
        // is.
        cdsListaprodutos.SetRecNo(linha);
        cdsListaprodutos.Delete();
        MostraLista();
        excluiu = true;
    }
    edCodProduto->setFocus();
    return excluiu;
}

// Writes the whole list as one stock batch. If it fails, the list and the editing state stay as
// they were, so the user can try again or cancel; after a success the screen returns to idle.
bool TfrmAjusteestoque::btSalvarClick() {
    if (!btSalvar->isEnabled() || cdsListaprodutos.IsEmpty()) return false;
    // One batch per item kind (the list holds one kind).
    std::vector<LinhaMovimentoEstoque> linhas;
    const auto& l = cdsListaprodutos;
    // The positions are looked up once here and then used for every row.
    const int id = l.FieldIndex("id_codigo"), qtd = l.FieldIndex("quantidade"), setor = l.FieldIndex("id_setor"),
              mov = l.FieldIndex("tipo_movimento");
    for (int i = 0; i < l.RecordCount(); ++i) {
        const auto& r = l.Row(i);
        linhas.push_back({r.at(size_t(id)).AsInteger(), r.at(size_t(mov)).AsString(), r.at(size_t(qtd)).AsFloat(),
                          r.at(size_t(setor)).AsInteger(), 0});
    }
    // Row 0 exists because an empty list has already returned above.
    const std::string tipo = l.Row(0).at(size_t(l.FieldIndex("tipo_material"))).AsString();
    // One date for the whole batch: the one in the field at this moment, without a time.
    const TDateTime data = DateOf(dtpData->Date());
    // The work is handed over as a function, and gravou tells whether it went through. It uses the
    // local variables by reference, which still exist during the call.
    const bool gravou = GravaLoteEstoque([&] { MovimentaEstoqueLote(linhas, tipo, "", id_usuario, data); },
                                         "Ajuste de estoque");
    if (!gravou) return false;
    MessageBox("PRODUTO ATUALIZADO COM SUCESSO!", kTituloAlerta, DialogIcon::Information);
    cdsListaprodutos.EmptyDataSet();
    MostraLista();
    LimpaItem();
    Estado(false);
    return true;
}

// Gives up the batch without asking. Kind, direction and date keep their values, since btNovoClick
// sets them again.
void TfrmAjusteestoque::btCancelarClick() {
    cbsetororigem->setCurrentIndex(-1);
    LimpaItem();
    cdsListaprodutos.EmptyDataSet();
    MostraLista();
    Estado(false);
}

}  // namespace vantre
