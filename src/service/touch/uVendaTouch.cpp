/*
 * Runs a full-screen touch map where tables and tabs are tiles, and where a sale is opened,
 * filled, billed, closed, moved or cancelled. The constructor reads rights and settings, checks
 * access and the open shift, builds the widgets, loads the map and starts a refresh timer. Three
 * pieces of state chain together: the loaded map rows, the list of row indexes for the kind on
 * display, and the position of the current tile in that list. Selecting a tile loads its sale
 * lines and totals and decides which actions are enabled. The actions work from that selection,
 * pass the work to dialogs or shared routines, then reload the map.
 */
#include "service/touch/uVendaTouch.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "sales/TamanhoVenda.h"
#include "service/mesa/GradeMesas.h"
#include "service/mesa/VendaMesa.h"
#include "service/touch/uVendaTouchAbertura.h"
#include "service/touch/uVendaTouchInsercao.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/venda/uCancelamento.h"
#include "ui/Acoes.h"
#include "ui/EventBoundary.h"
#include "ui/TouchKeyboard.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Only an explicit Yes counts as consent; whatever else the box returns is taken as a refusal.
bool Pergunta(const std::string& texto, const std::string& titulo = "Atenção") {
    return MessageBox(texto, titulo, DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes;
}

// The lines of the selected sale: every line not cancelled, closed or deleted, in line order.
std::string SqlLinhas() {
    // The size suffix is added only when the line was sold by size and its code is one of the five
    // listed; for other lines the name stays bare. The coalesce matters because in SQL a null
    // joined with || would turn the whole description into null. The size names are joined by
    // company alone, so a second row for one company would repeat every line of the sale. A line
    // with a null status is left out as well, since "not in" is not true for null.
    return "select i.ite_001 as nro_item, i.ite_002 as qtdevenda, i.ite_003 as vlrvenda, i.ite_005 as valor_total,"
           " i.ite_006 as observacao, m.mat_003 || case when i.b_venda_tamanho and i.tamanho in ('P','M','G','GG','E')"
           " then ' (' || coalesce(" +
           SqlNomeTamanho("i.tamanho", "d") +
           ", '') || ')' else '' end as descricao_item, i.desconto, m.mat_004 as cod_produto, i.mat_001 as"
           " id_material, coalesce(i.item_fracionado, 0) as item_fracionado, i.sit_001 as cod_status,"
           " fn_situacoes(i.sit_001) as status, coalesce(i.tamanho, '') as tamanho, coalesce(i.numero_pedido, 0)"
           " from vendaitem i join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001"
           " left join desc_tamanho_material d on d.id_empresa = i.emp_001"
           " where i.emp_001 = :emp and i.ven_001 = :id_venda and i.sit_001 not in (0, 1, 2, 3) order by i.ite_001";
}

// The captions double as the protocol with TeclaNumero, which compares against "Del" and converts
// any other caption to a digit. A new key here needs its own branch there.
TTouchKeyRows TecladoMapa() {
    auto c = [](const char* t) { return TTouchKey::Custom(t, 1.0); };
    return {{c("7"), c("8"), c("9")}, {c("4"), c("5"), c("6")}, {c("1"), c("2"), c("3")}, {c("0"), c("Del")}};
}

}  // namespace

TfrmVendaTouch::TfrmVendaTouch(QWidget* owner) : QDialog(owner), qrVendaMesa(ConexaoPadrao()), acoes_(this) {
    setObjectName("frmVendaTouch");
    setProperty("classe", "TfrmVendaTouch");
    setWindowTitle("Vantre");
    // Every authorisation of the touch map is the touch user dialog.
    acoes_.ConfirmaSupervisor = [this](const std::string& direito, int& id) { return AutorizacaoTouch(this, direito, id); };
    // 1. The rights, the settings and the tab range.
    const int usuario = ProjetoAtual().iUsuario;
    // A column name cannot be a bound parameter, so it is joined into the SQL text; it comes only
    // from the three literals below, while the user id is bound.
    auto direito = [usuario](const char* coluna, bool& valor) {
        BuscaValorBoolean(valor, std::string("select ") + coluna + " from usuarios where usu_001=:id", {usuario}, "",
                          false);
    };
    direito("b_acesso_venda_mesa", acesso_mesa_usuario);
    direito("b_acesso_venda_comanda", acesso_comanda_usuario);
    direito("b_acesso_venda_touch", acesso_touch_usuario);
    // The settings are read once, while the window is being constructed. A setting changed while
    // the map is open takes effect the next time the window is created.
    const std::string cfg = ArquivoConfiguracao();
    auto l = [&cfg](const char* chave) { return LerLogicoXML(chave, cfg, false); };
    // Pairs two settings, the table key first and the tab key second. Each action later picks one
    // with De(tipo) according to the kind of its own sale, so swapping the two keys would apply
    // the table rule to tabs and the reverse.
    auto par = [&](const char* mesa, const char* comanda) { return ParMesaComanda{l(mesa), l(comanda)}; };
    bExigeSenhaTranferenciaMesa = l("CKEXIGIRSENHATRANSFMESA");
    bExigeSenhaReabertura = par("CKEXIGIRSENHAREABRIRMESA", "CKEXIGIRSENHAREABRIRCOMANDA");
    bExigeGarconLancarItem = par("CKEXIGIRGARCOMLANCARITEM", "CKEXIGIRGARCOMLANCARITEMCOMANDA");
    bExigeSenhaCancelamentoItem = par("CKEXIGIRSENHACANCELAMENTOITENS", "CKEXIGIRSENHACANCELAMENTOITENSCOMANDA");
    bCouvert = par("CKCOUVERTMESA", "CKCOUVERTCOMANDA");
    bExigePreFechamento = par("CKEXIGEPREFECHAMENTOMESA", "CKEXIGEPREFECHAMENTOCOMANDA");
    bExigirsenhacancelar = par("ckExigirsenhacancelarmesa", "ckExigirSenhaCancelamentoComanda");
    bAgruparItensIguais = par("CKAGRUPARITENSIGUAISMESA", "CKAGRUPARITENSIGUAISCOMANDA");
    bExigirsenhaprefechamento = par("ckExigirsenhaprefechamentomesa", "ckExigirsenhaprefechamentocomanda");
    bExigirsenhafechamento = par("ckExigirsenhafechamentomesa", "ckExigirsenhafechamentocomanda");
    // The move screens take the same settings of the map.
    acoes_.cfg.senha_transferencia = bExigeSenhaTranferenciaMesa;
    // Reopening asks for its password inside acoes_, not in this class, so the setting has to be
    // handed over here for acReabrirMesaExecute to honour it.
    acoes_.cfg.senha_reabrir = bExigeSenhaReabertura;
    TQuery q;
    if (AbreSQL(q, "select numero_comanda_inicio, numero_comanda_fim from empresas where emp_001=:emp",
                {ProjetoAtual().iEmp})) {
        // Read by position, in the order of the select list. Both ends belong to the range:
        // btOKClick refuses a tab only below the first number or above the last. Without a company
        // row the members keep the values they already had.
        iNroComandaInicio = q.Field(0).AsInteger();
        iNroComandaFim = q.Field(1).AsInteger();
    }
    // 2.
    VerificaPermissaoAcesso(acesso_touch_usuario && (acesso_mesa_usuario || acesso_comanda_usuario));
    // Neither check returns anything that is looked at here, so a refusal stops the window only by
    // throwing. Both stand before MontaTela, so no widget is built and no map is loaded for a user
    // who is turned away.
    VerificaCaixaAberto();
    MontaTela();
    // 5.
    if (l("CKOCULTARVALORESMESA")) {
        // Hidden and not removed: MostraTotais goes on writing to lbTotalVendas at every
        // selection. This has to follow MontaTela, which creates both labels.
        lbTotalVendasRotulo->hide();
        lbTotalVendas->hide();
    }
    // 3.
    tipoVendaSelecionada = acesso_mesa_usuario ? "M" : "C";
    // The kind is set before this call because Atualiza filters the tiles by it. The load also
    // comes before AlternaMesaComanda, which does not query the map and only filters the rows
    // already held, besides setting the captions and the two kind buttons. The timer starts last,
    // when everything it refreshes exists.
    Atualiza();
    AlternaMesaComanda(tipoVendaSelecionada);
    tmAtualiza->start();
}

