/*
 * Lets the server compute the new prices for one percentage, holds them in a list for review and
 * writes the ticked rows back. btFiltrarClick builds a query from the filters, loads its rows into
 * lista and remembers the kind used in opcao_atualizacao. From then on the grid, the edit panel
 * and btConfirmaClick work on the rows in memory (cdsReajuste, with marcados in parallel), and the
 * database is not read again for them. The flag editando_ ties the panel to one row: while it is
 * set the grid is disabled and MostraLinha does nothing, so each path that ends an edit clears it
 * before it shows a row.
 */
#include "catalog/uProdutoReajustePreco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "catalog/BuscaProduto.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/CliqueGuardado.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

namespace {

constexpr const char* kAtencao = "Atenção";

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

void Aviso(const std::string& texto) { MessageBox(texto, kAtencao, DialogIcon::Information); }

// The new cost, cash price and term price of each kind, over c (cost), v (cash price), p (term
// price), mg (margin), each 0 when null, and f, the factor; nothing rounded.
const char* const kNovosValores[6][3] = {
    {"c", "v * f", "p"},
    {"c", "v", "p * f"},
    {"c * f", "v", "p"},
    {"c", "case when c <= 0 then v else c * f end", "p"},
    {"c", "v", "case when c <= 0 then p else c * f end"},
    {"c * f", "case when c <= 0 then v else c * f * (mg * 0.01 + 1) end", "case when c <= 0 then p else p * f end"},
};

// The columns of the grid after the tick.
std::vector<TColunaMarcada> Colunas() {
    const std::string m = "#,##0.00";
    // The order here fixes the grid's column numbers, which kNovoCusto, kNovaVenda, kNovoPrazo and
    // the stretched column 2 rely on. A column added or moved here means changing those too.
    return {{"cod_ref", "Código"},
            {"descricao", "Descrição"},
            {"valor_custo", "Valor Custo", m},
            {"valor_venda", "Valor Venda", m},
            {"valor_venda2", "Valor Prazo", m},
            {"margem", "Margem", m, " %"},
            {"valor_custo_reajustado", "Novo Valor Custo", m, "", true},
            {"valor_venda_reajustado", "Novo Valor Venda", m, "", true},
            {"valor_prazo_reajustado", "Novo Valor Prazo", m, "", true}};
}
// Grid columns, counted with the tick at 0: cod_ref is 1, margem 6, and so the first new value is
// 7.
constexpr int kNovoCusto = 7, kNovaVenda = 8, kNovoPrazo = 9;

}  // namespace

