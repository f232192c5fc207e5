/*
 * Runs the map window on which table and tab accounts are picked, opened and worked on.
 * qrVendaMesa holds the loaded rows, and selecionado_ is an index into them that means something
 * only until the next load; Atualiza reloads and finds the same account again by number and kind.
 * A number, typed or double-clicked, goes through edMesaExit, which opens, reopens or releases the
 * account as its status demands and leads on to order entry. The account actions hand the selected
 * row to acoes. A change of row ends in ValidaAcoesStatusMesas, which switches the actions.
 * entrando_ keeps number entry from nesting and holds back the timer.
 */
#include "service/mesa/uControleMesa.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "service/mesa/GradeMesas.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControlemesalancamento.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "ui/Acoes.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"
#include "ui/GridStyles.h"

namespace vantre {

namespace {

// The captions of the actions that name the kind: tables, tabs.
struct Legenda {
    // Both texts are UTF-8; AplicaTipo picks one by the kind shown. The & marks the mnemonic
    // letter.
    const char* mesa;
    const char* comanda;
};
// The key in brackets is only text. The working shortcut is bound in MontaTela, so changing a key
// means changing both places.
const Legenda kFecharMesa{"&Fechar mesa [F6]", "&Fechar comanda [F6]"};
const Legenda kTransferir{"Transferir mesa [F8]", "Transferir comanda [F8]"};
const Legenda kJuntar{"&Juntar mesas [F9]", "&Juntar comandas [F9]"};
const Legenda kReabrir{"Rea&brir mesa [Ctrl+A]", "Rea&brir comanda [Ctrl+A]"};
const Legenda kCancelar{"Cancelar mesa [Ctrl+W]", "Cancelar comanda [Ctrl+W]"};
const Legenda kReservar{"&Reservar mesa [Ctrl+F]", "&Reservar comanda [Ctrl+F]"};
const Legenda kRenomear{"Alterar nome da mesa", "Alterar nome da comanda"};
const Legenda kLiberar{"Liberar mesa", "Liberar comanda"};

}  // namespace

// MontaTela comes first, since the later steps use the controls and actions it creates. A refusal
// leaves by exception before the timer is started.
TfrmControleMesa::TfrmControleMesa(QWidget* sender, const std::string& tipo)
    : QDialog(sender), acoes(this), qrVendaMesa(ConexaoPadrao()) {
    setObjectName("frmControleMesa");
    setProperty("classe", "TfrmControleMesa");
    // Anything but "M" counts as a tab, here and in the radio choice below: "X" gives "C".
    setProperty("tipo_venda", QString::fromStdString(tipo == "M" ? "M" : "C"));
    MontaTela();
    // 1. The user's access to tables and tabs, and the open shift.
    const int usuario = ProjetoAtual().iUsuario;
    BuscaValorBoolean(acesso_mesa_usuario, "select b_acesso_venda_mesa from usuarios where usu_001=:id", {usuario}, "",
                      false);
    BuscaValorBoolean(acesso_comanda_usuario, "select b_acesso_venda_comanda from usuarios where usu_001=:id",
                      {usuario}, "", false);
    // Either right is enough to pass this check; the right to the kind asked for is checked by
    // AplicaTipo.
    VerificaPermissaoAcesso(acesso_mesa_usuario || acesso_comanda_usuario);
    VerificaCaixaAberto();
    // 2. The kind asked for; without its access the map does not open.
    {
        // Blocked so that the toggled handler does not run; AplicaTipo is called once below, where
        // its result can end the construction.
        const QSignalBlocker b1(rbMesa), b2(rbComanda);
        (tipo == "M" ? rbMesa : rbComanda)->setChecked(true);
    }
    // AplicaTipo has already shown its message. It also sets tipo_filtro, which the first Atualiza
    // needs.
    if (!AplicaTipo()) Abort();
    // 3.
    CarregaParametrosConfig();
    // A kind the user has no right to stays visible but cannot be chosen.
    rbMesa->setEnabled(acesso_mesa_usuario);
    rbComanda->setEnabled(acesso_comanda_usuario);
    Atualiza();
    tmAtualiza->start();
    setWindowState(Qt::WindowMaximized);
}

TfrmControleMesa::~TfrmControleMesa() = default;

// Builds the controls, actions and connections but loads no rows. The actions are created before
// the buttons and the grid's menu, because both are built from them.
void TfrmControleMesa::MontaTela() {
    setWindowTitle("CONTROLE DE MESAS");
    setFont(TahomaFont(13));
    setMinimumSize(1024, 590);
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);
    auto* lado = new QVBoxLayout;
    lado->setSpacing(4);
    auto* coluna = new QWidget(this);
    coluna->setObjectName("pnEsquerda");
    coluna->setFixedWidth(270);
    coluna->setLayout(lado);
    raiz->addWidget(coluna);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName("imgLogo");
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setMaximumHeight(64);
    lado->addWidget(imgLogo);

