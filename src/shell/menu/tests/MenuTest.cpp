// The main window after the connection: login, company row, cash register shift, status bar,
// the ribbon's modules and back office, the justification prompt; and the whole start offscreen.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "TelasTeste.h"
#include "base/ProtectedValue.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "shell/access/uLogin.h"
#include "shell/db/ArquivoServidor.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uMemo.h"
#include "shell/menu/uMenu.h"
#include "ui/Ribbon.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Prepares a database with one company, an administrator and a plain user, plus a server file that
// points to it, so that FormCreate connects without asking for anything. Tests that skip the login
// fill ProjetoAtual() themselves.
class Menu : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        // The newest version row has to equal the program's version; otherwise connecting shows a
        // version warning, and the tests that expect no message would fail.
        Sql("insert into log_versao (versao) values ('" + VersaoArquivo("") + "')");
        Sql("insert into estados (est_001, est_002, est_003) values (26, 'São Paulo', 'SP')");
        Sql("insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'São Paulo', '3550308', 26)");
        CriaEmpresa(1, "RESTAURANTE UM");
        CriaUsuario(1, "ADMINISTRADOR", "ADMIN", "adm#2026", "b_adm = true");
        CriaUsuario(2, "MARIA", "maria", "m1");
        auto& db = PgTestDatabase::Instance();
        GravaArquivoServidor(ArquivoServidor(), {"127.0.0.1", db.User(), db.Port(), db.Name(), ""});
        // Screens of other folders, as their issues will register them.
        for (const char* c : {"TfrmControleMesa", "TfrmPDV", "TfrmConsCliente", "TfrmCaixaStatus", "TfrmReimpressaoCupom"})
            RegistraTela(c, [](QWidget* o, const VariantArray&) { return std::make_unique<QDialog>(o); });
        // Adds the real shell screens next to the plain QDialog substitutes, so the ribbon and
        // AbreForm find both kinds.
        RegistraTelasShell();
    }
    // Writes one boolean into the workstation's configuration file, after making sure that the
    // file exists. Tests call it several times in a row and count on the earlier keys staying in
    // place.
    void Chave(const char* nome, bool valor) {
        CriaArquivoConfiguracao(ArquivoConfiguracao(), VersaoArquivo(""));
        GravaLogicoXML(nome, valor, ArquivoConfiguracao());
    }
};

}  // namespace

TEST_F(Menu, TheStatusBarShowsTheShiftFoundAndAClosedOne) {
    TfrmMenu menu;
    menu.FormCreate();
    // No login runs in this test, so the company and the operator that the status bar shows are
    // set by hand.
    ProjetoAtual().iEmp = 1;
    ProjetoAtual().sEmp = "RESTAURANTE UM";
    ProjetoAtual().sUsuario = "ADMINISTRADOR";
    menu.carregaCaixaUsuario();
    menu.tmStatusTimer();
    EXPECT_EQ(menu.TextosStatus()[3], "CAIXA FECHADO");
    // The shift belongs to user 2 and to another terminal. It is still found, because the company
    // is not marked b_pdv_nao_coletivo.
    Sql("insert into caixa (id_caixa, id_empresa, data_abertura, hora_abertura, id_usuario, terminal) "
        "values (12, 1, '2026-12-14', '08:05:31', 2, 'OUTRO-PC')");
    // The order matters: the first call looks up the shift, the second brings the status texts up
    // to date with it.
    menu.carregaCaixaUsuario();
    menu.tmStatusTimer();
    const auto textos = menu.TextosStatus();
    // The first text is the logged-in operator, while the shift text names its own user, MARIA.
    // The opening time 08:05:31 is shown without its seconds, as 08:05.
    EXPECT_EQ(textos, (std::vector<std::string>{"ADMINISTRADOR", "SERVIDOR: " + menu.conexao.ServidorAtual(),
                                                "PC LOCAL: " + NomeComputador(),
                                                "CAIXA ABERTO: (12 - MARIA) ABERTURA: 14/12/2026 08:05",
                                                "RESTAURANTE UM"}));
    // The double click shows the five texts one per line and adds the version as a sixth line.
    menu.StatusBar1DblClick();
    EXPECT_EQ(dialogs.LastMessage(), textos[0] + "\n" + textos[1] + "\n" + textos[2] + "\n" + textos[3] + "\n" +
                                         textos[4] + "\nVERSÃO " + VersaoArquivo(""));
    EXPECT_EQ(dialogs.Shown().back().Title, "Informações");
}

TEST_F(Menu, ANonCollectiveCompanyFindsOnlyTheShiftOfThisWorkstation) {
    Sql("update empresas set b_pdv_nao_coletivo = true");
    // Shift 3 is open in the same company but on another terminal, so the lookup must pass over it
    // and leave iIDCaixa at 0.
    Sql("insert into caixa (id_caixa, id_empresa, id_usuario, terminal) values (3, 1, 2, 'OUTRO-PC')");
    TfrmMenu menu;
    menu.FormCreate();
    ProjetoAtual().iEmp = 1;
    menu.carregaCaixaUsuario();
    EXPECT_EQ(ProjetoAtual().iIDCaixa, 0);
    // Shift 4 differs from shift 3 only in its number and terminal, so finding it proves that the
    // terminal decides. The computer name is bound as a parameter, which spares quoting it in the
    // SQL text.
    ExecutaSQLParametros("insert into caixa (id_caixa, id_empresa, id_usuario, terminal) values (4, 1, 2, :t)",
                         VariantArray{NomeComputador()});
    menu.carregaCaixaUsuario();
    EXPECT_EQ(ProjetoAtual().iIDCaixa, 4);
    EXPECT_EQ(ProjetoAtual().sUsuarioCaixa, "MARIA");
}

TEST_F(Menu, TheRibbonOffersRegisteredScreensOfTheWorkstationsModulesAndHidesTheBackOfficeOfAWaiter) {
    TfrmMenu menu;
    menu.FormCreate();
    // Written after FormCreate, so the module check has to see the file as it is now and not as it
    // was at start-up.
    Chave("CKPERMITEACESSOPDV", true);
    menu.verifica_modulo_sistema();
    // A reference to the ribbon, so the checks after later refreshes see its current state.
    TRibbon& r = *menu.dxRibbon1;
    EXPECT_TRUE(r.IsEntryVisible("VENDAS/PDV"));
    EXPECT_FALSE(r.IsEntryVisible("VENDAS/MESA"));          // registered, its module off
    EXPECT_FALSE(r.IsEntryVisible("VENDAS/DELIVERY"));      // module off and no screen
    EXPECT_FALSE(r.IsEntryVisible("CADASTROS/PRODUTOS"));   // no screen yet
    EXPECT_TRUE(r.IsEntryVisible("CADASTROS/CLIENTES"));
    EXPECT_TRUE(r.IsEntryVisible("CADASTROS/CIDADES"));
    EXPECT_TRUE(r.IsTabVisible("CADASTROS"));
    EXPECT_TRUE(r.IsTabVisible("CAIXA ATUAL"));
    EXPECT_FALSE(r.IsTabVisible("GRÁFICO"));                // nothing in it yet
    EXPECT_FALSE(r.IsEntryVisible("CONFIGURAÇÃO DO SISTEMA/SUPORTE REMOTO"));
    EXPECT_TRUE(r.IsEntryVisible("CONFIGURAÇÃO DO SISTEMA/SAIR DO SISTEMA"));
    EXPECT_TRUE(r.IsEntryEnabled("VENDAS/REIMPRIMIR CUPOM"));

    // Two changes are tested together: the table module brings its entries in, and the waiter
    // setting takes the back office away while the sales tab stays.
    Chave("CKPERMITEACESSOMESAECOMANDA", true);
    Chave("CKCAIXA_GARCOM", true);
    menu.carregaCaixaUsuario();
    menu.verifica_modulo_sistema();
    EXPECT_TRUE(r.IsEntryVisible("VENDAS/MESA"));
    EXPECT_TRUE(r.IsEntryVisible("VENDAS/COMANDA"));
    for (const char* t : {"CADASTROS", "ESTOQUE", "CAIXA ATUAL", "FINANCEIRO", "RELATÓRIOS", "GRÁFICO"})
        EXPECT_FALSE(r.IsTabVisible(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(r.IsTabVisible("VENDAS"));
    EXPECT_FALSE(r.IsEntryEnabled("VENDAS/REIMPRIMIR CUPOM"));

    // Only carregaCaixaUsuario runs after this change, which shows that it applies the waiter
    // setting by itself, without verifica_modulo_sistema.
    Chave("CKCAIXA_GARCOM", false);
    menu.carregaCaixaUsuario();
    EXPECT_TRUE(r.IsTabVisible("CADASTROS"));
    EXPECT_TRUE(r.IsEntryEnabled("VENDAS/REIMPRIMIR CUPOM"));
}

TEST_F(Menu, TheHelpEntriesShowTheirTexts) {
    TfrmMenu menu;
    menu.FormCreate();
    // An entry is addressed by its tab, a slash and its caption. ASSERT stops the test if the
    // click fails, so the next check does not read the wrong message.
    ASSERT_TRUE(menu.dxRibbon1->Click("AJUDA/CONTATO"));
    EXPECT_EQ(dialogs.LastMessage(), " ou ");
    ASSERT_TRUE(menu.dxRibbon1->Click("AJUDA/VÍDEOS"));
    EXPECT_EQ(dialogs.LastMessage(), "Em breve estaremos disponibilizando videos para vocês.");
}

TEST_F(Menu, TheCompanyRowGivesThePlainSmtpPasswordAndTheWorkstationItsCardPaymentSettings) {
    // The password is stored in its protected form, so the plain text expected below can only come
    // from LoadConfiguracoes restoring it.
    ExecutaSQLParametros("update empresas set servidorsmtp = 'smtp.exemplo.com', usuariosmtp = 'a@b.c', "
                         "senhasmtp = :s, portasmtp = '587', tlssmtp = 'S', sslsmtp = 'N'",
                         VariantArray{ProtegeValor("smtp-secreta")});
    TfrmMenu menu;
    menu.FormCreate();
    // The card payment values go into the workstation's file, not the company row; a single
    // LoadConfiguracoes has to gather both sources.
    GravaTextoXML("TEF_REQ", "/tef/req", menu.ArquivoCFG());
    GravaNumeroXML("TEF_TIPO", 3, menu.ArquivoCFG());
    ProjetoAtual().iEmp = 1;
    menu.LoadConfiguracoes();
    // Refers to the shared project object, so the second load further down is seen through p
    // without fetching it again.
    const Projeto& p = ProjetoAtual();
    EXPECT_EQ(p.emailPass, "smtp-secreta");
    EXPECT_EQ(p.emailSmtp, "smtp.exemplo.com");
    EXPECT_EQ(p.emailtls, "S");
    EXPECT_EQ(p.sEmpFantasia, "RESTAURANTE UM");
    EXPECT_EQ(p.dTEF_REQ, "/tef/req");
    EXPECT_EQ(p.dTEF_TIPO, 3);

    // This stored value cannot be restored. The load must then leave the password empty and name
    // the installation file in a message, instead of passing the stored text on as a password.
    Sql("update empresas set senhasmtp = 'ENC:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'");
    menu.LoadConfiguracoes();
    EXPECT_EQ(p.emailPass, "");  // never the stored form
    EXPECT_NE(dialogs.LastMessage().find("CONF/INSTALACAO.INI"), std::string::npos);
}

TEST_F(Menu, TheJustificationPromptReturnsTheConfirmedLinesAndNothingWhenCancelled) {
    // Starts non-empty to show that a cancelled prompt clears the caller's text; an old
    // justification cannot pass for a new one.
    std::string texto = "antes";
    SolicitaJustificativa("Cancelamento", "Venda", "Venda 10", texto);
    EXPECT_EQ(texto, "");
    dialogs.OnModal("TfrmMemo", [this](ModalScreen& s) {
        auto& t = TelaDe<TfrmMemo>(s);
        EXPECT_EQ(t.windowTitle().toStdString(), "Cancelamento");
        EXPECT_EQ(t.edTitulo->text().toStdString(), "Venda 10");
        // Three blanks count as 0 characters and are refused on confirmation, so blanks alone do
        // not make a justification.
        t.Memo1->setPlainText("   ");
        EXPECT_EQ(t.lbNumCaracteres->text().toStdString(), "0 Caracter(es)");
        EXPECT_FALSE(t.btConfirmaClick());
        EXPECT_EQ(dialogs.LastMessage(), "É necessário informar uma justificativa.");
        t.Memo1->setPlainText("cliente desistiu\nerro de digitação");
        return t.btConfirmaClick() ? 1 : 2;
    });
    SolicitaJustificativa("Cancelamento", "Venda", "Venda 10", texto);
    EXPECT_EQ(texto, "cliente desistiu\nerro de digitação");
}

// The real main window, offscreen: the whole start-up, the login of the administrator, the ribbon
// saved as a picture for a person to look at (build folder, artifacts/shell/ribbon.png).
TEST_F(Menu, TheProgramStartsLogsInAndShowsTheRibbon) {
    Chave("CKPERMITEACESSOPDV", true);
    Chave("CKPERMITEACESSOMESAECOMANDA", true);
    QElapsedTimer relogio;
    // Stays at -1 if the login screen never opens, which the check for at least 0 below would
    // reveal.
    qint64 ateLogin = -1;
    dialogs.OnModal("TfrmLogin", [&](ModalScreen& s) {
        // Taken on entry, so filling in the login fields does not count as start-up time.
        ateLogin = relogio.elapsed();
        auto& t = TelaDe<TfrmLogin>(s);
        t.FormShow();
        // The user was created with the login ADMIN; typing it in lower case checks that the name
        // is matched regardless of case.
        t.edUsuario->setText("admin");
        t.edSenha->setText("adm#2026");
        return t.btnEntrarClick() ? 1 : 2;
    });
    // Started before the window is constructed, so building it is part of the measured time.
    relogio.start();
    TfrmMenu menu;
    ASSERT_TRUE(menu.Inicia()) << dialogs.LastMessage();
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    EXPECT_GE(ateLogin, 0);
    EXPECT_LT(ateLogin, 1000) << "start-up to the login screen";
    RecordProperty("startup_to_login_ms", int(ateLogin));
    std::printf("start-up to the login screen: %lld ms\n", static_cast<long long>(ateLogin));
    EXPECT_EQ(ProjetoAtual().iEmp, 1);
    EXPECT_EQ(ProjetoAtual().sUsuario, "ADMINISTRADOR");
    EXPECT_EQ(menu.dxRibbon1->ActiveTabName().toStdString(), "VENDAS");
    EXPECT_TRUE(menu.dxRibbon1->IsEntryVisible("VENDAS/PDV"));
    EXPECT_EQ(menu.windowTitle().toStdString(), "VANTRE");
    EXPECT_EQ(menu.cabecalho, ProjetoAtual().sInfoDevSistema1);

    menu.resize(1280, 720);
    menu.show();
    // Lets pending layout and paint events run before the window is grabbed for the picture.
    QApplication::processEvents();
    // The variable must be set for the run: when it is missing the path becomes /artifacts/shell,
    // at the root of the file system.
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/shell";
    QDir().mkpath(pasta);
    EXPECT_TRUE(menu.grab().save(pasta + "/ribbon.png"));

    ASSERT_TRUE(menu.dxRibbon1->Click("CONFIGURAÇÃO DO SISTEMA/SAIR DO SISTEMA"));
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(Menu, ALoginThatIsNotConfirmedEndsTheStart) {
    TfrmMenu menu;
    EXPECT_FALSE(menu.Inicia());  // the login screen closed with "Fechar"
    // The login is the last thing shown, so the start ends without a further box.
    EXPECT_EQ(dialogs.Shown().back().Text, "TfrmLogin");
    EXPECT_EQ(ProjetoAtual().iUsuario, 0);
}

TEST_F(Menu, TheCounterSaleOpensItsTouchFormWhenTheWorkstationAsksAndSupportNeedsItsProgram) {
    // The two counter sale forms are registered here and not in the fixture; without them the
    // ribbon entry would have no screen to open.
    for (const char* c : {"TfrmVendaBalcao", "TfrmVendaBalcaoTouch"})
        RegistraTela(c, [](QWidget* o, const VariantArray&) { return std::make_unique<QDialog>(o); });
    Chave("CKPERMITEACESSOBALCAO", true);
    TfrmMenu menu;
    menu.FormCreate();
    menu.verifica_modulo_sistema();
    ASSERT_TRUE(menu.dxRibbon1->Click("VENDAS/BALCÃO"));
    EXPECT_EQ(dialogs.Shown().back().Text, "TfrmVendaBalcao");
    // The ribbon is not refreshed after this change, so the second click proves that the form is
    // chosen at the moment of the click.
    Chave("CKBALCAOMODOTOUCH", true);
    ASSERT_TRUE(menu.dxRibbon1->Click("VENDAS/BALCÃO"));
    EXPECT_EQ(dialogs.Shown().back().Text, "TfrmVendaBalcaoTouch");

    EXPECT_FALSE(menu.dxRibbon1->IsEntryVisible("CONFIGURAÇÃO DO SISTEMA/SUPORTE REMOTO"));
    // The path points into the test folder, where this test creates no such program. Having a path
    // is enough to show the entry; the missing program is reported only on the click.
    GravaTextoXML("PROGRAMASUPORTE", pasta.File("Suporte/suporte"), menu.ArquivoCFG());
    menu.AtualizaRibbon();
    ASSERT_TRUE(menu.dxRibbon1->Click("CONFIGURAÇÃO DO SISTEMA/SUPORTE REMOTO"));
    EXPECT_EQ(dialogs.LastMessage(), "Aplicativo de suporte não encontrado no diretório do sistema!");
}

TEST_F(Menu, AbreFormBringsAnOpenScreenForwardAndReportsAnUnknownOne) {
    QWidget* tela = nullptr;
    AbreForm("TfrmConsCidade", tela, "frmCidades");
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(ProcuraForm("TfrmConsCidade", "frmCidades"), tela);
    QWidget* outra = nullptr;
    // The second call starts from an empty pointer and must receive the screen already open under
    // the same class and name, not a second instance.
    AbreForm("TfrmConsCidade", outra, "frmCidades");
    EXPECT_EQ(outra, tela);
    tela->close();
    QApplication::processEvents();

    QWidget* nenhuma = nullptr;
    // An unknown name is first reported in a box and then ends in EAbort; the caller's pointer
    // stays null.
    EXPECT_THROW(AbreForm("TfrmNaoExiste", nenhuma, ""), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "ERROR: Exception - Tela não disponível: TfrmNaoExiste");
    EXPECT_EQ(nenhuma, nullptr);

    QLineEdit a, b;
    HabilitaControles({&a, &b}, false);
    // The check fails if either field is still enabled, so both must have been switched off by the
    // one call.
    EXPECT_FALSE(a.isEnabled() || b.isEnabled());
}