// The grid must exist before lista, which takes it by reference. The members are initialised in
// the order of their declaration in the class, so grdProdutos has to stay declared above lista,
// and lista above the references cdsReajuste and marcados.
TfrmProdutoReajustePreco::TfrmProdutoReajustePreco(QWidget* owner)
    : TfrmModelo(owner), grdProdutos(new QTableWidget(pnPrincipal)), lista(*grdProdutos, Colunas()) {
    setObjectName("frmProdutoReajustePreco");
    setWindowTitle("Reajuste de Preço");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QGridLayout;
    v->addLayout(filtros);
    auto rotulo = [&](const char* t) { return new QLabel(QString::fromUtf8(t), pnPrincipal); };
    edCodProduto = new QLineEdit(pnPrincipal);
    edCodProduto->setObjectName("edCodProduto");
    edCodProduto->setFixedWidth(140);
    btBuscaProduto = new QPushButton("...", pnPrincipal);
    btBuscaProduto->setObjectName("btBuscaProduto");
    // In a dialog, Enter clicks an auto-default button. Switching this off lets Enter in the code
    // field end the typing without opening the search.
    btBuscaProduto->setAutoDefault(false);
    lbProduto = new QLabel(pnPrincipal);
    lbProduto->setObjectName("lbProduto");
    auto* linhaProduto = new QHBoxLayout;
    linhaProduto->addWidget(edCodProduto);
    linhaProduto->addWidget(btBuscaProduto);
    linhaProduto->addWidget(lbProduto, 1);
    filtros->addWidget(rotulo("Produto:"), 0, 0);
    filtros->addLayout(linhaProduto, 0, 1, 1, 3);
    cbCategoria = new QComboBox(pnPrincipal);
    cbCategoria->setObjectName("cbCategoria");
    filtros->addWidget(rotulo("Categoria:"), 1, 0);
    filtros->addWidget(cbCategoria, 1, 1);
    ckAtivos = new QCheckBox("Somente Ativos", pnPrincipal);
    ckAtivos->setObjectName("ckAtivos");
    ckAtivos->setChecked(true);
    filtros->addWidget(ckAtivos, 1, 2);
    cbTipoReajuste = new QComboBox(pnPrincipal);
    cbTipoReajuste->setObjectName("cbTipoReajuste");
    // The position of each text is the kind itself: btFiltrarClick uses the index as a
    // TTipoReajuste and as the row of kNovosValores. The texts, the enum and that table must keep
    // one order.
    for (const char* t : {"Preço de venda", "Preço de venda a prazo", "Preço de custo",
                          "Preço de venda com base no preço de custo",
                          "Preço de venda a prazo com base no preço de custo", "Preço de custo mantendo margem para venda"})
        cbTipoReajuste->addItem(QString::fromUtf8(t));
    filtros->addWidget(rotulo("Tipo de ajuste:"), 2, 0);
    filtros->addWidget(cbTipoReajuste, 2, 1);
    edAjuste = new TMoneyEdit(pnPrincipal, 2);
    edAjuste->setObjectName("edAjuste");
    SemNegativo(edAjuste);
    filtros->addWidget(rotulo("Ajuste:"), 2, 2);
    auto* linhaAjuste = new QHBoxLayout;
    linhaAjuste->addWidget(edAjuste);
    btFiltrar = new QPushButton("Filtrar", pnPrincipal);
    btFiltrar->setObjectName("btFiltrar");
    btFiltrar->setAutoDefault(false);
    linhaAjuste->addWidget(btFiltrar);
    filtros->addLayout(linhaAjuste, 2, 3);

    grdProdutos->setObjectName("grdProdutos");
    // Column 2 is the description, which takes the width the other columns leave.
    grdProdutos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    v->addWidget(grdProdutos, 1);

    gbAlterarValores = new QGroupBox("Alterar Valores", pnPrincipal);
    gbAlterarValores->setObjectName("gbAlterarValores");
    auto* h = new QHBoxLayout(gbAlterarValores);
    auto numero = [&](const char* nome, const char* caption) {
        auto* e = new TMoneyEdit(gbAlterarValores, 2);
        e->setObjectName(nome);
        h->addWidget(new QLabel(QString::fromUtf8(caption), gbAlterarValores));
        h->addWidget(e);
        return e;
    };
    edMargem = numero("edMargem", "Margem");
    edValorCusto = numero("edValorCusto", "Valor de Custo");
    edValorVenda = numero("edValorVenda", "Valor de Venda");
    edValorPrazo = numero("edValorPrazo", "Valor a Prazo");
    auto botao = [&](const char* nome, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), gbAlterarValores);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        h->addWidget(b);
        return b;
    };
    btEditar = botao("btEditar", "Editar");
    btSalvar = botao("btSalvar", "Salvar");
    btCancelar = botao("btCancelar", "Cancelar");
    v->addWidget(gbAlterarValores);

    // Not to be confused with btCancelar in the panel: btCancela closes the whole screen,
    // btCancelar only gives up the edit of one row.
    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    LigarClique(btFiltrar, this, &TfrmProdutoReajustePreco::btFiltrarClick);
    LigarClique(btBuscaProduto, this, &TfrmProdutoReajustePreco::btBuscaProdutoClick);
    LigarClique(btEditar, this, &TfrmProdutoReajustePreco::btEditarClick);
    LigarClique(btSalvar, this, &TfrmProdutoReajustePreco::btSalvarClick);
    LigarClique(btCancelar, this, &TfrmProdutoReajustePreco::btCancelarClick);
    LigarClique(btConfirma, this, &TfrmProdutoReajustePreco::btConfirmaClick);
    connect(btCancela, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes on Enter and on leaving the field, so the product's name is looked up
    // after the typing and not at each key.
    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodProdutoExit(); }); });
    // Only the new row matters here. When the current cell is cleared Qt passes -1, which
    // MostraLinha turns into an empty panel.
    connect(grdProdutos, &QTableWidget::currentCellChanged, this,
            [this](int linha, int, int, int) { RunGuarded([this, linha] { MostraLinha(linha); }); });
    resize(1100, 620);

    // The categories with "(TODAS)" first, none chosen; kind "Preço de venda"; only the new cost shown.
    PreencheCategorias(cbCategoria, "(TODAS)");
    cbTipoReajuste->setCurrentIndex(trVenda);
    grdProdutos->setColumnHidden(kNovaVenda, true);
    grdProdutos->setColumnHidden(kNovoPrazo, true);
    AjustaBotoes();
}

// Gives the row that can be edited, or -1 when no list is loaded, no cell is current or the grid's
// row lies beyond the data set. The callers need only test for a negative number.
int TfrmProdutoReajustePreco::LinhaAtual() const {
    const int l = grdProdutos->currentRow();
    return ListaCarregada() && l >= 0 && l < cdsReajuste.RecordCount() ? l : -1;
}

// Derives every enabled state from editando_ and the current row, so it has to be called after
// either changes. The grid is disabled during an edit to keep the current row the one being
// edited, since btSalvarClick writes to LinhaAtual().
void TfrmProdutoReajustePreco::AjustaBotoes() {
    btEditar->setEnabled(LinhaAtual() >= 0 && !editando_);
    btSalvar->setEnabled(editando_);
    btCancelar->setEnabled(editando_);
    for (TMoneyEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo}) e->setReadOnly(!editando_);
    grdProdutos->setEnabled(!editando_);
}

void TfrmProdutoReajustePreco::edCodProdutoExit() { MostraProdutoCodigo(edCodProduto, lbProduto, true); }

void TfrmProdutoReajustePreco::btBuscaProdutoClick() { BuscaProdutoCampo(this, edCodProduto, lbProduto, true); }

bool TfrmProdutoReajustePreco::btFiltrarClick() {
    // An open edit is dropped before the list is replaced. With editando_ still set, MostraLinha
    // would return at once and the panel would keep values of a row that is gone.
    if (editando_) btCancelarClick();
    // "Ajuste" runs from 0 to 1000 %.
    if (edAjuste->Value() > 1000) edAjuste->SetValue(1000);
    // The index is -1 when nothing is chosen; it then counts as the first kind instead of reading
    // before the start of kNovosValores.
    const int tipo = std::max(0, cbTipoReajuste->currentIndex());
    const std::string codigo = Trim(edCodProduto->text().toStdString());
    // Entry 0 is "(TODAS)" and -1 is no choice; both give 0, which adds no condition below.
    const int categoria = cbCategoria->currentIndex() > 0 ? cbCategoria->currentData().toInt() : 0;
    // 1. to 3. The factor, the products and their new values computed by the server.
    std::string sql =
        "select mat_001, emp_001, descricao, cod_ref, c as valor_custo, v as valor_venda, p as valor_venda2,"
        " mg as margem, ";
    // The expressions name the aliases c, v, p, mg and f, which exist only because the inner
    // select defines them. With cost 10, margin 50, term price 20 and an adjustment of 10, f is
    // 1.1 and trCustoMantendoMargem gives cost 11, cash price 11 * 1.5 = 16.5 and term price 22.
    // With cost 0 both prices stay as they are.
    sql += std::string(kNovosValores[tipo][0]) + " as valor_custo_reajustado, " + kNovosValores[tipo][1] +
           " as valor_venda_reajustado, " + kNovosValores[tipo][2] + " as valor_prazo_reajustado from (";
    sql += "select m.mat_001, m.emp_001, m.mat_003 as descricao, m.mat_004 as cod_ref, coalesce(m.mat_012, 0) as c,"
           " coalesce(m.mat_008, 0) as v, coalesce(m.valor_tabela2, 0) as p, coalesce(m.mat_018, 0) as mg,"
           " 1 + cast(:ajuste as numeric) * 0.01 as f"
           " from materiais m where m.emp_001 = :emp and m.utiliza_combo = false";
    // The values stand in the order in which their parameters appear in the SQL: adjustment,
    // company, then the optional code and category. A new condition must append its text and its
    // value together.
    VariantArray valores{edAjuste->Value(), ProjetoAtual().iEmp};
    if (!codigo.empty()) {
        sql += " and m.mat_004 = :codigo";
        valores.push_back(codigo);
    }
    if (categoria > 0) {
        sql += " and m.cat_001 = :categoria";
        valores.push_back(categoria);
    }
    if (ckAtivos->isChecked()) sql += " and m.sit_001 = 4";
    // mat_001 settles the order of products with equal descriptions, so the same filter lists them
    // in the same order each time.
    sql += ") r order by descricao, mat_001";
    TQuery q;
    AbreSQL(q, sql, valores);
    // Stored for btConfirmaClick, which must judge the rows by the kind that computed them, even
    // if the combo box has been changed since. It is set after the query, so an exception there
    // leaves the old kind with the old list.
    opcao_atualizacao = tipo;
    // Only the new values that the kind computes are shown; trCustoMantendoMargem shows all three.
    // A hidden column still holds its value in the data set and is still written on confirmation.
    grdProdutos->setColumnHidden(kNovoCusto, !(tipo == trCusto || tipo == trCustoMantendoMargem));
    grdProdutos->setColumnHidden(kNovaVenda,
                                 !(tipo == trVenda || tipo == trVendaSobreCusto || tipo == trCustoMantendoMargem));
    grdProdutos->setColumnHidden(kNovoPrazo,
                                 !(tipo == trVendaPrazo || tipo == trPrazoSobreCusto || tipo == trCustoMantendoMargem));
    // 4. The review list, every row ticked.
    lista.Carrega(q);
    MostraAtual();
    return true;
}