    auto* entrada = new QGroupBox(this);
    entrada->setObjectName("gbEntrada");
    auto* le = new QGridLayout(entrada);
    le->setContentsMargins(6, 4, 6, 4);
    rbMesa = new QRadioButton("Mesa", entrada);
    rbMesa->setObjectName("rbMesa");
    rbComanda = new QRadioButton("Comanda", entrada);
    rbComanda->setObjectName("rbComanda");
    // No toggled handler is connected yet, so this default triggers nothing.
    rbMesa->setChecked(true);
    edMesa = new QLineEdit(entrada);
    edMesa->setObjectName("edMesa");
    // Nine digits always fit an int. The range lets 0 through, which edMesaExit then refuses.
    edMesa->setValidator(new QIntValidator(0, 999999999, edMesa));
    edMesa->setFont(TahomaFont(20, true));
    edMesa->setAlignment(Qt::AlignCenter);
    le->addWidget(rbMesa, 0, 0);
    le->addWidget(rbComanda, 0, 1);
    le->addWidget(edMesa, 1, 0, 1, 2);
    lado->addWidget(entrada);

    // metodo is a pointer to member. The cast to void drops its result, so methods returning bool
    // fit as well as void ones.
    auto acao = [this](QAction*& a, const char* nome, const char* caption, QKeySequence tecla, auto metodo) {
        a = CriaAcao(this, nome, QString::fromUtf8(caption), tecla, [this, metodo] { (void)(this->*metodo)(); });
    };
    acao(acAberturaDeMesa, "acAberturaDeMesa", "Abertura [F1]", QKeySequence(Qt::Key_F1),
         &TfrmControleMesa::acAberturaDeMesaF1);
    acao(acPrefechamento, "acPrefechamento", "Pré Fechamento [F5]", QKeySequence(Qt::Key_F5),
         &TfrmControleMesa::acPrefechamentoExecute);
    acao(acFecharMesa, "acFecharMesa", kFecharMesa.mesa, QKeySequence(Qt::Key_F6), &TfrmControleMesa::acFecharMesaExecute);
    acao(acTranferenciaMesa, "acTranferenciaMesa", kTransferir.mesa, QKeySequence(Qt::Key_F8),
         &TfrmControleMesa::acTranferenciaMesaExecute);
    acao(acJuntarMesas, "acJuntarMesas", kJuntar.mesa, QKeySequence(Qt::Key_F9), &TfrmControleMesa::acJuntarMesasExecute);
    acao(acPagamentoAntecipado, "acPagamentoAntecipado", "&Pagamento parcial [F10]", QKeySequence(Qt::Key_F10),
         &TfrmControleMesa::acPagamentoAntecipadoExecute);
    acao(acReabrirMesa, "acReabrirMesa", kReabrir.mesa, QKeySequence(Qt::CTRL | Qt::Key_A),
         &TfrmControleMesa::acReabrirMesaExecute);
    acao(acCancelaMesa, "acCancelaMesa", kCancelar.mesa, QKeySequence(Qt::CTRL | Qt::Key_W),
         &TfrmControleMesa::acCancelaMesaExecute);
    acao(acReservarMesa, "acReservarMesa", kReservar.mesa, QKeySequence(Qt::CTRL | Qt::Key_F),
         &TfrmControleMesa::acReservarMesaExecute);
    acao(acAlterarTituloMesa, "acAlterarTituloMesa", kRenomear.mesa, {}, &TfrmControleMesa::acAlterarTituloMesaExecute);
    acao(acAlteraPessoas, "acAlteraPessoas", "Clientes", {}, &TfrmControleMesa::acAlteraPessoasExecute);
    acao(acLimparMesa, "acLimparMesa", kLiberar.mesa, {}, &TfrmControleMesa::acLimparMesaExecute);
    acao(acMenu, "acMenu", "Utilitários (Ctrl+U)", QKeySequence(Qt::CTRL | Qt::Key_U), &TfrmControleMesa::acMenuExecute);
    acao(Reimpressao, "Reimpressao", "Reimpressão", QKeySequence(Qt::CTRL | Qt::Key_P),
         &TfrmControleMesa::ReimpressaoExecute);
    acao(Sat, "Sat", "SAT", QKeySequence(Qt::CTRL | Qt::Key_S), &TfrmControleMesa::SatExecute);
    // Has no shortcut of its own; btSair triggers it, and it closes the window through reject().
    Sair = new QAction("Sair", this);
    Sair->setObjectName("Sair");
    addAction(Sair);
    connect(Sair, &QAction::triggered, this, [this] { reject(); });

