/*
 * Runs the checkout screen on top of TVendaBalcaoBase, which holds the sale. A code typed or
 * picked in a search becomes the prepared product produto_, passes through the price and quantity
 * fields when they can be edited, and is then inserted as a line. emEdicao_ says whether a sale is
 * open and decides which actions are enabled. bImportando marks a sale that is collecting imported
 * accounts, which lets the next account join it without the question about leaving the sale. After
 * dialogs that can change the sale, its status is read again before the screen goes on with it.
 */
#include "sales/uPDV.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <set>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "devices/DAZaBAL.h"
#include "sales/uControlePDVCancItem.h"
#include "sales/uItens.h"
#include "sales/uPDVFechamento.h"
#include "sales/uPesquisavendabalcao1.h"
#include "sales/uVendaSelecao.h"
#include "sales/uVendaSelecaoPreco.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/EmissaoFiscal.h"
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

// A button's two lines: the action's caption broken at its CR LF, else before its key.
QString Legenda(const char* texto) {
    // "Cancelar item [F3]" has no CR LF and breaks before the bracket; "Comanda\r\n[F9]" breaks at
    // its CR LF only.
    const QString t = QString::fromUtf8(texto);
    return t.contains("\r\n") ? QString(t).replace("\r\n", "\n") : QString(t).replace(" [", "\n[");
}

}  // namespace

// ---------------------------------------------------------------- creation

TfrmPDV::TfrmPDV(QWidget* owner)
    : TVendaBalcaoBase(owner, TTelaVendaBalcao::PDV),
      cdscomanda({{"comanda", TFieldType::Integer}, {"venda", TFieldType::Integer}}) {
    setObjectName("frmPDV");
    setProperty("classe", "TfrmPDV");
    // The controls have to exist first, since the steps after it enable, fill and measure them.
    MontaTela();
    CarregaParametrosConfig();
    // The user's b_acesso_venda_pdv and the open shift; the checkout sale left open here.
    VerificaAcessoERetomaVenda();
    // Measured while the controls still have their designed places and fonts. Maximizing comes
    // last, and its resize then scales from these values.
    GuardaPosicaoComponentes();
    // Both flags must allow a price change. A product can still open the field for itself in
    // qrBuscaItemAfterOpen.
    edValorUnitario->setEnabled(bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    edQuantidade->setEnabled(bAlteraQuantidade);
    b_flag_busca_valida = false;
    if (bUtilizaBalanca) ConfiguraBalanca();
    ValidaAcoesVenda();
    DefineTelaCheckout(this);
    setWindowState(Qt::WindowMaximized);
}

TfrmPDV::~TfrmPDV() {
    // Cleared only when this window is still the registered one, so destroying an old checkout
    // does not unregister a newer one.
    if (TelaCheckoutAtual() == this) DefineTelaCheckout(nullptr);
}

void TfrmPDV::MontaTela() {
    setWindowTitle("PDV");
    setFont(TahomaFont(13));
    resize(kLarguraProjeto, kAlturaProjeto);
    // Places are given in the designed window of kLarguraProjeto by kAlturaProjeto;
    // RearranjaComponentes scales them to the real size.
    auto rotulo = [this](const char* texto, const char* nome, QRect g, int fonte, bool negrito) {
        auto* l = new QLabel(QString::fromUtf8(texto), this);
        l->setObjectName(nome);
        l->setGeometry(g);
        l->setFont(TahomaFont(fonte, negrito));
        return l;
    };
    lbStatus = rotulo("CAIXA LIVRE", "lbStatus", {0, 0, 1024, 44}, 28, true);
    lbStatus->setAlignment(Qt::AlignCenter);
    imgLogo = rotulo("", "imgLogo", {10, 48, 200, 90}, 13, false);
    imgLogo->setScaledContents(true);
    rotulo("Código", "lbCodigo", {220, 48, 200, 20}, 13, true);
    rotulo("Valor Unitário", "lbValorUnitarioTitulo", {610, 48, 180, 20}, 13, true);
    rotulo("Quantidade", "lbQuantidadeTitulo", {800, 48, 200, 20}, 13, true);
    edCodProduto = new QLineEdit(this);
    edCodProduto->setObjectName("edCodProduto");
    edCodProduto->setGeometry(220, 70, 380, 36);
    edCodProduto->setFont(TahomaFont(20, true));
    edValorUnitario = new TMoneyEdit(this, 2);
    edValorUnitario->setObjectName("edValorUnitario");
    edValorUnitario->setGeometry(610, 70, 180, 36);
    edValorUnitario->setFont(TahomaFont(20, true));
    edQuantidade = new TMoneyEdit(this, 3);
    edQuantidade->setObjectName("edQuantidade");
    edQuantidade->setGeometry(800, 70, 214, 36);
    edQuantidade->setFont(TahomaFont(20, true));
    lbDescricaoProduto = rotulo("", "lbDescricaoProduto", {220, 110, 794, 30}, 18, true);
    setTabOrder(edCodProduto, edValorUnitario);
    setTabOrder(edValorUnitario, edQuantidade);

    cxGrid1 = new TDataGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setGeometry(10, 146, 640, 474);
    // Without focus the grid cannot take the keyboard from the entry fields when it is clicked.
    cxGrid1->setFocusPolicy(Qt::NoFocus);
    cxGrid1->setFont(TahomaFont(14));
    cxGrid1->SetDataSet(cdsGrade);
    cxGrid1->SetColumns({{"ordem_item", "Item", 50, Qt::AlignCenter, {}},
                         {"descricao_item", "Produto", 300, {}, {}},
                         {"qtdevenda", "Quantidade", 90, {}, "#,##0.000"},
                         {"vlrvenda", "Valor Unit.", 90, {}, "#,##0.00"},
                         {"valor_total", "Total", 100, {}, "#,##0.00"}});
    lbTotal = rotulo("TOTAL", "lbTotal", {660, 146, 354, 40}, 22, true);
    lbTotalVenda = rotulo("0,00", "lbTotalVenda", {660, 188, 354, 72}, 40, true);
    lbTotalVenda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbValorPago = rotulo("", "lbValorPago", {660, 266, 354, 90}, 18, true);
    lbValorPago->setWordWrap(true);
    lbValorPago->hide();
    lbCliente = rotulo("Cliente: ", "lbCliente", {660, 366, 70, 24}, 14, true);
    lbCPF = rotulo("CPF:", "lbCPF", {660, 396, 70, 24}, 14, true);
    lbNomeCliente = rotulo("", "lbNomeCliente", {735, 366, 279, 24}, 14, false);
    lbCPFCliente = rotulo("", "lbCPFCliente", {735, 396, 279, 24}, 14, false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(9000);
    // Stopping the timer makes it fire once per payment shown instead of every 9 seconds.
    connect(Timer1, &QTimer::timeout, this, [this] {
        lbValorPago->hide();
        Timer1->stop();
    });

    int n = 0;
    // n counts only the actions that get a button, six to a row. The seventh (n = 6) starts the
    // second row at x 10 and y 694. An action without a button returns early and uses up no place.
    auto acao = [&](QAction*& a, const char* nome, const char* caption, QKeySequence tecla, QPushButton** botao,
                    const char* nomeBotao, void (TfrmPDV::*metodo)()) {
        // metodo is copied into the inner lambda because that runs long after MontaTela's locals
        // are gone. When it is null the action exists but does nothing.
        a = CriaAcao(this, nome, QString::fromUtf8(caption), tecla, [this, metodo] {
            if (metodo) (this->*metodo)();
        });
        if (!botao) return;
        *botao = CriaBotaoAcao(a, this, nomeBotao, 60, Legenda(caption));
        (*botao)->setGeometry(10 + (n % 6) * 169, 626 + (n / 6) * 68, 161, 62);
        ++n;
    };
    acao(acAbertura, "acAbertura", "Abertura [F1]", QKeySequence(Qt::Key_F1), nullptr, nullptr,
         &TfrmPDV::acAberturaExecute);
    acao(acInserirItem, "acInserirItem", "Produtos\r\n[F2]", QKeySequence(Qt::Key_F2), &btProdutos, "btProdutos",
         &TfrmPDV::acInserirItemExecute);
    acao(acCancelarItem, "acCancelarItem", "Cancelar item [F3]", QKeySequence(Qt::Key_F3), &btCancelarItem,
         "btCancelarItem", &TfrmPDV::acCancelarItemExecute);
    acao(acAbreBuscaCliente, "acAbreBuscaCliente", "Cliente / CPF\r\n[F4]", QKeySequence(Qt::Key_F4), &btCliente,
         "btCliente", &TfrmPDV::acAbreBuscaClienteExecute);
    acao(acItens, "acItens", "Opções \r\n[F5]", QKeySequence(Qt::Key_F5), &btItens, "btItens", &TfrmPDV::acItensExecute);
    acao(acFecharVenda, "acFecharVenda", "&Finalizar venda [F6]", QKeySequence(Qt::Key_F6), &btFinalizarVenda,
         "btFinalizarVenda", &TfrmPDV::acFecharVendaExecute);
    acao(acConsultaProduto, "acConsultaProduto", "Consulta produtos [F7]", QKeySequence(Qt::Key_F7), nullptr, nullptr,
         &TfrmPDV::acConsultaProdutoExecute);
    acao(acCancelarVenda, "acCancelarVenda", "Cancelar venda \r\n[F8]", QKeySequence(Qt::Key_F8), &btCancelarVenda,
         "btCancelarVenda", &TfrmPDV::acCancelarVendaExecute);
    acao(acImportaComanda, "acImportaComanda", "Comanda\r\n[F9]", QKeySequence(Qt::Key_F9), &btComanda, "btComanda",
         &TfrmPDV::acImportaComandaExecute);
    acao(acReceberFiado, "acReceberFiado", "Recebimento de Clientes [F10]", QKeySequence(Qt::Key_F10), nullptr, nullptr,
         &TfrmPDV::acReceberFiadoExecute);
    acao(acSalvaVenda, "acSalvaVenda", "Salvar Venda\r\n[F11]", QKeySequence(Qt::Key_F11), &btSalvarVenda,
         "btSalvarVenda", &TfrmPDV::acSalvaVendaExecute);
    acao(acBuscarVenda, "acBuscarVenda", "Buscar Venda\r\n[F12]", QKeySequence(Qt::Key_F12), &btBuscarVenda,
         "btBuscarVenda", &TfrmPDV::acBuscarVendaExecute);
    acao(acImportarmesa, "acImportarmesa", "Mesa\r\n[Ctrl+M]", QKeySequence(Qt::CTRL | Qt::Key_M), &btMesa, "btMesa",
         &TfrmPDV::acImportarmesaExecute);
    acao(acDescontoItem, "acDescontoItem", "Desconto no item [Ctrl+D]", QKeySequence(Qt::CTRL | Qt::Key_D),
         &btDescontoItem, "btDescontoItem", &TfrmPDV::acDescontoItemExecute);
    acao(acGaveta, "acGaveta", "Gaveta [Ctrl+G]", QKeySequence(Qt::CTRL | Qt::Key_G), nullptr, nullptr,
         &TfrmPDV::acGavetaExecute);
    acao(acCancelaCupom, "acCancelaCupom", "Cancelar cupom [Ctrl+Q]", QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr,
         nullptr, &TfrmPDV::acCancelaCupomExecute);
    acao(acReimprimeCupom, "acReimprimeCupom", "Reimprimir cupom [Ctrl+P]", QKeySequence(Qt::CTRL | Qt::Key_P), nullptr,
         nullptr, &TfrmPDV::acReimprimeCupomExecute);
    acao(acConsVendaSAT, "acConsVendaSAT", "Cupons emitidos [Ctrl+W]", QKeySequence(Qt::CTRL | Qt::Key_W), nullptr,
         nullptr, &TfrmPDV::acConsVendaSATExecute);
    acao(acMenuFiscal, "acMenuFiscal", "Menu fiscal [Ctrl+F]", QKeySequence(Qt::CTRL | Qt::Key_F), nullptr, nullptr,
         &TfrmPDV::acMenuFiscalExecute);
    acao(acComandas, "acComandas", "Comandas [Ctrl+C]", QKeySequence(Qt::CTRL | Qt::Key_C), nullptr, nullptr,
         &TfrmPDV::acComandasExecute);
    acao(acSat, "acSat", "CF-e [Ctrl+N]", QKeySequence(Qt::CTRL | Qt::Key_N), nullptr, nullptr, &TfrmPDV::SatExecute);
    // Keys the checkout carries and does nothing with.
    acao(acObsItem, "acObsItem", "Obs. no item [Ctrl+S]", QKeySequence(Qt::CTRL | Qt::Key_S), nullptr, nullptr, nullptr);
    acao(acOpcionais, "acOpcionais", "Opcionais [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O), nullptr, nullptr,
         nullptr);
    // The shortcut is empty although the caption says F11: acSalvaVenda holds that key, and Qt
    // triggers neither of two actions sharing one.
    acao(acInsereProdutoFracionado, "acInsereProdutoFracionado", "Inserir Fracionado [F11]", {}, nullptr, nullptr,
         nullptr);
    acSair = new QAction("Sair", this);
    acSair->setObjectName("acSair");
    btSair = new QPushButton("Sair", this);
    btSair->setObjectName("btSair");
    btSair->setFocusPolicy(Qt::NoFocus);
    btSair->setAutoDefault(false);
    // Takes the place after the last action button: with 11 of them n is 11, which gives x 855 and
    // y 694, the end of the second row.
    btSair->setGeometry(10 + (n % 6) * 169, 626 + (n / 6) * 68, 161, 62);
    connect(btSair, &QPushButton::clicked, this, [this] { close(); });
    // The receivables of credit-sale customers and the fiscal documents list come with their screens.
    acReceberFiado->setVisible(TelaRegistrada("TfrmControleContasReceberFiado"));
    // Qt also disables an action that is not visible, so its shortcut goes with it.
    acConsVendaSAT->setVisible(TelaRegistrada("TfrmConsVendaSAT"));

    // The prepared product's price and quantity follow their fields.
    connect(edQuantidade, &QLineEdit::textEdited, this, [this] {
        if (produtoAberto_) produto_.quantidade = edQuantidade->Value();
    });
    // textEdited comes from typing only, not from setText. Without an open product there is
    // nothing to update, and the typed value is ignored.
    connect(edValorUnitario, &QLineEdit::textEdited, this, [this] {
        if (produtoAberto_) produto_.valor_unit = edValorUnitario->Value();
    });
    for (QWidget* w : {static_cast<QWidget*>(edCodProduto), static_cast<QWidget*>(edQuantidade),
                       static_cast<QWidget*>(edValorUnitario)})
        w->installEventFilter(this);
    // Every control follows the window's size.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->setProperty("tag", 1);
}

// ---------------------------------------------------------------- the window's size

void TfrmPDV::GuardaPosicaoComponentes() {
    projeto_.clear();
    // Only these controls have their font scaled. The others are stored with size 0, which
    // RearranjaComponentes takes as leave the font alone.
    const std::set<QWidget*> fontes{cxGrid1, lbTotalVenda, lbValorPago, lbTotal, lbCliente, lbCPF, lbNomeCliente,
                                    lbCPFCliente};
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property("tag").toInt() == 1)
            projeto_[w] = {w->geometry(), fontes.count(w) ? w->font().pixelSize() : 0};
}

void TfrmPDV::RearranjaComponentes() {
    // Resizes that come before GuardaPosicaoComponentes find nothing stored and change nothing.
    if (projeto_.empty()) return;
    // Places follow the window while fonts follow the screen's width. Both start from the stored
    // design, so rounding does not add up over many resizes: at twice the designed width, x 220
    // becomes 440 each time.
    const double fx = double(width()) / kLarguraProjeto, fy = double(height()) / kAlturaProjeto;
    const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    const int largura_tela = tela ? tela->geometry().width() : kLarguraProjeto;
    // The fonts grow (or shrink) with the screen from their designed size, never from the last one.
    const long d = 100 - std::lround(1024.0 * 100 / std::max(largura_tela, 1));
    for (const auto& [w, p] : projeto_) {
        const QRect& g = p.geometria;
        w->setGeometry(int(std::lround(g.left() * fx)), int(std::lround(g.top() * fy)),
                       int(std::lround(g.width() * fx)), int(std::lround(g.height() * fy)));
        if (p.fonte > 0) {
            QFont f = w->font();
            // On a screen 1920 wide d is 100 - 53 = 47, so a font of 22 grows by 10.34 and is set
            // to 32; at 1024 d is 0 and it stays 22. The lower limit of 1 is there because Qt
            // refuses a pixel size of 0 or less.
            f.setPixelSize(std::max(1, int(std::lround(p.fonte + double(d) * p.fonte / 100))));
            w->setFont(f);
        }
    }
    // The customer's name and CPF stand at their labels' tops, 5 pixels after "Cliente: ".
    const int x = lbCliente->geometry().right() + 1 + 5;
    // QRect::right() is left + width - 1, hence the extra 1 in x. In the designed layout the label
    // starts at 660 and is 70 wide, so right() is 729 and x is 735, the designed place of both
    // values.
    lbNomeCliente->move(x, lbCliente->y());
    lbCPFCliente->move(x, lbCPF->y());
}

void TfrmPDV::resizeEvent(QResizeEvent* event) {
    TVendaBalcaoBase::resizeEvent(event);
    RearranjaComponentes();
}

void TfrmPDV::showEvent(QShowEvent* event) {
    TVendaBalcaoBase::showEvent(event);
    // Each showing starts with an empty code, no pending search letter and no import under way,
    // even if the window was hidden in the middle of one.
    edCodProduto->clear();
    sLetraPesquisa.clear();
    bImportando = false;
    const std::string logo = ProgramFolder::File("imagens/logoPDV.png");
    if (std::filesystem::exists(logo)) {
        QPixmap imagem;
        // A logo file that is missing or cannot be read leaves the label as it was.
        if (imagem.load(QString::fromStdString(logo))) imgLogo->setPixmap(imagem);
    }
    if (TfrmMenu* menu = frmMenu(); menu && !menu->cabecalho.empty())
        setWindowTitle(QString::fromStdString(menu->cabecalho));
    RearranjaComponentes();
    edCodProduto->setFocus();
}

// ---------------------------------------------------------------- what the screen shows

void TfrmPDV::MostraTotais() {
    // Shows venda_ as it stands in memory, so a change to the totals has to reach venda_ before
    // this is called, as ImportaConta does.
    lbTotalVenda->setText(QString::fromStdString(FormatFloat("#,##0.00", venda_.total_venda)));
    lbNomeCliente->setText(QString::fromStdString(venda_.nome_cliente));
    lbCPFCliente->setText(QString::fromStdString(venda_.cpf_cliente));
}

void TfrmPDV::MostraProduto() {
    // With no open product the description is emptied and both amounts go to zero, so nothing of
    // the last product stays visible.
    lbDescricaoProduto->setText(produtoAberto_ ? QString::fromStdString(produto_.descricao) : QString());
    edValorUnitario->SetValue(produtoAberto_ ? produto_.valor_unit : 0);
    edQuantidade->SetValue(produtoAberto_ ? produto_.quantidade : 0);
}

void TfrmPDV::ValidaAcoesVenda() {
    // Opening a sale is possible only while none is open, and the actions on a sale only while one
    // is. Disabling an action switches off its shortcut as well. acInserirItem is never disabled
    // here, so the product search does not depend on an open sale.
    const bool e = emEdicao_;
    lbStatus->setText(e ? "CAIXA OCUPADO" : "CAIXA LIVRE");
    acAbertura->setEnabled(!e);
    for (QAction* a : {acFecharVenda, acCancelarVenda, acCancelarItem, acDescontoItem, acAbreBuscaCliente})
        a->setEnabled(e);
    if (e) acInserirItem->setEnabled(true);
}

void TfrmPDV::AtualizaItens() { TVendaBalcaoBase::AtualizaItens(); }

void TfrmPDV::AposNovoRegistro() {
    if (bSolicitaCliente) acAbreBuscaClienteExecute();
    AtualizaItens();
    // A new sale starts outside any import; ImportaConta sets the flag once its lines are written.
    bImportando = false;
}

void TfrmPDV::AposAbreVenda() {
    // The accounts the sale took over (a parked sale recalled brings them back).
    cdscomanda.EmptyDataSet();
    // The list is rebuilt from the stored accounts instead of being added to, so opening the same
    // sale again does not show them twice.
    for (const ContaImportada& c : ContasImportadas(venda_.emp_001, venda_.ven_001)) {
        cdscomanda.Append();
        cdscomanda.SetValue("comanda", c.numero);
        cdscomanda.SetValue("venda", c.id_venda_origem);
    }
}

void TfrmPDV::AposFechaVenda() { cdscomanda.EmptyDataSet(); }

void TfrmPDV::MostraValorPago(const std::string& texto) {
    lbValorPago->setText(QString::fromStdString(texto));
    lbValorPago->show();
    // start() on a running timer begins the 9 seconds again, so a second payment is shown for its
    // full time.
    Timer1->start();
}

// ---------------------------------------------------------------- the code entry

void TfrmPDV::VoltaCodigo() {
    // Ends each entry, inserted or not. It drops the prepared product, so InsereProdutoPreparado
    // has to run before it.
    edCodProduto->setFocus();
    FechaProduto();
    edValorUnitario->SetValue(0);
    edQuantidade->SetValue(0);
}

void TfrmPDV::InsereProdutoPreparado() {
    // Works on a copy, so all arguments describe one product even if the insert touches produto_.
    // When the insert is refused, the grid and the totals are not refreshed.
    const Produto p = produto_;
    if (!InsereVendaItem(p.id_material, 0, p.quantidade, p.valor_unit, p.valor_total(), p.tamanho_padrao,
                         p.b_venda_tamanho, std::string(), 0, p.id_categoria, 0))
        return;
    AtualizaItens();
    AtualizaTotalVenda();
}

void TfrmPDV::edCodProdutoKeyDown() {
    // 1. to 3.
    bool direta = false;
    if (PreparaCodigo(edCodProduto->text().toStdString(), direta)) {
        // 4. Directly, or in the price field, else the quantity field.
        const bool livre = PodeFocar(edValorUnitario) || PodeFocar(edQuantidade);
        // PreparaCodigo sets direta for a code that goes straight in. The same happens when
        // neither field can be edited, as Enter would have nowhere to stop.
        if (!livre || direta) {
            // 5. A product priced at 0.01 or less is not added by a direct entry.
            if (produto_.valor_unit > 0.01) {
                InsereProdutoPreparado();
                VoltaCodigo();
            }
        } else {
            // From the price field, Enter leads on to the quantity, and the line is inserted
            // there. With only one of the two fields open, Enter in that one inserts it.
            FocaCampo(PodeFocar(edValorUnitario) ? edValorUnitario : edQuantidade);
        }
    }
    // 7.
    edCodProduto->clear();
}

void TfrmPDV::edValorUnitarioKeyDown() {
    // The price is the last stop only when the quantity cannot be edited; otherwise nothing is
    // inserted yet.
    if (PodeFocar(edQuantidade)) {
        FocaCampo(edQuantidade);
        return;
    }
    if (b_flag_busca_valida && produtoAberto_) InsereProdutoPreparado();
    VoltaCodigo();
}

void TfrmPDV::edQuantidadeKeyDown() {
    if (b_flag_busca_valida && produtoAberto_ && emEdicao_) {
        // Read from the field once more, so the quantity shown is the one sold even if it was not
        // typed.
        produto_.quantidade = edQuantidade->Value();
        InsereProdutoPreparado();
    }
    VoltaCodigo();
}

// Turns the product found into the prepared one and returns false when it cannot go on.
// MostraProduto comes last so that the fields show the price and quantity as they stand after the
// size and the weight.
bool TfrmPDV::qrBuscaItemAfterOpen() {
    LeProduto();
    // 1. An inactive product is not sold.
    if (produto_.id_situacao == 3) {
        Atencao("Não foi possível fazer a venda desse produto, pois se encontra inativo!", DialogIcon::Warning);
        FechaProduto();
        edCodProduto->clear();
        edCodProduto->setFocus();
        return false;
    }
    // 2. The price field, the quantity field, the size and the weight.
    edValorUnitario->setEnabled((bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario) ||
                                produto_.b_exige_alterar_preco_venda);
    // Set again for each product, because the weighing below may have changed it for the one
    // before.
    edQuantidade->setEnabled(bAlteraQuantidade);
    EscolheTamanho();
    if (produto_.b_peso_balanca && bUtilizaBalanca && DAZaBAL1) {
        // For a weighed product this replaces the general quantity rule set just above.
        edQuantidade->setEnabled(bPermiteAlterarQuantidadeBalanca);
        if (!PesaProduto()) return false;
    }
    MostraProduto();
    return true;
}

void TfrmPDV::LetraCodigoProduto(const std::string& letra) {
    lbValorPago->hide();
    // The letter is handed over through sLetraPesquisa, because acInserirItemExecute is also the
    // F2 action and takes no argument.
    sLetraPesquisa = letra;
    acInserirItemExecute();
}

void TfrmPDV::acInserirItemExecute() {
    edCodProduto->setFocus();
    std::string codigo;
    const std::string letra = sLetraPesquisa;
    // Cleared before the search opens, so a cancelled search does not leave its letter for the
    // next F2.
    sLetraPesquisa.clear();
    if (!PesquisaProdutoPDV(this, false, letra, codigo)) return;
    // A quantity typed before the search ("2*") takes the chosen code after it.
    const std::string texto = edCodProduto->text().toStdString();
    const size_t asterisco = texto.find('*');
    // "2*" and a chosen 789 give "2*789". Without an asterisk, or with one in first place, the
    // code replaces what was typed.
    edCodProduto->setText(QString::fromStdString(asterisco != std::string::npos && asterisco > 0 ? texto + codigo
                                                                                                  : codigo));
    // From here a chosen code takes the same path as one typed and entered.
    edCodProdutoKeyDown();
}

void TfrmPDV::acConsultaProdutoExecute() {
    std::string codigo;
    // The chosen code is dropped: this lookup adds no line.
    PesquisaProdutoPDV(this, true, std::string(), codigo);
}

void TfrmPDV::acAberturaExecute() { NovoRegistro(); }

// ---------------------------------------------------------------- lines, customer, park, recall, cancel

void TfrmPDV::acCancelarItemExecute() {
    if (!VendaComItens()) return;
    int usuario = ProjetoAtual().iUsuario;
    if (bExigeSenhaCancelamentoItem && !ConfirmacaoSenha("b_cancelamento_pdv", usuario)) return;
    const int id = venda_.ven_001;
    TfrmControlePDVCancItem dlg(this, id, usuario);
    // The dialog's result is not looked at. Cancelled line or not, the sale's status, totals and
    // lines are read again afterwards.
    ExibeModal(dlg, "TfrmControlePDVCancItem");
    // Closed or cancelled elsewhere meanwhile: the sale leaves the screen.
    if (SituacaoVenda(id) != svEmDigitacao) {
        FechaVenda();
        return;
    }
    AtualizaTotalVenda();
    AtualizaItens();
}

void TfrmPDV::acSalvaVendaExecute() {
    if (!emEdicao_) {
        Atencao("Não existe venda para ser fechada!", DialogIcon::Warning);
        return;
    }
    if (!VendaTemItens()) {
        Atencao("Não existem produtos na venda!", DialogIcon::Warning);
        return;
    }
    if (MessageBox("Deseja realmente colocar esta venda em espera?", "ATENÇÃO", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return;
    // A sale that could not be parked stays on the screen; only a parked one gives way to a new
    // sale.
    if (!ColocaVendaEmEspera()) return;
    FechaVenda();
    NovoRegistro();
}

void TfrmPDV::acBuscarVendaExecute() {
    // A sale with lines is not replaced by a recalled one; it has to be parked, finished or
    // cancelled first.
    if (emEdicao_ && VendaTemItens()) return;
    TfrmPesquisavendabalcao2 lista(this);
    ExibeModal(lista, "TfrmPesquisavendabalcao2");
    if (lista.Tag != 1) return;
    // The list has set the chosen sale back to status 0; the empty sale on the screen goes.
    RetomaVenda(lista.IdVendaSelecionada(), true);
}

void TfrmPDV::acCancelarVendaExecute() {
    if (!emEdicao_) return;
    if (MessageBox("Confirma o cancelamento da venda atual?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) !=
        DialogResult::Yes)
        return;
    bool com_itens = false;
    // CancelarVenda reports through com_itens whether the sale had lines, and only a cancelled
    // sale with lines is closed here.
    if (CancelarVenda(com_itens) && com_itens) FechaVenda();
}

bool TfrmPDV::ConfirmaCancelaVenda() {
    // Importing: the sale stays for the next account. Otherwise the counter's rule: an empty sale
    // goes, one with lines is cancelled or stays.
    return bImportando || TVendaBalcaoBase::FormClose();
}

bool TfrmPDV::FormClose() {
    if (!ConfirmaCancelaVenda()) return false;
    bImportando = false;
    // The key list is a window of its own, so it is closed along with the checkout, but only after
    // the closing has been accepted.
    if (frmItens) frmItens->close();
    return true;
}

// ---------------------------------------------------------------- closing

void TfrmPDV::acFecharVendaExecute() {
    if (!VendaComItens()) return;
    // Kept apart from venda_, because the status is asked for after the closing has run.
    const int id = venda_.ven_001;
    if (!PostaVenda()) return;
    // The result is held back so that the import flag is cleared on both outcomes before either
    // path returns.
    const bool encerrada = EncerraNoFechamento();
    // After the closing, closed or not, the next import starts its own sale.
    bImportando = false;
    if (encerrada) {
        FechaVenda();
        return;
    }
    // Still being entered: the sale stays on the screen as the closing left it.
    if (SituacaoVenda(id) == svEmDigitacao)
        AbreVenda(id);
    else
        FechaVenda();
}

// ---------------------------------------------------------------- imports

void TfrmPDV::acImportaComandaExecute() { ImportaContas("C"); }
void TfrmPDV::acImportarmesaExecute() { ImportaContas("M"); }

void TfrmPDV::ImportaContas(const std::string& tipo) {
    const bool comanda = tipo == "C";
    const char* classe = comanda ? "TfrmImportarcomanda" : "TfrmImportamesa";
    // Without the picker's screen the key does nothing, and the sale on the screen is left alone.
    if (!TelaRegistrada(classe)) return;
    // Tabs one after the other into the same sale, until the picker is cancelled.
    for (;;) {
        // 1.
        if (!ConfirmaCancelaVenda()) return;
        // 2.
        std::unique_ptr<QDialog> picker;
        try {
            picker = CriaTela(classe, this);
        } catch (const EAbort&) {
            // A picker that aborts while being created ends the import quietly; other exceptions
            // pass on to the caller.
            return;
        }
        if (ExibeModal(*picker, classe) != 1) return;
        // Both numbers are read before reset() destroys the picker. A property that is not set
        // gives 0, and ImportaConta turns down an id of 0.
        const int id = picker->property(comanda ? "id_comanda_retorno" : "id_venda_mesa_retorno").toInt();
        const int numero = picker->property(comanda ? "numero_comanda" : "numero_mesa").toInt();
        picker.reset();
        if (!comanda) id_venda_retorno = id;
        // 3. to 6.
        if (!ImportaConta(tipo, id, numero)) return;
        // 7.
        if (!comanda) {
            // A table ends the loop after one import, while comandas go on until the picker is
            // cancelled or an import fails.
            edCodProduto->setFocus();
            return;
        }
    }
}

// Copies the lines of an open account into the current sale. A sale already importing, or an open
// one without lines, is used as it is; otherwise a new one is started. False means the account was
// not imported, and ImportaContas then stops asking for more.
bool TfrmPDV::ImportaConta(const std::string& tipo, int id_origem, int numero) {
    const int emp = ProjetoAtual().iEmp;
    // 3. An open account of that number with lines; none: nothing happens.
    int existe = 0;
    // The short circuit spares the query when there is no id. The inner join gives no row for an
    // account without lines, so existence and having lines are checked together.
    if (id_origem <= 0 ||
        !BuscaValorInteiro(existe,
                           "select 1 from venda v join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001"
                           " where v.emp_001 = :emp and v.ven_001 = :origem and v.sit_001 in (8,21) and v.ven_024 = :tipo"
                           " limit 1",
                           {emp, id_origem, tipo}, "", false))
        return false;
    // 4. (An empty sale a refused import opened takes the next one.)
    if (!bImportando && !(emEdicao_ && !VendaTemItens()) && !NovoRegistro()) return false;
    // 5. Its lines and the import record in one write of the sale: all of them or none.
    const ContaImportada conta{id_origem, numero, tipo};
    std::vector<LinhaContaImportada> linhas;
    bool achou = false;
    // The totals wait in locals and reach venda_ only after the write has gone through, so a
    // refused import leaves the totals in memory alone.
    double total_itens = 0, total_venda = 0;
    const bool gravada = EscreveVendaAtual([&] {
        // achou tells a refused write from one that ran but did not find the account; in the
        // second case the lambda leaves before inserting anything.
        achou = RegistraImportacao(emp, venda_.ven_001, conta, linhas);
        if (!achou) return;
        for (const LinhaContaImportada& l : linhas) {
            // RecusaValoresItem gives null for acceptable values and a text otherwise. Throwing
            // leaves the write at the first bad line, so the good ones before it are not kept
            // either.
            if (const char* recusa = RecusaValoresItem(l.qtdevenda, l.vlrvenda)) throw EVendaRecusada(false, recusa);
            InsereVendaItem(l.id_material, 0, l.qtdevenda, l.vlrvenda, l.valor_total, l.desc_tamanho, l.b_venda_tamanho,
                            std::string(), 0, 0, 0);
        }
        // Runs inside the same write, after the last line, so the stored totals include the
        // imported lines. The lines' total is returned and the sale's total comes back through the
        // last argument.
        total_itens = PostaVendaBalcao(ConexaoPadrao(), venda_.emp_001, venda_.ven_001, nullptr, total_venda);
    });
    if (!gravada || !achou) {
        // Reads the lines again, so the grid shows what is stored and nothing of the failed
        // import.
        AtualizaItens();
        return false;
    }
    // Comes after the write, so an import that was refused warns of nothing.
    for (const LinhaContaImportada& l : linhas) AvisaEstoqueMinimo(l.id_material, l.qtdevenda);
    // 6.
    venda_.total_itens = total_itens;
    venda_.total_venda = total_venda;
    cdscomanda.Append();
    cdscomanda.SetValue("comanda", numero);
    cdscomanda.SetValue("venda", id_origem);
    AtualizaItens();
    // Set only after success. From now on ConfirmaCancelaVenda lets the sale stand and the next
    // account is added to it.
    bImportando = true;
    MostraTotais();
    return true;
}

// ---------------------------------------------------------------- the other keys

void TfrmPDV::acItensExecute() {
    // Created once and then reused: closing only hides it, so the pointer stays valid. show()
    // instead of a modal run keeps the checkout usable beside it.
    if (!frmItens) frmItens = new TfrmItens(this);
    frmItens->show();
    frmItens->raise();
}

void TfrmPDV::acReceberFiadoExecute() {
    if (TelaRegistrada("TfrmControleContasReceberFiado")) AbreTelaModal("TfrmControleContasReceberFiado", this);
}

void TfrmPDV::acCancelaCupomExecute() {
    // The same screen as in acReimprimeCupomExecute; the argument tells the two uses apart, "C"
    // here and "I" there.
    if (TelaRegistrada("TfrmReimpressaoCupom")) AbreTelaModal("TfrmReimpressaoCupom", this, {std::string("C")});
}

void TfrmPDV::acReimprimeCupomExecute() {
    if (TelaRegistrada("TfrmReimpressaoCupom")) AbreTelaModal("TfrmReimpressaoCupom", this, {std::string("I")});
}

void TfrmPDV::acConsVendaSATExecute() {
    if (TelaRegistrada("TfrmConsVendaSAT")) AbreTelaModal("TfrmConsVendaSAT", this);
}

void TfrmPDV::acMenuFiscalExecute() {
    if (TelaRegistrada("TfrmPDVMenuFiscalECF")) AbreTelaModal("TfrmPDVMenuFiscalECF", this);
}

void TfrmPDV::acComandasExecute() {
    // "C" is also the letter ImportaContas uses for comandas.
    if (TelaRegistrada("TfrmControleMesa")) AbreTelaModal("TfrmControleMesa", this, {std::string("C")});
}

void TfrmPDV::SatExecute() { EmiteCFeUltimaVenda(); }

// ---------------------------------------------------------------- keys of the fields

bool TfrmPDV::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the three entry fields are handled here, and whatever is not consumed
    // goes on to the base class.
    if (event->type() != QEvent::KeyPress) return TVendaBalcaoBase::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (watched == edCodProduto) {
        const QString t = tecla->text();
        // One plain letter opens the product search with that letter instead of being typed.
        // Digits and the asterisk go on into the field, as does an accented letter such as "ç"
        // (code 231, above 127). Combinations with Ctrl are left out because the shortcuts use
        // them.
        if (t.size() == 1 && t[0].unicode() < 128 && t[0].isLetter() && !(tecla->modifiers() & Qt::ControlModifier)) {
            RunGuarded([this, t] { LetraCodigoProduto(t.toStdString()); });
            return true;
        }
        if (enter) {
            // Returning true afterwards uses up the Enter, so neither the field nor the base class
            // acts on it a second time.
            RunGuarded([this] { edCodProdutoKeyDown(); });
            return true;
        }
    } else if (enter && watched == edValorUnitario) {
        RunGuarded([this] { edValorUnitarioKeyDown(); });
        return true;
    } else if (enter && watched == edQuantidade) {
        RunGuarded([this] { edQuantidadeKeyDown(); });
        return true;
    }
    return TVendaBalcaoBase::eventFilter(watched, event);
}

}  // namespace vantre
