/*
 * Records one stock movement per confirmation and keeps the typed codes in step with the ids that
 * are saved. The supplier, product and sector fields each have an Exit handler that looks the code
 * up in the current company and sets id_fornecedor, id_produto or id_setor; the search buttons
 * fill in the field and call that same handler. btConfirmaClick relies on those ids, not on the
 * field texts, and hands the movement to MovimentaEstoque. For items, tipo_item_mov picks
 * materiais when it is "M" and composicao otherwise. calculando_valores is the shared flag that
 * stops the cost, sale and margin handlers from setting each other off.
 */
#include "catalog/uMovimentoEstoque.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "catalog/BuscaProduto.h"
#include "catalog/uBuscafornecedores.h"
#include "catalog/uDetalheProduto.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uRegistroCadastro.h"
#include "shell/venda/uEstoque.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

namespace {

constexpr const char* kAtencao = "Atenção";
// The import screen is known here by its registered name alone, which both the button's visibility
// and its click handler look up.
constexpr const char* kTelaImportacao = "TfrmControleNotaFiscalEntradaImportacao";

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

void Aviso(const std::string& texto) { MessageBox(texto, kAtencao, DialogIcon::Information); }

// Trimmed, so a field holding only spaces counts as empty in the Exit handlers.
std::string TextoDe(const QLineEdit* e) { return Trim(e->text().toStdString()); }

}  // namespace

// Builds the window first and loads the item last, because the loading step goes through
// edCodProdutoExit, which writes to the fields. An id above 0 opens the form for that one item; 0
// or less opens it for several movements in a row.
TfrmMovimentoEstoque::TfrmMovimentoEstoque(QWidget* owner, int id_produto_, const std::string& tipo)
    : TfrmModelo(owner) {
    setObjectName("frmMovimentoEstoque");
    setWindowTitle("Movimento de Estoque");
    auto* g = new QGridLayout(pnPrincipal);
    auto* titulo = new QLabel("MOVIMENTO DE ESTOQUE", pnPrincipal);
    titulo->setObjectName("lblTitulo");
    QFont f = titulo->font();
    f.setBold(true);
    f.setPixelSize(18);
    titulo->setFont(f);
    g->addWidget(titulo, 0, 0, 1, 4);
    auto rotulo = [&](const char* texto) { return new QLabel(QString::fromUtf8(texto), pnPrincipal); };
    auto texto = [&](const char* nome, int largura = 0) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        // A width of 0 leaves the size to the layout, as for the observation field.
        if (largura) e->setFixedWidth(largura);
        return e;
    };
    auto botao = [&](const char* nome, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), pnPrincipal);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        return b;
    };
    auto descricao = [&](const char* nome) {
        auto* l = new QLabel(pnPrincipal);
        l->setObjectName(nome);
        l->setMinimumWidth(260);
        return l;
    };
    auto numero = [&](const char* nome, int decimais) {
        auto* e = new TMoneyEdit(pnPrincipal, decimais);
        e->setObjectName(nome);
        return e;
    };
    // The grid row being filled. comBusca holds it by reference and moves it on by itself; the
    // rows written out by hand below must increment it themselves.
    int linha = 1;
    auto comBusca = [&](const char* caption, QLineEdit* e, QPushButton* b, QLabel* l) {
        g->addWidget(rotulo(caption), linha, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(e);
        h->addWidget(b);
        h->addWidget(l, 1);
        g->addLayout(h, linha, 1, 1, 3);
        ++linha;
    };
    edFornecedor = texto("edFornecedor", 80);
    btBuscaFornecedor = botao("btBuscaFornecedor", "...");
    lbFornecedor = descricao("lbFornecedor");
    comBusca("Fornecedor", edFornecedor, btBuscaFornecedor, lbFornecedor);
    edCodProduto = texto("edCodProduto", 140);
    btBuscaProduto = botao("btBuscaProduto", "...");
    btBuscaProduto->setToolTip("Inserir item [F2]");
    lbProduto = descricao("lbProduto");
    comBusca("Produto", edCodProduto, btBuscaProduto, lbProduto);
    edSetor = texto("edSetor", 80);
    btBuscaSetor = botao("btBuscaSetor", "...");
    lbSetor = descricao("lbSetor");
    comBusca("Setor", edSetor, btBuscaSetor, lbSetor);
    dtpData = new TDateEdit(pnPrincipal);
    dtpData->setObjectName("dtpData");
    g->addWidget(rotulo("Data:"), linha, 0);
    g->addWidget(dtpData, linha, 1);
    gbTipoMovimento = new QGroupBox("Tipo de Movimento", pnPrincipal);
    gbTipoMovimento->setObjectName("gbTipoMovimento");
    auto* ht = new QHBoxLayout(gbTipoMovimento);
    rbSaida = new QRadioButton(QString::fromUtf8("SAÍDA"), gbTipoMovimento);
    rbSaida->setObjectName("rbSaida");
    rbEntrada = new QRadioButton("ENTRADA", gbTipoMovimento);
    rbEntrada->setObjectName("rbEntrada");
    ht->addWidget(rbSaida);
    ht->addWidget(rbEntrada);
    // Radio buttons with the same parent exclude each other, so this also leaves rbSaida
    // unchecked. btConfirmaClick tests rbSaida alone and takes anything else as an entry.
    rbEntrada->setChecked(true);
    // Spans two rows, beside both the date and the quantity, so columns 2 and 3 of the next row
    // must stay free.
    g->addWidget(gbTipoMovimento, linha, 2, 2, 2);
    ++linha;
    edQuantidade = numero("edQuantidade", 3);
    SemNegativo(edQuantidade);
    g->addWidget(rotulo("Quantidade"), linha, 0);
    g->addWidget(edQuantidade, linha, 1);
    ++linha;
    edValorCusto = numero("edValorCusto", 2);
    edValorVenda = numero("edValorVenda", 2);
    edMargem = numero("edMargem", 2);
    // Cost and sale price get SemNegativo but the margin does not: a sale below cost gives a
    // negative margin, such as cost 10 and sale 8 for -20.
    SemNegativo(edValorCusto);
    SemNegativo(edValorVenda);
    g->addWidget(rotulo("Preço de custo"), linha, 0);
    g->addWidget(edValorCusto, linha, 1);
    g->addWidget(rotulo("Preco de venda"), linha, 2);
    g->addWidget(edValorVenda, linha, 3);
    ++linha;
    g->addWidget(rotulo("Cálculo venda %"), linha, 0);
    g->addWidget(edMargem, linha, 1);
    ++linha;
    edObservacao = texto("edObservacao");
    g->addWidget(rotulo("Observações"), linha, 0);
    g->addWidget(edObservacao, linha, 1, 1, 3);
    ++linha;
    ckAtualizaItensComposicao =
        new QCheckBox(QString::fromUtf8("Atualizar também estoque dos ingredientes (itens de composição)"), pnPrincipal);
    ckAtualizaItensComposicao->setObjectName("ckAtualizaItensComposicao");
    g->addWidget(ckAtualizaItensComposicao, linha, 0, 1, 4);
    g->setRowStretch(linha + 1, 1);

    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    btnentradanota = AdicionaBotao("btnentradanota", "NFE Entrada  varios itens");
    // The button shows only when the import screen is registered in this program.
    btnentradanota->setVisible(TelaRegistrada(kTelaImportacao));

    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnentradanota, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnentradanotaClick(); }); });
    connect(btBuscaFornecedor, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaFornecedorClick(); }); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaProdutoClick(); }); });
    connect(btBuscaSetor, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaSetorClick(); }); });
    // editingFinished comes on Enter or when the focus leaves, so a lookup waits for the whole
    // code instead of running at each key.
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edFornecedorExit(); }); });
    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodProdutoExit(); }); });
    connect(edSetor, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edSetorExit(); }); });
    // textEdited comes from the user's typing and not from setText, so these three handlers answer
    // to edits in their own field.
    connect(edValorCusto, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { edValorCustoChange(); }); });
    connect(edValorVenda, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { edValorVendaChange(); }); });
    connect(edMargem, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { edMargemChange(); }); });
    resize(720, 430);

    // 1. to 4.
    calculando_valores = false;
    // Checked before the item is looked up, so a user without the right causes no item query.
    VerificaPermissaoAcesso(PermissaoUsuario("b_alteracao_estoque"));
    id_produto = id_produto_;
    // Upper case, because the later tests compare with "M" exactly; "m" from a caller works the
    // same.
    tipo_item_mov = UpperCase(tipo);
    movimento_unico = id_produto_ > 0;
    // The caller gives an id, but edCodProdutoExit searches by the code a user would type. The id
    // is therefore turned into that code first: mat_004 for a product, the id itself for an
    // ingredient. The item then loads by the same path as a typed one.
    if (movimento_unico) {
        std::string codigo;
        const bool achou =
            tipo_item_mov == "M"
                ? BuscaValorString(codigo, "select mat_004 from materiais where mat_001 = :id and emp_001 = :emp",
                                   {id_produto_, ProjetoAtual().iEmp}, "", false)
                : BuscaValorString(codigo,
                                   "select id_composicao from composicao where id_composicao = :id and id_empresa = :emp",
                                   {id_produto_, ProjetoAtual().iEmp}, "", false);
        if (!achou) {
            Aviso("Item não encontrado!");
            // Leaves the constructor by exception, so the caller never gets a dialog for an
            // unknown item.
            Abort();
        }
        edCodProduto->setText(Q(codigo));
        edCodProdutoExit();
        // The item is fixed in this mode. The disabled button also switches off F2, since
        // keyPressEvent tests it.
        edCodProduto->setEnabled(false);
        btBuscaProduto->setEnabled(false);
    } else {
        id_produto = 0;
    }
    // Only a product has recipe ingredients to move along. While hidden the box stays unchecked,
    // so an ingredient's movement passes false for it.
    ckAtualizaItensComposicao->setVisible(tipo_item_mov == "M");
    dtpData->SetDate(DateOf(Clock::Now()));
    edQuantidade->SetValue(1);
}