// MostraLinha is called directly because setCurrentCell sends no signal when that cell is already
// current, and the panel would then keep the values of the former list.
void TfrmProdutoReajustePreco::MostraAtual() {
    const int linhas = ListaCarregada() ? cdsReajuste.RecordCount() : 0;
    if (linhas > 0) grdProdutos->setCurrentCell(0, 1);
    MostraLinha(linhas > 0 ? 0 : -1);
}

void TfrmProdutoReajustePreco::MostraLinha(int linha) {
    // During an edit the fields hold what the operator is typing, which a change of row must not
    // overwrite.
    if (editando_) return;
    if (linha < 0 || !ListaCarregada() || linha >= cdsReajuste.RecordCount()) {
        for (TMoneyEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo}) e->clear();
    } else {
        // The grid row and the record number are the same zero-based index. The panel gets the new
        // values, not the current prices; only the margin is the product's own until it is edited.
        cdsReajuste.SetRecNo(linha);
        edMargem->SetValue(cdsReajuste.FieldByName("margem").AsFloat());
        edValorCusto->SetValue(cdsReajuste.FieldByName("valor_custo_reajustado").AsFloat());
        edValorVenda->SetValue(cdsReajuste.FieldByName("valor_venda_reajustado").AsFloat());
        edValorPrazo->SetValue(cdsReajuste.FieldByName("valor_prazo_reajustado").AsFloat());
    }
    AjustaBotoes();
}

void TfrmProdutoReajustePreco::btEditarClick() {
    if (LinhaAtual() < 0 || editando_) return;
    editando_ = true;
    AjustaBotoes();
    edMargem->setFocus();
}

// Stores the four fields exactly as typed: changing the margin here does not recalculate a price.
// Only the list in memory changes; the database waits for btConfirmaClick. A false result leaves
// the edit open.
bool TfrmProdutoReajustePreco::btSalvarClick() {
    const int linha = LinhaAtual();
    if (!editando_ || linha < 0) return false;
    // Empty fields are looked for in all four before any sign is checked. Zero passes both loops,
    // but a cash price of zero is refused later on confirmation if the row is ticked.
    for (TMoneyEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo})
        if (Trim(e->text().toStdString()).empty()) {
            Aviso("É necessário informar todos os valores!");
            e->setFocus();
            return false;
        }
    for (TMoneyEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo})
        if (e->Value() < 0) {
            Aviso("Valor inválido!");
            e->setFocus();
            return false;
        }
    cdsReajuste.SetRecNo(linha);
    cdsReajuste.SetValue("margem", edMargem->Value());
    cdsReajuste.SetValue("valor_custo_reajustado", edValorCusto->Value());
    cdsReajuste.SetValue("valor_venda_reajustado", edValorVenda->Value());
    cdsReajuste.SetValue("valor_prazo_reajustado", edValorPrazo->Value());
    // Cleared before the redraw, because MostraLinha ignores calls while an edit is open and would
    // leave the buttons in their editing state.
    editando_ = false;
    lista.Mostra();
    grdProdutos->setCurrentCell(linha, 1);
    MostraLinha(linha);
    return true;
}

void TfrmProdutoReajustePreco::btCancelarClick() {
    if (!editando_) return;
    editando_ = false;
    // Reloads the row from the data set, which the edit has not touched, so the typed values
    // vanish.
    MostraLinha(LinhaAtual());
}

bool TfrmProdutoReajustePreco::btConfirmaClick() {
    // 1.
    if (!ListaCarregada()) {
        Aviso("Não existem dados para atualizar!");
        return false;
    }
    // Values typed but not saved with "Salvar" are discarded, not written.
    if (editando_) btCancelarClick();
    // 2. The first pass, 3. no tick.
    const bool prazo = opcao_atualizacao == trVendaPrazo || opcao_atualizacao == trCusto ||
                       opcao_atualizacao == trPrazoSobreCusto || opcao_atualizacao == trCustoMantendoMargem;
    // All ticked rows are checked before the first one is written. The cash price is checked for
    // every kind, the term price only for those in prazo, so a product without a term price can
    // still have its cash price adjusted.
    bool algum = false;
    for (int l = 0; l < cdsReajuste.RecordCount(); ++l) {
        if (!marcados[size_t(l)]) continue;
        algum = true;
        cdsReajuste.SetRecNo(l);
        const std::string descricao = cdsReajuste.FieldByName("descricao").AsString();
        // The values are not rounded by the query, so the limit of one cent also stops fractions:
        // 0.004 is refused just like 0.
        if (cdsReajuste.FieldByName("valor_venda_reajustado").AsFloat() < 0.01) {
            Aviso("Não é possível atualizar os valores. Valor de venda zerado para o item:\r\n" + descricao);
            return false;
        }
        if (prazo && cdsReajuste.FieldByName("valor_prazo_reajustado").AsFloat() < 0.01) {
            Aviso("Não é possível atualizar os valores. Valor de venda a prazo zerado para o item:\r\n" + descricao);
            return false;
        }
    }
    if (!algum) {
        Aviso("Não foi selecionado nenhum registro!");
        return false;
    }
    // 4. The second pass as one transaction: a failure writes nothing and the list stays.
    try {
        // Declared inside the try block, so the transaction object is already destroyed when a
        // handler below logs the error or shows a message.
        TTransacao t;
        for (int l = 0; l < cdsReajuste.RecordCount(); ++l) {
            if (!marcados[size_t(l)]) continue;
            cdsReajuste.SetRecNo(l);
            // All four columns are written whatever the kind. The ones it does not adjust get back
            // the value read by the filter, where null was read as 0, so a null price, cost or
            // margin becomes 0 in the table.
            ExecutaSQLParametros("update materiais set mat_008 = :venda, mat_012 = :custo, valor_tabela2 = :prazo,"
                                 " mat_018 = :margem where mat_001 = :id and emp_001 = :emp",
                                 {cdsReajuste.FieldValue("valor_venda_reajustado"),
                                  cdsReajuste.FieldValue("valor_custo_reajustado"),
                                  cdsReajuste.FieldValue("valor_prazo_reajustado"), cdsReajuste.FieldValue("margem"),
                                  cdsReajuste.FieldValue("mat_001"), ProjetoAtual().iEmp});
        }
        t.Commit();
    } catch (const EAbort&) {
        // An abort goes on to the caller without the log entry and the error message of the next
        // handler.
        throw;
    } catch (const Exception& e) {
        GravaLogErroSql("-- Reajuste de preço\n" + e.Message());
        MessageBox(MensagemErroGravacao(e) + " Nenhum valor foi atualizado.", kAtencao, DialogIcon::Error);
        return false;
    }
    // 5.
    Aviso("Valores atualizados com sucesso!");
    // Closing the list makes ListaCarregada() false, so MostraAtual empties the panel and another
    // "Confirma" stops at its first check instead of applying the values again.
    lista.Fecha();
    MostraAtual();
    // Clearing the field from code does not send editingFinished, so the product's name has to be
    // cleared separately. The kind, the percentage and ckAtivos keep their settings for the next
    // filter.
    edCodProduto->clear();
    lbProduto->clear();
    cbCategoria->setCurrentIndex(0);
    return true;
}

}  // namespace vantre
