/*
 * Runs the delivery desk: it lists the company's live delivery orders in three views, finds or
 * registers customers and starts their orders. The constructor checks access, builds the widgets
 * and loads the list; afterwards a 30-second timer and the order actions refresh it.
 * AtualizaVendas reads the orders into qrVendaDelivery, and AplicaFiltro copies the chosen view's
 * rows into cdsVendaDelivery, which the grid shows. Typed searches and announced calls meet in
 * BuscaCliente, and NovaVenda starts an order for the customer found. The platform monitor and the
 * caller identifier are optional, and a null pointer stands for "off".
 */
#include "service/delivery/uControleDelivery.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/IdentificadorChamada.h"
#include "devices/screens/LeitorIdentificadorChamada.h"
#include "service/delivery/MonitorIFood.h"
#include "service/delivery/uControleDeliverySelecaoEntregador.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/tools/Email.h"
#include "shell/venda/uCancelamento.h"
#include "ui/Acoes.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"
#include "ui/GridStyles.h"

namespace vantre {

namespace {

// Screens are looked up by these names at run time, so this code needs none of their headers. A
// screen that is not registered loses its buttons here, and the handlers test the registration
// again because the shortcut keys remain.
constexpr const char* kTelaPedido = "TfrmControleDeliveryDetalheVenda";
constexpr const char* kTelaFinaliza = "TfrmControleDeliveryFinaliza";
constexpr const char* kTelaFechamento = "TfrmControleDeliveryFechamento";
constexpr const char* kTelaIFood = "TfrmControleIFOOD";
constexpr const char* kTelaCliente = "TfrmDetalheCliente";
constexpr const char* kTelaReimpressao = "TfrmReimpressaoCupom";

// The company's live delivery orders (being prepared, out, scheduled) with everything the views
// show, and the three counts, in one statement. The age in whole minutes by the server's clock.
constexpr const char* kSqlVendas =
    "select v.ven_001 as id_venda, v.ven_029 as nro_venda, c.cli_002 as nome_cliente, v.ven_004 as data_hora,"
    " v.ven_004 as data_hora2,"
    " round(extract(epoch from localtimestamp - v.ven_004) / 60)::integer as minutos,"
    " to_char(localtimestamp - v.ven_004, 'HH24:MI') as minutos_desc,"
    " round(extract(epoch from localtimestamp - v.data_saida) / 60)::integer as minutos_saida,"
    " to_char(localtimestamp - v.data_saida, 'HH24:MI') as minutos_saida_desc,"
    " v.sit_001, u.usu_002 as nome_entregador, v.data_saida,"
    " case when v.b_taxa_entrega then '' else 'SIM' end as retirada_balcao, v.ven_009 as valor_venda,"
    " c.cli_012 as telefone1, c.cli_013 as telefone2, c.celular1, c.celular2, c.cli_014 as celular3, c.email,"
    " coalesce((select sum(p.valor) from venda_pag_antecipado p where p.id_venda = v.ven_001"
    "  and p.id_empresa = v.emp_001 and p.id_situacao = 4), 0) - coalesce(v.ven_009, 0) as troco,"
    " v.data_agendamento, to_char(v.hora_agendamento, 'HH24:MI') as hora_agendamento, v.ven_027 as observacao,"
    " c.cep_003,"
    " count(*) filter (where v.sit_001 = 8) over () as qtde_em_processo,"
    " count(*) filter (where v.sit_001 = 6) over () as qtde_em_transito,"
    " count(*) filter (where v.sit_001 = 19) over () as qtde_agendada"
    " from venda v"
    " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " left join usuarios u on u.usu_001 = v.id_entregador"
    " where v.emp_001 = :id_empresa and v.ven_024 = 'D' and v.sit_001 in (6, 8, 19)"
    " order by v.data_agendamento, v.ven_029";

// The customers of the company, active or blocked; the condition follows.
constexpr const char* kSqlClientes =
    "select cli_001, emp_001, cast(cli_002 as varchar(80)) as nome, cli_012 as telefone1, cli_013 as telefone2,"
    " celular1, celular2, cli_014 as celular3, cast(cep_004 as varchar(125)) as endereco,"
    " cast(cli_008 as varchar(10)) as endereco_numero, cast(cli_009 as varchar(100)) as complemento,"
    " cast(cep_003 as varchar(50)) as bairro, cast(cidade_desc as varchar(100)) as cidade,"
    " cast(cep_002 as varchar(9)) as cep, 0.00 as credito_cliente, sit_001 as status,"
    " cast(obs_bloqueio as varchar(200)) as obs_bloqueio"
    " from clientes where sit_001 in (4, 5) and emp_001 = :emp";

// One view of the order list: its caption with a %d for the count, the order status it shows, its
// grid columns, and whether the menu offers confirming the departure and changing the order.
struct TVisao {
    const char* Caption;
    int Situacao;
    std::vector<TGridColumn> Colunas;
    bool TodasAcoes;
};

// The position in this list is the view's identity: the radio buttons and contagem_ use the same
// order (0 = status 8, 1 = status 6, 2 = status 19), so a view moved here must be moved there too.
const std::vector<TVisao>& Visoes() {
    // Columns shared by several views. The order's time is selected twice, as data_hora and
    // data_hora2, so that one column can format it as a date and the other as an hour.
    static const TGridColumn venda{"nro_venda", "Venda", 70, {}, {}}, cliente{"nome_cliente", "Cliente", 240, {}, {}},
        data{"data_hora", "Data", 90, {}, "dd/mm/yyyy"}, hora{"data_hora2", "Hora Pedido", 90, {}, "hh:nn"},
        tempo{"minutos_desc", "T. de Pedido", 90, {}, {}}, balcao{"retirada_balcao", "Balcão", 60, {}, {}};
    static const std::vector<TVisao> v = {
        {"EM PROCESSO (%d)", 8, {venda, cliente, data, hora, tempo, balcao, {"cep_003", "BAIRRO", 160, {}, {}}}, true},
        {"EM TRÂNSITO (%d)",
         6,
         {venda, cliente, {"nome_entregador", "Entregador", 160, {}, {}}, data, hora,
          {"data_saida", "Hora Saída", 90, {}, "hh:nn"}},
         false},
        {"EM AGENDAMENTO (%d)",
         19,
         {venda, cliente, tempo, balcao, {"data_agendamento", "Data", 90, {}, "dd/mm/yyyy"},
          {"hora_agendamento", "Horário", 70, {}, {}}, {"observacao", "Observação", 240, {}, {}}},
         true},
    };
    return v;
}

// `texto` holds `parte`, both as the operator sees them (letters compared without case).
bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// A LIKE pattern that finds `texto` anywhere, its own "%", "_" and "\" taken as plain characters.
std::string PadraoContem(const std::string& texto) {
    // "50%" becomes "%50\%%": the outer signs match anything around the text, the escaped one a
    // literal percent. An empty text gives "%%", which matches every value that is not null.
    std::string p = "%";
    for (char c : texto) {
        // Going byte by byte is sound for UTF-8, because these three ASCII characters cannot occur
        // inside a multi-byte letter.
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += c;
    }
    return p + "%";
}

}  // namespace

// Picks the colour class of an order. Counter pick-up wins over age, and the limits are tested
// from the highest down, each one inclusive: 44 minutes gives De30a45, 45 gives Acima45.
TCorDelivery CorDelivery(bool retirada_balcao, const Variant& minutos) {
    if (retirada_balcao) return TCorDelivery::Balcao;
    if (minutos.IsEmpty()) return TCorDelivery::Ate15;
    // The query rounds to whole minutes, so an order aged 14 min 40 s arrives as 15 and is already
    // in De15a30.
    const int m = minutos.AsInteger();
    if (m >= 45) return TCorDelivery::Acima45;
    if (m >= 30) return TCorDelivery::De30a45;
    if (m >= 15) return TCorDelivery::De15a30;
    return TCorDelivery::Ate15;
}

namespace {
// Ate15 leaves the switch and takes the style returned below it, which keeps that return as the
// fallback too.
TGridStyle EstiloCor(TCorDelivery cor) {
    switch (cor) {
        case TCorDelivery::Balcao: return TGridStyle::cxFundoAzul;        // 6C B3 FF
        case TCorDelivery::Acima45: return TGridStyle::cxFundoVermelho;   // FF 64 64
        case TCorDelivery::De30a45: return TGridStyle::cxFundoAmarelo;    // FF FF 32
        case TCorDelivery::De15a30: return TGridStyle::cxFundoVerde;      // 64 FF 64
        case TCorDelivery::Ate15: break;
    }
    return TGridStyle::cxZebra2;  // E8 F3 FF
}
}  // namespace

// The access and cash checks come before any widget is built. An exception that leaves this
// constructor means the destructor does not run, so the destructor may rely on the timers
// MontaTela creates.
TfrmControleDelivery::TfrmControleDelivery(QWidget* owner) : QDialog(owner) {
    // 1.-3.
    VerificaPermissaoAcesso(PermissaoUsuario("b_acesso_venda_delivery"));
    // Read ahead of AbreIdentificador, which decides by this flag whether to show the caller box
    // and open the device.
    bUtilizaIDChamada = LerLogicoXML("CKUTILIZAIDCHAMADA", ArquivoConfiguracao(), false);
    VerificaCaixaAberto();
    setObjectName("frmControleDelivery");
    setWindowTitle("Controle delivery");
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Everything below uses widgets made here: the caller box, the view selector, the grids and
    // both timers.
    MontaTela();
    // 4.
    AbreIdentificador();
    // 5.
    rgFiltroVendas->DefineValor("0");
    // 6.
    b_exige_envio_email = LerLogicoXML("ckEnviar_email_informando_situacao_pedido", ArquivoConfiguracao(), false);
    // The first load also replaces the zeros in the view captions with the real counts.
    AtualizaVendas();
    // The platform's side reads the company's switch and asks for the first token; a failure is
    // told and the desk opens without the platform.
    RunGuarded([this] {
        // The monitor is kept in a local until it says the company uses the platform. If it does
        // not, or if building it raises, ifood_ stays null and every platform step of this screen
        // is skipped.
        auto ifood = std::make_unique<MonitorIFood>(ProjetoAtual().iEmp, ConexaoPadrao());
        if (ifood->Utiliza()) ifood_ = std::move(ifood);
    });
    if (ifood_)
        tmIFood->start();
    else
        tmIFood->stop();
    // Needs both the company's use of the platform and the registered screen;
    // btConsultarIFoodClick repeats the same test.
    btConsultarIFood->setVisible(UtilizaIFood() && TelaRegistrada(kTelaIFood));
    // Started last, so no automatic refresh can come before the screen's first load.
    tmAtualiza->start();
}

// Repeats the shutdown of done() for a screen destroyed without having been closed. Stopping a
// stopped timer does nothing.
TfrmControleDelivery::~TfrmControleDelivery() {
    tmAtualiza->stop();
    tmIFood->stop();
    if (identificador_) identificador_->Fechar();
}

// Builds both halves of the screen, then the actions, buttons, menu, timers and connections. It
// starts no timer and reads no data; the constructor does that afterwards.
void TfrmControleDelivery::MontaTela() {
    setFont(TahomaFont(13));
    auto* raiz = new QHBoxLayout(this);

    // ---- left half ----
    auto* esquerda = new QVBoxLayout;
    // These buttons take no keyboard focus, so a click on one leaves the focus in the search field
    // or grid where the operator was working.
    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(40);
        return b;
    };
    auto* botoesCliente = new QHBoxLayout;
    btNovoCliente = botao("btNovoCliente", "NOVO CLIENTE (F5)");
    btEditarCliente = botao("btEditarCliente", "EDITAR CLIENTE (F4)");
    btConsultarFrete = botao("btConsultarFrete", "CONSULTAR FRETE (F1)");
    for (QPushButton* b : {btNovoCliente, btEditarCliente, btConsultarFrete}) botoesCliente->addWidget(b);
    btNovoCliente->setVisible(TelaRegistrada(kTelaCliente));
    btEditarCliente->setVisible(TelaRegistrada(kTelaCliente));
    esquerda->addLayout(botoesCliente);
    auto* busca = new QGridLayout;
    busca->addWidget(new QLabel("TELEFONE (F2)", this), 0, 0);
    busca->addWidget(new QLabel("NOME (F3)", this), 0, 1);
    edTelefone = new QLineEdit(this);
    edTelefone->setObjectName("edTelefone");
    // The pattern accepts an empty field as well. That matters because QLineEdit sends
    // returnPressed only for acceptable input, so Enter works on an empty phone field too.
    edTelefone->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edTelefone));
    edTelefone->setMaxLength(20);
    edNome = new QLineEdit(this);
    edNome->setObjectName("edNome");
    edNome->setMaxLength(80);
    busca->addWidget(edTelefone, 1, 0);
    busca->addWidget(edNome, 1, 1, 1, 2);
    esquerda->addLayout(busca);
    grdCliente = new TDataGrid(this);
    grdCliente->setObjectName("grdCliente");
    // The grid reads straight from the search query, which is why each reopening or closing of
    // qrBuscaCliente in this class is followed by a Reload of the grid's model.
    grdCliente->SetDataSet(qrBuscaCliente);
    // Lets eventFilter see Enter in this grid before the grid handles it, to start the order for
    // the chosen customer.
    grdCliente->installEventFilter(this);
    esquerda->addWidget(grdCliente, 1);
    auto* dica = new QLabel("SELECIONE O CLIENTE E TECLE ENTER PARA INICIAR O DELIVERY", this);
    dica->setObjectName("lbDica");
    dica->setStyleSheet("color: #0000A0; font-weight: bold;");
    esquerda->addWidget(dica);
    lbEndereco = new QLabel(this);
    lbEndereco->setObjectName("lbEndereco");
    lbEndereco->setWordWrap(true);
    lbEndereco->setMinimumHeight(110);
    lbEndereco->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    esquerda->addWidget(lbEndereco);
    lbCredito = new QLabel("CRÉDITO DO CLIENTE:", this);
    lbCredito->setObjectName("lbCredito");
    esquerda->addWidget(lbCredito);
    gbIdentificador = new QGroupBox(this);
    gbIdentificador->setObjectName("gbIdentificador");
    auto* gi = new QHBoxLayout(gbIdentificador);
    auto* telefone = new QLabel(QString::fromUtf8("\u260E"), gbIdentificador);
    telefone->setObjectName("imTelefone");
    QFont ft = telefone->font();
    ft.setPixelSize(40);
    telefone->setFont(ft);
    gi->addWidget(telefone);
    lbChamada = new QLabel("AGUARDANDO CHAMADA", gbIdentificador);
    lbChamada->setObjectName("lbChamada");
    QFont fc = lbChamada->font();
    fc.setPixelSize(18);
    fc.setBold(true);
    lbChamada->setFont(fc);
    gi->addWidget(lbChamada, 1);
    esquerda->addWidget(gbIdentificador);
    raiz->addLayout(esquerda, 2);

    // ---- right half ----
    auto* direita = new QVBoxLayout;
    // The zeros are placeholders until AtualizaVendas writes the counts. The buttons stand in the
    // order of Visoes(), because AplicaFiltro uses the chosen index to pick the view.
    rgFiltroVendas = new TRadioGroup("", {{"EM PROCESSO (0)", "0"}, {"EM TRÂNSITO (0)", "1"}, {"EM AGENDAMENTO (0)", "2"}},
                                     3, this);
    rgFiltroVendas->setObjectName("rgFiltroVendas");
    direita->addWidget(rgFiltroVendas);
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel("Buscar cliente", this));
    edFiltrodelivery = new QLineEdit(this);
    edFiltrodelivery->setObjectName("edFiltrodelivery");
    edFiltrodelivery->setMaxLength(80);
    filtro->addWidget(edFiltrodelivery, 1);
    direita->addLayout(filtro);
    grdVendaDelivery = new TDataGrid(this);
    grdVendaDelivery->setObjectName("grdVendaDelivery");
    // Bound to the filtered copy and not to the query, so changing the view or the text needs no
    // new trip to the database.
    grdVendaDelivery->SetDataSet(cdsVendaDelivery);
    // The colour is worked out per row when the grid asks for it, from values in the data set.
    // "minutos" is read this way although no view has it as a column.
    grdVendaDelivery->Model().SetRowStyle([this](int linha) { return EstiloCor(CorLinha(linha)); });
    direita->addWidget(grdVendaDelivery, 1);
    auto* legenda = new QHBoxLayout;
    // The texts repeat the limits of CorDelivery by hand, so a limit changed there has to be
    // changed here as well.
    const std::pair<const char*, const char*> cores[] = {{"Acima de 45 min.", "#FF6464"},
                                                         {"30 a 45 minutos", "#FFFF32"},
                                                         {"15 a 30 minutos", "#64FF64"},
                                                         {"Até 15 minutos", "#E8F3FF"},
                                                         {"Retirada no balcão", "#3C98FF"}};
    int n = 0;
    for (const auto& [texto, cor] : cores) {
        auto* amostra = new QLabel(this);
        amostra->setObjectName(QString("lbCor%1").arg(++n));
        amostra->setFixedSize(18, 18);
        amostra->setStyleSheet(QString("background: %1; border: 1px solid #808080;").arg(cor));
        legenda->addWidget(amostra);
        legenda->addWidget(new QLabel(QString::fromUtf8(texto), this));
    }
    legenda->addStretch(1);
    direita->addLayout(legenda);

    // Ties a key and a caption to a member function; the buttons made from the resulting action
    // further down then share its handler.
    auto acao = [this](const char* nome, const char* caption, QKeySequence tecla, void (TfrmControleDelivery::*m)()) {
        return CriaAcao(this, nome, QString::fromUtf8(caption), tecla, [this, m] { (this->*m)(); });
    };
    QAction* acConfirmarSaida = acao("acConfirmarSaida", "Confirmar saída(F7)", QKeySequence(Qt::Key_F7),
                                     &TfrmControleDelivery::acConfirmarSaidaExecute);
    QAction* acCancelar = acao("acCancelar", "Cancelar Delivery (F8)", QKeySequence(Qt::Key_F8),
                               &TfrmControleDelivery::acCancelarExecute);
    QAction* acFinalizar =
        acao("acFinalizar", "Finalizar(F6)", QKeySequence(Qt::Key_F6), &TfrmControleDelivery::acFinalizarExecute);
    QAction* acAlterar =
        acao("acAlterar", "Alterar  (F11)", QKeySequence(Qt::Key_F11), &TfrmControleDelivery::acAlterarExecute);
    QAction* acVisualizar =
        acao("acVisualizar", "Visualizar(F12)", QKeySequence(Qt::Key_F12), &TfrmControleDelivery::acVisualizarExecute);
    QAction* acReimprimir =
        acao("acReimprimir", "Reimprimir (F10)", QKeySequence(Qt::Key_F10), &TfrmControleDelivery::acReimprimirExecute);
    // Gets no button in this screen and is reached by Ctrl+P. Unlike acReimprimir it does not
    // depend on a chosen order.
    acReimpressao = acao("acReimpressao", "Reimpressão", QKeySequence(Qt::CTRL | Qt::Key_P),
                         &TfrmControleDelivery::acReimpressaoExecute);
    // Leaves with result 2 through done(), so the timers and the caller device are stopped on this
    // way out too.
    QAction* acSair = CriaAcao(this, "acSair", "SAIR (F9)", QKeySequence(Qt::Key_F9), [this] { done(2); });
    // Keys for the three customer buttons. Those are plain buttons connected separately below,
    // with the same handlers, so a handler replaced here must be replaced there.
    acao("acNovoCliente", "NOVO CLIENTE (F5)", QKeySequence(Qt::Key_F5), &TfrmControleDelivery::btNovoClienteClick);
    acao("acEditarCliente", "EDITAR CLIENTE (F4)", QKeySequence(Qt::Key_F4), &TfrmControleDelivery::btEditarClienteClick);
    acao("acConsultarFrete", "CONSULTAR FRETE (F1)", QKeySequence(Qt::Key_F1),
         &TfrmControleDelivery::btConsultarFreteClick);
    CriaAcao(this, "acFocoTelefone", "", QKeySequence(Qt::Key_F2), [this] { edTelefone->setFocus(); });
    CriaAcao(this, "acFocoNome", "", QKeySequence(Qt::Key_F3), [this] { edNome->setFocus(); });

    auto* botoes = new QGridLayout;
    btConfirmarSaida = CriaBotaoAcao(acConfirmarSaida, this, "btConfirmarSaida", 40);
    btCancelarDelivery = CriaBotaoAcao(acCancelar, this, "btCancelarDelivery", 40);
    btFinalizar = CriaBotaoAcao(acFinalizar, this, "btFinalizar", 40);
    btAlterar = CriaBotaoAcao(acAlterar, this, "btAlterar", 40);
    btVisualizar = CriaBotaoAcao(acVisualizar, this, "btVisualizar", 40);
    btReimprimir = CriaBotaoAcao(acReimprimir, this, "btReimprimir", 40);
    btConsultarIFood = botao("btConsultarIFood", "Consultar IFOOD");
    btAcoesDelivery = botao("btAcoesDelivery", "Ações Delivery");
    btSair = CriaBotaoAcao(acSair, this, "btSair", 40);
    // The order on screen, five to a row: indices 0 to 4 fill the first row, and btAcoesDelivery
    // at index 7 lands in the second row, third column (7 / 5 = 1, 7 % 5 = 2).
    QPushButton* ordem[] = {btConfirmarSaida, btFinalizar,      btAlterar,       btVisualizar, btReimprimir,
                            btCancelarDelivery, btConsultarIFood, btAcoesDelivery, btSair};
    n = 0;
    for (QPushButton* b : ordem) {
        botoes->addWidget(b, n / 5, n % 5);
        ++n;
    }
    direita->addLayout(botoes);
    raiz->addLayout(direita, 3);

    // Screens that are not registered leave their actions without a button.
    btFinalizar->setVisible(TelaRegistrada(kTelaFinaliza));
    btAlterar->setVisible(TelaRegistrada(kTelaPedido));
    btVisualizar->setVisible(TelaRegistrada(kTelaPedido));
    btReimprimir->setVisible(TelaRegistrada(kTelaFechamento));

    pmAcoes = new QMenu(this);
    pmAcoes->setObjectName("pmAcoes");
    // Menu entries are new actions without keys. Giving them the keys of the button actions would
    // make those shortcuts ambiguous in Qt, and neither action would be triggered.
    auto entrada = [this](const char* nome, const char* texto, void (TfrmControleDelivery::*m)()) {
        QAction* a = pmAcoes->addAction(QString::fromUtf8(texto));
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, [this, m] { RunGuarded([this, m] { (this->*m)(); }); });
        return a;
    };
    // Kept as a member, like miAlterar, because AplicaFiltro shows or hides both with the view.
    miConfirmarSaida = entrada("miConfirmarSaida", "Confirmar Saída", &TfrmControleDelivery::acConfirmarSaidaExecute);
    miCancelar = entrada("miCancelar", "Cancelar", &TfrmControleDelivery::acCancelarExecute);
    miAlterar = entrada("miAlterar", "Alterar", &TfrmControleDelivery::acAlterarExecute);
    miVisualizar = entrada("miVisualizar", "Visualizar", &TfrmControleDelivery::acVisualizarExecute);
    miFinalizar = entrada("miFinalizar", "Finalizar", &TfrmControleDelivery::acFinalizarExecute);
    miReimprimir = entrada("miReimprimir", "Reimprimir cupom", &TfrmControleDelivery::acReimprimirExecute);

    tmAtualiza = new QTimer(this);
    tmAtualiza->setObjectName("tmAtualiza");
    // Milliseconds: the list is read again every 30 seconds, and the platform is polled every 60.
    tmAtualiza->setInterval(30000);
    tmIFood = new QTimer(this);
    tmIFood->setObjectName("tmIFood");
    tmIFood->setInterval(60000);
    // Qt does not support exceptions passing from a slot into its event loop, so the handlers run
    // inside RunGuarded.
    connect(tmAtualiza, &QTimer::timeout, this, [this] { RunGuarded([this] { tmAtualizaTimer(); }); });
    connect(tmIFood, &QTimer::timeout, this, [this] { RunGuarded([this] { tmIFoodTimer(); }); });

    connect(rgFiltroVendas, &TRadioGroup::Escolhido, this, [this] { RunGuarded([this] { rgFiltroVendasClick(); }); });
    connect(edFiltrodelivery, &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { edFiltrodeliveryEnter(); }); });
    connect(edTelefone, &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { BuscaCliente("T", Trim(edTelefone->text().toStdString())); }); });
    connect(edNome, &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { BuscaCliente("N", Trim(edNome->text().toStdString())); }); });
    connect(grdVendaDelivery, &QAbstractItemView::doubleClicked, this,
            [this] { RunGuarded([this] { acVisualizarExecute(); }); });
    connect(grdCliente, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { NovaVenda(); }); });
    connect(grdCliente, &TDataGrid::CurrentRowChanged, this, [this] { MostraCliente(); });
    LigarClique(btNovoCliente, this, &TfrmControleDelivery::btNovoClienteClick);
    LigarClique(btEditarCliente, this, &TfrmControleDelivery::btEditarClienteClick);
    LigarClique(btConsultarFrete, this, &TfrmControleDelivery::btConsultarFreteClick);
    LigarClique(btConsultarIFood, this, &TfrmControleDelivery::btConsultarIFoodClick);
    LigarClique(btAcoesDelivery, this, &TfrmControleDelivery::btAcoesDeliveryClick);
    resize(1366, 720);
}

// ---------------------------------------------------------------- the orders

void TfrmControleDelivery::AtualizaVendas() {
    // The chosen order is remembered by its id, since new or finished orders shift the row numbers
    // between two readings. Zero stands for no choice.
    const int selecionada = grdVendaDelivery->HasRows() && grdVendaDelivery->CurrentRow() >= 0
                                ? grdVendaDelivery->CurrentValue("id_venda").AsInteger()
                                : 0;
    AbreSQL(qrVendaDelivery, kSqlVendas, {ProjetoAtual().iEmp});
    qrVendaDelivery.First();
    // The counts are window totals repeated on every row, so the first row is enough. With no
    // orders there is no row to read them from and they are set to zero.
    const bool vazio = qrVendaDelivery.IsEmpty();
    contagem_[0] = vazio ? 0 : qrVendaDelivery.FieldByName("qtde_em_processo").AsInteger();
    contagem_[1] = vazio ? 0 : qrVendaDelivery.FieldByName("qtde_em_transito").AsInteger();
    contagem_[2] = vazio ? 0 : qrVendaDelivery.FieldByName("qtde_agendada").AsInteger();
    // With three orders in process the first caption becomes "EM PROCESSO (3)". The counts cover
    // the whole status, also while a text filter hides some of the rows.
    for (int i = 0; i < 3; ++i)
        rgFiltroVendas->Botao(i)->setText(QString::fromStdString(Format(Visoes()[size_t(i)].Caption, {contagem_[i]})));
    AplicaFiltro();
    // AplicaFiltro has already put the cursor on the first row. That choice stands when the
    // remembered order has left the view, for example after its status changed.
    if (selecionada > 0 && cdsVendaDelivery.Locate("id_venda", selecionada))
        grdVendaDelivery->SetCurrentRow(cdsVendaDelivery.RecNo());
}

// Gives the count of one status as of the last AtualizaVendas, without a query. A status outside
// the three views gives 0.
int TfrmControleDelivery::Quantidade(int situacao) const {
    switch (situacao) {
        case 8: return contagem_[0];
        case 6: return contagem_[1];
        case 19: return contagem_[2];
    }
    return 0;
}

// Rebuilds the grid's data from the orders already read, keeping the chosen status and the entered
// text. It does not query the database, so the rows are as fresh as the last AtualizaVendas.
void TfrmControleDelivery::AplicaFiltro() {
    // A negative index, meaning that no button is chosen, is taken as the first view.
    const int indice = std::max(0, rgFiltroVendas->Indice());
    const TVisao& visao = Visoes()[size_t(indice)];
    cdsVendaDelivery.Clear();
    // The copy takes over the query's fields in the same order, which is what allows the rows to
    // be copied by position below.
    for (int i = 0; i < qrVendaDelivery.FieldCount(); ++i) {
        const TFieldDef& d = qrVendaDelivery.FieldDef(i);
        cdsVendaDelivery.AddField(d.Name, d.Type, d.Size);
    }
    // The typed text is a text to find, never an expression: the name without regard to case,
    // the phones as typed.
    const std::string nome = AnsiUpperCase(filtro_texto_);
    // Status first, then the text: "ana" finds "MARIANA" by name. Phones are compared character by
    // character, so "98888-7777" is found in "(21) 98888-7777" but "988887777" is not.
    auto passa = [&] {
        if (qrVendaDelivery.FieldByName("sit_001").AsInteger() != visao.Situacao) return false;
        if (filtro_texto_.empty()) return true;
        if (Contem(AnsiUpperCase(qrVendaDelivery.FieldByName("nome_cliente").AsString()), nome)) return true;
        for (const char* f : {"telefone1", "telefone2", "celular1", "celular2", "celular3"})
            if (Contem(qrVendaDelivery.FieldByName(f).AsString(), filtro_texto_)) return true;
        return false;
    };
    for (qrVendaDelivery.First(); !qrVendaDelivery.Eof(); qrVendaDelivery.Next()) {
        if (!passa()) continue;
        cdsVendaDelivery.Append();
        for (int i = 0; i < qrVendaDelivery.FieldCount(); ++i) cdsVendaDelivery.SetValue(i, qrVendaDelivery.Value(i));
    }
    cdsVendaDelivery.First();
    // Each view has its own columns, so they are set on every call, before the model is reloaded
    // with the new rows.
    grdVendaDelivery->SetColumns(visao.Colunas);
    grdVendaDelivery->Model().Reload();
    if (grdVendaDelivery->HasRows()) grdVendaDelivery->SetCurrentRow(0);
    // Orders already on their way are neither sent out nor changed from the menu, so both entries
    // disappear in the EM TRÂNSITO view.
    for (QAction* a : {miConfirmarSaida, miAlterar}) a->setVisible(visao.TodasAcoes);
}

// Another view starts unfiltered: the entered text and the field are both cleared, as otherwise
// the new view could look empty because of a text meant for the previous one.
void TfrmControleDelivery::rgFiltroVendasClick() {
    filtro_texto_.clear();
    edFiltrodelivery->clear();
    AplicaFiltro();
}

// The text takes effect on Enter and is kept in filtro_texto_. The 30-second refresh therefore
// repeats the last entered filter and ignores what is still being typed.
void TfrmControleDelivery::edFiltrodeliveryEnter() {
    filtro_texto_ = edFiltrodelivery->text().toStdString();
    AplicaFiltro();
}

// The query delivers "SIM" or an empty text in retirada_balcao, so any text at all means counter
// pick-up.
TCorDelivery TfrmControleDelivery::CorLinha(int linha) const {
    const TDataGridModel& m = grdVendaDelivery->Model();
    return CorDelivery(!m.Value(linha, "retirada_balcao").AsString().empty(), m.Value(linha, "minutos"));
}

// Copies the chosen order out of the grid and returns false if there is none. The actions work on
// this copy because the refresh timer can rebuild the grid while one of their screens is open,
// leaving another order on the current row.
bool TfrmControleDelivery::PedidoSelecionado(TPedidoDelivery& p) const {
    if (!grdVendaDelivery->HasRows()) return false;
    // Rows without a current one count as the first row being chosen.
    const int linha = std::max(0, grdVendaDelivery->CurrentRow());
    const TDataGridModel& m = grdVendaDelivery->Model();
    p.id_venda = m.Value(linha, "id_venda").AsInteger();
    p.nro_venda = m.Value(linha, "nro_venda").AsInteger();
    p.situacao = m.Value(linha, "sit_001").AsInteger();
    p.nome_cliente = m.Value(linha, "nome_cliente").AsString();
    p.email = Trim(m.Value(linha, "email").AsString());
    p.valor_venda = m.Value(linha, "valor_venda").AsFloat();
    p.retirada_balcao = !m.Value(linha, "retirada_balcao").AsString().empty();
    return p.id_venda > 0;
}

// Sends an order out: the courier screen comes first, and the platform and the customer are told
// after it has confirmed. Leaving that screen without confirming changes nothing here.
void TfrmControleDelivery::acConfirmarSaidaExecute() {
    TPedidoDelivery p;
    if (!PedidoSelecionado(p)) return;
    // An order collected at the counter has no trip, so it gets no courier and ends at this
    // message.
    if (p.retirada_balcao) {
        MessageBox("Esta venda foi marcada para retirada no balcão!", "Atenção", DialogIcon::Information);
        return;
    }
    TfrmControleDeliverySelecaoEntregador entregador(this, p.id_venda);
    ExibeModal(entregador, "TfrmControleDeliverySelecaoEntregador");
    // Tag is the courier screen's answer, and 1 is the one value that lets the departure go on.
    if (entregador.Tag != 1) return;
    // The platform comes before the e-mail. A failure of this call is handled inside it, so the
    // e-mail and the refresh still follow.
    SituacaoPlataforma(p.id_venda, true);
    EmailSituacao(p, true);
    AtualizaVendas();
}

// Opens the finishing screen for the chosen order. Result 1 is followed by the notices to the
// platform and the customer; any other result just refreshes the list.
void TfrmControleDelivery::acFinalizarExecute() {
    TPedidoDelivery p;
    if (!PedidoSelecionado(p) || !TelaRegistrada(kTelaFinaliza)) return;
    const int resultado = AbreTelaModal(kTelaFinaliza, this, {p.id_venda});
    if (resultado != 1) {
        AtualizaVendas();
        return;
    }
    SituacaoPlataforma(p.id_venda, false);
    EmailSituacao(p, false);
    AtualizaVendas();
}

void TfrmControleDelivery::acCancelarExecute() {
    TPedidoDelivery p;
    // An open query is required as well as a chosen row, because the cancellation below is a write
    // on the order.
    if (!qrVendaDelivery.Active() || !PedidoSelecionado(p)) return;
    if (MessageBox("Deseja cancelar esta venda?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) !=
        DialogResult::Yes)
        return;
    // Filled by ConfirmacaoSenha with the user who authorised the cancellation, and handed on to
    // CancelaVenda. Without that confirmation no cancellation is attempted.
    int supervisor = 0;
    if (ConfirmacaoSenha("b_cancelamento_delivery", supervisor))
        // Only an order still live: one another desk finished meanwhile keeps its closing.
        CancelaVenda(p.id_venda, supervisor, "", true, true, true, nullptr, "sit_001 in (6, 8, 19)");
    // Runs after a refused password too, so the list shows the current state either way.
    AtualizaVendas();
}

// Opens an existing order, either to change it or to view it. The arguments are the order id,
// customer 0, type "D" and the view flag; NovaVenda opens the same screen the other way round,
// with order 0 and a customer id.
void TfrmControleDelivery::AbrePedido(int id_venda, bool visualizar) {
    if (!TelaRegistrada(kTelaPedido)) return;
    std::unique_ptr<QDialog> tela = CriaTela(kTelaPedido, this, {id_venda, 0, std::string("D"), visualizar});
    if (!tela) return;
    // A change takes the order for this desk ("Editar"); a view only shows it.
    if (!visualizar && !QMetaObject::invokeMethod(tela.get(), "btEditarClick", Qt::DirectConnection))
        if (auto* editar = tela->findChild<QPushButton*>("btEditar")) editar->click();
    // By now the screen is in editing mode if a change was asked for: its btEditarClick is called
    // by name, and its button is clicked when no such method can be invoked.
    ExibeModal(*tela, kTelaPedido);
    // The order screen is destroyed before the list is read, so the refresh comes after everything
    // its destructor does.
    tela.reset();
    AtualizaVendas();
}

void TfrmControleDelivery::acAlterarExecute() {
    TPedidoDelivery p;
    if (PedidoSelecionado(p)) AbrePedido(p.id_venda, false);
}

void TfrmControleDelivery::acVisualizarExecute() {
    TPedidoDelivery p;
    if (PedidoSelecionado(p)) AbrePedido(p.id_venda, true);
}

// Prints the order's receipt again by way of the closing screen, which is created but not shown.
void TfrmControleDelivery::acReimprimirExecute() {
    TPedidoDelivery p;
    if (!PedidoSelecionado(p) || !TelaRegistrada(kTelaFechamento)) return;
    std::unique_ptr<QDialog> fechamento = CriaTela(kTelaFechamento, this, {p.id_venda, false});
    // The method is found by its name and its (bool, int) argument types at run time. Renaming it
    // or changing those types in the closing screen is not caught by the compiler here.
    if (fechamento)
        QMetaObject::invokeMethod(fechamento.get(), "ImprimirRelatorio", Qt::DirectConnection, Q_ARG(bool, false),
                                  Q_ARG(int, 1));
    fechamento.reset();
    AtualizaVendas();
}

void TfrmControleDelivery::acReimpressaoExecute() {
    if (TelaRegistrada(kTelaReimpressao)) AbreTelaModal(kTelaReimpressao, this, {std::string("I")});
}

void TfrmControleDelivery::btConsultarIFoodClick() {
    if (!UtilizaIFood() || !TelaRegistrada(kTelaIFood)) return;
    AbreTelaModal(kTelaIFood, this);
    AtualizaVendas();
}

void TfrmControleDelivery::btAcoesDeliveryClick() {
    // The point is the button's lower left corner in screen coordinates, so the menu drops down
    // below it.
    pmAcoes->popup(btAcoesDelivery->mapToGlobal(QPoint(0, btAcoesDelivery->height())));
}

void TfrmControleDelivery::tmAtualizaTimer() {
    if (qrVendaDelivery.Active()) AtualizaVendas();
}

// The pointer itself is the switch: it is set once in the constructor, when the company uses the
// platform.
bool TfrmControleDelivery::UtilizaIFood() const { return ifood_ != nullptr; }

QString TfrmControleDelivery::TokenIFood() const {
    // An empty text when the platform is off; DefineTokenIFood ignores its argument in that case.
    return ifood_ ? QString::fromStdString(ifood_->Token()) : QString();
}

void TfrmControleDelivery::DefineTokenIFood(const QString& token) {
    if (ifood_) ifood_->DefineToken(token.toStdString());
}

void TfrmControleDelivery::tmIFoodTimer() {
    if (!ifood_) return;
    // A tick while a platform call waits starts nothing; a failed watch keeps the caption.
    ifood_->Tick();
    // An empty title means there is nothing to show, and the caption on the window stays as it is.
    const std::string titulo = ifood_->Titulo();
    if (!titulo.empty()) setWindowTitle(QString::fromStdString(titulo));
}

// Reports a departure (despacho true) or a delivery (false) to the platform. Without the monitor
// it does nothing, so callers need not test for it.
void TfrmControleDelivery::SituacaoPlataforma(int id_venda, bool despacho) {
    if (!ifood_) return;
    // The order's own status is written already: a refusal is told and the desk goes on.
    RunGuarded([&] { despacho ? ifood_->InformaDespacho(id_venda) : ifood_->InformaEntrega(id_venda); });
}

// Tells the customer by e-mail that the order has left (saida true) or has arrived. It needs both
// the workstation's setting and an address; the address was trimmed in PedidoSelecionado, so one
// made of blanks counts as none.
void TfrmControleDelivery::EmailSituacao(const TPedidoDelivery& p, bool saida) {
    if (!b_exige_envio_email || p.email.empty()) return;
    std::string fantasia, email;
    {
        // Company name and address for the signature. If the company's row is not found both stay
        // empty and the message is still sent.
        TQuery q;
        if (AbreSQL(q, "select emp_003,emp_014 from empresas where emp_001=:emp", {ProjetoAtual().iEmp})) {
            fantasia = q.FieldByName("emp_003").AsString();
            email = q.FieldByName("emp_014").AsString();
        }
    }
    // The customer is given the sale number nro_venda, not the internal id_venda.
    const std::string numero = std::to_string(p.nro_venda);
    std::string assunto, corpo;
    if (saida) {
        assunto = "O SEU PEDIDO Nº " + numero + " JÁ SAIU PARA ENTREGA ";
        corpo = "LOGO   MAIS SEU PEDIDO ESTARÁ EM SUAS MÃOS.\r\nVALOR DO PEDIDO:R$ " + FormatFloat("###,##0.00", p.valor_venda);
    } else {
        assunto = "O SEU PEDIDO Nº " + numero + " FOI ENTREGUE ";
        corpo = p.nome_cliente +
                "  FICAMOS FELIZES EM SABER QUE VOCÊ JÁ RECEBEU SEU PEDIDO. O PEDIDO CHEGOU COMO GOSTARIA? CASO NÃO, POR "
                "FAVOR CONTATE-NOS POR TELFONE OU E-MAIL, SUA OPINIÃO É MUITO IMPORTANTE PARA NÓS!";
    }
    // The signature ends with the project's own information text, or with the fixed line when that
    // text is empty.
    corpo += "\r\n\r\n\r\n" + fantasia + "\r\nE-mail:" + email + "\r\n\r\n" +
             (ProjetoAtual().sInfoDevSistema1.empty() ? std::string("Vantre - sistema para restaurantes e delivery")
                                                      : ProjetoAtual().sInfoDevSistema1);
    // A failure is told by the sending itself; the order's status stays as written.
    try {
        // EEmail alone is held back here; an exception of another type passes on to the caller.
        EnviaEmailAnexos(p.email, assunto, corpo, {}, true);
    } catch (const EEmail&) {
    }
}

// ---------------------------------------------------------------- the caller

void TfrmControleDelivery::AbreIdentificador() {
    // Without the setting the box is hidden and no device is created, so identificador_ stays
    // null.
    gbIdentificador->setVisible(bUtilizaIDChamada);
    if (!bUtilizaIDChamada) return;
    try {
        const std::string& arq = ArquivoConfiguracao();
        bIgnoraDDDIDchamada = LerLogicoXML("CKIGNORADDDIDCHAMADA", arq, false);
        const TConfigIdentificadorChamada config = ConfigIdentificadorChamada(
            LerTextoXML("EDPORTAIDCHAMADA", arq, ""), LerTextoXML("CBBAUDIDCHAMADA", arq, ""),
            LerTextoXML("CBDATABIDCHAMADA", arq, ""), LerTextoXML("CBSTOPIDCHAMADA", arq, ""),
            LerTextoXML("CBPARIDADEIDCHAMADA", arq, ""), LerTextoXML("CBFLOWCONTROLIDCHAMADA", arq, ""));
        // Stored in the member before it is opened. If Abrir raises, the object remains but is not
        // open, which is why IdentificadorAtivo tests both the pointer and Aberto().
        identificador_ = std::make_unique<TLeitorIdentificadorChamada>();
        // Set before the port is opened, so the first announcement already finds its handler.
        identificador_->SetOnAnuncio([this](const std::string& texto) { RunGuarded([&] { Anuncio(texto); }); });
        identificador_->Abrir(config);
    } catch (const EAbort&) {
        // EAbort is passed on and ends the construction of the screen. Other failures become a
        // warning, and the desk opens without caller identification.
        throw;
    } catch (const std::exception& e) {
        // The project's own exceptions carry their text in Message(); anything else is shown with
        // what().
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MessageBox(std::string("Erro ao iniciar o identificador de chamada! Detalhes:") + "\n" +
                       (ex ? ex->Message() : std::string(e.what())),
                   "Atenção", DialogIcon::Warning);
    }
}

bool TfrmControleDelivery::IdentificadorAtivo() const { return identificador_ && identificador_->Aberto(); }

// Handles one announced call: extracts the number, shows it, and searches the customer by phone
// when the number was identified and no earlier call is still being handled.
void TfrmControleDelivery::Anuncio(const std::string& texto) {
    // 1.-3.
    const TNumeroChamada n = NumeroChamada(Trim(texto), bIgnoraDDDIDchamada);
    // Number and flag are kept even when no search follows, because btNovoClienteClick uses them
    // to fill in the phone of a new customer.
    telefone_itentificado = n.Numero;
    bTelefoneIdentificado = n.Identificado;
    // 4. Shown at once, so the desk sees the number while it is searched.
    lbChamada->setText(QString::fromStdString("CHAMADA IDENTIFICADA\n" + n.Numero));
    // A call announced while the last one is still being handled (its questions and screens open)
    // is shown and kept for the new customer, and searched by the operator.
    if (!n.Identificado || anunciando_) return;
    // BuscaCliente may open questions and screens whose event loops let further calls arrive. The
    // flag stops those from starting a second search on top of the first.
    anunciando_ = true;
    // Clears the flag on every way out, including an exception from the search. Left set, it would
    // keep all later calls from being searched.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{anunciando_};
    BuscaCliente("T", n.Numero);
}

// Searches the customers by phone when tipo is "T" in either case, and by name otherwise. Found
// customers are listed with the first one chosen; if there are none, it offers to register one.
void TfrmControleDelivery::BuscaCliente(const std::string& tipo, const std::string& texto) {
    const bool telefone = UpperCase(tipo) == "T";
    // 1.
    const std::string condicao =
        telefone ? " and fn_telefones_cliente(cli_012, cli_013, cli_014, celular1, celular2) like upper(:filtro)"
                 : " and upper(cli_002) like upper(:filtro) ";
    // The condition is one of two fixed texts, and the typed text travels as a parameter with its
    // wildcards escaped. It can therefore change neither the statement nor the pattern.
    AbreSQL(qrBuscaCliente, std::string(kSqlClientes) + condicao + " order by cli_002",
            {ProjetoAtual().iEmp, PadraoContem(texto)});
    grdCliente->Model().Reload();
    grdCliente->SetColumns({{"nome", "Nome", 260, {}, {}}, {"telefone1", "Telefone", 120, {}, {}}});
    // 2.-3.
    if (qrBuscaCliente.IsEmpty()) {
        // Clears the address and credit of the customer shown before, ahead of the question.
        MostraCliente();
        if (MessageBox(Format("%s não encontrado, gostaria de cadastrar?", {std::string(telefone ? "Telefone" : "Cliente")}),
                       "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes)
            btNovoClienteClick();
        return;
    }
    grdCliente->SetCurrentRow(0);
    MostraCliente();
    // With the focus in the grid and the first row chosen, Enter starts the order at once through
    // eventFilter.
    grdCliente->setFocus();
}

// Shows the chosen customer's contact and address below the list, or clears both labels when no
// row is chosen. Besides row changes it is called after reloads, so that the labels do not keep a
// customer who has left the list.
void TfrmControleDelivery::MostraCliente() {
    if (!qrBuscaCliente.Active() || qrBuscaCliente.IsEmpty() || grdCliente->CurrentRow() < 0) {
        lbEndereco->clear();
        lbCredito->setText("CRÉDITO DO CLIENTE:");
        return;
    }
    auto c = [this](const char* f) { return grdCliente->CurrentValue(f).AsString(); };
    lbEndereco->setText(QString::fromStdString(
        "TELEFONE: " + c("telefone1") + "    TELEFONE 2: " + c("telefone2") + "    CELULAR: " + c("celular1") +
        "\nENDEREÇO: " + c("endereco") + "    NÚMERO: " + c("endereco_numero") + "\nCOMPLEMENTO: " + c("complemento") +
        "\nBAIRRO: " + c("bairro") + "    CIDADE: " + c("cidade") + "    CEP: " + c("cep")));
    lbCredito->setText(QString::fromStdString(
        "CRÉDITO DO CLIENTE: " + FormatFloat("#,##0.00", grdCliente->CurrentValue("credito_cliente").AsFloat())));
}

// Opens the customer register on a new record (id 0) with the known phone and name filled in. A
// saved customer goes straight on to an order.
void TfrmControleDelivery::btNovoClienteClick() {
    if (!TelaRegistrada(kTelaCliente)) return;
    std::unique_ptr<QDialog> tela = CriaTela(kTelaCliente, this, {0});
    if (!tela) return;
    // The register's editors take what is known of the caller while its new row is being typed.
    auto preenche = [&](const char* editor, const std::string& valor) {
        // The editors are found by name in a screen known here just as a QDialog. One that is
        // absent, read-only or disabled is passed over.
        auto* e = tela->findChild<QLineEdit*>(editor);
        if (e && !e->isReadOnly() && e->isEnabled()) e->setText(QString::fromStdString(valor));
    };
    // An identified caller's number takes precedence over the search fields, which are used when
    // there is none.
    if (bUtilizaIDChamada && bTelefoneIdentificado) {
        preenche("edTelefone1", telefone_itentificado);
    } else if (!edTelefone->text().isEmpty() || !edNome->text().isEmpty()) {
        preenche("edTelefone1", edTelefone->text().toStdString());
        preenche("edNome", edNome->text().toStdString());
    }
    ExibeModal(*tela, kTelaCliente);
    // Read before the screen is destroyed. A register closed without setting the property gives 0,
    // which means that no customer was saved.
    const int novo = tela->property("id_cliente").toInt();
    tela.reset();
    if (novo > 0) {
        // The new id is passed on directly, as the new customer need not be in the search result
        // on screen.
        NovaVenda(novo);
    } else if (qrBuscaCliente.Active()) {
        // Nothing was registered, so the current search is run again and the labels are brought up
        // to date.
        ReabreQuery(qrBuscaCliente);
        grdCliente->Model().Reload();
        MostraCliente();
    }
}

// Opens the chosen customer for editing, then repeats the search to show the changed data. It
// needs a search result with a current row.
void TfrmControleDelivery::btEditarClienteClick() {
    if (!TelaRegistrada(kTelaCliente) || !qrBuscaCliente.Active() || qrBuscaCliente.IsEmpty() ||
        grdCliente->CurrentRow() < 0)
        return;
    std::unique_ptr<QDialog> tela = CriaTela(kTelaCliente, this, {grdCliente->CurrentValue("cli_001")});
    if (!tela) return;
    // Called by name, as the register is known here just as a QDialog; this is the same way
    // AbrePedido puts an order into editing.
    QMetaObject::invokeMethod(tela.get(), "btEditarClick", Qt::DirectConnection);
    ExibeModal(*tela, kTelaCliente);
    tela.reset();
    const int linha = grdCliente->CurrentRow();
    ReabreQuery(qrBuscaCliente);
    grdCliente->Model().Reload();
    // The place is kept by position, and an edit may have taken the customer out of the result.
    // With row 4 chosen and 3 records left, min(4, 3 - 1) chooses row 2, the last one.
    if (grdCliente->HasRows()) grdCliente->SetCurrentRow(std::min(linha, qrBuscaCliente.RecordCount() - 1));
    MostraCliente();
}

// Purely a look-up of delivery fees: the chosen record goes into `nada` and is dropped. The
// indices 2 and 3 count the selected fields from zero, giving bai_002 and bai_003, in the order of
// the two captions.
void TfrmControleDelivery::btConsultarFreteClick() {
    Variant nada;
    PesquisaRegistro(this, " select bai_001, emp_001, bai_002, bai_003 from bairro ", {2, 3},
                     {"Bairro", "Taxa de entrega"}, 0, 0, " sit_001=4 and emp_001= " + std::to_string(ProjetoAtual().iEmp),
                     nada);
}

// Starts an order for the given customer, or for the chosen row when the id is zero or less. A
// blocked customer is refused, and an order already live has to be confirmed first.
void TfrmControleDelivery::NovaVenda(int id_cliente) {
    if (id_cliente <= 0) {
        if (!qrBuscaCliente.Active() || qrBuscaCliente.IsEmpty() || grdCliente->CurrentRow() < 0) return;
        id_cliente = grdCliente->CurrentValue("cli_001").AsInteger();
    }
    const int emp = ProjetoAtual().iEmp;
    // 1.
    {
        // Read from the database and not from the grid: the customer may just have been
        // registered, or blocked since the search. An id this company does not have ends the
        // method here.
        TQuery q;
        if (!AbreSQL(q, "select sit_001=5 as bloq, cli_002 as nome, obs_bloqueio from clientes where cli_001=:cli and"
                        " emp_001=:emp",
                     {id_cliente, emp}))
            return;
        if (q.FieldByName("bloq").AsBoolean()) {
            MessageBox("Não é possível abrir a venda para este cliente pois o mesmo encontra-se BLOQUEADO! Motivo do "
                       "bloqueio:\n" +
                           q.FieldByName("obs_bloqueio").AsString(),
                       "Atenção", DialogIcon::Information);
            return;
        }
        // 2.
        const std::string nome = q.FieldByName("nome").AsString();
        // Orders still live for this customer. The question is worded by the one with the lowest
        // id: with order 120 in status 6 and order 131 in status 8 it says "em trânsito".
        TQuery v;
        if (AbreSQL(v, "select sit_001 from venda where cli_001 = :cli and sit_001 in (4,6,8,19) and ven_024='D' and"
                       " emp_001=:emp order by ven_001",
                    {id_cliente, emp})) {
            const int s = v.FieldByName("sit_001").AsInteger();
            const char* palavra = s == 6 ? "em trânsito" : s == 8 ? "em processo" : s == 19 ? "agendada" : "ativa";
            if (MessageBox(Format("Já existe uma venda %s para o cliente %s, gostaria de abrir uma nova venda mesmo assim?",
                                  {std::string(palavra), nome}),
                           "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
                return;
        }
    }
    // 3.
    if (TelaRegistrada(kTelaPedido)) AbreTelaModal(kTelaPedido, this, {0, id_cliente, std::string("D"), false});
    // 4.
    AtualizaVendas();
    // The search is emptied however the order screen was left, making the desk ready for the next
    // customer.
    edTelefone->clear();
    edNome->clear();
    // Closed before the reload, so the grid comes up empty and MostraCliente finds no customer and
    // clears the labels.
    qrBuscaCliente.Close();
    grdCliente->Model().Reload();
    MostraCliente();
    edTelefone->setFocus();
}

// Catches Enter in the customer grid, on the main keys and the numeric pad, and starts the order.
// Returning true keeps the key from the grid itself; all other events take the usual path.
bool TfrmControleDelivery::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdCliente && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            RunGuarded([this] { NovaVenda(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog sends accept, reject and the window's close button through here, so this one place stops
// the timers and frees the caller device. It must happen on closing, as the object may live on
// after it.
void TfrmControleDelivery::done(int r) {
    tmAtualiza->stop();
    tmIFood->stop();
    if (identificador_) identificador_->Fechar();
    QDialog::done(r);
}

}  // namespace vantre
