/*
 * Builds the touch counter-sale screen and turns touches, typed codes and pad keys into lines of
 * the sale in editing. A category touch or a typed code fills qrBuscaItem, whose records become
 * product buttons. Choosing one loads produto_, which the quantity and price fields then edit.
 * Recording writes that product with its options and observation, closes it and refreshes the list
 * and totals. produtoAberto_ tells whether produto_ can be used and emEdicao_ whether a sale can
 * take lines, so handlers test them first. Chosen options and the observation wait in memory until
 * a line is recorded.
 */
#include "sales/uVendaBalcaoTouch.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaBAL.h"
#include "sales/CategoriasTouch.h"
#include "sales/TecladoVenda.h"
#include "sales/uObservacaoTouch.h"
#include "sales/uPesquisavendabalcao1.h"
#include "sales/uVendaComplementoTouch.h"
#include "sales/uVendaSelecao.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendabalcaotouchbalanca.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uMemo.h"
#include "shell/menu/uMenu.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/EmissaoFiscal.h"
#include "shell/venda/uUtilitarios.h"
#include "shell/venda/uVenda.h"
#include "ui/Acoes.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"
#include "ui/GradeBotoes.h"
#include "ui/GridStyles.h"
#include "ui/TouchKeyboard.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

QLabel* Titulo(const char* texto, QWidget* pai, int tamanho = 15) {
    auto* l = new QLabel(QString::fromUtf8(texto), pai);
    l->setFont(TahomaFont(tamanho, true));
    return l;
}

// These buttons never take focus. The pad picks its field from focusWidget(), and leaving the code
// field starts a product lookup, so a button that took focus would disturb both. Auto-default is
// off so that Enter does not press a button in a dialog.
QPushButton* BotaoTouch(const char* nome, const char* texto, QWidget* pai, int altura = 48) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setObjectName(nome);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setMinimumHeight(altura);
    return b;
}

// The numeric pad: each key reported, none typed.
TTouchKeyRows TecladoNumerico() {
    TTouchKeyRows linhas(2);
    for (const char* t : {"1", "2", "3", "4", "5", "6"}) linhas[0].push_back(TTouchKey::Custom(t, 1.0));
    // The captions double as the key codes: PressionaTeclaQuantidadeValor compares against
    // "LIMPAR" and "," and inserts anything else as a digit, so a caption changed here must change
    // there too.
    for (const char* t : {"7", "8", "9", "0", "LIMPAR", ","}) linhas[1].push_back(TTouchKey::Custom(t, 1.0));
    return linhas;
}

// Goes with the cancellation of a line in ExcluiItem, separately from the reason typed by the
// user.
const char* const kObservacaoCancelamento = "Cancelamento item  - Balcão Touch";

}  // namespace

// ---------------------------------------------------------------- creation

TfrmVendaBalcaoTouch::TfrmVendaBalcaoTouch(QWidget* owner)
    : TVendaBalcaoBase(owner, TTelaVendaBalcao::BalcaoTouch),
      cdsOpcionais({{"id_opcional", TFieldType::Integer},
                    {"descricao", TFieldType::String, 100},
                    {"valor", TFieldType::Float},
                    {"tipo", TFieldType::Integer}}) {
    setObjectName("frmVendaBalcaoTouch");
    setProperty("classe", "TfrmVendaBalcaoTouch");
    // 2. (read first: the layout follows them)
    CarregaParametrosConfig();
    // Creates the widgets and actions that the rest of the constructor dereferences, so it cannot
    // move below the steps that follow.
    MontaTela();
    // 1. and 3. The user's right and the open shift; the counter sale left open here.
    VerificaAcessoERetomaVenda();
    // 4.
    edValorUnitario->setEnabled(bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    // 5. The category row.
    if (bModoTouch) {
        AbreCategoriasTouch(qrCategoria);
        // The buttons follow the record order, because CategoriaClick uses the index of the
        // touched button as the record number in qrCategoria.
        grdCategorias->SetItems(BotoesCategorias(qrCategoria));
    }
    // 6.
    AplicaLayout();
    if (bUtilizaBalanca) ConfiguraBalanca();
    // Runs after the open sale has been resumed, so that the actions match the final value of
    // emEdicao_.
    ValidaAcoesVenda();
}

TfrmVendaBalcaoTouch::~TfrmVendaBalcaoTouch() = default;

// The widgets get the form as parent when created, so Qt destroys them with it and nothing here is
// deleted by hand.
void TfrmVendaBalcaoTouch::MontaTela() {
    setWindowTitle(QString::fromUtf8("Venda Balcão"));
    setFont(TahomaFont(13));
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(Titulo("MENU CATEGORIA", this));
    auto* categorias = new QHBoxLayout;
    btCategoriaAnterior = BotaoTouch("btCategoriaAnterior", "◀", this, 80);
    // Ten columns is just the starting layout: AplicaLayout sets it again from the workstation's
    // parameters.
    grdCategorias = new TGradeBotoes(1, 10, false, this);
    grdCategorias->setObjectName("grdCategorias");
    grdCategorias->setMinimumHeight(86);
    btCategoriaProxima = BotaoTouch("btCategoriaProxima", "▶", this, 80);
    btCategoriaAnterior->setMaximumWidth(40);
    btCategoriaProxima->setMaximumWidth(40);
    categorias->addWidget(btCategoriaAnterior);
    categorias->addWidget(grdCategorias, 1);
    categorias->addWidget(btCategoriaProxima);
    esquerda->addLayout(categorias);
    auto* barra = new QHBoxLayout;
    lbProduto = Titulo("", this, 14);
    lbProduto->setObjectName("lbProduto");
    barra->addWidget(lbProduto, 1);
    barra->addWidget(Titulo("RELAÇÃO DE PRODUTOS", this));
    esquerda->addLayout(barra);
    grdProdutos = new TGradeBotoes(7, 4, true, this);
    grdProdutos->setObjectName("grdProdutos");
    esquerda->addWidget(grdProdutos, 1);
    auto* abaixo = new QHBoxLayout;
    btProdutoAnterior = BotaoTouch("btProdutoAnterior", "◀", this);
    btProdutoProximo = BotaoTouch("btProdutoProximo", "▶", this);
    btOpcionais = BotaoTouch("btOpcionais", "Opcionais", this);
    btObservacao = BotaoTouch("btObservacao", "Observação", this);
    abaixo->addWidget(btProdutoAnterior);
    abaixo->addWidget(btProdutoProximo);
    abaixo->addWidget(btOpcionais);
    abaixo->addWidget(btObservacao);
    abaixo->addWidget(Titulo("Painel de senha:", this));
    lbNroVenda = Titulo("", this, 22);
    lbNroVenda->setObjectName("lbNroVenda");
    abaixo->addWidget(lbNroVenda);
    esquerda->addLayout(abaixo);
    lbObservacoes = Titulo("Observações", this, 13);
    esquerda->addWidget(lbObservacoes);
    tecladoLetras = new TTouchKeyboard(TecladoLetrasVenda(true, true), this);
    tecladoLetras->setObjectName("tecladoLetras");
    tecladoLetras->setFixedHeight(200);
    esquerda->addWidget(tecladoLetras);
    lbProdutosLocalizados = new QLabel(this);
    lbProdutosLocalizados->setObjectName("lbProdutosLocalizados");
    esquerda->addWidget(lbProdutosLocalizados);
    raiz->addLayout(esquerda, 3);

    auto* direita = new QVBoxLayout;
    auto* pad = new QHBoxLayout;
    tecladoNumerico = new TTouchKeyboard(TecladoNumerico(), this);
    tecladoNumerico->setObjectName("tecladoNumerico");
    tecladoNumerico->setFixedHeight(100);
    pad->addWidget(tecladoNumerico, 1);
    btInserir = BotaoTouch("btInserir", "Gravar Produto", this, 100);
    pad->addWidget(btInserir);
    direita->addLayout(pad);
    auto* campos = new QGridLayout;
    lbCodProduto = Titulo("COD. PRODUTO", this, 12);
    edCodProduto = new QLineEdit(this);
    edCodProduto->setObjectName("edCodProduto");
    edQuantidade = new TMoneyEdit(this, 3);
    edQuantidade->setObjectName("edQuantidade");
    edValorUnitario = new TMoneyEdit(this, 2);
    edValorUnitario->setObjectName("edValorUnitario");
    edValorTotal = new TMoneyEdit(this, 2);
    edValorTotal->setObjectName("edValorTotal");
    // A derived field: it receives produto_.valor_total(), or 0 with no product prepared, and its
    // text is not read back here. Being out of the focus chain, it is also skipped when Enter
    // moves on from the code field.
    edValorTotal->setReadOnly(true);
    edValorTotal->setFocusPolicy(Qt::NoFocus);
    campos->addWidget(lbCodProduto, 0, 0);
    campos->addWidget(Titulo("QUANTIDADE", this, 12), 0, 1);
    campos->addWidget(Titulo("VALOR UNITÁRIO", this, 12), 0, 2);
    campos->addWidget(Titulo("TOTAL", this, 12), 0, 3);
    campos->addWidget(edCodProduto, 1, 0);
    campos->addWidget(edQuantidade, 1, 1);
    campos->addWidget(edValorUnitario, 1, 2);
    campos->addWidget(edValorTotal, 1, 3);
    for (QWidget* w : {static_cast<QWidget*>(edCodProduto), static_cast<QWidget*>(edQuantidade),
                       static_cast<QWidget*>(edValorUnitario), static_cast<QWidget*>(edValorTotal)}) {
        w->setMinimumHeight(40);
        w->setFont(TahomaFont(18, true));
    }
    direita->addLayout(campos);
    cxGrid1 = new TDataGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setFocusPolicy(Qt::NoFocus);
    cxGrid1->SetDataSet(cdsGrade);
    // The "excluir" column has a blank title and gets its "X" buttons in MostraItens.
    cxGrid1->SetColumns({{"ordem_item", "Item", 40, Qt::AlignCenter, {}},
                         {"descricao_item", "Produto", 190, {}, {}},
                         {"qtdevenda", "Quantidade", 80, {}, "#,##0.000"},
                         {"vlrvenda", "Valor Unit.", 80, {}, "#,##0.00"},
                         {"valor_total", "Total", 80, {}, "#,##0.00"},
                         {"excluir", " ", 40, {}, {}}});
    cxGrid1->Model().SetRowStyle([this](int row) {
        // The detail test comes first, so a detail row keeps the plain style even if it carries a
        // discount. Another row with a discount of 2.50 gets cxDesconto, and one with 0 stays
        // plain.
        if (cxGrid1->Model().Value(row, "detalhe").AsBoolean()) return TGridStyle::None;
        return cxGrid1->Model().Value(row, "desconto").AsFloat() != 0 ? TGridStyle::cxDesconto : TGridStyle::None;
    });
    direita->addWidget(cxGrid1, 1);
    auto* total = new QHBoxLayout;
    total->addWidget(Titulo("Total da Venda:", this, 18));
    lbTotalVenda = Titulo("", this, 28);
    lbTotalVenda->setObjectName("lbTotalVenda");
    lbTotalVenda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->addWidget(lbTotalVenda, 1);
    direita->addLayout(total);
    auto* botoes = new QGridLayout;
    // Counts the buttons placed so far and gives the grid cell, three to a row: the fourth button
    // has n = 3 and goes to row 1, column 0.
    int n = 0;
    // Creates an action bound to a method and, when a button pointer is given, its button in the
    // next cell. With a null pointer the action exists without a button and n does not advance.
    // The inner lambda copies metodo because it runs long after this local has gone.
    auto acao = [&](QAction*& a, const char* nome, const char* caption, QKeySequence tecla, QPushButton** botao,
                    const char* nomeBotao, void (TfrmVendaBalcaoTouch::*metodo)()) {
        a = CriaAcao(this, nome, QString::fromUtf8(caption), tecla, [this, metodo] { (this->*metodo)(); });
        if (!botao) return;
        *botao = CriaBotaoAcao(a, this, nomeBotao, 56);
        botoes->addWidget(*botao, n / 3, n % 3);
        ++n;
    };
    acao(acAbertura, "acAbertura", "Abertura", {}, nullptr, nullptr, &TfrmVendaBalcaoTouch::acAberturaExecute);
    acao(acAbreBuscaCliente, "acAbreBuscaCliente", "Inserir Cliente", {}, &btCliente, "btCliente",
         &TfrmVendaBalcaoTouch::acAbreBuscaClienteExecute);
    acao(acPdv, "acPdv", "Buscar Venda", {}, &btBuscarVenda, "btBuscarVenda", &TfrmVendaBalcaoTouch::acPdvExecute);
    acao(acMenu, "acMenu", "Salvar venda", {}, &btSalvarVenda, "btSalvarVenda", &TfrmVendaBalcaoTouch::acMenuExecute);
    acao(acCancelarVenda, "acCancelarVenda", "Cancelar Venda", QKeySequence(Qt::Key_F8), &btCancelarVenda,
         "btCancelarVenda", &TfrmVendaBalcaoTouch::acCancelarVendaExecute);
    acao(acFecharVenda, "acFecharVenda", "Fechar Venda", QKeySequence(Qt::Key_F6), &btFecharVenda, "btFecharVenda",
         &TfrmVendaBalcaoTouch::acFecharVendaExecute);
    acao(acInserirItem, "acInserirItem", "Buscar produto [F2]", QKeySequence(Qt::Key_F2), nullptr, nullptr,
         &TfrmVendaBalcaoTouch::acInserirItemExecute);
    acao(acOpcionais, "acOpcionais", "Opcionais dos itens [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O), nullptr,
         nullptr, &TfrmVendaBalcaoTouch::acOpcionaisExecute);
    acao(acGaveta, "acGaveta", "Gaveta [Ctrl+G]", QKeySequence(Qt::CTRL | Qt::Key_G), nullptr, nullptr,
         &TfrmVendaBalcaoTouch::acGavetaExecute);
    acao(acSat, "acSat", "CF-e [Ctrl+S]", QKeySequence(Qt::CTRL | Qt::Key_S), nullptr, nullptr,
         &TfrmVendaBalcaoTouch::acSatExecute);
    // Has no action behind it, so it is placed by hand in the next free cell. Five buttons came
    // before it, so n = 5 puts it at row 1, column 2.
    btSair = BotaoTouch("btSair", "Sair", this, 56);
    botoes->addWidget(btSair, n / 3, n % 3);
    connect(btSair, &QPushButton::clicked, this, [this] { close(); });
    direita->addLayout(botoes);
    raiz->addLayout(direita, 2);

    // Handlers that work on the product or the sale run inside RunGuarded, because Qt does not
    // support an exception leaving a slot. The arrow buttons just move a grid and connect
    // directly.
    connect(grdCategorias, &TGradeBotoes::Tocado, this, [this](int i) { RunGuarded([this, i] { CategoriaClick(i); }); });
    connect(btCategoriaAnterior, &QPushButton::clicked, this, [this] { grdCategorias->Move(-Passo()); });
    connect(btCategoriaProxima, &QPushButton::clicked, this, [this] { grdCategorias->Move(Passo()); });
    connect(grdProdutos, &TGradeBotoes::Tocado, this,
            [this](int i) { RunGuarded([this, i] { DBCtrlGridProdutoClick(i); }); });
    // A double touch on a product records it.
    connect(grdProdutos, &TGradeBotoes::TocadoDuasVezes, this, [this](int) { RunGuarded([this] { btInserirClick(); }); });
    connect(btProdutoAnterior, &QPushButton::clicked, this, [this] { grdProdutos->Move(-Passo()); });
    connect(btProdutoProximo, &QPushButton::clicked, this, [this] { grdProdutos->Move(Passo()); });
    connect(btInserir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btInserirClick(); }); });
    connect(btObservacao, &QPushButton::clicked, this, [this] { RunGuarded([this] { btObservacaoClick(); }); });
    connect(btOpcionais, &QPushButton::clicked, this, [this] { RunGuarded([this] { btOpcionaisClick(); }); });
    connect(tecladoNumerico, &TTouchKeyboard::CustomKeyPressed, this,
            [this](const QString& t) { RunGuarded([this, t] { PressionaTeclaQuantidadeValor(t); }); });
    // The key's text is ignored: any custom key of the letter keyboard clears the field, so a
    // further custom key added there would clear it as well.
    connect(tecladoLetras, &TTouchKeyboard::CustomKeyPressed, this, [this](const QString&) { LimpaCampo(); });
    // The quantity and price fields are bound to the prepared product.
    connect(edQuantidade, &QLineEdit::textEdited, this, [this] {
        if (!produtoAberto_) return;
        produto_.quantidade = edQuantidade->Value();
        edValorTotal->SetValue(produto_.valor_total());
    });
    connect(edValorUnitario, &QLineEdit::textEdited, this, [this] {
        if (!produtoAberto_) return;
        produto_.valor_unit = edValorUnitario->Value();
        edValorTotal->SetValue(produto_.valor_total());
    });
    // Lets eventFilter see the field lose focus, which starts the code entry, and see Enter, which
    // moves the focus on.
    edCodProduto->installEventFilter(this);
    resize(1360, 720);
}

void TfrmVendaBalcaoTouch::AplicaLayout() {
    // The code field only when the workstation shows it; the wide layout without the letter keyboard.
    lbCodProduto->setVisible(bExibeCodigoProduto);
    edCodProduto->setVisible(bExibeCodigoProduto);
    tecladoLetras->setVisible(!bOcultaTecladoObservacao);
    lbObservacoes->setVisible(!bOcultaTecladoObservacao);
    // With the letter keyboard hidden, the category row shows four columns instead of ten.
    grdCategorias->SetLayout(1, bOcultaTecladoObservacao ? 4 : 10);
}

void TfrmVendaBalcaoTouch::showEvent(QShowEvent* event) {
    TVendaBalcaoBase::showEvent(event);
    // Without a menu, or with an empty header in it, the title set in MontaTela stays.
    if (TfrmMenu* menu = frmMenu(); menu && !menu->cabecalho.empty())
        setWindowTitle(QString::fromStdString(menu->cabecalho));
    if (edCodProduto->isVisible()) edCodProduto->setFocus();
}

// ---------------------------------------------------------------- what the screen shows

void TfrmVendaBalcaoTouch::MostraTotais() {
    // The number is blank outside editing, while the total below is shown as venda_ holds it in
    // either case.
    lbNroVenda->setText(emEdicao_ ? QString::number(venda_.nro_venda) : QString());
    lbTotalVenda->setText(QString::fromStdString(FormatFloat("#,##0.00", venda_.total_venda)));
}

// Reads column 2, "valor", by its position in the field list of the constructor. Reordering that
// list would break this sum and the option ids read from column 0 in btInserirClick. Options of
// 2.00 and 3.50 give 5.50, and an empty dataset gives 0.
double TfrmVendaBalcaoTouch::TotalOpcionais() const {
    double total = 0;
    for (int r = 0; r < cdsOpcionais.RecordCount(); ++r) total += cdsOpcionais.Row(r)[2].AsFloat();
    return total;
}

void TfrmVendaBalcaoTouch::MostraProduto() {
    // Has to come before valor_total() is read below, or the total shown would use the options
    // from before the last change.
    produto_.total_opcionais = TotalOpcionais();
    lbProduto->setText(produtoAberto_ ? QString::fromStdString(produto_.descricao + "  (" + produto_.cod_ref + ")")
                                      : QString());
    edQuantidade->SetValue(produtoAberto_ ? produto_.quantidade : 0);
    edValorUnitario->SetValue(produtoAberto_ ? produto_.valor_unit : 0);
    edValorTotal->SetValue(produtoAberto_ ? produto_.valor_total() : 0);
    if (!produtoAberto_) {
        // The grid is empty until a category is touched or a code typed again.
        grdProdutos->SetItems(BotoesProdutos(qrBuscaItem));
        lbProdutosLocalizados->setText(
            QString::fromStdString("Total de " + std::to_string(grdProdutos->Count()) + " produtos localizados"));
    }
}

// Puts the delete buttons on the rows after the base class has refreshed them. Detail rows get no
// button: they cannot be deleted on their own from here.
void TfrmVendaBalcaoTouch::MostraItens() {
    TVendaBalcaoBase::MostraItens();
    cxGrid1->SetRowButtons(
        "excluir", "X", "btExcluirItem",
        [this](int linha) {
            // The item and group numbers are read before the deletion starts and are captured by
            // value, because ExcluiItem refreshes the list and the row index may then point to
            // another line.
            const int nro = cxGrid1->Model().Value(linha, "nro_item").AsInteger();
            const int grupo = cxGrid1->Model().Value(linha, "item_fracionado").AsInteger();
            RunGuarded([this, nro, grupo] { ExcluiItem(nro, grupo); });
        },
        [this](int linha) { return !cxGrid1->Model().Value(linha, "detalhe").AsBoolean(); });
}

// Opening a sale and working on one exclude each other. acPdv, acMenu, acGaveta and acSat are not
// touched here, so they do not follow the editing state.
void TfrmVendaBalcaoTouch::ValidaAcoesVenda() {
    const bool e = emEdicao_;
    acAbertura->setEnabled(!e);
    for (QAction* a : {acFecharVenda, acCancelarVenda, acAbreBuscaCliente, acOpcionais}) a->setEnabled(e);
    acInserirItem->setEnabled(true);
}

// ---------------------------------------------------------------- categories and products

void TfrmVendaBalcaoTouch::CategoriaClick(int indice) {
    if (indice < 0 || indice >= qrCategoria.RecordCount()) return;
    qrCategoria.SetRecNo(indice);
    // A code left in the field could be looked up when focus leaves it, replacing the products of
    // the category just chosen.
    edCodProduto->clear();
    AbreProduto(" and m.cat_001 = :id_categoria order by m.mat_003", {qrCategoria.FieldByName("id_categoria").AsInteger()});
    // Button n must be record n of qrBuscaItem, since DBCtrlGridProdutoClick goes straight from
    // one to the other. The grid is therefore refilled whenever the query is reopened.
    grdProdutos->SetItems(BotoesProdutos(qrBuscaItem));
    lbProdutosLocalizados->setText(
        QString::fromStdString("Total de " + std::to_string(qrBuscaItem.RecordCount()) + " produtos localizados"));
    edQuantidade->selectAll();
}

void TfrmVendaBalcaoTouch::DBCtrlGridProdutoClick(int indice) {
    // A product touched with no sale in editing opens one first. If NovoRegistro returns false,
    // the touch is dropped.
    if (!emEdicao_ && !NovoRegistro()) return;
    if (!qrBuscaItem.Active() || qrBuscaItem.IsEmpty() || indice < 0 || indice >= qrBuscaItem.RecordCount()) return;
    qrBuscaItem.SetRecNo(indice);
    grdProdutos->SetCurrent(indice);
    // Loads the product from the current record, so it must follow SetRecNo. The price, size and
    // weight steps below then adjust what it loaded.
    LeProduto();
    // 1.
    edValorUnitario->setEnabled((bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario) ||
                                produto_.b_exige_alterar_preco_venda);
    // 2.
    produto_.quantidade = 1;
    // An earlier product weighed on the scale may have left this field disabled.
    edQuantidade->setEnabled(true);
    // 3. The happy hour, else the price list; 4. the size's price replaces it.
    PrecoVendaProduto(this, "B", produto_.id_material, bUtilizaSelecaoPrecos, produto_.valor_unit);
    EscolheTamanho();
    MostraProduto();
    // 5. The weight: from the scale, or typed in the weight dialog and recorded at once.
    if (produto_.b_peso_balanca) {
        if (bUtilizaBalanca && DAZaBAL1) {
            // A weight read from the scale is not typed over. The field stays disabled until
            // another product is prepared.
            edQuantidade->setEnabled(false);
            // When the weighing fails, the pending observation is dropped too, so that it does not
            // end up on another product's line.
            if (!PesaProduto()) {
                observacao_item.clear();
                return;
            }
            MostraProduto();
        } else {
            TfrmVendabalcaotouchbalanca peso(this, produto_.id_material);
            ExibeModal(peso, "TfrmVendabalcaotouchbalanca");
            // Confirming the dialog records the line without another touch. Leaving it any other
            // way falls through: the product stays prepared with quantity 1 and the quantity can
            // be typed.
            if (peso.Tag == 1) {
                produto_.quantidade = peso.quantidade;
                MostraProduto();
                btInserirClick();
                return;
            }
        }
    }
    // 6.
    edQuantidade->setFocus();
    // With the text selected, the first pad key replaces the initial 1 instead of joining it:
    // pressing 3 gives 3, not 31.
    edQuantidade->selectAll();
}

// Refuses nothing, so the code entry goes on. The enabled states set here matter later:
// edCodProdutoExit tests whether these two fields can take focus to decide between asking for a
// value and recording at once.
bool TfrmVendaBalcaoTouch::qrBuscaItemAfterOpen() {
    // A typed code: no size picker and no scale on this path.
    LeProduto();
    edValorUnitario->setEnabled((bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario) ||
                                produto_.b_exige_alterar_preco_venda);
    edQuantidade->setEnabled(true);
    return true;
}

void TfrmVendaBalcaoTouch::edCodProdutoExit(const std::string& texto_digitado) {
    // 1. to 3.
    bool etiqueta = false;
    if (!PreparaCodigo(texto_digitado, etiqueta)) {
        // The focus goes back just when something other than spaces was typed and the search flag
        // is false, so a blank code field can be left freely.
        if (!b_flag_busca_valida && !Trim(texto_digitado).empty()) edCodProduto->setFocus();
        return;
    }
    grdProdutos->SetItems(BotoesProdutos(qrBuscaItem));
    // 4.
    if ((!PodeFocar(edValorUnitario) && !PodeFocar(edQuantidade)) || etiqueta) {
        // Records without waiting when neither field can take focus, since the user would have
        // nowhere to type, or when the text was a scale label, which already brings the weight.
        btInserirClick();
    } else {
        // The price comes first when it can be typed, otherwise the quantity.
        FocaCampo(PodeFocar(edValorUnitario) ? edValorUnitario : edQuantidade);
    }
}

// ---------------------------------------------------------------- the pad and the keyboard

void TfrmVendaBalcaoTouch::PressionaTeclaQuantidadeValor(const QString& tecla) {
    // Without a prepared product there is no value to change, so the pad does nothing, not even
    // clear the code field.
    if (!produtoAberto_ || !qrBuscaItem.Active() || qrBuscaItem.IsEmpty()) return;
    if (tecla == "LIMPAR") {
        LimpaCampo();
        return;
    }
    // 1.
    TMoneyEdit* campo = focusWidget() == edValorUnitario ? edValorUnitario : edQuantidade;
    // A digit pressed while the focus is elsewhere goes to the quantity. Selecting its whole text
    // makes that digit start a new value.
    if (focusWidget() != edValorUnitario && focusWidget() != edQuantidade) {
        edQuantidade->setFocus();
        edQuantidade->selectAll();
    }
    QString texto = campo->text();
    // With a selection, the digit goes in where the selection starts, not at the cursor, which may
    // stand at its other end.
    int caret = campo->hasSelectedText() ? campo->selectionStart() : campo->cursorPosition();
    const int virgula = texto.indexOf(',');
    if (tecla == ",") {
        // 3. Only passes the decimal comma when the caret stands right before it.
        if (virgula >= 0 && caret == virgula) campo->setCursorPosition(caret + 1);
        return;
    }
    // 2. The digit at the caret; a selection gives way from the caret to the end.
    if (campo->hasSelectedText()) texto.truncate(caret);
    // With "2,500" and the caret after the 2, key 5 gives "25,500", which is 25.5. With the caret
    // after the comma, key 7 gives "2,7500", which is 2.75. If everything is selected, the text is
    // emptied first and key 4 gives just 4.
    texto.insert(caret, tecla);
    // 4.
    double valor = 0;
    // The thousands points are removed before converting, so "1.234,5" is read as "1234,5". Text
    // that still does not convert returns here, before the field or produto_ has changed.
    if (!TryStrToFloat(QString(texto).remove('.').toStdString(), valor)) return;
    campo->SetValue(valor);
    // SetValue rewrites the text and may leave it shorter than the inserted one, so the caret
    // moves one place on but not past the end.
    campo->setCursorPosition(std::min(caret + 1, int(campo->text().size())));
    (campo == edQuantidade ? produto_.quantidade : produto_.valor_unit) = valor;
    edValorTotal->SetValue(produto_.valor_total());
}

// The quantity goes back to 1, the value a touched product starts with, and the price to 0. Both
// stay selected so that the next digit replaces them. Focus anywhere else is left to
// LimpaCampoComFoco.
void TfrmVendaBalcaoTouch::LimpaCampo() {
    QWidget* foco = focusWidget();
    if (foco == edQuantidade || foco == edValorUnitario) {
        if (!produtoAberto_) return;
        auto* campo = static_cast<TMoneyEdit*>(foco);
        (foco == edQuantidade ? produto_.quantidade : produto_.valor_unit) = foco == edQuantidade ? 1 : 0;
        campo->SetValue(foco == edQuantidade ? 1 : 0);
        campo->selectAll();
        edValorTotal->SetValue(produto_.valor_total());
        return;
    }
    LimpaCampoComFoco();
}

// ---------------------------------------------------------------- the line

void TfrmVendaBalcaoTouch::btInserirClick() {
    // 1.
    if (!emEdicao_) {
        // Tells the user only when qrVenda is active; otherwise the touch is ignored silently.
        if (qrVenda.Active()) Atencao("A venda não encontra-se aberta!");
        return;
    }
    if (!produtoAberto_) {
        // Sends the user back to the code. The message appears only if a search was made and found
        // nothing, not when no product was chosen yet.
        edCodProduto->setFocus();
        if (qrBuscaItem.Active() && qrBuscaItem.IsEmpty()) Atencao("Não foi informado nenhum item a adicionar!");
        return;
    }
    // 2.
    const Produto p = produto_;
    // Refused values return before anything is written, and the product stays prepared so that
    // they can be corrected.
    if (!ValidaValoresItem(p.quantidade, p.valor_unit)) return;
    // 3. and 4. The line with the options chosen for it, in one write.
    std::vector<int> opcionais;
    for (int r = 0; r < cdsOpcionais.RecordCount(); ++r) opcionais.push_back(cdsOpcionais.Row(r)[0].AsInteger());
    // The line and its options go in one call. If it returns false, the product, the options and
    // the observation are all kept for another try.
    if (!InsereVendaItem(p.id_material, 0, p.quantidade, p.valor_unit, p.valor_total(), p.tamanho_padrao,
                         p.b_venda_tamanho, observacao_item, p.cod_impressora, p.id_categoria, 0, opcionais))
        return;
    // The options belong to the line just written. Left here, they would enter the next product's
    // total through TotalOpcionais and be recorded with it.
    cdsOpcionais.EmptyDataSet();
    // 5.
    if (bPedirClienteItem1) {
        // Cleared before the customer search opens, so the question is not repeated on the next
        // line even if the search is abandoned.
        bPedirClienteItem1 = false;
        acAbreBuscaClienteExecute();
    }
    // 6.
    AtualizaTotalVenda();
    FechaProduto();
    observacao_item.clear();
    // Emptied before it takes the focus, so leaving it untouched does not look up the previous
    // code again.
    edCodProduto->clear();
    edCodProduto->setFocus();
    AtualizaItens();
}

// The dialog starts from the current observation, and leaving it without confirming keeps that
// text. The observation is written with the next line recorded, or dropped if a weighing fails
// first.
void TfrmVendaBalcaoTouch::btObservacaoClick() {
    TfrmObservacaoTouch dlg(this, observacao_item);
    ExibeModal(dlg, "TfrmObservacaoTouch");
    if (dlg.Tag == 1) observacao_item = dlg.Observacao();
}

void TfrmVendaBalcaoTouch::btOpcionaisClick() {
    TfrmVendaComplementoTouch dlg(this, cdsOpcionais);
    dlg.iProduto = produtoAberto_ ? produto_.id_material : 0;
    ExibeModal(dlg, "TfrmVendaComplementoTouch");
    if (dlg.Tag != 1) return;
    // The selection lives in the dialog and goes away with it, so it is copied out. Options chosen
    // with no product prepared wait in cdsOpcionais for the next line.
    CopiaDataSet(dlg.cdsOpcionaisSelecionados, cdsOpcionais);
    // The options' total enters the prepared line at once.
    if (produtoAberto_) MostraProduto();
}

// A group number above zero means the line is part of a composition, and the question warns that
// all its items will go. Answering No still refreshes the total and the list, while a failed
// password or a missing reason returns without doing so.
void TfrmVendaBalcaoTouch::ExcluiItem(int nro_item, int item_fracionado) {
    if (!emEdicao_) return;
    // 1.
    const char* pergunta = item_fracionado > 0 ? "Este item faz parte de uma composição (item fracionado), todos os "
                                                 "itens serão removidos. Deseja continuar?"
                                               : "Deseja exluir o registro?";
    if (MessageBox(pergunta, "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes) {
        // 2. The supervisor and the reason, when the workstation asks for them.
        int usuario = ProjetoAtual().iUsuario;
        // Comes before the reason is asked. The cancellation is written with the value usuario
        // holds after this check.
        if (bExigeSenhaCancelamentoItem && !ConfirmacaoSenha("b_cancelamento_balcao", usuario)) return;
        std::string justificativa;
        if (bExigeJustificativaCancelamentoItem) {
            SolicitaJustificativa("Cancelamento de item", "Justificativa",
                                  "Informe o motivo do cancelamento do item", justificativa);
            // A reason made only of spaces counts as none, and the line stays in the sale.
            if (Trim(justificativa).empty()) {
                Atencao("Informe o motivo do cancelamento para continuar!");
                return;
            }
        }
        const std::string observacao = kObservacaoCancelamento;
        // The lambda captures local variables by reference and passes the address of observacao,
        // so it has to run before this method returns.
        EscreveVendaAtual([&] {
            CancelaItemVenda(venda_.emp_001, venda_.ven_001, nro_item, item_fracionado, usuario, justificativa,
                             &observacao);
        });
    }
    // 3.
    AtualizaTotalVenda();
    AtualizaItens();
}

// ---------------------------------------------------------------- actions

void TfrmVendaBalcaoTouch::acAberturaExecute() { NovoRegistro(); }

// A product picked in the search follows the same path as a typed code. Leaving the search without
// choosing changes nothing.
void TfrmVendaBalcaoTouch::acInserirItemExecute() {
    std::string codigo;
    if (!PesquisaProdutoVenda(this, true, codigo, true)) return;
    edCodProduto->setText(QString::fromStdString(codigo));
    edQuantidade->setFocus();
    edCodProdutoExit(codigo);
}

void TfrmVendaBalcaoTouch::acOpcionaisExecute() {
    if (VendaComItens()) AbreItensAcoes(4, ProjetoAtual().iUsuario, true);
}

void TfrmVendaBalcaoTouch::acSatExecute() { EmiteCFeUltimaVenda(); }

void TfrmVendaBalcaoTouch::acCancelarVendaExecute() {
    bool com_itens = false;
    // A new sale is opened only when the cancellation went through and the sale had items. In the
    // other cases the screen stays as CancelarVenda left it.
    if (!CancelarVenda(com_itens) || !com_itens) return;
    FechaVenda();
    NovoRegistro();
}

void TfrmVendaBalcaoTouch::acFecharVendaExecute() {
    if (!emEdicao_) return;
    // 1.
    if (!VendaTemItens()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // 2. The table closing screen, in touch mode.
    const int id = venda_.ven_001;
    int resultado = 0;
    try {
        resultado = AbreTelaModal("TfrmControleMesaFechamento", this, {id, true});
    } catch (const EAbort&) {
        // An EAbort from the closing screen counts as giving up: the sale stays in editing and no
        // further message is shown here.
        return;
    }
    // 3.
    if (resultado != 1 || SituacaoVenda(id) != 1) {
        // Not closed: the sale stays as it was (or leaves, when it left elsewhere).
        if (SituacaoVenda(id) != svEmDigitacao) FechaVenda();
        return;
    }
    // Queued only after both the screen's result and the sale's status confirm the closing. Done
    // earlier, it would send to production a sale that might stay open.
    EnfileiraProducao(id);
    FechaVenda();
    NovoRegistro();
}

bool TfrmVendaBalcaoTouch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCodProduto) {
        if (event->type() == QEvent::FocusOut) {
            // Switching windows or opening a popup takes the focus for a moment without the user
            // having finished the code, so those two reasons do not start a lookup.
            const auto motivo = static_cast<QFocusEvent*>(event)->reason();
            const std::string texto = edCodProduto->text().toStdString();
            // The product just prepared from this same text is not prepared again.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason &&
                (!produtoAberto_ || texto != textoPreparado_))
                RunGuarded([this, texto] { edCodProdutoExit(texto); });
            // The event goes on to the field, which still has to handle its own loss of focus.
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(event);
            if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
                // Moving the focus triggers the FocusOut branch above, which runs the code entry.
                // Calling edCodProdutoExit here as well would process the same code twice.
                focusNextChild();
                return true;
            }
        }
    }
    return TVendaBalcaoBase::eventFilter(watched, event);
}

}  // namespace vantre