    // The action pointer is passed on at once, so the matching acao call has to come earlier.
    auto botao = [this, lado](QPushButton*& b, const char* nome, QAction* a, const char* texto = nullptr) {
        b = CriaBotaoAcao(a, this, nome, 34, texto ? QString::fromUtf8(texto) : QString());
        lado->addWidget(b);
    };
    botao(btPagamentoAntecipado, "btPagamentoAntecipado", acPagamentoAntecipado);
    botao(btJuntarMesas, "btJuntarMesas", acJuntarMesas);
    botao(btTranferenciaMesa, "btTranferenciaMesa", acTranferenciaMesa);
    botao(btReabrirMesa, "btReabrirMesa", acReabrirMesa);
    botao(btReservarMesa, "btReservarMesa", acReservarMesa);
    botao(btCancelaMesa, "btCancelaMesa", acCancelaMesa);
    botao(btFecharMesa, "btFecharMesa", acFecharMesa, "Fechamento Mesa [F6]");
    botao(btPrefechamento, "btPrefechamento", acPrefechamento);
    botao(btAlteraPessoas, "btAlteraPessoas", acAlteraPessoas, "Adicionar Clientes ao Pedido");

    lbCliente = new QLabel(this);
    lbCliente->setObjectName("lbCliente");
    lbCliente->setFont(TahomaFont(13, true));
    lbCliente->setWordWrap(true);
    lado->addWidget(lbCliente);
    btSair = new QPushButton("SAIR ", this);
    btSair->setObjectName("btSair");
    // A click takes no focus, so edMesa gets no FocusOut and a number still typed there is not
    // entered on the way out. autoDefault is turned off because Enter in a QDialog could otherwise
    // press this button.
    btSair->setFocusPolicy(Qt::NoFocus);
    btSair->setAutoDefault(false);
    btSair->setMinimumHeight(34);
    connect(btSair, &QPushButton::clicked, Sair, &QAction::trigger);
    lado->addWidget(btSair);
    lado->addStretch(1);

    auto* legenda = new QGroupBox(this);
    legenda->setObjectName("pnLegenda");
    auto* ll = new QGridLayout(legenda);
    ll->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < 4; ++i) {
        imgLegenda[i] = new QLabel(legenda);
        imgLegenda[i]->setObjectName(QString("imgLegenda%1").arg(i));
        lbLegenda[i] = new QLabel(legenda);
        lbLegenda[i]->setObjectName(QString("lbLegenda%1").arg(i));
        // Two entries per row, each an image followed by its text: i = 1 lands in row 0, columns 2
        // and 3; i = 2 in row 1, columns 0 and 1.
        ll->addWidget(imgLegenda[i], i / 2, (i % 2) * 2);
        ll->addWidget(lbLegenda[i], i / 2, (i % 2) * 2 + 1);
    }
    lado->addWidget(legenda);

    grdMesas = new TGradeMesas(this);
    grdMesas->setObjectName("grdMesas");
    // This policy makes the widget emit customContextMenuRequested, which opens mnGrade below.
    grdMesas->setContextMenuPolicy(Qt::CustomContextMenu);
    raiz->addWidget(grdMesas, 1);
    mnGrade = new QMenu(this);
    mnGrade->setObjectName("mnGrade");
    // The menu holds the window's own QAction objects, so what ValidaAcoesStatusMesas hides or
    // disables changes here too.
    for (QAction* a : {acTranferenciaMesa, acPagamentoAntecipado, acAlterarTituloMesa, acLimparMesa}) mnGrade->addAction(a);
    connect(grdMesas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnGrade->popup(grdMesas->mapToGlobal(p)); });
    connect(grdMesas, &TGradeMesas::Clicado, this, [this](int i) { RunGuarded([this, i] { PainelClicado(i); }); });
    // PainelClicado has to come first: edMesaExit reads the number from edMesa and the kind from
    // the radio buttons, and PainelClicado sets both.
    connect(grdMesas, &TGradeMesas::DuploClique, this, [this](int i) {
        RunGuarded([this, i] {
            PainelClicado(i);
            edMesaExit();
        });
    });

    for (QRadioButton* rb : {rbMesa, rbComanda})
        connect(rb, &QRadioButton::toggled, this, [this](bool ligado) {
            // A change of kind toggles both buttons. Only the one switched on goes further, so the
            // map is loaded once.
            if (!ligado) return;
            RunGuarded([this] {
                // On a refusal tipo_filtro still holds the old kind, because AplicaTipo returns
                // before setting it. Coming from "M", a refused tab choice therefore puts rbMesa
                // back.
                if (AplicaTipo()) {
                    Atualiza();
                    return;
                }
                // Refused: the kind shown before stays.
                const QSignalBlocker b1(rbMesa), b2(rbComanda);
                (tipo_filtro == "M" ? rbMesa : rbComanda)->setChecked(true);
            });
        });
    edMesa->installEventFilter(this);
    auto* enter = new TDAZaEnterTab(this);
    (void)enter;

    // Created stopped; the constructor starts it after the first load.
    tmAtualiza = new QTimer(this);
    tmAtualiza->setObjectName("tmAtualiza");
    tmAtualiza->setInterval(5000);
    connect(tmAtualiza, &QTimer::timeout, this, [this] {
        // No refresh under a dialog of this screen or while a number is being entered.
        if (entrando_ || !isActiveWindow()) return;
        RunGuarded([this] { Atualiza(); });
    });
    resize(1280, 720);
}