void TfrmMovimentoEstoque::keyPressEvent(QKeyEvent* event) {
    // With the search button disabled, F2 falls through to the base form like any other key.
    if (event->key() == Qt::Key_F2 && btBuscaProduto->isEnabled()) {
        RunGuarded([this] { btBuscaProdutoClick(); });
        event->accept();
        return;
    }
    TfrmModelo::keyPressEvent(event);
}

// ---- the fields ----

void TfrmMovimentoEstoque::LimpaFornecedor() {
    lbFornecedor->clear();
    edFornecedor->clear();
    id_fornecedor = 0;
}

// Unlike the supplier and sector versions, this leaves the code field alone; callers that want it
// empty clear it themselves.
void TfrmMovimentoEstoque::LimpaProduto() {
    lbProduto->clear();
    id_produto = 0;
}

void TfrmMovimentoEstoque::LimpaSetor() {
    lbSetor->clear();
    edSetor->clear();
    id_setor = 0;
}

// The supplier is optional: an empty field is accepted and leaves id_fornecedor at 0, the value
// then passed to MovimentaEstoque. A code that is not a number or has no match also ends at 0,
// after a message and with the field emptied.
void TfrmMovimentoEstoque::edFornecedorExit() {
    const std::string t = TextoDe(edFornecedor);
    if (t.empty()) {
        LimpaFornecedor();
        return;
    }
    int codigo = 0;
    if (!TryStrToInt(t, codigo)) {
        id_fornecedor = 0;
        Aviso("Codigo de fornecedor inválido!");
        LimpaFornecedor();
        return;
    }
    TQuery q;
    // The conditions are those of the supplier search window, so a supplier picked there is also
    // found here.
    if (!AbreSQL(q,
                 "select id_fornecedor, nome_fantasia from fornecedor where id_fornecedor = :id and id_situacao = 4"
                 " and id_empresa = :emp",
                 {codigo, ProjetoAtual().iEmp})) {
        Aviso("Fornecedor não encontrado!");
        LimpaFornecedor();
        edFornecedor->setFocus();
        return;
    }
    id_fornecedor = q.FieldByName("id_fornecedor").AsInteger();
    lbFornecedor->setText(Q(q.FieldByName("nome_fantasia").AsString()));
}

// Writes the three price fields together. Callers raise calculando_valores around it; otherwise a
// handler set off by one field could recalculate another halfway through the loading.
void TfrmMovimentoEstoque::Valores(double custo, double venda, double margem) {
    edValorCusto->SetValue(custo);
    edValorVenda->SetValue(venda);
    edMargem->SetValue(margem);
}

// Loads the item behind the typed code: its id, description, prices and sector. The sector chosen
// before is replaced by the item's own, so one that should differ must be entered after the
// product.
void TfrmMovimentoEstoque::edCodProdutoExit() {
    const std::string t = TextoDe(edCodProduto);
    if (t.empty()) {
        LimpaProduto();
        return;
    }
    TQuery q;
    bool achou = false;
    if (tipo_item_mov == "M") {
        // Product codes are compared as text, so leading zeros count. Combo products are filtered
        // out and answered as not found. The column aliases match those of the ingredient query,
        // which lets the code below read either result alike.
        achou = AbreSQL(q,
                        "select mat_001 as id, mat_003 as descricao, id_setor, mat_008 as venda, mat_012 as custo,"
                        " mat_018 as margem, utiliza_combo from materiais where mat_004 = :codigo"
                        " and utiliza_combo = false and emp_001 = :emp",
                        {t, ProjetoAtual().iEmp});
    } else {
        int codigo = 0;
        // The && keeps a code that is not a whole number from reaching the query. An ingredient
        // has a cost but no sale price of its own here: valor_custo fills both fields and the
        // margin starts at 0.
        achou = TryStrToInt(t, codigo) &&
                AbreSQL(q,
                        "select id_composicao as id, descricao, id_setor, valor_custo as venda, valor_custo as custo,"
                        " 0.0 as margem, false as utiliza_combo from composicao where id_composicao = :id"
                        " and id_empresa = :emp",
                        {codigo, ProjetoAtual().iEmp});
    }
    if (!achou) {
        // Prices of the item loaded before must not stay beside an empty product, so they are
        // zeroed along with the id.
        calculando_valores = true;
        Valores(0, 0, 0);
        calculando_valores = false;
        utiliza_combo = false;
        Aviso("Produto não encontrado!");
        edCodProduto->clear();
        LimpaProduto();
        edCodProduto->setFocus();
        return;
    }
    calculando_valores = true;
    id_produto = q.FieldByName("id").AsInteger();
    lbProduto->setText(Q(q.FieldByName("descricao").AsString()));
    Valores(q.FieldByName("custo").AsFloat(), q.FieldByName("venda").AsFloat(), q.FieldByName("margem").AsFloat());
    utiliza_combo = q.FieldByName("utiliza_combo").AsBoolean();
    edSetor->setText(Q(q.FieldByName("id_setor").AsString()));
    // setText does not emit editingFinished, so the handler is called directly to check the sector
    // and show its name.
    edSetorExit();
    calculando_valores = false;
}

// Any outcome other than a sector found in this company leaves id_setor at 0, which
// btConfirmaClick then refuses.
void TfrmMovimentoEstoque::edSetorExit() {
    const std::string t = TextoDe(edSetor);
    if (t.empty()) {
        lbSetor->clear();
        id_setor = 0;
        return;
    }
    int codigo = 0;
    if (!TryStrToInt(t, codigo)) {
        LimpaSetor();
        Aviso("Código inválido!");
        return;
    }
    id_setor = codigo;
    std::string nome;
    if (!BuscaValorString(nome, "select descricao from setor_estoque where id_setor = :id and id_empresa = :emp",
                          {codigo, ProjetoAtual().iEmp}, "", false)) {
        Aviso("Setor não encontrado!");
        LimpaSetor();
        return;
    }
    lbSetor->setText(Q(nome));
}

// ---- the searches ----

void TfrmMovimentoEstoque::btBuscaFornecedorClick() {
    // The shown columns skip index 3, the raw id_situacao, and take index 4, its readable status.
    // The column list and the captions must keep the same length and order.
    TfrmBuscafornecedores busca(this,
                                "select id_fornecedor, nome_fantasia, razao_social, id_situacao,"
                                " cast(fn_situacoes(id_situacao) as varchar(100)) as status from fornecedor",
                                {0, 1, 2, 4}, {"Código", "Nome Fantasia", "Razão Social", "Status"}, 0, 1,
                                "id_situacao = 4 and id_empresa = " + std::to_string(ProjetoAtual().iEmp));
    busca.resize(700, 550);
    ExibeModal(busca, "TfrmBuscafornecedores");
    // Without a confirmed choice the supplier already on the form is left untouched.
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return;
    edFornecedor->setText(Q(busca.valor_retorno.AsString()));
    edFornecedorExit();
}

void TfrmMovimentoEstoque::btBuscaProdutoClick() {
    // Covers the form opened for one item, whose code field is locked.
    if (!edCodProduto->isEnabled()) return;
    if (tipo_item_mov == "M") {
        std::string codigo;
        if (!BuscaCodigoProduto(this, true, codigo)) return;
        edCodProduto->setText(Q(codigo));
    } else {
        // The left join keeps ingredients that have no matching unit in the list.
        TfrmBuscaRegistro busca(this,
                                "select c.id_composicao, c.descricao, u.uni_003, c.valor_custo, c.estoque_minimo"
                                " from composicao c"
                                " left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa",
                                ArrayInt({0, 1, 2, 3, 4}),
                                ArrayStr({"Código", "Item", "Unidade", "Valor Custo", "Estoque Min."}), 0, 1,
                                "c.id_situacao = 4 and c.id_empresa = " + std::to_string(ProjetoAtual().iEmp), 0, 0,
                                false);
        ExibeModal(busca, "TfrmBuscaRegistro");
        if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return;
        edCodProduto->setText(Q(busca.valor_retorno.AsString()));
    }
    // A picked code goes through the same lookup as a typed one, which sets id_produto and the
    // prices.
    edCodProdutoExit();
    edQuantidade->setFocus();
}

void TfrmMovimentoEstoque::btBuscaSetorClick() {
    Variant valor;
    // When nothing is chosen the function returns at once and the current sector stays.
    if (!PesquisaRegistro(this,
                          "select id_setor, descricao, cast(fn_situacoes(id_situacao) as varchar(100)) as status"
                          " from setor_estoque",
                          {0, 1, 2}, {"Código", "Setor", "Status"}, 0, 1,
                          "id_situacao = 4 and id_empresa = " + std::to_string(ProjetoAtual().iEmp), valor))
        return;
    edSetor->setText(Q(valor.AsString()));
    edSetorExit();
}

// ---- cost, sale price and margin ----

void TfrmMovimentoEstoque::edValorCustoChange() {
    if (id_produto == 0 || calculando_valores) return;
    const double custo = edValorCusto->Value();
    // The margin is a share of the cost, so a cost of 0 would divide by zero.
    if (custo == 0) return;
    calculando_valores = true;
    const double margem = edMargem->Value();
    if (margem != 0) edValorVenda->SetValue(custo + custo * margem * 0.01);
    else edMargem->SetValue((edValorVenda->Value() - custo) / custo * 100);
    calculando_valores = false;
}

// A new sale price leaves the cost and moves the margin: cost 8 and sale 10 give 25, sale 6 gives
// -25.
void TfrmMovimentoEstoque::edValorVendaChange() {
    if (id_produto == 0 || calculando_valores) return;
    const double custo = edValorCusto->Value();
    if (custo == 0) return;
    calculando_valores = true;
    edMargem->SetValue((edValorVenda->Value() - custo) / custo * 100);
    calculando_valores = false;
}

// Sets the sale price from cost and margin: cost 20 with 15 gives 23. It only multiplies, so it
// needs no test for a cost of 0, which gives a sale price of 0.
void TfrmMovimentoEstoque::edMargemChange() {
    if (id_produto == 0 || calculando_valores) return;
    calculando_valores = true;
    const double custo = edValorCusto->Value();
    edValorVenda->SetValue(custo + custo * edMargem->Value() * 0.01);
    calculando_valores = false;
}

// ---- confirmation ----

bool TfrmMovimentoEstoque::btConfirmaClick() {
    if (id_produto == 0) {
        Aviso("Não foi informado o produto!");
        edCodProduto->setFocus();
        return false;
    }
    const double quantidade = edQuantidade->Value();
    // Written as a negated test so that a value that is not a number is refused along with 0 and
    // negatives.
    if (!(quantidade > 0)) {
        Aviso("Quantidade inválida!");
        edQuantidade->setFocus();
        return false;
    }
    // The quantity is always positive; this letter alone carries the direction, "S" for an exit
    // and "E" for an entry.
    const std::string tipo = rbSaida->isChecked() ? "S" : "E";
    if (id_setor <= 0) {
        Aviso("Não foi informado o setor que receberá o movimento!");
        if (edSetor->isEnabled()) edSetor->setFocus();
        return false;
    }
    try {
        MovimentaEstoque(id_produto, tipo, edObservacao->text().toStdString(), quantidade, ProjetoAtual().iUsuario, 0, 0,
                         tipo_item_mov, ckAtualizaItensComposicao->isChecked(), id_fornecedor, edValorCusto->Value(),
                         edValorVenda->Value(), DateOf(dtpData->Date()), true, utiliza_combo, id_setor, 0);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        GravaLogErroSql("-- Movimento de estoque\n" + e.Message());
        MessageBox(MensagemErroGravacao(e), kAtencao, DialogIcon::Error);
        return false;
    }
    // The product register that is open shows the change.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* cadastro = qobject_cast<TfrmDetalheProduto*>(w))
            cadastro->lblUltimaalteracao->setText(
                Q("Última alteração desse produto foi em: " + FormatDateTime("dd/mm/yyyy", Clock::Now())));
    // Tag 1 tells the opener that a movement was made, as distinct from a cancelled form.
    if (movimento_unico) {
        Tag = 1;
        accept();
        return true;
    }
    Aviso("Movimento de estoque inserido com sucesso!");
    // Item, supplier, sector and prices are emptied for the next movement. The date, direction,
    // observation and ingredient box are not touched and carry over.
    edCodProduto->clear();
    // Sets id_produto to 0 before the prices are cleared, so the price handlers would ignore those
    // changes.
    LimpaProduto();
    LimpaFornecedor();
    LimpaSetor();
    edValorCusto->clear();
    edValorVenda->clear();
    edMargem->clear();
    utiliza_combo = false;
    edCodProduto->setFocus();
    edQuantidade->SetValue(1);
    return true;
}

void TfrmMovimentoEstoque::btnentradanotaClick() {
    // Tested again here because the method is public and can be called without the button.
    if (!TelaRegistrada(kTelaImportacao)) return;
    AbreTelaModal(kTelaImportacao, this, {ProjetoAtual().iUsuario});
}

}  // namespace vantre
