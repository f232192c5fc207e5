/*
 * Builds the main window and takes the program from start-up to a usable ribbon. Inicia checks the
 * installation file, FormCreate sets up services and connects, and FormShow runs the login, loads
 * company and till data and starts the production timer. The constructor fills a table of
 * commands; Disponivel decides which of them show, AtualizaRibbon applies that whenever the
 * settings are loaded again, and Executa opens the screen or runs the action. ProjetoAtual holds
 * the user, company and till that these steps and the status bar share.
 */
#include "shell/menu/uMenu.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QStyle>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Installation.h"
#include "base/Messages.h"
#include "base/ProgramFolder.h"
#include "base/ProtectedValue.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "shell/access/uLogin.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/ArquivoServidor.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uMemo.h"
#include "shell/menu/uServidor.h"
#include "shell/printing/CupomPOS.h"
#include "shell/printing/ImpressaoProducao.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/tools/ArquivosExportacao.h"
#include "shell/tools/EnvioEmailFechamento.h"
#include "shell/tools/uBackup.h"
#include "shell/venda/uEstoque.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"
#include "ui/GridStyles.h"
#include "ui/IconesTema.h"
#include "ui/Ribbon.h"
#include "ui/StatusBar.h"

namespace vantre {

namespace {
// Set by the constructor and cleared by the destructor, so it is null outside the window's
// lifetime.
TfrmMenu* g_menu = nullptr;

// The text is both key and caption of a tab. MontaRibbon adds the tabs in this order, and the
// commands name their tab by the same text, accents included.
const char* const kTabs[] = {"VENDAS", "CADASTROS", "ESTOQUE", "CAIXA ATUAL", "FINANCEIRO", "RELATÓRIOS",
                             "GRÁFICO", "CONFIGURAÇÃO DO SISTEMA", "AJUDA"};
// Hidden on a waiter-only workstation.
const char* const kTabsRetaguarda[] = {"CADASTROS", "ESTOQUE", "CAIXA ATUAL", "FINANCEIRO", "RELATÓRIOS", "GRÁFICO"};
// Disabled on a waiter-only workstation.
const char* const kComandosRetaguarda[] = {"VENDAS/CUPONS EMITIDOS", "VENDAS/CANCELAR CUPOM",
                                           "VENDAS/REIMPRIMIR CUPOM", "ESTOQUE/DEVOLUÇÃO VENDAS"};
// The icon of each ribbon entry (tab/caption, or tab/drop-down), by its freedesktop name in the
// icon theme; an entry without one, or whose icon the theme lacks, shows the generic icon.
const std::pair<const char*, const char*> kIcones[] = {
    {"VENDAS/MESA", "view-fullscreen"},
    {"VENDAS/COMANDA", "accessories-text-editor"},
    {"VENDAS/DELIVERY", "mail-send"},
    {"VENDAS/BALCÃO", "accessories-calculator"},
    {"VENDAS/PDV", "input-dialpad"},
    {"VENDAS/TOUCH", "input-touchpad"},
    {"VENDAS/NFE", "emblem-documents"},
    {"VENDAS/FECHAMENTO DE CONTAS", "emblem-default"},
    {"VENDAS/MONITOR DE PREPARO", "appointment-soon"},
    {"VENDAS/MONITOR DE ENTREGA", "mail-send-receive"},
    {"VENDAS/BLOQUEIO/DESBLOQUEIO COMANDA", "changes-prevent"},
    {"VENDAS/RESUMO DA CASA", "document-properties"},
    {"VENDAS/CANCELAR CUPOM", "edit-delete"},
    {"VENDAS/REIMPRIMIR CUPOM", "document-print"},
    {"VENDAS/CUPONS EMITIDOS", "document-open-recent"},
    {"CADASTROS/PRODUTOS", "emblem-package"},
    {"CADASTROS/CATEGORIA", "folder-new"},
    {"CADASTROS/INGREDIENTES", "list-add"},
    {"CADASTROS/OPCIONAIS", "format-indent-more"},
    {"CADASTROS/MESAS", "view-fullscreen"},
    {"CADASTROS/UNIDADES", "zoom-original"},
    {"CADASTROS/TARA", "zoom-fit-best"},
    {"CADASTROS/COMANDA", "accessories-text-editor"},
    {"CADASTROS/COMBO", "insert-object"},
    {"CADASTROS/BAIRRO", "mark-location"},
    {"CADASTROS/CLIENTES", "contact-new"},
    {"CADASTROS/FORNECEDORES", "address-book-new"},
    {"CADASTROS/FORMAS DE PAGAMENTO", "accessories-calculator"},
    {"CADASTROS/CONTAS", "accessories-dictionary"},
    {"CADASTROS/CONTA CORRENTE", "emblem-favorite"},
    {"CADASTROS/CONDIÇÕES DE PAGAMENTO", "appointment-new"},
    {"CADASTROS/USUÁRIOS", "system-users"},
    {"CADASTROS/OUTROS CADASTROS", "document-new"},
    {"CADASTROS/CIDADES", "mark-location"},
    {"CADASTROS/NCM", "edit-find"},
    {"CADASTROS/SETOR DE ESTOQUE", "emblem-package"},
    {"ESTOQUE/ESTOQUE ATUAL", "emblem-package"},
    {"ESTOQUE/MOVIMENTAÇÃO DE ESTOQUE", "view-refresh"},
    {"ESTOQUE/ESTOQUE MINIMO", "dialog-warning"},
    {"ESTOQUE/REAJUSTE DE PREÇOS", "go-up"},
    {"ESTOQUE/NFE ENTRADA", "document-open"},
    {"ESTOQUE/TRANSFERÊNCIA DE ESTOQUE", "go-jump"},
    {"ESTOQUE/AJUSTE ESTOQUE", "edit-find-replace"},
    {"ESTOQUE/DEVOLUÇÃO VENDAS", "edit-undo"},
    {"ESTOQUE/AJUSTE DE PRODUTOS", "document-properties"},
    {"CAIXA ATUAL/CAIXA ATUAL", "system-search"},
    {"CAIXA ATUAL/ABERTURA DE CAIXA", "changes-allow"},
    {"CAIXA ATUAL/FECHAMENTO DE CAIXA", "changes-prevent"},
    {"CAIXA ATUAL/ENTRADA  (SUPRIMENTO)", "list-add"},
    {"CAIXA ATUAL/SANGRIA  (SAÍDA)", "list-remove"},
    {"FINANCEIRO/CONTAS A PAGAR", "go-previous"},
    {"FINANCEIRO/CONTAS A RECEBER", "go-next"},
    {"FINANCEIRO/RELATÓRIO DE CONTAS À PAGAR", "document-print-preview"},
    {"FINANCEIRO/RELATÓRIO DE CONTAS À RECEBER", "document-print-preview"},
    {"FINANCEIRO/LANÇAMENTOS", "accessories-text-editor"},
    {"FINANCEIRO/ENTRADA X SAÍDA", "view-sort-ascending"},
    {"RELATÓRIOS/RESUMO FINANCEIRO", "document-print-preview"},
    {"RELATÓRIOS/RESUMO DE VENDAS", "document-print-preview"},
    {"RELATÓRIOS/SANGRIA E SUPRIMENTO", "document-print-preview"},
    {"RELATÓRIOS/PRODUTOS MAIS VENDIDOS", "starred"},
    {"RELATÓRIOS/PRODUTOS CANCELADOS", "edit-delete"},
    {"RELATÓRIOS/HISTÓRICO DE PEDIDOS", "document-open-recent"},
    {"RELATÓRIOS/MOVIMENTAÇÃO DE CREDITO DE CLIENTE", "contact-new"},
    {"RELATÓRIOS/TAXA E SERVIÇO", "document-print-preview"},
    {"RELATÓRIOS/OUTROS RELATÓRIOS", "document-print-preview"},
    {"RELATÓRIOS/ANIVERSARIANTES", "face-smile"},
    {"RELATÓRIOS/GERADOR DE RELATÓRIOS", "document-page-setup"},
    {"RELATÓRIOS/RELATÓRIOS CUSTOMIZADOS", "document-print"},
    {"GRÁFICO/FINANCEIRO ACUMULADO", "view-sort-ascending"},
    {"GRÁFICO/20 PRODUTOS MAIS VENDIDOS", "go-top"},
    {"GRÁFICO/20 PRODUTOS MENOS VENDIDOS", "go-bottom"},
    {"GRÁFICO/20 MELHORES CLIENTES", "starred"},
    {"GRÁFICO/LUCRO DE PRODUTOS VENDIDOS", "go-up"},
    {"CONFIGURAÇÃO DO SISTEMA/CONFIGURAÇÃO PRINCIPAL", "preferences-system"},
    {"CONFIGURAÇÃO DO SISTEMA/EXPORTAR BALANÇA", "document-send"},
    {"CONFIGURAÇÃO DO SISTEMA/BACKUP", "document-save"},
    {"CONFIGURAÇÃO DO SISTEMA/ENVIO DE DOCUMENTOS FISCAIS", "mail-send-receive"},
    {"CONFIGURAÇÃO DO SISTEMA/SUPORTE REMOTO", "help-browser"},
    {"CONFIGURAÇÃO DO SISTEMA/SAIR DO SISTEMA", "application-exit"},
    {"AJUDA/VÍDEOS", "help-contents"},
    {"AJUDA/CONTATO", "help-about"},
};
}  // namespace

// Returns null before the window is built and after it is destroyed, so a caller that can run at
// such a time has to test the result.
TfrmMenu* frmMenu() { return g_menu; }

// One ribbon command: where it stands, the screen it opens with its arguments (or an action of
// the main window), and the module key that offers it.
struct TfrmMenu::Comando {
    // The group is not part of the command's name, so a caption may stand only once in a tab, even
    // across groups.
    std::string Tab, Grupo, Caption, Menu;  // Menu: the drop-down that holds it (empty: a button)
    std::string Classe;
    VariantArray Argumentos;
    // Empty means that no module key is needed. Any other key must be in the list of
    // verifica_modulo_sistema, or Disponivel keeps the command hidden.
    std::string Modulo;
    std::function<void()> Acao;       // instead of a screen
    std::function<bool()> Oferecido;  // an action's own availability
    // Used for a direct button only; MontaRibbon does not pass it on for an entry inside a
    // drop-down.
    bool Grande = true;
    // The key of the ribbon entry, which has to match kIcones and kComandosRetaguarda letter by
    // letter. It is compared whole and not split at the slash: "VENDAS/BLOQUEIO/DESBLOQUEIO
    // COMANDA" has one inside its caption.
    std::string Nome() const { return Tab + "/" + Caption; }
};

// Runs before there is a database connection, so it may read workstation settings but nothing from
// the database. Both timers are created here and left stopped.
TfrmMenu::TfrmMenu() {
    g_menu = this;
    setObjectName("frmMenu");
    setWindowTitle("Vantre");
    setFont(TahomaFont(13));
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    dxRibbon1 = new TRibbon(central);
    dxRibbon1->setObjectName("dxRibbon1");
    v->addWidget(dxRibbon1);
    imgLOGO = new QLabel(central);
    imgLOGO->setObjectName("imgLOGO");
    imgLOGO->setAlignment(Qt::AlignCenter);
    v->addWidget(imgLOGO, 1);
    setCentralWidget(central);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    // Five panels for the five texts of TextosStatus, in the same order: user, server, this
    // computer, till, company. A panel added here needs its text there at the same place.
    for (int w : {160, 220, 200, 0, 240}) StatusBar1->AddPanel(w);
    setStatusBar(StatusBar1);
    connect(StatusBar1, &TStatusBar::DoubleClicked, this, [this] { RunGuarded([this] { StatusBar1DblClick(); }); });

    tmStatus = new QTimer(this);
    tmStatus->setInterval(30000);
    connect(tmStatus, &QTimer::timeout, this, [this] { RunGuarded([this] { tmStatusTimer(); }); });
    // No timeout handler is connected here; FormCreate hands this timer to the production run.
    TmImpMobile = new QTimer(this);
    TmImpMobile->setInterval(4000);

    auto* enter = new TDAZaEnterTab(this, true);
    (void)enter;
    // Set before any Connect, so the version check also runs when ConectaBanco succeeds only at
    // its second try.
    conexao.AfterConnect = [this](TConexao&) { conexaoAfterConnect(); };
    // Before the first read of a workstation setting (the ribbon reads some).
    VerificaArquivoConfiguracao();
    MontaRibbon();
    // Both callbacks ask frmMenu() at each call instead of keeping this window, so after its
    // destruction they answer false and null and do not reach into a dead object.
    DefineJanelaCupomPOS({[] { return frmMenu() && frmMenu()->usa_touch; }, []() -> QWidget* { return frmMenu(); }});
}

// An unreadable settings file does not stop the start. The file is first marked as ignored, then
// the user is told the reason that ArquivoDadosLegivel put in motivo.
void TfrmMenu::VerificaArquivoConfiguracao() {
    const std::string arquivo = ArquivoConfiguracao();
    std::string motivo;
    if (ArquivoDadosLegivel(arquivo, motivo)) return;
    IgnoraArquivoIlegivel(arquivo);
    MessageBox("O arquivo de configuração desta estação (" + arquivo + ") não pôde ser lido:\n" + motivo +
                   "\n\nO sistema continuará com as configurações padrão e não alterará este arquivo. Corrija-o ou "
                   "coloque no lugar uma cópia em bom estado e inicie o sistema novamente.",
               "ATENÇÃO", DialogIcon::Warning);
}

// The order matters: the production run goes first, then the queries, which were built on conexao,
// and only then is the connection withdrawn as the default one.
TfrmMenu::~TfrmMenu() {
    ImpressaoProducao.reset();  // its thread ends before the connection and the timer go
    qrEmpresa.reset();
    qrAux1.reset();
    qrAux2.reset();
    qrAux3.reset();
    // Destructors are noexcept by default, so an Exception that got out of this lookup would end
    // the process.
    try {
        // Withdrawn only while it is still this window's connection; a default set by someone else
        // stays.
        if (&ConexaoPadrao() == &conexao) DefineConexaoPadrao(nullptr);
    } catch (const Exception&) {
    }
    // If another window has registered itself in the meantime, its pointer is kept.
    if (g_menu == this) g_menu = nullptr;
}

// The installation file has to be loaded before FormCreate, because the stored database password
// is read with its key. FormCreate reports no failure itself; FormShow finds out by asking whether
// the connection is open. False means that the start has ended.
bool TfrmMenu::Inicia() {
    if (!VerificaArquivoInstalacao()) return false;
    FormCreate();
    return FormShow();
}

// Returns true only with an installation loaded or newly created. A new one is created solely on a
// clear Yes to the question about the first workstation: a later station with keys of its own
// could not read what the first one stored.
bool TfrmMenu::VerificaArquivoInstalacao() {
    // A file that cannot be read (or is no installation file) is told in its own words, and the
    // program ends: without its keys nothing stored can be read.
    const char* const kCopie =
        "\n\nCopie o arquivo CONF/INSTALACAO.INI da primeira estação de trabalho deste "
        "estabelecimento para a pasta CONF do sistema neste computador e inicie o sistema novamente.";
    // The existence test, the permission repair and the load share one handler, so an Exception
    // from any of them ends the start and does not lead on to the question about a new file.
    try {
        if (Installation::Exists()) {
            // A repaired permission is reported on stderr only, and the start goes on.
            if (Installation::CorrigePermissoes())
                std::fprintf(stderr, "Vantre: %s podia ser lido por outros usuários; suas permissões agora são 0600.\n",
                             Installation::FilePath().c_str());
            Installation::Load();
            return true;
        }
    } catch (const Exception& e) {
        AvisoInicio(e.Message() + kCopie);
        return false;
    }
    if (MessageBox("O arquivo de instalação (CONF/INSTALACAO.INI) não foi encontrado.\n\n"
                   "Esta é a primeira estação de trabalho deste estabelecimento?",
                   "ATENÇÃO", DialogIcon::Question, DialogButtons::YesNo, DialogResult::No) == DialogResult::Yes) {
        try {
            Installation::Create();
            return true;
        } catch (const Exception& e) {
            AvisoInicio("O arquivo de instalação (CONF/INSTALACAO.INI) não pôde ser criado: " + e.Message());
            return false;
        }
    }
    MessageBox("Copie os arquivos CONF/INSTALACAO.INI e CONF/SERVER.XML da primeira estação de trabalho deste "
               "estabelecimento para a pasta CONF do sistema neste computador e inicie o sistema novamente.",
               "ATENÇÃO", DialogIcon::Warning);
    // Also false after the advice to copy the files: they are looked for again at the next start,
    // not in this run.
    return false;
}

// Prepares all that needs no logged-in user. The default connection is defined before the services
// and queries, and the production run is created even if the connection failed, since its timer
// stays off until FormShow.
void TfrmMenu::FormCreate() {
    TmImpMobile->stop();
    // The process-wide date form is base's "dd/mm/yyyy hh:nn:ss".
    DefineConexaoPadrao(&conexao);
    InstalaServicosImpressora();
    InstalaEnvioEmailFechamento();
    // These queries are bound to the window's one connection and must be gone before it; the
    // destructor sees to that.
    qrEmpresa = std::make_unique<TQuery>(conexao);
    qrAux1 = std::make_unique<TQuery>(conexao);
    qrAux2 = std::make_unique<TQuery>(conexao);
    qrAux3 = std::make_unique<TQuery>(conexao);
    // Reads the user at each call, so it can be set before the login and still gives the right
    // name afterwards.
    SetNomeUsuarioProvider([] { return ProjetoAtual().sUsuario; });
    // The result is not used here; FormShow tests Connected() and ends the start when there is no
    // connection.
    ConectaBanco();
    // The run connects on its own thread with the same server, database and user.
    ImpressaoProducao = std::make_unique<TImpressaoProducaoAutomatica>(TmImpMobile, conexao);
    Projeto& p = ProjetoAtual();
    // Fixed at each start; these four are not taken from the settings file here.
    p.bSalvaLayoutCons = true;
    p.bUsaEntregaParcialMat = true;
    p.bUsaControleEstoque = true;
    p.bQualidade = false;
    // From here on arquivoCFG_ is set, which LoadConfiguracoes needs for its direct read of
    // TEF_TIPO.
    AbreXMLCFG();
    tmStatus->start();
}

// Everything after the login works with the user and company in ProjetoAtual, so nothing of it may
// move above ExecutaLogin. False, for no connection or a login not accepted, ends the start.
bool TfrmMenu::FormShow() {
    if (!conexao.Connected()) return false;
    showMaximized();
    if (!ExecutaLogin()) return false;
    BackupAutomatico();
    // The company is read before the till, and the status bar is filled after both, since it shows
    // the two.
    LoadConfiguracoes();
    carregaCaixaUsuario();
    // tmStatus fires only every 30 seconds; without this direct call the bar could show the state
    // before the login for that long.
    tmStatusTimer();
    // The production run is let go only now, with the login done and the settings loaded.
    TmImpMobile->start();
    QPixmap logo;
    // A missing or unreadable picture is no error: load returns false and the label stays empty.
    if (logo.load(QString::fromStdString(ProgramFolder::File("imagens/logo.png"))))
        imgLOGO->setPixmap(logo.scaled(QSize(640, 400), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Until this call modulos_ is empty and every command with a module key is hidden. It has to
    // come before the choice of the active tab, which depends on what is visible.
    verifica_modulo_sistema();
    // If VENDAS cannot be activated, the first tab that accepts takes its place; if none does, the
    // loop just ends.
    if (!dxRibbon1->SetActiveTab("VENDAS"))
        for (int i = 0; i < dxRibbon1->TabCount(); ++i)
            if (dxRibbon1->SetActiveTab(i)) break;
    // The receipt window asks for this flag through the callback given in the constructor.
    usa_touch = false;
    return true;
}

// Returns true only with an open connection. Where a failure ends in the server dialog, the result
// is still false, so the data saved there serve the next start. The exception is a file without
// server or user: its data are asked for first and used at once.
bool TfrmMenu::ConectaBanco() {
    // Declared outside the try so that the last handler can name the server in its message.
    std::string servidor;
    try {
        CriaDiretorio(ProgramFolder::File("CONF"));
        DadosServidor d;
        LerArquivoServidor(ArquivoServidor(), d);
        // Tested before any attempt to connect, so that a wrong key is not reported as a network
        // problem.
        if (d.SenhaIlegivel) {
            // Not a network problem: the password was scrambled with another installation's key.
            MessageBox("A senha do banco de dados de CONF/SERVER.XML não pôde ser lida com a chave de embaralhamento "
                       "de CONF/INSTALACAO.INI: os dois arquivos não são da mesma instalação.\n\nCopie os dois "
                       "arquivos da primeira estação de trabalho deste estabelecimento, ou informe a senha do banco "
                       "de dados a seguir.",
                       "ATENÇÃO", DialogIcon::Warning);
            // The answer is not used to connect in this run; the method returns false whether or
            // not the new password was saved.
            InformaServidor("A senha do banco de dados de CONF/SERVER.XML não pôde ser lida nesta instalação: "
                            "informe-a.");
            return false;
        }
        std::string motivo;
        // Damage is tested before the missing user, as a damaged file may lack the user too and
        // the damage is the better reason to give. With neither case, motivo stays empty and the
        // text for a station without a server is used below.
        if (!d.Danificado.empty()) {
            motivo = "O arquivo CONF/SERVER.XML estava danificado (" + d.Danificado +
                     "): informe os dados do servidor.";
            AvisoInicio("O arquivo do servidor do banco de dados (CONF/SERVER.XML) está danificado ou não pode ser "
                        "lido:\n" + d.Danificado +
                        "\n\nInforme os dados do servidor a seguir; ao gravá-los, o arquivo atual será guardado ao "
                        "lado, com o nome SERVER.XML.danificado-<data e hora>.");
        } else if (!d.Servidor.empty() && d.Usuario.empty()) {
            motivo = "CONF/SERVER.XML não informa o usuário do banco de dados: informe o usuário próprio do sistema.";
            // The program never falls back on the server's own superuser.
            AvisoInicio("O arquivo do servidor do banco de dados (CONF/SERVER.XML) não informa o usuário do banco "
                        "de dados.\n\nInforme os dados do servidor a seguir, com o usuário próprio do sistema criado "
                        "por \"vantre-setup banco\".");
        }
        // Both server and user are required. A file that names a server but no user also gets
        // here, with the reason set above.
        if (d.Servidor.empty() || d.Usuario.empty()) {
            if (motivo.empty()) motivo = "Nenhum servidor do banco de dados foi informado nesta estação.";
            // A cancelled dialog and a failed save both give false, and then there is nothing to
            // connect with.
            if (!InformaServidor(motivo)) throw Exception("servidor não informado");
            // Read back from the file, so this connection uses just what the next start will find.
            LerArquivoServidor(ArquivoServidor(), d);
        }
        servidor = ServidorResolvido(d.Servidor);
        AplicaDadosConexao(conexao, d, servidor);
        // The first try uses the server as resolved above, the second one the result of ObtemIP. A
        // failure of the second try leaves this block and reaches the outer handlers.
        try {
            conexao.Connect();
        } catch (const EPapelPrivilegiado&) {
            // Passed on without a second try: another address would not change the role's powers.
            // This handler has to stand before the general one, because handlers are tried in
            // order.
            throw;
        } catch (const std::exception&) {
            servidor = ObtemIP(servidor);
            conexao.Server = servidor;
            conexao.Connect();
        }
        return true;
    } catch (const EPapelPrivilegiado& e) {
        // Not a network problem: the role must change, which the server dialog allows.
        AvisoInicio(e.Message());
        // The result is ignored, as in the handler below; a corrected user takes effect at the
        // next start.
        InformaServidor("O usuário do banco de dados informado tem poderes sobre o servidor: informe o usuário "
                        "próprio do sistema.");
        return false;
    } catch (const std::exception&) {
        MessageBox("Houve um problema ao conectar-se ao banco de dados. Verifique:\n\n"
                   " - Há conexão de rede e as configurações estão corretas\n" +
                       Format(" - O servidor %sestá ligado e conectado à rede\n", {servidor + " "}) +
                       " - O serviço de banco de dados (Postgres) está funcionando no servidor",
                   "ATENÇÃO", DialogIcon::Warning);
        InformaServidor("Não foi possível conectar ao banco de dados com estes dados: confira-os e use \"Testar\".");
        return false;
    }
}

// True means that the dialog was accepted and its values were written. ConectaBanco relies on the
// second part, because it reads the file again after a true result.
bool TfrmMenu::InformaServidor(const std::string& motivo) {
    TfrmServidor tela(this, conexao);
    tela.DefineMotivo(motivo);
    if (ExibeModal(tela, "TfrmServidor") != QDialog::Accepted) return false;
    try {
        // A failed write is told here and returned as false, so the caller does not go on with the
        // old contents of the file.
        GravaArquivoServidor(ArquivoServidor(), tela.Valores());
    } catch (const Exception& e) {
        AvisoInicio("Os dados do servidor não puderam ser gravados em CONF/SERVER.XML: " + e.Message());
        return false;
    }
    return true;
}

// A different version is only reported; the connection stays open and the start goes on.
void TfrmMenu::conexaoAfterConnect() {
    TQuery q(conexao);
    std::string versaoBanco;
    // Takes the newest row by release date. With an empty table versaoBanco stays empty, which
    // counts as a difference from any non-empty program version.
    if (AbreSQL(q, "select versao, data_lancamento from log_versao order by data_lancamento desc limit 1"))
        versaoBanco = q.Field(0).AsString();
    const std::string versaoSistema = Trim(VersaoArquivo(""));
    // Both sides are trimmed, so blanks around the stored text, as in "2.1 " against "2.1", raise
    // no message.
    versaoBanco = Trim(versaoBanco);
    if (versaoBanco != versaoSistema)
        MessageBox("A versão do sistema é diferente da versão registrada no banco de dados!\nVersão do sistema: " +
                       versaoSistema + "\nVersão do BD: " + versaoBanco,
                   "Atenção", DialogIcon::Information);
}

// Returns false for any end of the dialog other than Accepted, and FormShow then ends the start.
bool TfrmMenu::ExecutaLogin() {
    TfrmLogin tela(this);
    if (ExibeModal(tela, "TfrmLogin") != QDialog::Accepted) return false;
    // With no identifier the title given in the constructor stays.
    if (!tela.Identificador.empty()) setWindowTitle(QString::fromStdString(tela.Identificador));
    cabecalho = ProjetoAtual().sInfoDevSistema1;
    return true;
}

// Runs after the login and again each time the configuration screen closes, so it has to overwrite
// every value it sets, also with an empty one.
void TfrmMenu::LoadConfiguracoes() {
    Projeto& p = ProjetoAtual();
    // The left joins keep the company's row when it has no city or the city has no state.
    DefineSQL(*qrEmpresa,
              "select e.emp_001, e.emp_002, e.emp_003, e.emp_004, e.emp_005, e.emp_006, e.emp_007, e.emp_008, "
              "e.emp_011, e.emp_012, e.cep_002, e.cep_003, e.cep_004, e.emp_013, e.emp_014, c.cid_002, es.EST_003, "
              "e.tempo_espera_delivery, e.celular, e.ultimonsu, e.servidorsmtp, e.usuariosmtp, e.senhasmtp, "
              "e.portasmtp, e.tlssmtp, e.sslsmtp, e.ramo_atividade "
              "from empresas e left join cidades c on c.cid_001 = e.cid_001 "
              "left join estados es on es.est_001 = c.est_001 where e.emp_001 = :EMP");
    // The company comes from ProjetoAtual, so p.iEmp has to be set before this call.
    qrEmpresa->ParamByName("EMP") = p.iEmp;
    qrEmpresa->Open();
    p.sEmp = p.sEmpRazaoSocial = qrEmpresa->FieldByName("emp_002").AsString();
    p.sEmpFantasia = qrEmpresa->FieldByName("emp_003").AsString();
    p.emailSmtp = qrEmpresa->FieldByName("servidorsmtp").AsString();
    p.emailUser = qrEmpresa->FieldByName("usuariosmtp").AsString();
    try {
        p.emailPass = DesprotegeValor(qrEmpresa->FieldByName("senhasmtp").AsString());
    } catch (const Exception&) {
        // Cleared so that a password from an earlier load does not live on beside the new server
        // and user. The rest of the settings is still loaded.
        p.emailPass.clear();
        MessageBox("A senha do e-mail (SMTP) da empresa não pôde ser lida com a chave desta instalação "
                   "(CONF/INSTALACAO.INI). Copie o arquivo da primeira estação de trabalho ou informe a senha "
                   "novamente nas configurações.",
                   "Atenção", DialogIcon::Warning);
    }
    p.emailPorta = qrEmpresa->FieldByName("portasmtp").AsString();
    p.emailssl = qrEmpresa->FieldByName("sslsmtp").AsString();
    p.emailtls = qrEmpresa->FieldByName("tlssmtp").AsString();
    p.dTEF_REQ = LerString("TEF_REQ", "");
    p.dTEF_REP = LerString("TEF_REP", "");
    p.dTEF_VIAS = LerString("TEF_VIAS", "");
    // Read straight from arquivoCFG_, without the fallback that LerString has, so AbreXMLCFG must
    // have run. The value is kept in 16 bits and has to lie between -32768 and 32767.
    p.dTEF_TIPO = int16_t(LerInteiroXML("TEF_TIPO", arquivoCFG_, 0));
}

// Finds the till that the sales of this session belong to: the most recently opened one of the
// company in situation 4, and only among this computer's tills if the company has
// b_pdv_nao_coletivo set.
void TfrmMenu::carregaCaixaUsuario() {
    // The waiter-only flag is read first, because AtualizaRibbon hides the back-office tabs by it.
    caixaGarcom_ = LerBoolean("CKCAIXA_GARCOM", false);
    AtualizaRibbon();
    Projeto& p = ProjetoAtual();
    // Stays false, meaning shared tills, if the company's row gives no other value.
    bool naoColetivo = false;
    BuscaValorBoolean(naoColetivo, "select b_pdv_nao_coletivo from empresas where emp_001 = :emp", {p.iEmp}, "",
                      false, conexao);
    // The condition takes the computer name as a parameter, never quoted into the text.
    const std::string sql =
        " select c.id_caixa, c.data_abertura, c.hora_abertura,  u.usu_002 as usuario_caixa  from caixa c  join "
        "usuarios u on u.usu_001=c.id_usuario  where " +
        std::string(naoColetivo ? " c.terminal = :terminal " : " true ") +
        " and c.id_situacao=4 and c.id_empresa= :emp order by c.data_abertura desc, c.hora_abertura desc limit 1";
    // The values follow the order in which the names appear in the text. With separate tills they
    // are computer name and company; with shared tills :terminal is not in the text and the
    // company stands alone.
    VariantArray parametros;
    if (naoColetivo) parametros.push_back(NomeComputador());
    parametros.push_back(p.iEmp);
    if (AbreSQL(*qrAux1, sql, parametros)) {
        p.iIDCaixa = qrAux1->FieldByName("id_caixa").AsInteger();
        p.dCaixaDataAbertura = qrAux1->FieldByName("data_abertura").AsDateTime();
        p.dCaixaHoraAbertura = qrAux1->FieldByName("hora_abertura").AsDateTime();
        p.sUsuarioCaixa = qrAux1->FieldByName("usuario_caixa").AsString();
    } else {
        // Zero means no open till. The opening date and time keep their old values, but
        // TextosStatus does not look at them while the number is 0.
        p.iIDCaixa = 0;
        p.sUsuarioCaixa.clear();
    }
}

// Reads the module switches of this workstation again. The list is emptied first, since Disponivel
// takes the first match and an old value would hide the new one.
void TfrmMenu::verifica_modulo_sistema() {
    modulos_.clear();
    // Every key used as Modulo in MontaRibbon has to stand here. A switch missing from the
    // settings file counts as off.
    for (const char* k : {"CKPERMITEACESSOMESAECOMANDA", "CKPERMITEACESSOPDV", "CKPERMITEACESSODELIVERY",
                          "CKPERMITEACESSOFECHAMENTODECONTAS", "CKPERMITEACESSOMONITORPREPARO",
                          "CKPERMITEACESSOBALCAO", "CHECKBOX1", "CHECKBOX2"})
        modulos_.emplace_back(k, LerBoolean(k, false));
    AtualizaRibbon();
}

// Gives the texts in the order of the status bar's panels. The till comes from ProjetoAtual as
// carregaCaixaUsuario left it, so a till opened elsewhere shows only after that has run again.
std::vector<std::string> TfrmMenu::TextosStatus() const {
    const Projeto& p = ProjetoAtual();
    std::string caixa = "CAIXA FECHADO";
    // In the time form nn stands for the minutes, because mm already means the month.
    if (p.iIDCaixa != 0)
        caixa = Format("CAIXA ABERTO: (%d - %s) ABERTURA: %s %s",
                       {p.iIDCaixa, p.sUsuarioCaixa, FormatDateTime("dd/mm/yyyy", p.dCaixaDataAbertura),
                        FormatDateTime("hh:nn", p.dCaixaHoraAbertura)});
    return {p.sUsuario, "SERVIDOR: " + conexao.ServidorAtual(), "PC LOCAL: " + NomeComputador(), caixa, p.sEmp};
}

// Called by the timer and directly by FormShow. The place of a text in the list is the number of
// its panel.
void TfrmMenu::tmStatusTimer() {
    const auto textos = TextosStatus();
    for (size_t i = 0; i < textos.size(); ++i) StatusBar1->SetPanelText(int(i), QString::fromStdString(textos[i]));
}

// Collects the texts from the panels and does not compute them again, so the message shows just
// what the bar shows, even if the state has changed since the last refresh.
void TfrmMenu::StatusBar1DblClick() {
    std::string texto;
    for (int i = 0; i < StatusBar1->PanelCount(); ++i) texto += StatusBar1->PanelText(i).toStdString() + "\n";
    MessageBox(texto + "VERSÃO " + VersaoArquivo(""), "Informações", DialogIcon::Information);
}

// Closes the other visible top-level windows; the main window and the hidden ones are left alone.
// Each window gets a normal close request, which it may refuse.
void TfrmMenu::FechaTelasAbertas() {
    const QWidgetList janelas = QApplication::topLevelWidgets();
    const int total = int(janelas.size());
    for (int i = 0; i < total; ++i) {
        QWidget* w = janelas[i];
        if (w != this && w->isVisible() && w->isWindow()) w->close();
    }
}

// The folder is created before the file that goes into it. Keeping the path in arquivoCFG_ lets
// the later reads skip the fallback.
void TfrmMenu::AbreXMLCFG() {
    CriaDiretorio(ProgramFolder::File("CONF"));
    arquivoCFG_ = ArquivoConfiguracao();
    CriaArquivoConfiguracao(arquivoCFG_, VersaoArquivo(""));
}

// The ribbon can ask for settings before AbreXMLCFG has set arquivoCFG_; until then the path is
// worked out at each call. LerString does the same.
bool TfrmMenu::LerBoolean(const std::string& sNome, bool Default) {
    return LerLogicoExato(sNome, arquivoCFG_.empty() ? ArquivoConfiguracao() : arquivoCFG_, Default);
}

std::string TfrmMenu::LerString(const std::string& sNome, const std::string& Default) {
    return LerTextoExato(sNome, arquivoCFG_.empty() ? ArquivoConfiguracao() : arquivoCFG_, Default);
}

// The vantre:: is needed here and in the methods below: without it the name would find the member
// itself, and the call would not reach the free function.
void TfrmMenu::VerificaPermissaoAcesso(bool flag) { vantre::VerificaPermissaoAcesso(flag); }
bool TfrmMenu::ConfirmacaoSenha(const std::string& campo_permissao, int& id_usuario) {
    return vantre::ConfirmacaoSenha(campo_permissao, id_usuario);
}
void TfrmMenu::VerificaCaixaAberto() { vantre::VerificaCaixaAberto(); }

// Hands over a reader for the settings, so the stock check can ask for switches of this
// workstation; one that is not set counts as false.
void TfrmMenu::AvisaEsoqueMinimo(int id_material, const std::string& tipo_venda, double qtd_mov) {
    vantre::AvisaEsoqueMinimo(id_material, tipo_venda, qtd_mov,
                              [this](const std::string& chave) { return LerBoolean(chave, false); });
}
// The index is the screen's only argument, as with the ribbon's own report commands: 25 opens the
// same report as RELATÓRIO DE CONTAS À PAGAR.
void TfrmMenu::AbreFormRelatoriosVendas(int indice) { AbreTelaModal("TfrmRelatorioVendas", this, {indice}); }
void TfrmMenu::AbreFormRelatoriosEstoque(int indice) { AbreTelaModal("TfrmRelatorioEstoque", this, {indice}); }

// ---- The ribbon ----

void TfrmMenu::MontaRibbon() {
    // Only records a command that opens a screen; the buttons are made in the loop at the end of
    // the method. The order of these calls is therefore the order on the ribbon.
    auto tela = [this](std::string tab, std::string grupo, std::string caption, std::string classe,
                       VariantArray args = {}, std::string modulo = {}, bool grande = true, std::string menu = {}) {
        Comando c;
        c.Tab = std::move(tab);
        c.Grupo = std::move(grupo);
        c.Caption = std::move(caption);
        c.Classe = std::move(classe);
        c.Argumentos = std::move(args);
        c.Modulo = std::move(modulo);
        c.Grande = grande;
        c.Menu = std::move(menu);
        comandos_.push_back(std::move(c));
    };
    // Records a command that runs a function. Such a command has no class or module key, so any
    // condition has to come in oferecido; without one it is offered at all times.
    auto acao = [this](std::string tab, std::string grupo, std::string caption, std::function<void()> f,
                       std::function<bool()> oferecido = {}) {
        Comando c;
        c.Tab = std::move(tab);
        c.Grupo = std::move(grupo);
        c.Caption = std::move(caption);
        c.Acao = std::move(f);
        c.Oferecido = std::move(oferecido);
        comandos_.push_back(std::move(c));
    };
    const std::string V = "VENDAS";
    // MESA and COMANDA open the same screen and differ only in the argument, \"M\" or \"C\"; they
    // also share one module key.
    tela(V, V, "MESA", "TfrmControleMesa", {"M"}, "CKPERMITEACESSOMESAECOMANDA");
    tela(V, V, "COMANDA", "TfrmControleMesa", {"C"}, "CKPERMITEACESSOMESAECOMANDA");
    tela(V, V, "DELIVERY", "TfrmControleDelivery", {}, "CKPERMITEACESSODELIVERY");
    tela(V, V, "BALCÃO", "TfrmVendaBalcao", {}, "CKPERMITEACESSOBALCAO");
    tela(V, V, "PDV", "TfrmPDV", {}, "CKPERMITEACESSOPDV");
    tela(V, V, "TOUCH", "TfrmVendaTouch", {}, "CKPERMITEACESSOMESAECOMANDA");
    tela(V, V, "NFE", "TfrmControleNotaFiscalSaida", {0});
    tela(V, V, "FECHAMENTO DE CONTAS", "TfrmJuncaoefechamentocomanda", {}, "CKPERMITEACESSOFECHAMENTODECONTAS", false);
    tela(V, V, "MONITOR DE PREPARO", "TfrmMonitorpreparo", {1}, "CKPERMITEACESSOMONITORPREPARO", false);
    tela(V, V, "MONITOR DE ENTREGA", "TfrmMonitorpreparo", {2}, "CKPERMITEACESSOMONITORPREPARO", false);
    tela(V, V, "BLOQUEIO/DESBLOQUEIO COMANDA", "TfrmBloqueiocomanda", {}, "CHECKBOX1", false);
    // The first empty braces are the screen's arguments, the second the module key. With no key
    // the command shows whenever its screen is registered.
    tela(V, V, "RESUMO DA CASA", "TfrmResumodacasa", {}, {}, false);
    tela(V, V, "CANCELAR CUPOM", "TfrmReimpressaoCupom", {"C"}, {}, false);
    tela(V, V, "REIMPRIMIR CUPOM", "TfrmReimpressaoCupom", {"I"}, {}, false);
    tela(V, V, "CUPONS EMITIDOS", "TfrmConsVendaSAT", {}, {}, false);

    const std::string C = "CADASTROS";
    tela(C, "VENDAS", "PRODUTOS", "TfrmConsProduto", {0});
    tela(C, "VENDAS", "CATEGORIA", "TfrmConsCategoria", {}, {}, false);
    tela(C, "VENDAS", "INGREDIENTES", "TfrmConsComposicao", {}, {}, false);
    tela(C, "VENDAS", "OPCIONAIS", "TfrmConsOpcionais", {}, {}, false);
    tela(C, "VENDAS", "MESAS", "TfrmConsMesas", {}, "CHECKBOX2", false);
    tela(C, "VENDAS", "UNIDADES", "TfrmConsUnidade", {}, {}, false);
    tela(C, "VENDAS", "TARA", "TfrmConsTara", {}, {}, false);
    tela(C, "VENDAS", "COMANDA", "TfrmConsComanda", {}, "CHECKBOX2", false);
    // The same screen as PRODUTOS, opened with 1 instead of 0 and tied to a module key.
    tela(C, "VENDAS", "COMBO", "TfrmConsProduto", {1}, "CHECKBOX2", false);
    tela(C, "VENDAS", "BAIRRO", "TfrmConsBairro", {}, {}, false);
    tela(C, "FINANCEIRO", "CLIENTES", "TfrmConsCliente");
    tela(C, "FINANCEIRO", "FORNECEDORES", "TfrmConsFornecedor");
    tela(C, "FINANCEIRO", "FORMAS DE PAGAMENTO", "TfrmConsFormaPgto", {}, {}, false);
    tela(C, "FINANCEIRO", "CONTAS", "TfrmConsConta", {}, {}, false);
    tela(C, "FINANCEIRO", "CONTA CORRENTE", "TfrmConsContaCorrente", {}, {}, false);
    tela(C, "FINANCEIRO", "CONDIÇÕES DE PAGAMENTO", "TfrmConsCondicaoPagamento", {}, {}, false);
    tela(C, "SISTEMA", "USUÁRIOS", "TfrmConsUsuarios");
    // The last argument puts these three under one drop-down, which is made when the first of them
    // is reached.
    tela(C, "SISTEMA", "CIDADES", "TfrmConsCidade", {}, {}, true, "OUTROS CADASTROS");
    tela(C, "SISTEMA", "NCM", "TfrmConsIBPT", {}, {}, true, "OUTROS CADASTROS");
    tela(C, "SISTEMA", "SETOR DE ESTOQUE", "TfrmConsSetor", {}, {}, true, "OUTROS CADASTROS");

    const std::string E = "ESTOQUE";
    tela(E, E, "ESTOQUE ATUAL", "TfrmRelatorioEstoque", {0});
    tela(E, E, "MOVIMENTAÇÃO DE ESTOQUE", "TfrmMovimentoEstoque", {0, "M"});
    tela(E, E, "ESTOQUE MINIMO", "TfrmRelatorioEstoque", {6});
    tela(E, E, "REAJUSTE DE PREÇOS", "TfrmProdutoReajustePreco");
    tela(E, E, "NFE ENTRADA", "TfrmControleNotaFiscalEntrada");
    tela(E, E, "TRANSFERÊNCIA DE ESTOQUE", "TfrmTransferenciaestoque", {}, {}, false);
    tela(E, E, "AJUSTE ESTOQUE", "TfrmAjusteestoque", {}, {}, false);
    tela(E, E, "DEVOLUÇÃO VENDAS", "TfrmControleDevolucaoConsultaVenda", {}, {}, false);
    tela(E, E, "AJUSTE DE PRODUTOS", "TfrmAjusteproduto", {}, {}, false);

    const std::string X = "CAIXA ATUAL";
    tela(X, X, "CAIXA ATUAL", "TfrmCaixaStatus");
    tela(X, X, "ABERTURA DE CAIXA", "TfrmCaixaAberturaFechamento", {"A"});
    tela(X, X, "FECHAMENTO DE CAIXA", "TfrmCaixaAberturaFechamento", {"F"});
    tela(X, X, "ENTRADA  (SUPRIMENTO)", "TfrmCaixaLancaMovimento", {"E"});
    tela(X, X, "SANGRIA  (SAÍDA)", "TfrmCaixaLancaMovimento", {"S"});

    const std::string F = "FINANCEIRO";
    tela(F, F, "CONTAS A PAGAR", "TfrmControleContasPagar");
    tela(F, F, "CONTAS A RECEBER", "TfrmControleContasReceber");
    tela(F, F, "RELATÓRIO DE CONTAS À PAGAR", "TfrmRelatorioVendas", {25});
    tela(F, F, "RELATÓRIO DE CONTAS À RECEBER", "TfrmRelatorioVendas", {28});
    tela(F, F, "LANÇAMENTOS", "TfrmLancamentocontas");
    tela(F, F, "ENTRADA X SAÍDA", "TfrmAnalisefinanceira");

    const std::string R = "RELATÓRIOS";
    tela(R, R, "RESUMO FINANCEIRO", "TfrmRelatorioVendas", {19});
    tela(R, R, "RESUMO DE VENDAS", "TfrmRelatorioVendas", {1});
    tela(R, R, "SANGRIA E SUPRIMENTO", "TfrmRelatorioVendas", {21});
    tela(R, R, "PRODUTOS MAIS VENDIDOS", "TfrmRelatorioVendas", {0});
    tela(R, R, "PRODUTOS CANCELADOS", "TfrmRelatorioVendas", {2});
    tela(R, R, "HISTÓRICO DE PEDIDOS", "TfrmRelatorioHistoricoVendasCliente");
    tela(R, R, "MOVIMENTAÇÃO DE CREDITO DE CLIENTE", "TfrmRelatorioMovimentoContaCliente");
    tela(R, R, "TAXA E SERVIÇO", "TfrmRelatorioVendas", {4});
    // The entries of this drop-down are not in kIcones and so get the generic icon.
    tela(R, R, "CAIXINHA DOS GARÇONS", "TfrmRelatorioVendas", {12}, {}, true, "OUTROS RELATÓRIOS");
    tela(R, R, "CURVA ABC PAGAMENTOS", "TfrmRelatorioABCPagamentos", {}, {}, true, "OUTROS RELATÓRIOS");
    tela(R, R, "CURVA ABC", "TfrmRelatorioABC", {}, {}, true, "OUTROS RELATÓRIOS");
    tela(R, R, "ANIVERSARIANTES", "TfrmRelatorioAniversariantes");
    tela(R, R, "GERADOR DE RELATÓRIOS", "TfrmGerador");
    tela(R, R, "RELATÓRIOS CUSTOMIZADOS", "TfrmGeradorRelatoriosCustomizados");

    const std::string G = "GRÁFICO";
    tela(G, G, "FINANCEIRO ACUMULADO", "TfrmGraficoVendas", {5});
    tela(G, G, "20 PRODUTOS MAIS VENDIDOS", "TfrmGraficoVendas", {0});
    tela(G, G, "20 PRODUTOS MENOS VENDIDOS", "TfrmGraficoVendas", {1});
    tela(G, G, "20 MELHORES CLIENTES", "TfrmGraficoVendas", {2});
    tela(G, G, "LUCRO DE PRODUTOS VENDIDOS", "TfrmGraficoVendas", {3});

    const std::string S = "CONFIGURAÇÃO DO SISTEMA";
    // An action and not a plain screen, because the settings have to be loaded again once the
    // screen is closed. As Disponivel does not look at the class of an action, the registration
    // test is given here.
    acao(S, S, "CONFIGURAÇÃO PRINCIPAL",
         [this] {
             AbreTelaModal("TfrmConfiguracao", this, {-1});
             // The same three loads as in FormShow. The last two also refresh the ribbon, so
             // changed modules show without a restart.
             LoadConfiguracoes();
             carregaCaixaUsuario();
             verifica_modulo_sistema();
         },
         [] { return TelaRegistrada("TfrmConfiguracao"); });
    for (const auto& [caption, f] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"Toledo MGV6 - Itens", [] { ExportaArquivoBalanca("T"); }},
             {"Toledo MGV6 - Tara", [] { ExportaTara(); }},
             {"Filizola Smart - Itens", [] { ExportaArquivoBalanca("F"); }}}) {
        // The function is copied into the command, so it outlives the temporary list of this loop.
        acao(S, S, caption, f);
        // acao has no parameter for the drop-down, so it is set on the command just added; no
        // other command may be added in between.
        comandos_.back().Menu = "EXPORTAR BALANÇA";
    }
    acao(S, S, "BACKUP", [] {
        if (MessageBox("Confirma a execução da rotina de backup?", "Atenção", DialogIcon::Question,
                       DialogButtons::YesNo) == DialogResult::Yes)
            ExecutaBackup(true);
    });
    tela(S, S, "ENVIO DE DOCUMENTOS FISCAIS", "TfrmEnvioCFe");
    // Offered only while a support program is configured. The test runs at each refresh of the
    // ribbon, so a new setting shows after the configuration screen closes.
    acao(S, S, "SUPORTE REMOTO", [this] { SuporteRemoto(); }, [this] { return !ProgramaSuporte().empty(); });
    acao(S, S, "SAIR DO SISTEMA", [this] { close(); });

    acao("AJUDA", "SITE", "VÍDEOS", [] { ShowMessage("Em breve estaremos disponibilizando videos para vocês."); });
    acao("AJUDA", "SITE", "CONTATO",
         [] { ShowMessage(ProjetoAtual().sSiteDevSistema + " ou " + ProjetoAtual().sFoneDevSistema); });

    const QIcon padrao = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    // Looks an entry up by its full name. The default icon serves both for names not in the table
    // and as the fallback handed to IconeTema. It is captured by reference, which holds because
    // the function is used only inside this method.
    auto icone = [&padrao](const std::string& entrada) {
        for (const auto& [nome, tema] : kIcones)
            if (entrada == nome) return IconeTema(tema, padrao);
        return padrao;
    };
    // All tabs exist before the loop below, which adds the groups to them by name.
    for (const char* t : kTabs) dxRibbon1->AddTab(QString::fromUtf8(t), QString::fromUtf8(t));
    // The key needs the tab as well, since group names repeat: \"VENDAS/VENDAS\" and
    // \"CADASTROS/VENDAS\" are two groups.
    std::map<std::string, TRibbonGroup*> grupos;
    std::set<std::string> menus;
    for (const Comando& c : comandos_) {
        const std::string chave = c.Tab + "/" + c.Grupo;
        // A new key yields a null pointer in the map; through the reference the group made below
        // is stored there for the next commands.
        TRibbonGroup*& g = grupos[chave];
        if (!g)
            g = dxRibbon1->AddGroup(QString::fromStdString(c.Tab), QString::fromStdString("grp" + chave),
                                    QString::fromStdString(c.Grupo));
        const QString nome = QString::fromStdString(c.Nome());
        if (c.Menu.empty()) {
            g->AddButton(nome, QString::fromStdString(c.Caption), icone(c.Nome()), c.Grande);
        } else {
            const QString menu = QString::fromStdString(c.Tab + "/" + c.Menu);
            // insert reports true only for a name not seen before, so the drop-down is added once,
            // ahead of its first entry.
            if (menus.insert(menu.toStdString()).second)
                g->AddDropDown(menu, QString::fromStdString(c.Menu), icone(menu.toStdString()), true);
            g->AddMenuEntry(menu, nome, QString::fromStdString(c.Caption), icone(c.Nome()));
        }
        // The click handler keeps this pointer for the life of the window, so comandos_ must not
        // change after this loop.
        const Comando* cp = &c;
        dxRibbon1->OnClick(nome, [this, cp] { Executa(*cp); });
    }
    // With no modules loaded yet, this first pass hides the commands that need a module key.
    AtualizaRibbon();
}

// Tells whether a command is shown. An action answers for itself; a screen has to be registered
// and, if it names a module key, that key has to be on. MESA, for example, is hidden while
// CKPERMITEACESSOMESAECOMANDA is false, even with its screen registered.
bool TfrmMenu::Disponivel(const Comando& c) const {
    if (c.Acao) return !c.Oferecido || c.Oferecido();
    if (!TelaRegistrada(c.Classe)) return false;
    if (c.Modulo.empty()) return true;
    for (const auto& [chave, valor] : modulos_)
        if (chave == c.Modulo) return valor;
    // A key that is not in the list counts as off; this is also the case before
    // verifica_modulo_sistema has run.
    return false;
}

// Sets the whole ribbon anew from modulos_ and caixaGarcom_, so both must be up to date before the
// call. It shows as well as hides, and may be called any number of times.
void TfrmMenu::AtualizaRibbon() {
    std::map<std::string, bool> tabComEntrada;
    std::set<std::string> menusVisiveis;
    for (const Comando& c : comandos_) {
        const bool visivel = Disponivel(c);
        dxRibbon1->SetEntryVisible(QString::fromStdString(c.Nome()), visivel);
        if (visivel) {
            tabComEntrada[c.Tab] = true;
            if (!c.Menu.empty()) menusVisiveis.insert(c.Tab + "/" + c.Menu);
        }
        // Set again for each entry of a drop-down, from what has been found so far, so the last
        // one decides. With CIDADES hidden, NCM shown and SETOR DE ESTOQUE hidden, the results are
        // false, true, true, and OUTROS CADASTROS shows.
        if (!c.Menu.empty())
            dxRibbon1->SetEntryVisible(QString::fromStdString(c.Tab + "/" + c.Menu),
                                       menusVisiveis.count(c.Tab + "/" + c.Menu) > 0);
    }
    // Enabled or disabled apart from visibility: on a waiter-only workstation these commands can
    // still be seen but not used.
    for (const char* t : kComandosRetaguarda) dxRibbon1->SetEntryEnabled(QString::fromUtf8(t), !caixaGarcom_);
    for (const char* t : kTabs) {
        // A tab without a visible command is not in the map and reads as false, so it is hidden.
        bool visivel = tabComEntrada[t];
        // Only takes visibility away: a back-office tab without commands stays hidden on other
        // workstations too. The std::string makes this compare the text and not the two pointers.
        for (const char* r : kTabsRetaguarda)
            if (caixaGarcom_ && std::string(r) == t) visivel = false;
        dxRibbon1->SetTabVisible(QString::fromUtf8(t), visivel);
    }
}

// Runs a clicked command. An action takes precedence, and its class and arguments are not looked
// at.
void TfrmMenu::Executa(const Comando& c) {
    if (c.Acao) {
        c.Acao();
        return;
    }
    std::string classe = c.Classe;
    // The touch screen replaces the counter screen only if the setting asks for it and that screen
    // is registered; otherwise the normal one opens. The setting is read at each click, so a
    // change needs no restart.
    if (classe == "TfrmVendaBalcao" && LerBoolean("CKBALCAOMODOTOUCH", false) && TelaRegistrada("TfrmVendaBalcaoTouch"))
        classe = "TfrmVendaBalcaoTouch";
    AbreTelaModal(classe, this, c.Argumentos);
}

// Trimmed, so a setting of blanks counts as no program and hides the command. The read goes
// directly to LerTextoExato because LerString is not a const method.
std::string TfrmMenu::ProgramaSuporte() const {
    const std::string programa = LerTextoExato("PROGRAMASUPORTE", arquivoCFG_.empty() ? ArquivoConfiguracao() : arquivoCFG_, "");
    return Trim(programa);
}

// The tests run from left to right, so a start is tried only for a path that exists; all three
// failures give the same message. The program is started detached and keeps running when this one
// closes.
void TfrmMenu::SuporteRemoto() {
    const std::string programa = ProgramaSuporte();
    if (programa.empty() || !std::filesystem::exists(programa) ||
        !QProcess::startDetached(QString::fromStdString(programa), {})) {
        MessageBox("Aplicativo de suporte não encontrado no diretório do sistema!", "Atenção", DialogIcon::Information);
    }
}

}  // namespace vantre