TfrmVendaTouch::~TfrmVendaTouch() = default;

// Builds the three columns: number box and keypad, tiles, and the sale with its buttons. The order
// inside matters: the actions are created before the buttons that press them, and the number box
// before the connection that clears it. It is called once, before the first load, because
// selecting a tile writes to these labels, grids and actions.
void TfrmVendaTouch::MontaTela() {
    resize(1024, 768);
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    auto* esquerda = new QVBoxLayout;
    auto* coluna = new QWidget(this);
    coluna->setObjectName("pnEsquerda");
    coluna->setFixedWidth(230);
    coluna->setLayout(esquerda);
    raiz->addWidget(coluna);
    lbTipo = new QLabel("MESA", this);
    lbTipo->setObjectName("lbTipo");
    lbTipo->setAlignment(Qt::AlignCenter);
    esquerda->addWidget(lbTipo);
    edNumero = new QLineEdit(this);
    edNumero->setObjectName("edNumero");
    edNumero->setMinimumHeight(48);
    edNumero->setAlignment(Qt::AlignCenter);
    // Nine digits at most keep the number within an int: 999999999 is below 2147483647. The
    // pattern also accepts an empty box, and that is needed because QLineEdit emits returnPressed
    // only for acceptable text; Enter on an empty box must reach btOKClick, which then fills in
    // the selected number.
    edNumero->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), edNumero));
    esquerda->addWidget(edNumero);
    // Qt does not support an exception leaving a slot, so handlers that may query the database or
    // open a dialog are run inside RunGuarded.
    connect(edNumero, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { btOKClick(); }); });
    auto botao = [this](const char* nome, const char* texto, int largura = 48) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        b->setMinimumSize(largura, 48);
        // Without this a tap would take the focus from the number box, and TeclaNumero behaves
        // differently when the box is not focused.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* linha = new QHBoxLayout;
    btOK = botao("btOK", "OK", 96);
    btLimparNumero = botao("btLimparNumero", "Limpar", 96);
    linha->addWidget(btOK);
    linha->addWidget(btLimparNumero);
    esquerda->addLayout(linha);
    connect(btOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btOKClick(); }); });
    connect(btLimparNumero, &QPushButton::clicked, edNumero, &QLineEdit::clear);
    teclado = new TTouchKeyboard(TecladoMapa(), this);
    teclado->setObjectName("teclado");
    teclado->SetKeyMinimumSize(48);
    connect(teclado, &TTouchKeyboard::CustomKeyPressed, this, [this](const QString& t) { TeclaNumero(t); });
    esquerda->addWidget(teclado);
    btTipoMesa = botao("btTipoMesa", "Exibir Mesas", 100);
    btTipoComanda = botao("btTipoComanda", "Exibir Comandas", 100);
    auto* tipos = new QHBoxLayout;
    tipos->addWidget(btTipoMesa);
    tipos->addWidget(btTipoComanda);
    esquerda->addLayout(tipos);
    connect(btTipoMesa, &QPushButton::clicked, this, [this] { RunGuarded([this] { btTipoMesaClick(); }); });
    connect(btTipoComanda, &QPushButton::clicked, this, [this] { RunGuarded([this] { btTipoComandaClick(); }); });

    // Creates an action, stores it in the given member and binds it to a method called without
    // arguments. That is why acPesquisarItemBotao and acAberturaDeMesaExecuteF1 exist: the methods
    // behind them take parameters. An empty key sequence means the action has no shortcut.
    auto acao = [this](QAction*& a, const char* nome, const char* caption, QKeySequence tecla, auto metodo) {
        a = CriaAcao(this, nome, QString::fromUtf8(caption), tecla, [this, metodo] { (this->*metodo)(); });
    };
    acao(acAberturaDeMesa, "acAberturaDeMesa", "Abertura [F1]", QKeySequence(Qt::Key_F1),
         &TfrmVendaTouch::acAberturaDeMesaExecuteF1);
    acao(acPesquisarItem, "acPesquisarItem", "Inserir item", {}, &TfrmVendaTouch::acPesquisarItemBotao);
    acao(acCancelaItem, "acCancelaItem", "Cancelar item", QKeySequence(Qt::Key_F3), &TfrmVendaTouch::acCancelaItemExecute);
    acao(acPreFechamentoImprimir, "acPreFechamentoImprimir", "&Pré fechamento", QKeySequence(Qt::Key_F5),
         &TfrmVendaTouch::acPreFechamentoImprimirExecute);
    acao(acFecharMesa, "acFecharMesa", "&Fechar mesa [F6]", QKeySequence(Qt::Key_F6), &TfrmVendaTouch::acFecharMesaExecute);
    acao(acTranferenciaMesa, "acTranferenciaMesa", "Transferir mesa [F8]", QKeySequence(Qt::Key_F8),
         &TfrmVendaTouch::acTranferenciaMesaExecute);
    acao(acTranferenciaItem, "acTranferenciaItem", "Tranferir itens [F9]", QKeySequence(Qt::Key_F9),
         &TfrmVendaTouch::acTranferenciaItemExecute);
    acao(acPagamentoAntecipado, "acPagamentoAntecipado", "&Pagamento parcial [F10]", QKeySequence(Qt::Key_F10),
         &TfrmVendaTouch::acPagamentoAntecipadoExecute);
    acao(acReabrirMesa, "acReabrirMesa", "Rea&brir mesa [Ctrl+A]", QKeySequence(Qt::CTRL | Qt::Key_A),
         &TfrmVendaTouch::acReabrirMesaExecute);
    acao(acCancelaMesa, "acCancelaMesa", "Cancelar venda", QKeySequence(Qt::CTRL | Qt::Key_W),
         &TfrmVendaTouch::acCancelaMesaExecute);
    acao(acAlterarTituloMesa, "acAlterarTituloMesa", "Alterar nome da mesa", {},
         &TfrmVendaTouch::acAlterarTituloMesaExecute);
    acao(acLimparMesa, "acLimparMesa", "Liberar mesa", {}, &TfrmVendaTouch::acLimparMesaExecute);
    btSair = botao("btSair", "Sair", 200);
    esquerda->addWidget(btSair);
    connect(btSair, &QPushButton::clicked, this, [this] { done(0); });
    // The legend.
    auto* legenda = new QGroupBox(this);
    legenda->setObjectName("pnLegenda");
    auto* gl = new QGridLayout(legenda);
    const struct {
        const char* texto;
        const char* cor;
    } cores[] = {{"Livre", "#4BDA42"}, {"Fechada", "#E5D434"}, {"Ocupada", "#F73F25"}, {"Ag. Limpeza", "#53B8EB"}};
    // Four entries in two rows, each taking two grid columns, the colour square and its text.
    // Entry 3, for example, goes to row 1 with its square in column 2 and its text in column 3.
    for (int i = 0; i < 4; ++i) {
        auto* quadrado = new QLabel(legenda);
        quadrado->setFixedSize(16, 16);
        quadrado->setStyleSheet(QString("background-color: %1;").arg(cores[i].cor));
        gl->addWidget(quadrado, i / 2, (i % 2) * 2);
        gl->addWidget(new QLabel(cores[i].texto, legenda), i / 2, (i % 2) * 2 + 1);
    }
    esquerda->addWidget(legenda);
    esquerda->addStretch(1);

    grdMesas = new TGradeMesas(this);
    grdMesas->setObjectName("grdMesas");
    raiz->addWidget(grdMesas, 1);
    // The index sent by the grid is the position among the tiles on display, so it must go through
    // tiles_ before it can address a row of qrVendaMesa.
    connect(grdMesas, &TGradeMesas::Clicado, this, [this](int i) { RunGuarded([&] { TileClick(i); }); });
    connect(grdMesas, &TGradeMesas::DuploClique, this, [this](int i) { RunGuarded([&] { TileDuploClique(i); }); });

    auto* direita = new QVBoxLayout;
    auto* pnDireita = new QWidget(this);
    pnDireita->setObjectName("pnDireita");
    pnDireita->setFixedWidth(340);
    pnDireita->setLayout(direita);
    raiz->addWidget(pnDireita);
    grdItens = new QTableWidget(0, 4, this);
    grdItens->setObjectName("grdItens");
    grdItens->setHorizontalHeaderLabels({"Produto", "Valor Unit.", "Qtde.", "Valor Total"});
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c) grdItens->setColumnWidth(c, 72);
    grdItens->verticalHeader()->setDefaultSectionSize(40);
    grdItens->verticalHeader()->hide();  // no corner button: nothing to touch below a finger
    direita->addWidget(grdItens, 1);
    // Table rows and qrVendaItem share the same index because MostraLinhas inserts them in vector
    // order; sorting the table alone would show the details of the wrong item. The bounds test
    // covers row -1, which Qt reports when no cell is current, and signals raised while the table
    // is being emptied or refilled.
    connect(grdItens, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (r < 0 || size_t(r) >= qrVendaItem.size()) return;
        const LinhaVenda& l = qrVendaItem[size_t(r)];
        lbItem->setText(Q("Item " + std::to_string(l.numero_pedido)));
        lbCodigo->setText(Q("Código " + l.cod_produto));
        lbDescricao->setText(Q(l.descricao_item));
        lbObs->setText(Q("Obs: " + l.observacao));
        lbValorUnit->setText(Q("Valor unit.: " + FormatFloat("#,##0.00", l.VLRVENDA)));
        lbQtde->setText(Q("Qtde.: " + FormatFloat("0.000", l.QTDEVENDA)));
        lbTotalItem->setText(Q("Total item: " + FormatFloat("#,##0.00", l.valor_total)));
    });
    auto* detalhes = new QGridLayout;
    detalhes->setVerticalSpacing(1);
    int posicao = 0;
    // Places labels in a grid of two columns, with posicao counting cells. A wide label skips a
    // half-filled row first and then uses two cells. Traced: lbItem takes cell 0 and lbCodigo cell
    // 1, lbDescricao fills row 1 (cells 2 and 3), lbObs row 2, and lbValorUnit starts row 3 at
    // cell 6.
    auto rotulo = [this, detalhes, &posicao](QLabel*& l, const char* nome, const char* texto, int colunas = 1) {
        l = new QLabel(QString::fromUtf8(texto), this);
        l->setObjectName(nome);
        if (colunas == 2 && posicao % 2) ++posicao;
        detalhes->addWidget(l, posicao / 2, posicao % 2, 1, colunas);
        posicao += colunas;
    };
    rotulo(lbItem, "lbItem", "Item");
    rotulo(lbCodigo, "lbCodigo", "Código");
    rotulo(lbDescricao, "lbDescricao", "", 2);
    rotulo(lbObs, "lbObs", "Obs:", 2);
    rotulo(lbValorUnit, "lbValorUnit", "Valor unit.:");
    rotulo(lbQtde, "lbQtde", "Qtde.:");
    rotulo(lbTotalItem, "lbTotalItem", "Total item:");
    rotulo(lbItens, "lbItens", "Itens:");
    rotulo(lbItensCancelados, "lbItensCancelados", "Itens cancelados:");
    rotulo(lbTotalProdutos, "lbTotalProdutos", "Total Produtos:");
    direita->addLayout(detalhes);
    auto* total = new QHBoxLayout;
    lbTotalVendasRotulo = new QLabel("TOTAL VENDAS:", this);
    lbTotalVendas = new QLabel("0,00", this);
    lbTotalVendas->setObjectName("lbTotalVendas");
    total->addWidget(lbTotalVendasRotulo);
    total->addWidget(lbTotalVendas);
    direita->addLayout(total);
    auto* acoesVenda = new QGridLayout;
    auto add = [&](QAction* a, const char* nome, const char* texto, int r, int c) {
        // A button of its own text that presses the action and follows its enabled state.
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        b->setMinimumSize(96, 52);
        b->setFocusPolicy(Qt::NoFocus);
        // Push buttons inside a QDialog are auto-default, so Enter could press one of them; for
        // buttons that cancel or close a sale that must not happen.
        b->setAutoDefault(false);
        // The first state is copied by hand because the changed signal reports only later changes.
        // From then on ValidaAcoesStatusMesas needs to touch the actions alone and the buttons
        // follow.
        b->setEnabled(a->isEnabled());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        acoesVenda->addWidget(b, r, c);
    };
    add(acCancelaItem, "btCancelaItem", "Cancelar Item", 0, 0);
    add(acCancelaMesa, "btCancelaMesa", "Cancelar Venda", 0, 1);
    add(acPreFechamentoImprimir, "btPreFechamento", "Pré Fechamento", 1, 0);
    add(acFecharMesa, "btFecharMesa", "Fechar Venda", 1, 1);
    add(acAberturaDeMesa, "btAbertura", "Abertura", 0, 2);
    add(acReabrirMesa, "btReabrirMesa", "Reabrir", 1, 2);
    // The tile menu's actions are buttons too: a touch screen has no right click.
    add(acPesquisarItem, "btPesquisarItem", "Inserir item", 2, 0);
    add(acTranferenciaMesa, "btTranferenciaMesa", "Transferir mesa", 2, 1);
    add(acTranferenciaItem, "btTranferenciaItem", "Tranferir itens", 2, 2);
    add(acPagamentoAntecipado, "btPagamentoAntecipado", "Pag. parcial", 3, 0);
    add(acAlterarTituloMesa, "btAlterarTituloMesa", "Alterar nome", 3, 1);
    add(acLimparMesa, "btLimparMesa", "Liberar", 3, 2);
    direita->addLayout(acoesVenda);

    tmAtualiza = new QTimer(this);
    // Every 30 seconds the map is read again, which brings in what other stations did. Atualiza
    // keeps the selected number across the reload. The timer is only prepared here; the
    // constructor starts it.
    tmAtualiza->setInterval(30000);
    connect(tmAtualiza, &QTimer::timeout, this, [this] { RunGuarded([this] { Atualiza(); }); });
}

void TfrmVendaTouch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Maximized is added to the present state, so other window flags are kept. For a user with
    // both rights the constructor prepares the tables, and the switch below replaces them with the
    // tabs when the window shows.
    setWindowState(windowState() | Qt::WindowMaximized);
    // A user holding the tab right starts on the tabs.
    if (acesso_comanda_usuario && tipoVendaSelecionada != "C") btTipoComandaClick();
}

// Follows two indexes: with tiles_ holding 0, 2 and 5 and atual_ at 1, the result is map row 2.
// Null means no tile is selected. The pointer leads into the rows of qrVendaMesa, so treat it as
// spent after anything that reloads them, Atualiza included, and copy beforehand whatever is
// needed later.
const LinhaMapa* TfrmVendaTouch::Selecionada() const {
    if (atual_ < 0 || size_t(atual_) >= tiles_.size()) return nullptr;
    return &qrVendaMesa.Linhas()[size_t(tiles_[size_t(atual_)])];
}

void TfrmVendaTouch::Atualiza() {
    // The selection returns to the same number and kind.
    const LinhaMapa* s = Selecionada();
    // Number and kind are copied before AbreTouch replaces the rows that s points into. Zero
    // stands for no selection and leads to the first tile. A tile's position is not kept, because
    // tiles may appear or vanish between loads: if tab 57 moves from position 3 to 4, it is still
    // found by its number.
    const int numero = s ? s->nro_mesa : 0;
    const std::string tipo = s ? s->tipo_venda : tipoVendaSelecionada;
    qrVendaMesa.AbreTouch(ProjetoAtual().iEmp);
    MostraTiles();
    if (numero != 0) Localiza(numero, tipo);
    else SelecionaTile(tiles_.empty() ? -1 : 0);
}

// Builds two lists in step: tiles_ receives the row indexes and the grid receives copies of those
// rows, so tile n on screen is always tiles_[n]. Only an atual_ past the end is reset; one still
// in range may now mean another table, so every caller goes on to Localiza or SelecionaTile.
void TfrmVendaTouch::MostraTiles() {
    tiles_.clear();
    std::vector<LinhaMapa> linhas;
    const auto& todas = qrVendaMesa.Linhas();
    for (size_t i = 0; i < todas.size(); ++i)
        if (todas[i].tipo_venda == tipoVendaSelecionada) {
            tiles_.push_back(int(i));
            linhas.push_back(todas[i]);
        }
    grdMesas->SetLinhas(linhas);
    if (atual_ >= int(tiles_.size())) atual_ = -1;
}

// Compares the kind as well as the number, since table 5 and tab 5 are different sales. Only the
// tiles on display are searched. When the number is no longer there, the first tile is selected,
// or none if the map is empty, so a caller that needs that exact sale must check what was
// selected.
void TfrmVendaTouch::Localiza(int numero, const std::string& tipo) {
    for (size_t t = 0; t < tiles_.size(); ++t) {
        const LinhaMapa& l = qrVendaMesa.Linhas()[size_t(tiles_[t])];
        if (l.nro_mesa == numero && l.tipo_venda == tipo) {
            SelecionaTile(int(t));
            return;
        }
    }
    SelecionaTile(tiles_.empty() ? -1 : 0);
}

// Every change of selection passes through here, which keeps the tile, lines, totals and actions
// in agreement. The old lines are dropped before anything else is shown, and vendaSelecionada is
// set before AbreLinhas because the query uses it. A tile without a sale leaves lista_aberta
// false; a sale without items leaves it true with an empty list, and the actions tell these two
// cases apart.
void TfrmVendaTouch::SelecionaTile(int indice) {
    atual_ = indice >= 0 && size_t(indice) < tiles_.size() ? indice : -1;
    grdMesas->SetAtual(atual_);
    lista_aberta = false;
    qrVendaItem.clear();
    const LinhaMapa* s = Selecionada();
    vendaSelecionada = s ? s->id_venda : 0;
    nroMesaSelecionada = s ? s->nro_mesa : 0;
    if (s && s->id_venda > 0) {
        tipoVendaSelecionada = s->tipo_venda;
        AbreLinhas();
    }
    MostraLinhas();
    MostraTotais();
    ValidaAcoesStatusMesas();
}

// Appends to qrVendaItem without emptying it, so SelecionaTile must have cleared it first. The
// list counts as open even when the query returns no row.
void TfrmVendaTouch::AbreLinhas() {
    TQuery q;
    q.Preparada = true;
    AbreSQL(q, SqlLinhas(), {ProjetoAtual().iEmp, vendaSelecionada});
    for (q.First(); !q.Eof(); q.Next()) {
        LinhaVenda l;
        l.nro_item = q.FieldByName("nro_item").AsInteger();
        l.QTDEVENDA = q.FieldByName("qtdevenda").AsFloat();
        l.VLRVENDA = q.FieldByName("vlrvenda").AsFloat();
        l.valor_total = q.FieldByName("valor_total").AsFloat();
        l.observacao = q.FieldByName("observacao").AsString();
        l.descricao_item = q.FieldByName("descricao_item").AsString();
        l.desconto = q.FieldByName("desconto").AsFloat();
        l.cod_produto = q.FieldByName("cod_produto").AsString();
        l.id_material = q.FieldByName("id_material").AsInteger();
        l.item_fracionado = q.FieldByName("item_fracionado").AsInteger();
        l.cod_status = q.FieldByName("cod_status").AsInteger();
        l.status = q.FieldByName("status").AsString();
        l.tamanho = q.FieldByName("tamanho").AsString();
        // The last column of SqlLinhas has no alias and is read by its position. A column added to
        // that select has to go before it, or this would pick up the wrong value.
        l.numero_pedido = q.Field(q.FieldCount() - 1).AsInteger();
        qrVendaItem.push_back(std::move(l));
    }
    lista_aberta = true;
}

// Rebuilds the whole table from qrVendaItem. The cell order must match the header labels set in
// MontaTela. The table takes ownership of each QTableWidgetItem, so none is deleted here.
void TfrmVendaTouch::MostraLinhas() {
    grdItens->setRowCount(0);
    for (size_t r = 0; r < qrVendaItem.size(); ++r) {
        const LinhaVenda& l = qrVendaItem[r];
        grdItens->insertRow(int(r));
        const QStringList c = {Q(l.descricao_item), Q(FormatFloat("#,##0.00", l.VLRVENDA)),
                               Q(FormatFloat("0.000", l.QTDEVENDA)), Q(FormatFloat("#,##0.00", l.valor_total))};
        for (int k = 0; k < c.size(); ++k) grdItens->setItem(int(r), k, new QTableWidgetItem(c[k]));
    }
    for (QLabel* l : {lbDescricao}) l->clear();
}

// The figures come from the selected map row and are not added up from the listed lines. After a
// change to the items they are right only once the sale's total has been updated and the map
// reloaded. Without a selection everything shows zero.
void TfrmVendaTouch::MostraTotais() {
    const LinhaMapa* s = Selecionada();
    const double total = s ? s->valor_venda : 0;
    lbItens->setText(Q("Itens: " + std::to_string(s ? s->nro_itens : 0)));
    lbItensCancelados->setText(Q("Itens cancelados: " + std::to_string(s ? s->nro_itens_cancelados : 0)));
    lbTotalProdutos->setText(Q("Total Produtos: " + FormatFloat("#,##0.00", total)));
    lbTotalVendas->setText(Q(FormatFloat("#,##0.00", total)));
}

// AcoesStatusTouch makes the decision from the selection, status, kind and state of the line list;
// this method only applies it. Disabling a QAction also silences its shortcut, and the buttons
// follow through the changed signal, so a key cannot start what its button refuses.
void TfrmVendaTouch::ValidaAcoesStatusMesas() {
    const LinhaMapa* s = Selecionada();
    const AcoesTouch a = AcoesStatusTouch(s != nullptr, s ? s->status : 0, s ? s->tipo_venda : tipoVendaSelecionada,
                                          lista_aberta, !qrVendaItem.empty());
    acAberturaDeMesa->setEnabled(a.abertura);
    acPesquisarItem->setEnabled(a.inserir);
    acCancelaItem->setEnabled(a.cancelar_item);
    acPreFechamentoImprimir->setEnabled(a.prefechamento);
    acFecharMesa->setEnabled(a.fechar);
    acTranferenciaMesa->setEnabled(a.transferir);
    acTranferenciaItem->setEnabled(a.transferir_item);
    acPagamentoAntecipado->setEnabled(a.pagamento_antecipado);
    acReabrirMesa->setEnabled(a.reabrir);
    acCancelaMesa->setEnabled(a.cancelar);
    acAlterarTituloMesa->setEnabled(a.renomear);
    acLimparMesa->setEnabled(a.liberar);
}

// The base update works on the sale; the reload then brings the new total into the map row from
// which the labels are filled.
void TfrmVendaTouch::AtualizaTotalMesa(int id_venda) {
    TAcoesMesa::AtualizaTotalMesa(id_venda);
    Atualiza();
}

// ---- Kind ----

void TfrmVendaTouch::btTipoMesaClick() {
    // Leaves without a word when the right is missing; the denial message belongs to
    // AlternaMesaComanda, which is not reached in that case.
    if (!acesso_mesa_usuario) return;
    AlternaMesaComanda("M");
}

void TfrmVendaTouch::btTipoComandaClick() {
    if (!acesso_comanda_usuario) return;
    AlternaMesaComanda("C");
}

// Anything other than "M" is treated as a tab. The button of the requested kind ends up disabled
// and the other one enabled, both when the switch succeeds and when it is denied. After a denial
// the kind, the tiles and the selection stay as they were.
void TfrmVendaTouch::AlternaMesaComanda(const std::string& tipo) {
    const bool comanda = tipo != "M";
    if (comanda ? !acesso_comanda_usuario : !acesso_mesa_usuario) {
        MessageBox(Format("Acesso negado para o usuário %s!", {ProjetoAtual().sUsuario}), "Atenção",
                   DialogIcon::Warning);
        btTipoMesa->setEnabled(comanda);
        btTipoComanda->setEnabled(!comanda);
        return;
    }
    tipoVendaSelecionada = comanda ? "C" : "M";
    btTipoMesa->setEnabled(comanda);
    btTipoComanda->setEnabled(!comanda);
    lbTipo->setText(comanda ? "COMANDA" : "MESA");
    acFecharMesa->setText(QString::fromUtf8(comanda ? "&Fechar comanda [F6]" : "&Fechar mesa [F6]"));
    acReabrirMesa->setText(QString::fromUtf8(comanda ? "Rea&brir comanda [Ctrl+A]" : "Rea&brir mesa [Ctrl+A]"));
    acLimparMesa->setText(QString::fromUtf8(comanda ? "Liberar comanda" : "Liberar mesa"));
    acAlterarTituloMesa->setText(QString::fromUtf8(comanda ? "Alterar nome da comanda" : "Alterar nome da mesa"));
    // The old position belongs to the other kind's tiles and would point at an unrelated one, so
    // it is dropped before the list is rebuilt. The rows are not read again, only filtered anew.
    atual_ = -1;
    MostraTiles();
    SelecionaTile(tiles_.empty() ? -1 : 0);
}

// ---- Tiles and the number box ----

void TfrmVendaTouch::TileClick(int indice) {
    // Once the index passes this test, SelecionaTile stores it, and Selecionada below cannot
    // return null.
    if (indice < 0 || size_t(indice) >= tiles_.size()) return;
    SelecionaTile(indice);
    const LinhaMapa* s = Selecionada();
    edNumero->setText(QString::number(s->nro_mesa));
    // 1.
    edNumero->selectAll();
    ValidaAcoesStatusMesas();
    // Status 8 needs nothing beyond the selection. Statuses 4 and 19 offer to open the table, and
    // a refusal empties the box for the next number. Everything else goes to acReabrirMesaExecute,
    // which acts on status 21 alone, so a tile in any further status is just selected.
    switch (s->status) {
        case 8: return;  // 2.
        case 4:          // 3.
            if (Pergunta("A mesa ainda não foi aberta, gostaria de abri-la?", "Vantre")) {
                acAberturaDeMesaExecute("M");
            } else {
                edNumero->clear();
                edNumero->setFocus();
            }
            return;
        case 19:  // 4.
            if (Pergunta("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?", "Vantre")) {
                acAberturaDeMesaExecute("M");
            } else {
                edNumero->clear();
                edNumero->setFocus();
            }
            return;
        default: acReabrirMesaExecute(); return;  // 5.
    }
}

void TfrmVendaTouch::TileDuploClique(int indice) {
    SelecionaTile(indice);
    // The enabled state is already that of the tile just tapped, because SelecionaTile
    // recalculated it. This keeps a double tap from releasing a table whose status does not allow
    // it.
    if (acLimparMesa->isEnabled()) acLimparMesaExecute();
}

// Resolves the typed number in this order: empty box, tile on display, then a number not on the
// map. A number with a tile behaves exactly like a tap on it. For the rest, a tab may be opened
// and a table is refused. With a range of 1 to 200 and no tile for either, 150 opens a new tab and
// 201 gets the message.
void TfrmVendaTouch::btOKClick() {
    const std::string texto = Trim(edNumero->text().toStdString());
    // 1.
    if (texto.empty()) {
        if (const LinhaMapa* s = Selecionada()) edNumero->setText(QString::number(s->nro_mesa));
        return;
    }
    int numero = 0;
    // Text that does not convert becomes -1 and is handled like any other number that has no tile.
    if (!TryStrToInt(texto, numero)) numero = -1;
    // 2.
    for (size_t t = 0; t < tiles_.size(); ++t) {
        const LinhaMapa& l = qrVendaMesa.Linhas()[size_t(tiles_[t])];
        if (l.nro_mesa == numero && l.tipo_venda == tipoVendaSelecionada) {
            TileClick(int(t));
            return;
        }
    }
    if (tipoVendaSelecionada == "C") {
        // 3.
        if (numero < iNroComandaInicio || numero > iNroComandaFim) {
            MessageBox("Comanda inexistente!", "Vantre", DialogIcon::Information);
            edNumero->clear();
            edNumero->setFocus();
        } else {
            acAberturaDeMesaExecute("C", numero);
        }
    } else {
        // 4.
        edNumero->clear();
        edNumero->setFocus();
        MessageBox("Mesa inexistente!", "Vantre", DialogIcon::Information);
    }
    // 5.
    ValidaAcoesStatusMesas();
}

// With the focus in the box the key is sent as a real key press, so the cursor, a selection and
// the validator all apply. Qt's digit codes are consecutive, hence Key_0 plus 7 is Key_7. Without
// the focus the digit is appended to the text, "1" then "2" giving "12", and Del only brings the
// focus back. The cursor goes to the end so that the next key continues the number.
void TfrmVendaTouch::TeclaNumero(const QString& tecla) {
    if (focusWidget() == edNumero) {
        if (tecla == "Del") {
            TTouchKeyboard::SendKey(Qt::Key_Backspace, {}, Qt::NoModifier, edNumero);
        } else {
            TTouchKeyboard::SendKey(Qt::Key_0 + tecla.toInt(), tecla, Qt::NoModifier, edNumero);
        }
        return;
    }
    if (tecla != "Del") edNumero->setText(edNumero->text() + tecla);
    edNumero->setFocus();
    edNumero->setCursorPosition(int(edNumero->text().size()));
}

// When no password is required the signed-in user is the one responsible and no dialog opens.
// Otherwise AutorizacaoTouch receives id_usuario and may replace it with whoever authorises. The
// cancellations pass this id on, so they must use it and not the signed-in user.
bool TfrmVendaTouch::Autoriza(bool exige, const char* direito, int& id_usuario) {
    id_usuario = ProjetoAtual().iUsuario;
    return !exige || AutorizacaoTouch(this, direito, id_usuario);
}

// ---- Actions ----

void TfrmVendaTouch::acAberturaDeMesaExecute(const std::string& tipo, int nro_comanda) {
    const LinhaMapa* s = Selecionada();
    const bool mesa = tipo == "M";
    // A table is opened from the selected tile, a tab from its number alone, as it may have no
    // tile yet. F1 always asks for "M", so it does nothing while a tab is selected. Past this test
    // s is not null whenever mesa is true.
    if (mesa && (!s || s->tipo_venda != "M")) return;
    // 1.
    if (mesa && s->status == 19 && !Pergunta("A mesa está reservada, gostaria de abrir mesmo assim?")) return;
    // 2.
    const int id_mesa = mesa ? s->id_mesa : 0;
    const int numero = mesa ? s->nro_mesa : nro_comanda;
    // 3.
    std::unique_ptr<TfrmVendaTouchAbertura> dialogo;
    // The dialog's constructor may give up with EAbort. That is taken as a cancelled opening:
    // nothing has been written yet, so leaving is enough.
    try {
        dialogo = std::make_unique<TfrmVendaTouchAbertura>(this, bExigeGarconLancarItem.De(tipo), bCouvert.De(tipo), 1,
                                                           std::string());
    } catch (const EAbort&) {
        return;
    }
    ExibeModal(*dialogo, "TfrmVendaTouchAbertura");
    if (dialogo->Tag != 1) return;
    // 4.-5. The sale opened (the table's reservation cleared).
    AberturaMesa abertura;
    abertura.nro_pessoas = dialogo->qtd_pessoas;
    abertura.nro_couvert_m = dialogo->qtd_couvert_m;
    abertura.nro_couvert_f = dialogo->qtd_couvert_f;
    abertura.id_garcom = dialogo->id_garcom;
    // The answers are copied out before the dialog is destroyed, and it is gone before the order
    // pad opens over the map.
    const int garcom = dialogo->id_garcom;
    dialogo.reset();
    const int id = AbreVendaMesa(ConexaoPadrao(), ProjetoAtual().iEmp, tipo, id_mesa, nro_comanda, &abertura);
    // 6.
    tipoVendaSelecionada = mesa ? "M" : "C";
    // Atualiza would not do here, since it returns to the tile selected before. If tab 35 was
    // typed while tab 12 was selected, the new sale is 35, so the map is reloaded and that number
    // is looked up. The pad opened at the end works on the selected tile and depends on this.
    qrVendaMesa.AbreTouch(ProjetoAtual().iEmp);
    MostraTiles();
    Localiza(numero, tipoVendaSelecionada);
    ValidaAcoesStatusMesas();
    // Without a valid sale id there is nothing to add items to; the map has still been refreshed
    // and shows the state found.
    if (id <= 0) return;
    // 7. The order pad at once.
    acPesquisarItemExecute(garcom);
}

// Zero means no waiter was chosen, so the one who opened the sale is used.
void TfrmVendaTouch::acPesquisarItemBotao() { acPesquisarItemExecute(0); }
void TfrmVendaTouch::acAberturaDeMesaExecuteF1() { acAberturaDeMesaExecute("M"); }

void TfrmVendaTouch::acPesquisarItemExecute(int id_garcom) {
    const LinhaMapa* s = Selecionada();
    if (!s || s->id_venda <= 0) return;
    const int venda = s->id_venda;
    const std::string tipo = s->tipo_venda;
    // 2.
    const int garcom = id_garcom > 0 ? id_garcom : s->id_garcom_abertura;
    // The lines as listed before the pad opened: what an equal pending line grows.
    std::vector<LinhaAgrupavel> carregadas;
    // The fields are filled by position: line number, material, unit price, discount and size. The
    // copy is taken before the pad opens because the reload afterwards replaces qrVendaItem.
    for (const LinhaVenda& l : qrVendaItem)
        carregadas.push_back({l.nro_item, l.id_material, l.VLRVENDA, l.desconto, l.tamanho});
    LancaPedidoTouch(this, venda, garcom, carregadas, bAgruparItensIguais.De(tipo));
    Atualiza();
}

// A tile without a sale is ignored silently, while a sale with no items gets a message. The total
// is updated and the map reloaded on return whatever was done in the item dialog, since its result
// is not read.
void TfrmVendaTouch::acCancelaItemExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || !lista_aberta) return;
    // 1.
    if (qrVendaItem.empty()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // Copied because the id is still needed after the dialogs, when s may no longer point to a
    // current row.
    const int venda = s->id_venda;
    // 2.
    int usuario = 0;
    if (!Autoriza(bExigeSenhaCancelamentoItem.De(s->tipo_venda), "b_cancelamento_mesa", usuario)) return;
    // 3.
    if (TAcoesMesa::Disponivel("TfrmControleMesaItensAcoes"))
        AbreTelaModal("TfrmControleMesaItensAcoes", this, {venda, usuario, 3, true, false, 0});
    // 4.
    AtualizaTotalMesa(venda);
}

// The item count comes from the map row and is checked first, so the user is not asked to confirm,
// nor for a password, over an empty sale. The password comes after the confirmation, and a refusal
// at either point leaves the sale unprinted.
void TfrmVendaTouch::acPreFechamentoImprimirExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || s->id_venda <= 0) return;
    const int venda = s->id_venda;
    // 1.
    if (s->nro_itens == 0) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // 2.
    if (!Pergunta("Confirma o encerramento da venda atual?")) return;
    // 3.
    int usuario = 0;
    if (!Autoriza(bExigirsenhaprefechamento.De(s->tipo_venda), "b_permite_prefechamento_mesa_comanda", usuario))
        return;
    // 4.
    acoes_.ImprimePreConta(venda);
    Atualiza();
}

// Time can pass in the password dialog, so the map is read again and the selection fetched anew
// before closing. The sale must be the same and still in status 8 or 21. If another station
// finished it meanwhile, the selection falls on another tile, the ids differ and nothing is
// closed.
void TfrmVendaTouch::acFecharMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || s->id_venda <= 0) return;
    const int venda = s->id_venda;
    const std::string tipo = s->tipo_venda;
    // 1.
    int usuario = 0;
    if (!Autoriza(bExigirsenhafechamento.De(tipo), "b_permite_fechamento_mesa_comanda", usuario)) return;
    // 2. The state as it is now.
    Atualiza();
    s = Selecionada();
    if (!s || s->id_venda != venda || (s->status != 8 && s->status != 21)) return;
    if (s->nro_itens == 0) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // 3.
    if (bExigePreFechamento.De(tipo) && s->status != 21) {
        // The bill is printed first only when the setting asks for it and the sale is not already
        // in status 21, so one that went through this step is not printed again.
        acoes_.ImprimePreConta(venda);
        Atualiza();
    }
    // 4.
    TAcoesMesa::AtualizaTotalMesa(venda);
    if (TAcoesMesa::Disponivel("TfrmControleMesaFechamento")) {
        // An EAbort from the closing screen is absorbed here so that the reload after it still
        // takes place.
        try {
            AbreTelaModal("TfrmControleMesaFechamento", this, {venda, true});
        } catch (const EAbort&) {
        }
    }
    Atualiza();
}

void TfrmVendaTouch::acTranferenciaMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || s->id_venda <= 0 || s->tipo_venda != "M") return;
    // 1.-2.
    const int destino = acoes_.Move(s->id_venda, s->nro_mesa);
    // 3.
    Atualiza();
    // Atualiza has just gone back to the original table number, so the selection is moved on to
    // the destination. ProcuraMesa gives an index into the freshly loaded rows, which is why it
    // runs after the reload; the row then supplies the number shown to the user. With no
    // destination the selection stays where it was.
    if (destino > 0) {
        const int linha = qrVendaMesa.ProcuraMesa(destino);
        if (linha >= 0) {
            edNumero->setText(QString::number(qrVendaMesa.Linhas()[size_t(linha)].nro_mesa));
            Localiza(qrVendaMesa.Linhas()[size_t(linha)].nro_mesa, "M");
        }
    }
}

void TfrmVendaTouch::acTranferenciaItemExecute() {
    const LinhaMapa* s = Selecionada();
    // Moving items needs an open line list, so a tile without a sale leaves here and only an empty
    // sale gets the message.
    if (!s || !lista_aberta) return;
    // 1.
    if (qrVendaItem.empty()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // 2.-3. Asks for the right to move lines, as order entry does; both totals.
    acoes_.TransfereItens(s->id_venda);
    Atualiza();
}

void TfrmVendaTouch::acPagamentoAntecipadoExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || s->id_venda <= 0) return;
    acoes_.PagamentoAntecipado(s->id_venda);
    Atualiza();
}

void TfrmVendaTouch::acReabrirMesaExecute() {
    const LinhaMapa* s = Selecionada();
    // TileClick sends every status it does not handle to this method, so this test is what keeps a
    // tap on such a tile from doing anything. For status 21 the tap itself starts the reopening.
    if (!s || s->status != 21) return;
    acoes_.Reabre(s->id_venda, s->tipo_venda);
    Atualiza();
}

void TfrmVendaTouch::acCancelaMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || s->id_venda <= 0 || (s->status != 8 && s->status != 21)) return;
    const int venda = s->id_venda;
    const std::string tipo = s->tipo_venda;
    const int emp = ProjetoAtual().iEmp;
    // 1.
    const bool pode = PermissaoUsuario("b_cancelamento_mesa");
    // 2.
    int um = 0;
    // The return value tells whether a row exists; the number read into um is not used. An advance
    // payment in status 4 blocks the cancellation before any question is asked.
    if (BuscaValorInteiro(um, "select 1 from venda_pag_antecipado where id_venda=:venda and id_empresa=:emp and"
                              " id_situacao=4 limit 1",
                          {venda, emp}, "", false)) {
        Atencao("A venda não pode ser cancelada pois já recebeu pagamento!");
        return;
    }
    // 3.
    if (!Pergunta("Deseja cancelar esta venda?")) return;
    // 5. Without a line the sale goes (a line launched meanwhile sends it to the cancellation).
    if (!BuscaValorInteiro(um, "select 1 from vendaitem where ven_001=:venda and emp_001=:emp limit 1", {venda, emp},
                           "", false)) {
        // Removing an empty sale asks for no password. A successful removal and a refusal both
        // return after a reload, the first with a message. Only evComItens leaves the switch and
        // goes on to the authorised cancellation below, because the sale now has something to
        // cancel.
        switch (ExcluiVendaMesaVazia(ConexaoPadrao(), emp, venda)) {
            case TExclusaoVendaMesa::evExcluida:
                Atencao("Venda cancelada com sucesso!");
                Atualiza();
                return;
            case TExclusaoVendaMesa::evRecusada: Atualiza(); return;
            case TExclusaoVendaMesa::evComItens: break;
        }
    }
    // 4.
    int usuario = 0;
    // A user without the cancellation right must always get an authorisation, even with the
    // setting off. With the right and the setting off no dialog opens and the signed-in user's id
    // is the one passed to CancelaVenda.
    if (!Autoriza(bExigirsenhacancelar.De(tipo) || !pode, "b_cancelamento_mesa", usuario)) return;
    CancelaVenda(venda, usuario, "Cancelamento", true, true, true, nullptr, kMesaEmServico);
    Atualiza();
}

void TfrmVendaTouch::acAlterarTituloMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || s->id_venda <= 0) return;
    acoes_.Renomeia(s->id_venda);
    Atualiza();
}

void TfrmVendaTouch::acLimparMesaExecute() {
    const LinhaMapa* s = Selecionada();
    // A tile with no sale has nothing to release. This method is reached from the button and from
    // a double tap, so the test is repeated here for both.
    if (!s || s->id_venda <= 0) return;
    acoes_.Libera(s->id_venda, s->tipo_venda);
    Atualiza();
}

}  // namespace vantre