// edMesaExit takes from cfg whether a waiter is required, and acAberturaDeMesaExecute whether a
// name is, so this has to run before a number can be entered.
void TfrmControleMesa::CarregaParametrosConfig() { acoes.cfg = ConfiguracaoMesa::Le(); }

bool TfrmControleMesa::AplicaTipo() {
    // Cleared before the access check, so a refused change of kind drops the typed number too.
    edMesa->clear();
    const bool mesa = rbMesa->isChecked();
    if (!(mesa ? acesso_mesa_usuario : acesso_comanda_usuario)) {
        MessageBox(Format("Acesso negado para o usuário %s!", {ProjetoAtual().sUsuario}), "Atenção", DialogIcon::Warning);
        return false;
    }
    // Only the filter changes here, not the rows. A caller that switches the kind has to run
    // Atualiza afterwards.
    tipo_filtro.assign(1, mesa ? 'M' : 'C');
    const auto texto = [mesa](const Legenda& l) { return QString::fromUtf8(mesa ? l.mesa : l.comanda); };
    acFecharMesa->setText(texto(kFecharMesa));
    acTranferenciaMesa->setText(texto(kTransferir));
    acJuntarMesas->setText(texto(kJuntar));
    acReabrirMesa->setText(texto(kReabrir));
    acCancelaMesa->setText(texto(kCancelar));
    acReservarMesa->setText(texto(kReservar));
    acAlterarTituloMesa->setText(texto(kRenomear));
    acLimparMesa->setText(texto(kLiberar));
    // A button's text does not follow its action by itself here, so it is copied again after the
    // captions above have changed.
    for (auto [b, a] : {std::pair{btTranferenciaMesa, acTranferenciaMesa}, {btJuntarMesas, acJuntarMesas},
                        {btReabrirMesa, acReabrirMesa}, {btCancelaMesa, acCancelaMesa}, {btReservarMesa, acReservarMesa},
                        {btFecharMesa, acFecharMesa}})
        b->setText(a->text());
    AtualizaLegenda();
    // In the constructor the edit is not visible yet, and the focus is left to showEvent.
    if (edMesa->isVisible() && edMesa->isEnabled()) edMesa->setFocus();
    return true;
}

void TfrmControleMesa::AtualizaLegenda() {
    struct Item {
        TImagemMapa imagem;
        const char* texto;
    };
    const std::vector<Item> itens =
        tipo_filtro == "M"
            ? std::vector<Item>{{TImagemMapa::imOcupada, "Ocupada"}, {TImagemMapa::imFechada, "Fechada"},
                                {TImagemMapa::imReserva, "Reserva"}, {TImagemMapa::imLimpeza, "Ag. Limpeza"}}
            : std::vector<Item>{{TImagemMapa::imComandaOcupada, "Ocupada"}, {TImagemMapa::imComandaFechada, "Fechada"},
                                {TImagemMapa::imComandaLimpeza, "Ag. Limpeza"}};
    // There are four slots, but tabs fill only three: at i = 3 the slot is hidden and itens is not
    // indexed.
    for (size_t i = 0; i < 4; ++i) {
        const bool visivel = i < itens.size();
        imgLegenda[i]->setVisible(visivel);
        lbLegenda[i]->setVisible(visivel);
        if (!visivel) continue;
        imgLegenda[i]->setPixmap(ImagemPainel(itens[i].imagem, 24));
        lbLegenda[i]->setText(QString::fromUtf8(itens[i].texto));
    }
}

// The pointer reaches into the rows held by qrVendaMesa, so it must not be used after Atualiza.
// Code that needs the row beyond a reload copies it or its fields first.
const LinhaMapa* TfrmControleMesa::Selecionada() const {
    const auto& l = qrVendaMesa.Linhas();
    return selecionado_ >= 0 && selecionado_ < int(l.size()) ? &l[size_t(selecionado_)] : nullptr;
}

// Reloads the map and restores the selection by number and kind, as the same account may now sit
// at another index.
void TfrmControleMesa::Atualiza() {
    const LinhaMapa* s = Selecionada();
    // Number and kind are copied before Abre replaces the rows that s points into. With no row
    // selected the last remembered number serves, so an account can be found again after the map
    // was empty.
    const int numero = s ? s->nro_mesa : nroMesaSelecionada;
    const std::string tipo = s ? s->tipo_venda : tipoVendaSelecionada;
    qrVendaMesa.Abre(ProjetoAtual().iEmp, tipo_filtro);
    // The old index could mean another row now, so it is dropped before the grid gets the new
    // rows.
    selecionado_ = -1;
    grdMesas->SetLinhas(qrVendaMesa.Linhas());
    // Number 0 means there is nothing to look for. If table 12 has left the map, i goes from -1 to
    // 0 and the first row is selected; on an empty map it stays -1.
    int i = numero != 0 ? qrVendaMesa.Procura(numero, tipo) : -1;
    if (i < 0 && !qrVendaMesa.Linhas().empty()) i = 0;
    SelecionaLinha(i);
}

bool TfrmControleMesa::PosicionaLinha(int numero, const std::string& tipo, int id_mesa) {
    // An id above 0 wins, and numero and tipo are then ignored. On a miss the present selection is
    // left as it was.
    const int i = id_mesa > 0 ? qrVendaMesa.ProcuraMesa(id_mesa) : qrVendaMesa.Procura(numero, tipo);
    if (i < 0) return false;
    SelecionaLinha(i);
    return true;
}

void TfrmControleMesa::SelecionaLinha(int indice) {
    const auto& linhas = qrVendaMesa.Linhas();
    // An index out of range becomes -1, so the result of a failed search may be passed straight
    // in.
    selecionado_ = indice >= 0 && indice < int(linhas.size()) ? indice : -1;
    grdMesas->SetAtual(selecionado_);
    const LinhaMapa* s = Selecionada();
    if (s) {
        nroMesaSelecionada = s->nro_mesa;
        tipoVendaSelecionada = s->tipo_venda;
        vendaSelecionada = s->id_venda;
        setProperty("tipo_venda", QString::fromStdString(s->tipo_venda));
    } else {
        // Only the sale is cleared. The number and kind stay, for Atualiza to search with.
        vendaSelecionada = 0;
    }
    ValidaAcoesStatusMesas();
}

// Finding a row is the whole answer; the value put in um is not used. Each call queries the
// database.
bool TfrmControleMesa::ComandaBloqueada(int numero) const {
    int um = 0;
    return BuscaValorInteiro(um, "select 1 from comanda where emp_001=:emp and com_003=:numero and sit_001=5",
                             {ProjetoAtual().iEmp, numero}, "", false);
}

void TfrmControleMesa::ValidaAcoesStatusMesas() {
    const LinhaMapa* s = Selecionada();
    // The order of the && tests keeps the blocked-tab query to a selected row that is not a table.
    // Without a row the status is 0 and the kind comes from the filter.
    const AcoesMapa a = AcoesStatusMapa(s != nullptr, s ? s->status : 0, s ? s->tipo_venda : tipo_filtro,
                                        s && s->tipo_venda != "M" && ComandaBloqueada(s->nro_mesa));
    // An unavailable action is hidden and disabled, while one that merely does not suit the row
    // stays visible but disabled. Disabling also stops its shortcut.
    auto liga = [](QAction* acao, bool habilitada, bool disponivel = true) {
        acao->setVisible(disponivel);
        acao->setEnabled(habilitada && disponivel);
    };
    liga(acAberturaDeMesa, a.abertura);
    liga(acPrefechamento, a.prefechamento, acoes.PreFechamentoDisponivel());
    liga(acFecharMesa, a.fechar, acoes.FechamentoDisponivel());
    liga(acTranferenciaMesa, a.transferir, TAcoesMesa::Disponivel("TfrmControleMesaJuntarTransferir"));
    liga(acJuntarMesas, a.juntar, TAcoesMesa::Disponivel("TfrmControleMesaJuntar"));
    liga(acPagamentoAntecipado, a.pagamento_antecipado, TAcoesMesa::Disponivel("TfrmControleMesaPagamentoAntecipado"));
    liga(acReabrirMesa, a.reabrir);
    liga(acCancelaMesa, a.cancelar);
    liga(acReservarMesa, a.reservar, TAcoesMesa::Disponivel("TfrmControleMesaReservar"));
    liga(acAlterarTituloMesa, a.renomear, TAcoesMesa::Disponivel("TfrmControleMesaRenomear"));
    liga(acAlteraPessoas, a.pessoas, TAcoesMesa::Disponivel("TfrmControleMesaPessoas"));
    liga(acLimparMesa, a.liberar);
    // This action and the reprint do not depend on the selected row, only on being available.
    liga(acMenu, true, TAcoesMesa::Disponivel("TfrmControleMesaUtilitarios"));
    liga(Reimpressao, true, TAcoesMesa::Disponivel("TfrmReimpressaoCupom"));
}

void TfrmControleMesa::AjustaGrade() { grdMesas->AjustaGrade(); }

void TfrmControleMesa::CarregaCliente() {
    const LinhaMapa* s = Selecionada();
    lbCliente->setText(QString::fromStdString(s ? s->nome_cliente : std::string()));
}

void TfrmControleMesa::PainelClicado(int indice) {
    SelecionaLinha(indice);
    const LinhaMapa* s = Selecionada();
    // A row numbered 0 is selected but leaves the edit and the radio buttons as they are.
    if (!s || s->nro_mesa == 0) return;
    edMesa->setText(QString::number(s->nro_mesa));
    CarregaCliente();
    QRadioButton* rb = s->tipo_venda == "M" ? rbMesa : rbComanda;
    if (!rb->isChecked()) {
        // Without the blockers the toggled handler would run AplicaTipo, which clears the number
        // just put in the edit. Both buttons are blocked because checking one unchecks the other.
        const QSignalBlocker b1(rbMesa), b2(rbComanda);
        rb->setChecked(true);
    }
}

void TfrmControleMesa::LimpaEdit() {
    edMesa->clear();
    if (edMesa->isVisible()) edMesa->setFocus();
}

void TfrmControleMesa::FalhaEntrada(int numero, const std::string& tipo) {
    // 0 says that no row was selected before; the present selection then stays.
    if (numero != 0) PosicionaLinha(numero, tipo);
    LimpaEdit();
}

// Takes the number from text to order entry: parse it, identify the waiter, find it on the map or
// in the database, open or reopen the account, then call AbreLancamento. It runs on a double click
// and when edMesa loses the focus, so an empty edit is a normal case and simply returns.
void TfrmControleMesa::edMesaExit() {
    // 1.
    const std::string texto = Trim(edMesa->text().toStdString());
    if (texto.empty() || entrando_) return;
    entrando_ = true;
    // Resets the flag on every return and on an exception. Left at true, it would stop both number
    // entry and the timer's refresh.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{entrando_};
    // The number and kind are remembered rather than the index, because the rows may be reloaded
    // before FalhaEntrada looks for them.
    const LinhaMapa* s = Selecionada();
    const int anterior = s ? s->nro_mesa : 0;
    const std::string tipo_anterior = s ? s->tipo_venda : std::string();
    const std::string titulo = windowTitle().toStdString();
    // 2.
    int numero = 0;
    if (!TryStrToInt(texto, numero) || numero <= 0) {
        MessageBox("Mesa inexistente!", titulo, DialogIcon::Information);
        FalhaEntrada(anterior, tipo_anterior);
        return;
    }
    // 3.
    const std::string tipo = rbMesa->isChecked() ? "M" : "C";
    bExigeGarconLancarItem = acoes.cfg.exige_garcom.De(tipo);
    // Reset at each entry, so that the waiter of an earlier account is not carried over.
    id_garcom_selecionado = 0;
    if (bExigeGarconLancarItem) {
        int garcom = 0;
        // Asked before the number is looked up, so even an unknown number needs the waiter's
        // confirmation first.
        if (!ConfirmacaoSenha("b_funcao_garcom", garcom)) {
            FalhaEntrada(anterior, tipo_anterior);
            return;
        }
        id_garcom_selecionado = garcom;
    }
    const int emp = ProjetoAtual().iEmp;
    // 4.
    const int i = qrVendaMesa.Procura(numero, tipo);
    // The loaded rows are tried first; the existence queries below run only for a number that is
    // not on the map.
    if (i >= 0) {
        // 5.
        SelecionaLinha(i);
        // A copy, because opening the account reloads the rows.
        const LinhaMapa l = qrVendaMesa.Linhas()[size_t(i)];
        if (tipo != "M" && ComandaBloqueada(numero)) {
            MessageBox("Comanda bloqueada!", "Alerta", DialogIcon::Information);
            FalhaEntrada(anterior, tipo_anterior);
            return;
        }
        // Status 8 goes straight on to order entry. Status 4 asks before opening; 19 opens as
        // well, but leaves the question about a reserved table to acAberturaDeMesaExecute. Status
        // 15 releases and ends the entry. The rest go through acReabrirMesaExecute, which lets all
        // but 21 pass untouched.
        switch (l.status) {
            case 8: break;
            case 4:
                if (MessageBox("A mesa ainda não foi aberta, gostaria de abri-la?", titulo, DialogIcon::Question,
                               DialogButtons::YesNo) != DialogResult::Yes) {
                    FalhaEntrada(anterior, tipo_anterior);
                    return;
                }
                // A table is opened by its id and a tab by its number; the one that does not apply
                // is passed as 0.
                if (!acAberturaDeMesaExecute(tipo, 4, l.id_mesa, tipo == "M" ? 0 : numero)) return;
                break;
            case 19:
                if (!acAberturaDeMesaExecute(tipo, 19, l.id_mesa, tipo == "M" ? 0 : numero)) return;
                break;
            case 15:
                acLimparMesaExecute();
                return;
            default:
                if (!acReabrirMesaExecute()) return;
        }
    } else if (tipo == "M") {
        // 6.1
        int id_mesa = 0;
        // A table that is not on the map must belong to this company and have sit_001=4. One in
        // another state gets the same message as an unknown number.
        if (!BuscaValorInteiro(id_mesa, "select mes_001 from mesa where mes_003=:numero and emp_001=:emp and sit_001=4",
                               {numero, emp}, "", false)) {
            MessageBox("Mesa inexistente!", titulo, DialogIcon::Information);
            FalhaEntrada(anterior, tipo_anterior);
            return;
        }
        if (!acAberturaDeMesaExecute("M", 4, id_mesa, 0)) return;
    } else {
        // 6.2
        int um = 0;
        // Only the existence of the tab matters: um is not used afterwards, as the tab is opened
        // by its number.
        if (!BuscaValorInteiro(um, "select com_001 from comanda where com_003=:numero and emp_001=:emp and sit_001=4",
                               {numero, emp}, "", false)) {
            MessageBox("Comanda inexistente!", titulo, DialogIcon::Information);
            FalhaEntrada(anterior, tipo_anterior);
            return;
        }
        if (!acAberturaDeMesaExecute("C", 4, 0, numero)) return;
    }
    // 7.
    ValidaAcoesStatusMesas();
    AbreLancamento(tipo, numero);
}

// Shows order entry and, however it ends, reloads the map and clears the edit; an exception is
// passed on after that. tela is already destroyed by then, since it lives only inside the try
// block.
void TfrmControleMesa::AbreLancamento(const std::string& tipo, int numero) {
    setProperty("tipo_venda", QString::fromStdString(tipo));
    try {
        // The waiter's id goes along only when one was demanded for this entry; otherwise 0 is
        // passed.
        TfrmControlemesalancamento tela(this, tipo, numero, acoes, bExigeGarconLancarItem ? id_garcom_selecionado : 0);
        ExibeModal(tela, "TfrmControlemesalancamento");
    } catch (...) {
        Atualiza();
        LimpaEdit();
        throw;
    }
    Atualiza();
    LimpaEdit();
}

// Opens the sale, reloads the map so that the new row is there, and selects it. Number entry and
// the F1 action share this method, so the question about a reserved table is asked on both ways.
bool TfrmControleMesa::acAberturaDeMesaExecute(const std::string& tipo, int status, int id_mesa, int comanda) {
    // 1.
    if (tipo == "M" && status == 19 &&
        MessageBox("A mesa está reservada, gostaria de abrir mesmo assim?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes) {
        LimpaEdit();
        return false;
    }
    // 2.-5.
    const int id = AbreVendaMesa(ConexaoPadrao(), ProjetoAtual().iEmp, tipo, tipo == "M" ? id_mesa : 0,
                                 tipo == "M" ? 0 : comanda);
    // 6.
    Atualiza();
    // An id of 0 means that no sale was opened; the map has been reloaded all the same.
    if (id == 0) return false;
    // For a table with id 42 the search goes by 42 and ignores the 0 in comanda; a tab is found by
    // its number and kind.
    PosicionaLinha(comanda, tipo, tipo == "M" ? id_mesa : 0);
    // 7.
    if (acoes.cfg.exige_nome) {
        // The second reload brings the name into the map's row; Atualiza keeps the new account
        // selected.
        acoes.Renomeia(id);
        Atualiza();
    }
    return true;
}

// Goes without the question that edMesaExit asks for status 4; only status 19 still asks.
void TfrmControleMesa::acAberturaDeMesaF1() {
    const LinhaMapa* s = Selecionada();
    if (!s) return;
    const LinhaMapa l = *s;
    acAberturaDeMesaExecute("M", l.status, l.id_mesa, 0);
}

void TfrmControleMesa::acPrefechamentoExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s) return;
    // Only a result above 0 reloads the map.
    if (acoes.PreFechamento(s->tipo_venda, s->nro_mesa) > 0) Atualiza();
}

void TfrmControleMesa::acFecharMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s) return;
    // The row is copied, so the arguments do not depend on rows that a reload would replace.
    const LinhaMapa l = *s;
    acoes.Fechamento(l.tipo_venda, l.nro_mesa);
    Atualiza();
}

// True lets edMesaExit go on to order entry. A row whose status is not 21 passes without a call to
// acoes, and rbRecusada passes too; only rbNao clears the edit and ends the entry.
bool TfrmControleMesa::acReabrirMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || s->status != 21) return true;
    switch (acoes.Reabre(s->id_venda, s->tipo_venda)) {
        case TAcoesMesa::TReabertura::rbNao: LimpaEdit(); return false;
        case TAcoesMesa::TReabertura::rbRecusada: return true;
        case TAcoesMesa::TReabertura::rbReaberta: Atualiza(); return true;
    }
    return true;
}

void TfrmControleMesa::acCancelaMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s) return;
    // cmNada is the one result that leaves the map as loaded.
    if (acoes.Cancela(s->id_venda, s->tipo_venda, s->status) != TAcoesMesa::TCancelamento::cmNada) Atualiza();
}

// Each path returns false, so entering the number of an account that is to be released does not
// lead to order entry. Without a sale on the row it only clears the edit.
bool TfrmControleMesa::acLimparMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (s && s->id_venda > 0) {
        if (!acoes.Libera(s->id_venda, s->tipo_venda)) {
            LimpaEdit();
            return false;
        }
        Atualiza();
    }
    LimpaEdit();
    return false;
}

void TfrmControleMesa::acTranferenciaMesaExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s || s->tipo_venda != "M") return;
    // destino is a table's id, not its number, and goes in as id_mesa below. The reload has to
    // come before that search, so that the destination's row is looked up in fresh data.
    const int destino = acoes.Move(s->id_venda, s->nro_mesa);
    Atualiza();
    // Selecionada() cannot be null here, since PosicionaLinha returned true only after selecting a
    // row it had found.
    if (destino > 0 && PosicionaLinha(0, "M", destino)) edMesa->setText(QString::number(Selecionada()->nro_mesa));
}

void TfrmControleMesa::acJuntarMesasExecute() {
    const LinhaMapa* s = Selecionada();
    if (!s) return;
    acoes.Junta(s->id_venda, s->tipo_venda, s->descricao_mesa, s->valor_venda);
    Atualiza();
}

void TfrmControleMesa::acPagamentoAntecipadoExecute() {
    if (const LinhaMapa* s = Selecionada()) acoes.PagamentoAntecipado(s->id_venda);
    // Reloads whether or not a row was selected; the rename and people actions below do the same.
    Atualiza();
}

void TfrmControleMesa::acReservarMesaExecute() {
    const LinhaMapa* s = Selecionada();
    // With no row selected the number passed is 0.
    acoes.Reserva(s ? s->nro_mesa : 0);
    Atualiza();
}

void TfrmControleMesa::acAlterarTituloMesaExecute() {
    if (const LinhaMapa* s = Selecionada()) acoes.Renomeia(s->id_venda);
    Atualiza();
}

void TfrmControleMesa::acAlteraPessoasExecute() {
    if (const LinhaMapa* s = Selecionada()) acoes.Pessoas(s->id_venda);
    Atualiza();
}

void TfrmControleMesa::acMenuExecute() { acoes.Utilitarios(); }
void TfrmControleMesa::ReimpressaoExecute() { acoes.Reimpressao(); }
void TfrmControleMesa::SatExecute() { acoes.EmiteSAT(); }

void TfrmControleMesa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Sets the captions and legend again and clears the edit. The result is not used, as the
    // constructor has already turned away a user without the right.
    AplicaTipo();
    QPixmap logo;
    try {
        const std::string arquivo = ProgramFolder::File("imagens/logoMesa.png");
        // A missing or unreadable image leaves the label without a picture, and an exception on
        // the way is swallowed below, so the window still opens.
        if (std::filesystem::exists(arquivo) && logo.load(QString::fromStdString(arquivo)))
            imgLogo->setPixmap(logo.scaled(QSize(250, 64), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } catch (...) {
        // The logo is optional.
    }
    // The menu's heading replaces the default title only when it has text. The title also heads
    // messages in edMesaExit, which reads it from the window.
    if (TfrmMenu* menu = frmMenu(); menu && !menu->cabecalho.empty())
        setWindowTitle(QString::fromStdString(menu->cabecalho));
    edMesa->setFocus();
}

bool TfrmControleMesa::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edMesa) {
        if (event->type() == QEvent::FocusOut) {
            // Leaving the edit by key or mouse enters the number. A switch to another window or an
            // opening popup such as mnGrade does not, and the typed text stays.
            const auto motivo = static_cast<QFocusEvent*>(event)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                RunGuarded([this] { edMesaExit(); });
            // Returning false lets the edit handle its own loss of focus as well.
            return false;
        }
        // The window's Ctrl shortcuts win over the edit's own (Ctrl+A is the reopen).
        if (event->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Returning true keeps the event from QLineEdit, which would otherwise claim an
            // editing key such as Ctrl+A before the action's shortcut is tried.
            if (k->modifiers() & Qt::ControlModifier) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantre
