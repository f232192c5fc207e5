/*
 * Runs the counter-sale window: it builds the screen, turns a product code into a sale line and
 * takes the sale through to its closing. A code leaves its field through the event filter and is
 * prepared into produto_; the cashier then confirms quantity and price, or the line goes in at
 * once, and lines and totals are refreshed. Two flags steer the handlers: emEdicao_ says that
 * venda_ is an open sale, produtoAberto_ that produto_ holds a prepared product. Creation has a
 * fixed order, since settings, rights and a resumed sale decide which fields and actions are
 * enabled.
 */
#include "sales/uVendaBalcao.h"

#include <QAction>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "base/Workstation.h"
#include "devices/DAZaBAL.h"
#include "sales/BalancaVenda.h"
#include "sales/uPDVCliente.h"
#include "sales/uPDVFechamento.h"
#include "sales/uPesquisavendabalcao1.h"
#include "sales/uVendaItemFracionado.h"
#include "sales/uVendaSelecao.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "sales/uVendaSelecaoVendedor.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uCancelamento.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uPrecos.h"
#include "shell/venda/uVenda.h"
#include "ui/Acoes.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"
#include "ui/GridStyles.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

}  // namespace

// ---------------------------------------------------------------- creation

TfrmVendaBalcao::TfrmVendaBalcao(QWidget* owner) : TVendaBalcaoBase(owner, TTelaVendaBalcao::Balcao) {
    // The style sheet set in showEvent selects the dialog by this object name, so renaming it here
    // alone would lose the background image.
    setObjectName("frmVendaBalcao");
    setProperty("classe", "TfrmVendaBalcao");
    // The widgets and actions must exist before the steps below, which enable or disable them
    // through their pointers.
    MontaTela();
    // 1. Settings and the user's right to type the unit price.
    CarregaParametrosConfig();
    // 2. Rights and the open shift; 3. the sale left open at this workstation.
    VerificaAcessoERetomaVenda();
    // 4. The unit-price field.
    edValorUnitario->setEnabled(bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    // While this flag is off, Enter in the quantity or price field sends the cashier back to the
    // code instead of inserting a line.
    b_flag_busca_valida = false;
    // 5. The scale.
    if (bUtilizaBalanca) ConfiguraBalanca();
    // Comes last because the action states depend on emEdicao_, which taking up an open sale can
    // change.
    ValidaAcoesVenda();
}

TfrmVendaBalcao::~TfrmVendaBalcao() = default;

// Called once, from the constructor. Widgets and actions get this window as their parent, so Qt
// deletes them with it and the member pointers own nothing.
void TfrmVendaBalcao::MontaTela() {
    setWindowTitle(QString::fromUtf8("Venda Balcão"));
    setFont(TahomaFont(13));
    auto* raiz = new QVBoxLayout(this);
    auto* entrada = new QGridLayout;
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    edCodProduto = new QLineEdit(this);
    edCodProduto->setObjectName("edCodProduto");
    edCodProduto->setMinimumWidth(200);
    btBuscaProduto = new QPushButton("...", this);
    btBuscaProduto->setObjectName("btBuscaProduto");
    // Without focus, a click on the button does not take the focus from the code field, so it
    // causes no focus-out and no half-typed code is prepared.
    btBuscaProduto->setFocusPolicy(Qt::NoFocus);
    lbDescricaoProduto = new QLabel(this);
    lbDescricaoProduto->setObjectName("lbDescricaoProduto");
    edQuantidade = new TMoneyEdit(this, 3);
    edQuantidade->setObjectName("edQuantidade");
    edValorUnitario = new TMoneyEdit(this, 2);
    edValorUnitario->setObjectName("edValorUnitario");
    edValorTotal = new TMoneyEdit(this, 2);
    edValorTotal->setObjectName("edValorTotal");
    // The total is derived: it is rewritten from produto_.valor_total() whenever the quantity or
    // price is typed, so it takes neither typing nor focus.
    edValorTotal->setReadOnly(true);
    edValorTotal->setFocusPolicy(Qt::NoFocus);
    edObservacaoItem = new QLineEdit(this);
    edObservacaoItem->setObjectName("edObservacaoItem");
    edObservacaoItem->setMaxLength(200);
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(edCodProduto, 1);
    codigo->addWidget(btBuscaProduto);
    entrada->addWidget(rotulo("Código"), 0, 0);
    entrada->addLayout(codigo, 1, 0);
    entrada->addWidget(rotulo("Produto"), 0, 1);
    entrada->addWidget(lbDescricaoProduto, 1, 1);
    entrada->addWidget(rotulo("Quantidade"), 0, 2);
    entrada->addWidget(edQuantidade, 1, 2);
    entrada->addWidget(rotulo("Valor unitário"), 0, 3);
    entrada->addWidget(edValorUnitario, 1, 3);
    entrada->addWidget(rotulo("Total"), 0, 4);
    entrada->addWidget(edValorTotal, 1, 4);
    entrada->addWidget(rotulo("Observação do item"), 2, 0, 1, 5);
    entrada->addWidget(edObservacaoItem, 3, 0, 1, 5);
    entrada->setColumnStretch(1, 1);
    raiz->addLayout(entrada);
    // Enter in the code field moves on with focusNextChild, so this chain also decides where Enter
    // leads: code, quantity, price, observation.
    setTabOrder(edCodProduto, edQuantidade);
    setTabOrder(edQuantidade, edValorUnitario);
    setTabOrder(edValorUnitario, edObservacaoItem);

    auto* meio = new QHBoxLayout;
    cxGrid1 = new TDataGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setFocusPolicy(Qt::NoFocus);
    cxGrid1->SetDataSet(cdsGrade);
    cxGrid1->SetColumns({{"ordem_item", "Item", 50, Qt::AlignCenter, {}},
                         {"descricao_item", "Produto", 560, {}, {}},
                         {"qtdevenda", "Quantidade", 100, {}, "#,##0.000"},
                         {"vlrvenda", "Valor Unit.", 100, {}, "#,##0.00"},
                         {"valor_total", "Total", 110, {}, "#,##0.00"}});
    // Detail rows keep the plain style whatever their discount. On other rows a non-zero discount
    // picks the discount style: 0 stays plain, 1.50 is marked.
    cxGrid1->Model().SetRowStyle([this](int row) {
        if (cxGrid1->Model().Value(row, "detalhe").AsBoolean()) return TGridStyle::None;
        return cxGrid1->Model().Value(row, "desconto").AsFloat() != 0 ? TGridStyle::cxDesconto : TGridStyle::None;
    });
    meio->addWidget(cxGrid1, 1);
    auto* lado = new QVBoxLayout;
    // Adds a caption and a large value label to the side column and returns the value label, which
    // MostraTotais fills later.
    auto valor = [this, lado](const char* titulo, const char* nome) {
        lado->addWidget(new QLabel(QString::fromUtf8(titulo), this));
        auto* l = new QLabel(this);
        l->setObjectName(nome);
        l->setFont(TahomaFont(20, true));
        lado->addWidget(l);
        return l;
    };
    lbNroVenda = valor("Painel de senha:", "lbNroVenda");
    lbCliente = valor("Cliente:", "lbCliente");
    // Replaces the size 20 font given by the helper: this label can hold a name followed by a
    // CPF/CNPJ, much longer than the figures around it.
    lbCliente->setFont(TahomaFont(13, true));
    lbTotalItens = valor("Total dos itens:", "lbTotalItens");
    lbDesconto = valor("Desconto:", "lbDesconto");
    lbTotalVenda = valor("Total da venda:", "lbTotalVenda");
    lbStatus = new QLabel(this);
    lbStatus->setObjectName("lbStatus");
    lado->addWidget(lbStatus);
    lado->addStretch(1);
    meio->addLayout(lado);
    raiz->addLayout(meio, 1);

    auto* botoes = new QGridLayout;
    std::vector<QPushButton*> lista;
    // Creates an action and, when `botao` is given, its button, which also joins the list laid out
    // below. With a null `botao` the action gets no button here. The inner lambda copies `this`
    // and `metodo`; it runs long after MontaTela has returned, so it must not capture the local
    // references.
    auto acao = [&](QAction*& a, const char* nome, const char* caption, QKeySequence tecla, QPushButton** botao,
                    const char* nomeBotao, void (TfrmVendaBalcao::*metodo)()) {
        a = CriaAcao(this, nome, QString::fromUtf8(caption), tecla, [this, metodo] { (this->*metodo)(); });
        if (!botao) return;
        *botao = CriaBotaoAcao(a, this, nomeBotao, 40);
        lista.push_back(*botao);
    };
    acao(acAbertura, "acAbertura", "Abertura [F1]", {}, nullptr, nullptr, &TfrmVendaBalcao::acAberturaExecute);
    acao(acInserirItem, "acInserirItem", "Inserir item [F2]", QKeySequence(Qt::Key_F2), &btInserirItem, "btInserirItem",
         &TfrmVendaBalcao::acInserirItemExecute);
    acao(acCancelarItem, "acCancelarItem", "Cancelar item [F3]", QKeySequence(Qt::Key_F3), &btCancelarItem,
         "btCancelarItem", &TfrmVendaBalcao::acCancelarItemExecute);
    acao(acAbreBuscaCliente, "acAbreBuscaCliente", "Cliente/CPF [F4]", QKeySequence(Qt::Key_F4), &btCliente,
         "btCliente", &TfrmVendaBalcao::acAbreBuscaClienteExecute);
    acao(acFecharVenda, "acFecharVenda", "&Finalizar venda [F6]", QKeySequence(Qt::Key_F6), &btFinalizarVenda,
         "btFinalizarVenda", &TfrmVendaBalcao::acFecharVendaExecute);
    acao(acConsultaProduto, "acConsultaProduto", "Consulta produtos [F7]", QKeySequence(Qt::Key_F7), nullptr, nullptr,
         &TfrmVendaBalcao::acConsultaProdutoExecute);
    acao(acCancelarVenda, "acCancelarVenda", "Cancelar venda [F8]", QKeySequence(Qt::Key_F8), &btCancelarVenda,
         "btCancelarVenda", &TfrmVendaBalcao::acCancelarVendaExecute);
    acao(acInsereProdutoFracionado, "acInsereProdutoFracionado", "Inserir Fracionado [F11]", QKeySequence(Qt::Key_F11),
         &btFracionado, "btFracionado", &TfrmVendaBalcao::acInsereProdutoFracionadoExecute);
    acao(acObsItem, "acObsItem", "Obs. no item [Ctrl+S]", QKeySequence(Qt::CTRL | Qt::Key_S), &btObsItem, "btObsItem",
         &TfrmVendaBalcao::acObsItemExecute);
    acao(acOpcionais, "acOpcionais", "Opcionais [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O), &btOpcionais,
         "btOpcionais", &TfrmVendaBalcao::acOpcionaisExecute);
    acao(acDescontoItem, "acDescontoItem", "Desconto no item [Ctrl+D]", QKeySequence(Qt::CTRL | Qt::Key_D),
         &btDescontoItem, "btDescontoItem", &TfrmVendaBalcao::acDescontoItemExecute);
    acao(acGaveta, "acGaveta", "Gaveta [Ctrl+G]", QKeySequence(Qt::CTRL | Qt::Key_G), nullptr, nullptr,
         &TfrmVendaBalcao::acGavetaExecute);
    acao(acPdv, "acPdv", "Buscar Venda", {}, &btBuscarVenda, "btBuscarVenda", &TfrmVendaBalcao::acPdvExecute);
    acao(acMenu, "acMenu", "Salvar Venda", {}, &btSalvarVenda, "btSalvarVenda", &TfrmVendaBalcao::acMenuExecute);
    acao(acDelivery, "acDelivery", "Delivery", {}, &btDelivery, "btDelivery", &TfrmVendaBalcao::acDeliveryExecute);
    acSair = new QAction("Sair", this);
    acSair->setObjectName("acSair");
    btSair = new QPushButton("Sair", this);
    btSair->setObjectName("btSair");
    btSair->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // this one and close the window in the middle of a sale.
    btSair->setAutoDefault(false);
    btSair->setMinimumHeight(40);
    lista.push_back(btSair);
    connect(btSair, &QPushButton::clicked, this, [this] { close(); });
    // "Delivery" waits for the delivery monitor.
    const bool delivery = TelaRegistrada("TfrmControleDelivery");
    btDelivery->setVisible(delivery);
    acDelivery->setVisible(delivery);
    int n = 0;
    for (QPushButton* b : lista) {
        // The hidden button is passed over without advancing n, so it leaves no gap in the grid.
        if (b == btDelivery && !delivery) continue;
        // Seven buttons to a row: n = 6 is row 0, column 6, and n = 7 is row 1, column 0. "Sair"
        // is last in the list, so it lands at n = 11 (row 1, column 4) without the delivery button
        // and one column further with it.
        botoes->addWidget(b, n / 7, n % 7);
        ++n;
    }
    raiz->addLayout(botoes);

    // Triggering the action rather than calling the method keeps the button and F2 on one path,
    // including the action's enabled state.
    connect(btBuscaProduto, &QPushButton::clicked, acInserirItem, &QAction::trigger);
    // The quantity and price fields are bound to the prepared product.
    connect(edQuantidade, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from the user's typing and not from values set by code, so
        // MostraProduto can fill these fields without writing back into produto_. With no product
        // prepared there is nothing to update.
        if (!produtoAberto_) return;
        produto_.quantidade = edQuantidade->Value();
        edValorTotal->SetValue(produto_.valor_total());
    });
    connect(edValorUnitario, &QLineEdit::textEdited, this, [this] {
        if (!produtoAberto_) return;
        produto_.valor_unit = edValorUnitario->Value();
        edValorTotal->SetValue(produto_.valor_total());
    });
    for (QWidget* w : {static_cast<QWidget*>(edCodProduto), static_cast<QWidget*>(edQuantidade),
                       static_cast<QWidget*>(edValorUnitario), static_cast<QWidget*>(edObservacaoItem)})
        w->installEventFilter(this);
    resize(1100, 680);
}

void TfrmVendaBalcao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The main menu may not exist, or may have no heading; the title from MontaTela then stays.
    if (TfrmMenu* menu = frmMenu(); menu && !menu->cabecalho.empty())
        setWindowTitle(QString::fromStdString(menu->cabecalho));
    const std::string fundo = ProgramFolder::File("imagens/fundoVenda1.png");
    if (std::filesystem::exists(fundo))
        setStyleSheet("QDialog#frmVendaBalcao { border-image: url(" + QString::fromStdString(fundo) + ") 0 0 0 0 stretch stretch; }");
    // Each time the window is shown the cashier can type or scan a code straight away.
    edCodProduto->setFocus();
}

void TfrmVendaBalcao::acAberturaExecute() { NovoRegistro(); }

void TfrmVendaBalcao::MostraTotais() {
    // The sale number and the status line are blank without an open sale. The customer and the
    // amounts are shown as venda_ holds them, open or not, so call this after venda_ has been
    // updated.
    lbNroVenda->setText(emEdicao_ ? QString::number(venda_.nro_venda) : QString());
    lbCliente->setText(QString::fromStdString(venda_.nome_cliente + (venda_.cpf_cliente.empty() ? "" : " CPF/CNPJ: " + venda_.cpf_cliente)));
    lbTotalItens->setText(QString::fromStdString(FormatFloat("#,##0.00", venda_.total_itens)));
    lbDesconto->setText(QString::fromStdString(FormatFloat("#,##0.00", venda_.desconto)));
    lbTotalVenda->setText(QString::fromStdString(FormatFloat("#,##0.00", venda_.total_venda)));
    lbStatus->setText(QString::fromStdString(emEdicao_ ? "Venda " + std::to_string(venda_.ven_001) : std::string()));
}

// ---------------------------------------------------------------- action states

void TfrmVendaBalcao::ValidaAcoesVenda() {
    // The states are computed from emEdicao_ at this moment and do not follow it by themselves:
    // run this again after a sale is opened or closed. Opening a sale is the opposite of the
    // actions that need one.
    const bool e = emEdicao_;
    acAbertura->setEnabled(!e);
    for (QAction* a : {acFecharVenda, acCancelarVenda, acCancelarItem, acDescontoItem, acObsItem, acAbreBuscaCliente,
                       acOpcionais})
        a->setEnabled(e);
    // These two stay enabled without an open sale: the search just looks for a product code, and
    // the fractional item opens a sale itself.
    acInserirItem->setEnabled(true);
    acInsereProdutoFracionado->setEnabled(true);
}

// ---------------------------------------------------------------- the code entry

void TfrmVendaBalcao::MostraProduto() {
    lbDescricaoProduto->setText(produtoAberto_ ? QString::fromStdString(produto_.descricao) : QString());
    edQuantidade->SetValue(produtoAberto_ ? produto_.quantidade : 0);
    edValorUnitario->SetValue(produtoAberto_ ? produto_.valor_unit : 0);
    edValorTotal->SetValue(produtoAberto_ ? produto_.valor_total() : 0);
    // Clearing has to follow the SetValue calls above, which would otherwise leave a zero in the
    // fields; with no product they should be empty.
    if (!produtoAberto_) {
        edQuantidade->clear();
        edValorUnitario->clear();
        edValorTotal->clear();
    }
}

// Prepares the typed or searched code and decides the next stop. It is reached when the code field
// loses the focus and directly after a product search. When PreparaCodigo returns false nothing
// further happens here.
void TfrmVendaBalcao::edCodProdutoExit(const std::string& texto_digitado) {
    // 1. to 5.
    bool direta = false;
    if (!PreparaCodigo(texto_digitado, direta)) return;
    // 6.
    const bool qtdLivre = edQuantidade->isEnabled(), precoLivre = edValorUnitario->isEnabled();
    // The line goes in at once when there is nothing to type or when PreparaCodigo set `direta`.
    // For example, a product weighed on the scale has its quantity locked; if its price is locked
    // too, it is inserted without another key.
    if ((!qtdLivre && !precoLivre) || direta) {
        edObservacaoItemKeyDown();
    } else if (PodeFocar(edQuantidade)) {
        FocaCampo(edQuantidade);
    } else if (PodeFocar(edValorUnitario)) {
        FocaCampo(edValorUnitario);
    } else {
        // A field is enabled but neither can take the focus, so waiting there would leave the
        // cashier stuck; the line is inserted instead.
        edObservacaoItemKeyDown();
    }
}

bool TfrmVendaBalcao::qrBuscaItemAfterOpen() {
    // Fills produto_ first, because the price, size and weight steps below read it.
    LeProduto();
    // 1. The price field, the quantity field.
    const bool precoLivre = bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario;
    // Decided anew for each product: one that demands a price change unlocks the field even for a
    // user without the right, and the next product without that demand locks it again.
    edValorUnitario->setEnabled(precoLivre || produto_.b_exige_alterar_preco_venda);
    // Undoes the lock that a weighed product may have left on the quantity.
    edQuantidade->setEnabled(true);
    // 2. The size.
    EscolheTamanho();
    // 3. The weight.
    if (produto_.b_peso_balanca && bUtilizaBalanca && DAZaBAL1) {
        // The quantity of a weighed product comes from the scale, so it is locked before the
        // reading. If the weighing fails, false is returned and the fields are not filled from
        // produto_.
        edQuantidade->setEnabled(false);
        if (!PesaProduto()) {
            edObservacaoItem->clear();
            return false;
        }
    }
    // Shown after the size and weight steps, so the fields display what those steps left in
    // produto_.
    MostraProduto();
    // 4.
    if (PodeFocar(edQuantidade))
        edQuantidade->setFocus();
    else if (PodeFocar(edValorUnitario))
        edValorUnitario->setFocus();
    else
        edObservacaoItem->setFocus();
    return true;
}

// ---------------------------------------------------------------- inserting a line

void TfrmVendaBalcao::edObservacaoItemKeyDown() {
    // 1.
    if (!qrVenda.Active()) return;
    // The tests run from the state of the sale to the state of the product, and each return comes
    // before anything is written.
    if (!emEdicao_) {
        Atencao("A venda não encontra-se aberta!");
        return;
    }
    // Enter with no prepared product is no error: the focus just returns to the code, without a
    // message.
    if (!produtoAberto_) {
        edCodProduto->setFocus();
        return;
    }
    if (qrBuscaItem.Active() && qrBuscaItem.IsEmpty()) {
        Atencao("Não foi informado nenhum item a adicionar!");
        edCodProduto->setFocus();
        return;
    }
    // 2.
    const double qtd = produto_.quantidade, preco = produto_.valor_unit;
    // Accepts 0.001 to 999999, both included. Written as !(qtd >= 0.001) so that a NaN, for which
    // comparisons are false, is refused as well.
    if (!(qtd >= 0.001) || qtd > 999999) {
        Atencao("Quantidade inválida!");
        edQuantidade->setFocus();
        return;
    }
    // Zero is refused and 0.01 passes, up to 99999999 included; NaN fails here too. The focus goes
    // to the price only if that field can take it.
    if (!(preco > 0) || preco > 99999999) {
        Atencao("Valor unitário inválido!");
        if (PodeFocar(edValorUnitario)) edValorUnitario->setFocus();
        return;
    }
    // 3.
    const Produto p = produto_;
    // The values come from `p`, a copy of produto_, so they hold even if produto_ changes during
    // the write. Line number and fraction group are passed as 0, where the fractional item passes
    // its own. On failure the product and the typed text stay in place for another try.
    if (!InsereVendaItem(p.id_material, 0, qtd, preco, p.valor_total(), p.tamanho_padrao, p.b_venda_tamanho,
                         edObservacaoItem->text().toStdString(), p.cod_impressora, p.id_categoria, 0))
        return;
    AtualizaItens();
    // 4.
    if (bPedirClienteItem1) {
        // Cleared before the customer dialog opens, so the question is not repeated on the next
        // line even if the cashier leaves the dialog without choosing.
        bPedirClienteItem1 = false;
        acAbreBuscaClienteExecute();
    }
    // 5.
    AtualizaTotalVenda();
    // Product and fields are released only now, after the write; the refusals above keep them so
    // the cashier can correct a value and press Enter again.
    FechaProduto();
    edObservacaoItem->clear();
    edCodProduto->clear();
    edCodProduto->setFocus();
}

// ---------------------------------------------------------------- the fractional item

void TfrmVendaBalcao::acInsereProdutoFracionadoExecute() {
    // 1.
    if (!emEdicao_ && !NovoRegistro()) return;
    // 2.
    TfrmVendaItemFracionado dlg(this, bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario,
                                bFracionadoMaiorValor, false);
    // The dialog leaves its outcome in Tag, where 1 means the parts are to be written, and the
    // parts themselves in cdsItens. The open sale is tested again once it has closed.
    ExibeModal(dlg, "TfrmVendaItemFracionado");
    // 3. Every part in one write of the sale: the base line number and the group under the lock of
    // the sale's lines, so the parts are written all together or not at all. Their bounds are
    // checked first, so a refusal comes with nothing written and no transaction open.
    if (dlg.Tag == 1 && emEdicao_) {
        TMemDataSet& partes = dlg.cdsItens;
        bool valido = true;
        // Stops at the first part out of bounds; the && in the assignment below then skips the
        // write altogether.
        for (partes.First(); !partes.Eof() && valido; partes.Next())
            valido = ValidaValoresItem(partes.FieldByName("quantidade").AsFloat(), partes.FieldByName("valor_unit").AsFloat());
        const bool gravado = valido && EscreveVendaAtual([&] {
            const ValoresColunas grupo{{"emp_001", venda_.emp_001}, {"ven_001", venda_.ven_001}};
            const int base = int(ProximoIdBloqueado(ConexaoPadrao(), "vendaitem", "ite_001", grupo)) - 1;
            // Taken once, before the loop, so the parts of this item share one group number;
            // asking inside the loop could give each part a different one.
            const int fracao = int(ProximoIdBloqueado(ConexaoPadrao(), "vendaitem", "item_fracionado", grupo));
            for (partes.First(); !partes.Eof(); partes.Next()) {
                auto f = [&partes](const char* n) { return partes.FieldByName(n); };
                // The size doubles as the flag for a sale by size: an empty text passes false.
                const std::string tamanho = f("tamanho").AsString();
                // The part's valor_fracionado goes in as the line total, in the place where a
                // plain line passes valor_total().
                InsereVendaItem(f("id_material").AsInteger(), base + f("nro_item").AsInteger(), f("quantidade").AsFloat(),
                                f("valor_unit").AsFloat(), f("valor_fracionado").AsFloat(), tamanho, !tamanho.empty(),
                                f("observacao").AsString(), f("cod_impressora").AsInteger(),
                                f("id_categoria").AsInteger(), fracao);
            }
        });
        // The stock warnings wait until the write has succeeded and ended, so they do not run
        // inside it and do not speak of parts that were not saved.
        if (gravado)
            for (partes.First(); !partes.Eof(); partes.Next())
                AvisaEstoqueMinimo(partes.FieldByName("id_material").AsInteger(), partes.FieldByName("quantidade").AsFloat());
    }
    // 4.
    AtualizaItens();
    // The refresh also runs when the dialog was abandoned or the write refused, since a new sale
    // may have been opened at the start of this method.
    AtualizaTotalVenda();
}

// ---------------------------------------------------------------- line dialogs

void TfrmVendaBalcao::acCancelarItemExecute() {
    if (!VendaComItens()) return;
    // Starts as the logged-in user. The same variable goes through the password step and then to
    // the line dialog, so the password has to be confirmed before the dialog opens; a refusal ends
    // here.
    int usuario = ProjetoAtual().iUsuario;
    if (bExigeSenhaCancelamentoItem && !ConfirmacaoSenha("b_cancelamento_balcao", usuario)) return;
    AbreItensAcoes(3, usuario, true);
}

void TfrmVendaBalcao::acObsItemExecute() {
    // The first argument selects what is done to the line: 1 for the observation here, 3 for
    // cancelling and 4 for the optionals in the neighbouring methods.
    if (VendaComItens()) AbreItensAcoes(1, ProjetoAtual().iUsuario, false);
}

void TfrmVendaBalcao::acOpcionaisExecute() {
    if (VendaComItens()) AbreItensAcoes(4, ProjetoAtual().iUsuario, true);
}

// ---------------------------------------------------------------- customer, park, recall, cancel

void TfrmVendaBalcao::acCancelarVendaExecute() {
    // Filled in by CancelarVenda, and read after the call because && evaluates from left to right.
    // The sale on screen is closed when it was cancelled and had lines.
    bool com_itens = false;
    if (CancelarVenda(com_itens) && com_itens) FechaVenda();
}

// ---------------------------------------------------------------- closing

void TfrmVendaBalcao::acFecharVendaExecute() {
    if (!emEdicao_) return;
    // The id is kept before the closing, so the production queue gets this sale's number whatever
    // happens to venda_ meanwhile.
    const int id = venda_.ven_001;
    // When the closing is not completed, the sale stays on the screen and nothing is sent to
    // production.
    if (!EncerraNoFechamento()) return;
    EnfileiraProducao(id);
    FechaVenda();
    // The next sale is opened at once; it must follow FechaVenda, which ends the one just
    // finished.
    NovoRegistro();
}

// ---------------------------------------------------------------- search, drawer, delivery

void TfrmVendaBalcao::acInserirItemExecute() {
    edCodProduto->setFocus();
    std::string codigo;
    if (!PesquisaProdutoVenda(this, false, codigo)) return;
    edCodProduto->setText(QString::fromStdString(codigo));
    // Setting the text causes no focus-out, so the code is prepared by this direct call. When the
    // focus then moves to the quantity, the event filter sees the same text already prepared and
    // does not repeat the work.
    edCodProdutoExit(codigo);
}

void TfrmVendaBalcao::acConsultaProdutoExecute() {
    // In consultation mode the code is required by the call but not used afterwards: no product is
    // prepared.
    std::string codigo;
    PesquisaProdutoVenda(this, true, codigo);
}

void TfrmVendaBalcao::acDeliveryExecute() {
    if (TelaRegistrada("TfrmControleDelivery")) AbreTelaModal("TfrmControleDelivery", this);
}

// ---------------------------------------------------------------- closing the window

bool TfrmVendaBalcao::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == edCodProduto) {
        // Switching to another window or opening a popup, such as the field's context menu, is not
        // leaving the field, so the code is not prepared then.
        const auto motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // The product just prepared from this same text is not prepared again.
            const std::string texto = edCodProduto->text().toStdString();
            // If code 123 is prepared and the field is left again unchanged, nothing runs; edited
            // to 124, it is prepared anew. RunGuarded wraps the work because Qt does not support
            // exceptions escaping from event handling.
            if (!produtoAberto_ || texto != textoPreparado_) RunGuarded([this, texto] { edCodProdutoExit(texto); });
        }
        // The field must still receive its own focus-out, or its cursor and editing state would be
        // wrong.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
    if (watched == edCodProduto) {
        // Moving the focus raises the focus-out handled above, which prepares the code. Calling
        // edCodProdutoExit here too could run it twice. Returning true keeps Enter from reaching
        // the dialog's default button.
        focusNextChild();
        return true;
    }
    if (watched == edQuantidade || watched == edValorUnitario) {
        // The quantity, then the price when it may be typed, and the line goes in: what the
        // cashier types next is the next code, never an observation (the observation field is
        // one Tab or click away, and Enter there inserts too).
        if (b_flag_busca_valida && produtoAberto_ && emEdicao_) {
            // From the quantity, Enter stops at the price if that field can take the focus; with
            // the price locked, or from the price itself, the line is inserted.
            if (watched == edQuantidade && PodeFocar(edValorUnitario))
                FocaCampo(edValorUnitario);
            else
                RunGuarded([this] { edObservacaoItemKeyDown(); });
        } else {
            // Without a valid prepared product in an open sale there is nothing to insert, so the
            // cashier starts again from the code.
            edCodProduto->setFocus();
        }
        return true;
    }
    if (watched == edObservacaoItem) {
        // No condition is needed here, as the insertion itself tests the sale, the product and the
        // value ranges.
        RunGuarded([this] { edObservacaoItemKeyDown(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantre
