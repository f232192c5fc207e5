// The road from the program's entry to the connection: the installation file, the server file and
// its dialog, the connection's second try, the version check.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "TelasTeste.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "shell/db/ArquivoServidor.h"
#include "shell/menu/uMenu.h"
#include "shell/menu/uServidor.h"
#include "ui/tests/UiTestSupport.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// A port of 127.0.0.1 on which nothing listens.
std::string PortaFechada() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return std::to_string(ntohs(a.sin_port));
}

class Inicio : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        Sql("insert into log_versao (versao) values ('" + VersaoArquivo("") + "')");
    }
    // The server dialog filled with the test database.
    void PreencheServidor(TfrmServidor& t, const std::string& senha) {
        auto& db = PgTestDatabase::Instance();
        t.edServidor->setText("127.0.0.1");
        t.edPort->setText(QString::fromStdString(db.Port()));
        t.edUserName->setText(QString::fromStdString(db.User()));
        t.edPassword->setText(QString::fromStdString(senha));
        t.edDataBase->setText(QString::fromStdString(db.Name()));
    }
};

const char* const kFalha =
    "Houve um problema ao conectar-se ao banco de dados. Verifique:\n\n"
    " - Há conexão de rede e as configurações estão corretas\n"
    " - O servidor 127.0.0.1 está ligado e conectado à rede\n"
    " - O serviço de banco de dados (Postgres) está funcionando no servidor";

}  // namespace

TEST_F(Inicio, WithoutConfTheServerDialogAsksTestsAndStoresTheValuesAndTheNextStartConnectsAtOnce) {
    ASSERT_FALSE(pasta.Exists("CONF/SERVER.XML"));
    dialogs.OnModal("TfrmServidor", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmServidor>(s);
        EXPECT_FALSE(t.Confirmar());  // blank server
        EXPECT_EQ(dialogs.LastMessage(), "É necessário informar um Servidor.");
        PreencheServidor(t, "senha secreta");
        t.Testar();
        EXPECT_EQ(dialogs.LastMessage(), "Conexão realizada com sucesso");
        return t.Confirmar() ? 1 : 2;
    });
    {
        TfrmMenu menu;
        menu.FormCreate();
        EXPECT_TRUE(menu.conexao.Connected());
        EXPECT_EQ(menu.conexao.Database, PgTestDatabase::Instance().Name());
    }
    const std::string bruto = pasta.Read("CONF/SERVER.XML");
    EXPECT_EQ(bruto.find("senha secreta"), std::string::npos);
    DadosServidor d;
    ASSERT_TRUE(LerArquivoServidor(ArquivoServidor(), d));
    EXPECT_EQ(d.Servidor, "127.0.0.1");
    EXPECT_EQ(d.Senha, "senha secreta");
    EXPECT_TRUE(pasta.Exists("CONF/CONFIGURACAO.XML"));

    dialogs.Clear();
    TfrmMenu segundo;
    segundo.FormCreate();
    EXPECT_TRUE(segundo.conexao.Connected());
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();
}

// The server dialog as the program shows it: every field takes what the operator types, and the
// confirmation stores the typed values in CONF/SERVER.XML.
TEST_F(Inicio, TheServerDialogTakesTypingInEveryFieldAndStoresIt) {
    auto& db = PgTestDatabase::Instance();
    dialogs.OnModal("TfrmServidor", [&](ModalScreen& s) {
        return Real(s, [&](QWidget* w) {
            auto* t = qobject_cast<TfrmServidor*>(w);
            ASSERT_NE(t, nullptr);
            const std::pair<QLineEdit*, std::string> campos[] = {{t->edServidor, "127.0.0.1"},
                                                                 {t->edPort, db.Port()},
                                                                 {t->edUserName, db.User()},
                                                                 {t->edPassword, "senha digitada"},
                                                                 {t->edDataBase, db.Name()}};
            for (const auto& [campo, texto] : campos) {
                campo->setFocus();
                DigitaEm(campo, QString::fromStdString(texto));
                EXPECT_EQ(campo->text().toStdString(), texto) << campo->objectName().toStdString();
            }
            t->findChild<QPushButton*>("act_confirmar")->click();
        });
    });
    TfrmMenu menu;
    ASSERT_TRUE(menu.InformaServidor("Nenhum servidor do banco de dados foi informado nesta estação."));
    DadosServidor d;
    ASSERT_TRUE(LerArquivoServidor(ArquivoServidor(), d));
    EXPECT_EQ(d.Servidor, "127.0.0.1");
    EXPECT_EQ(d.Porta, db.Port());
    EXPECT_EQ(d.Usuario, db.User());
    EXPECT_EQ(d.Senha, "senha digitada");
    EXPECT_EQ(d.Banco, db.Name());
}

TEST_F(Inicio, AClosedPortShowsTheFailureBoxThenTheServerDialogAndTheStartEnds) {
    auto& db = PgTestDatabase::Instance();
    GravaArquivoServidor(ArquivoServidor(), {"127.0.0.1", db.User(), PortaFechada(), db.Name(), ""});
    TfrmMenu menu;
    menu.conexao.TempoLimiteConexao = 2;
    EXPECT_FALSE(menu.ConectaBanco());
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].Text, kFalha);
    EXPECT_EQ(dialogs.Shown()[0].Title, "ATENÇÃO");
    EXPECT_EQ(dialogs.Shown()[0].Icon, DialogIcon::Warning);
    EXPECT_EQ(dialogs.Shown()[1].Kind, "modal");
    EXPECT_EQ(dialogs.Shown()[1].Text, "TfrmServidor");
    EXPECT_FALSE(menu.FormShow());  // not connected: the program ends
}

TEST_F(Inicio, AFailedTestRaisesTheConnectionErrorAndKeepsTheDialog) {
    auto& db = PgTestDatabase::Instance();
    TConexao c;
    TfrmServidor t(nullptr, c);
    t.edServidor->setText("127.0.0.1");
    t.edPort->setText(QString::fromStdString(PortaFechada()));
    t.edUserName->setText(QString::fromStdString(db.User()));
    t.edDataBase->setText(QString::fromStdString(db.Name()));
    try {
        t.Testar();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Error: ", 0), 0u) << e.Message();
    }
    EXPECT_FALSE(c.Connected());
}

TEST_F(Inicio, TheServerTextIsResolvedOnlyWhenItHoldsNoDigit) {
    EXPECT_EQ(ServidorResolvido("localhost"), ObtemIP(NomeComputador()));
    for (const char* escrito : {"192.168.0.10", "SRV2", "10.0.0.1"}) EXPECT_EQ(ServidorResolvido(escrito), escrito);
    EXPECT_THROW(ServidorResolvido("servidor-que-nao-existe.invalid"), Exception);
}

TEST_F(Inicio, EmptyValuesTakeTheirDefaultsButTheUserHasNone) {
    struct Caso {
        const char* porta;
        const char* esperada;
    } casos[] = {{"", "5432"}, {"abc", "5432"}, {"5433", "5433"}, {" 6000 ", "6000"}};
    for (const Caso& c : casos) {
        TConexao con;
        AplicaDadosConexao(con, {"x", "", c.porta, "", ""}, "10.1.1.1");
        EXPECT_EQ(con.Port, c.esperada) << c.porta;
        EXPECT_EQ(con.UserName, "");  // never the server's superuser by default
        EXPECT_EQ(con.Database, "vantre");
        EXPECT_EQ(con.Password, Installation::SenhaPadraoBanco());
        EXPECT_EQ(con.Server, "10.1.1.1");
    }
}

TEST_F(Inicio, TheVersionCheckComparesTheNewestRowWithTheProgram) {
    auto& db = PgTestDatabase::Instance();
    GravaArquivoServidor(ArquivoServidor(), {"127.0.0.1", db.User(), db.Port(), db.Name(), ""});
    {
        TfrmMenu menu;
        EXPECT_TRUE(menu.ConectaBanco());
        EXPECT_TRUE(dialogs.Shown().empty());
    }
    Sql("insert into log_versao (versao, data_lancamento) values ('9.9.9', now() + interval '1 day')");
    TfrmMenu menu;
    EXPECT_TRUE(menu.ConectaBanco());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage(), "A versão do sistema é diferente da versão registrada no banco de dados!\n"
                                     "Versão do sistema: " + VersaoArquivo("") + "\nVersão do BD: 9.9.9");
}

// The user of the server file is required, and a role with power over the server is refused with
// the way out: in the server dialog, by its test, and at the start, where the server dialog follows.
TEST_F(Inicio, TheUserIsRequiredAndARoleWithPowerOverTheServerIsRefused) {
    auto& db = PgTestDatabase::Instance();
    {
        TConexao c;
        TfrmServidor t(nullptr, c);
        PreencheServidor(t, "");
        t.edUserName->setText("  ");
        EXPECT_FALSE(t.Confirmar());
        EXPECT_EQ(dialogs.LastMessage(), kMsgUsuarioServidor);
        dialogs.Clear();
        t.Testar();  // nothing is tried without a user
        EXPECT_EQ(dialogs.LastMessage(), kMsgUsuarioServidor);
        EXPECT_FALSE(c.Connected());
        t.edUserName->setText(QString::fromStdString(db.AdminUser()));
        try {
            t.Testar();
            ADD_FAILURE() << "the superuser connected";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().rfind("Error: O usuário do banco de dados \"" + db.AdminUser() +
                                            "\" tem poderes sobre o servidor (é superusuário)",
                                        0),
                      0u)
                << e.Message();
            EXPECT_NE(e.Message().find("\"vantre-setup banco\""), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(c.Connected());
    }
    struct Caso {
        const char* nome;
        std::string usuario;
        const char* trecho;
        size_t caixas;  // a cancelled server dialog asks again after the failure box
    } casos[] = {
        {"the superuser", db.AdminUser(), "tem poderes sobre o servidor", 2},
        {"no user", "", "CONF/SERVER.XML) não informa o usuário do banco de dados", 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        GravaArquivoServidor(ArquivoServidor(), {"127.0.0.1", c.usuario, db.Port(), db.Name(), ""});
        dialogs.Clear();
        TfrmMenu menu;
        EXPECT_FALSE(menu.ConectaBanco());
        EXPECT_FALSE(menu.conexao.Connected());
        ASSERT_EQ(dialogs.Shown().size(), c.caixas);
        EXPECT_NE(dialogs.Shown()[0].Text.find(c.trecho), std::string::npos) << dialogs.Shown()[0].Text;
        EXPECT_NE(dialogs.Shown()[0].Text.find("vantre-setup banco"), std::string::npos) << dialogs.Shown()[0].Text;
        EXPECT_EQ(dialogs.Shown()[0].Text.find("Houve um problema"), std::string::npos);
        EXPECT_EQ(dialogs.Shown()[1].Kind, "modal");
        EXPECT_EQ(dialogs.Shown()[1].Text, "TfrmServidor");
        EXPECT_FALSE(menu.FormShow());
    }
}

// A server file that cannot be read is said to be so, and kept aside under another name before the
// values confirmed in the server dialog are written; the next start connects with them.
TEST_F(Inicio, ADamagedServerFileIsToldAndKeptAsideBeforeANewOneIsWritten) {
    struct Caso {
        const char* nome;
        std::function<void()> danifica;
        const char* trecho;
    } casos[] = {
        {"garbage", [&] { pasta.Write("CONF/SERVER.XML", "<DATAPACKET \x01\x02 lixo"); }, "CONF/SERVER.XML"},
        {"empty", [&] { pasta.Write("CONF/SERVER.XML", ""); }, "está vazio"},
        {"a folder", [&] { std::filesystem::create_directories(pasta.File("CONF/SERVER.XML/x")); }, "o caminho é uma pasta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove_all(pasta.File("CONF"));
        std::filesystem::create_directories(pasta.File("CONF"));
        Installation::Create();
        c.danifica();
        DadosServidor lidos;
        EXPECT_FALSE(LerArquivoServidor(ArquivoServidor(), lidos));
        EXPECT_NE(lidos.Danificado.find(c.trecho), std::string::npos) << lidos.Danificado;
        dialogs.Clear();
        std::string motivo;
        dialogs.OnModal("TfrmServidor", [&](ModalScreen& s) {
            auto& t = TelaDe<TfrmServidor>(s);
            if (t.lbMotivo->isVisibleTo(&t)) motivo = t.lbMotivo->text().toStdString();
            PreencheServidor(t, "");
            return t.Confirmar() ? 1 : 2;
        });
        TfrmMenu menu;
        EXPECT_TRUE(menu.ConectaBanco());
        // The dialog itself says why it opened.
        EXPECT_NE(motivo.find("CONF/SERVER.XML estava danificado"), std::string::npos) << motivo;
        EXPECT_TRUE(menu.conexao.Connected());
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_NE(dialogs.Messages()[0].find("(CONF/SERVER.XML) está danificado ou não pode ser lido"), std::string::npos)
            << dialogs.Messages()[0];
        EXPECT_NE(dialogs.Messages()[0].find(c.trecho), std::string::npos) << dialogs.Messages()[0];
        std::vector<std::string> todos;
        for (const auto& e : std::filesystem::directory_iterator(pasta.File("CONF")))
            if (e.path().filename().string().rfind("SERVER.XML.danificado-", 0) == 0) todos.push_back(e.path().string());
        ASSERT_EQ(todos.size(), 1u);
        if (std::filesystem::is_regular_file(todos[0]) && std::string(c.nome) == "garbage") {
            EXPECT_EQ(pasta.Read("CONF/" + std::filesystem::path(todos[0]).filename().string()), "<DATAPACKET \x01\x02 lixo");
        }
        EXPECT_TRUE(LerArquivoServidor(ArquivoServidor(), lidos));
        EXPECT_EQ(lidos.Usuario, PgTestDatabase::Instance().User());
    }
}

TEST(InicioSemInstalacao, TheFirstWorkstationCreatesTheInstallationFileAnotherStops) {
    TempFolder pasta;
    ScriptedDialogs dialogs;
    {
        TfrmMenu menu;
        dialogs.Answer(DialogResult::No);
        EXPECT_FALSE(menu.VerificaArquivoInstalacao());
        EXPECT_FALSE(Installation::Exists());
        EXPECT_EQ(dialogs.Shown()[0].Default, DialogResult::No);
        EXPECT_NE(dialogs.LastMessage().find("CONF/INSTALACAO.INI e CONF/SERVER.XML"), std::string::npos);
    }
    TfrmMenu menu;
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(menu.VerificaArquivoInstalacao());
    EXPECT_TRUE(Installation::Exists());
    EXPECT_EQ(Installation::ChaveNegocio().size(), 32u);

    // A file in place of the folder CONF: the file cannot be created, which is said, and the start ends.
    std::filesystem::remove_all(pasta.File("CONF"));
    pasta.Write("CONF", "um arquivo no lugar da pasta");
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(menu.VerificaArquivoInstalacao());
    EXPECT_NE(dialogs.LastMessage().find("(CONF/INSTALACAO.INI) não pôde ser criado"), std::string::npos)
        << dialogs.LastMessage();
}

// Damaged installation files at the start: each gives its own clear box, nothing aborts, and no
// file is overwritten. CONFIGURACAO.XML that cannot be read leaves the program on its defaults;
// an INSTALACAO.INI that cannot be read, or that is not the one of SERVER.XML, says so; one that
// others may read becomes private.
TEST_F(Inicio, DamagedFilesAtTheStartGiveTheirOwnBoxAndNothingAborts) {
    auto& db = PgTestDatabase::Instance();
    GravaArquivoServidor(ArquivoServidor(), {"127.0.0.1", db.User(), db.Port(), db.Name(), ""});
    CriaArquivoConfiguracao(ArquivoConfiguracao(), VersaoArquivo(""));
    GravaLogicoXML("CKPERMITEACESSOBALCAO", true, ArquivoConfiguracao());
    const std::string bom = pasta.Read("CONF/CONFIGURACAO.XML");
    const std::string instalacao = pasta.Read("CONF/INSTALACAO.INI");

    struct Caso {
        const char* nome;
        const char* arquivo;  // under the program folder
        std::string conteudo;
        const char* trecho;  // of the box
        bool inicia;         // the installation check lets the start go on
    };
    const std::vector<Caso> casos = {
        {"CONFIGURACAO.XML truncado", "CONF/CONFIGURACAO.XML", bom.substr(0, bom.size() / 2), "não pôde ser lido", true},
        {"CONFIGURACAO.XML com lixo", "CONF/CONFIGURACAO.XML", std::string("\x01\xff garbage \x7f", 14), "não pôde ser lido",
         true},
        {"CONFIGURACAO.XML com DTD", "CONF/CONFIGURACAO.XML",
         "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + bom.substr(bom.find("<DATAPACKET")),
         "(DTD) não são aceitas", true},
        {"INSTALACAO.INI truncado", "CONF/INSTALACAO.INI", instalacao.substr(0, instalacao.size() / 2), "está danificado", false},
        {"INSTALACAO.INI com lixo", "CONF/INSTALACAO.INI", std::string("\x00\x01\x02 lixo \xfe", 10), "está danificado", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pasta.Write("CONF/CONFIGURACAO.XML", bom);
        pasta.Write("CONF/INSTALACAO.INI", instalacao);
        pasta.Write(c.arquivo, c.conteudo);
        dialogs.Clear();
        TfrmMenu menu;
        EXPECT_EQ(menu.VerificaArquivoInstalacao(), c.inicia);
        if (c.inicia) {
            menu.FormCreate();
            EXPECT_TRUE(menu.conexao.Connected());
            // The defaults stand in for the file, which stays as it was, even when written to.
            EXPECT_FALSE(menu.LerBoolean("CKPERMITEACESSOBALCAO", false));
            EXPECT_THROW(GravaLogicoXML("CKUTILIZAGAVETA", true, ArquivoConfiguracao()), Exception);
        }
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_NE(dialogs.Messages().front().find(c.trecho), std::string::npos) << dialogs.Messages().front();
        EXPECT_NE(dialogs.Messages().front().find(c.arquivo + 5), std::string::npos) << dialogs.Messages().front();
        EXPECT_EQ(pasta.Read(c.arquivo), c.conteudo);
    }

    // Another installation's file beside this SERVER.XML: the password cannot be read with its key.
    pasta.Write("CONF/CONFIGURACAO.XML", bom);
    // A password restored with a wrong key reads as noise only most of the time: take a key that makes it so
    // (with a readable one the test server, which trusts every password, would just connect).
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        std::filesystem::remove(Installation::FilePath());
        Installation::Create();
        DadosServidor lidos;
        ASSERT_TRUE(LerArquivoServidor(ArquivoServidor(), lidos));
        if (lidos.SenhaIlegivel) break;
    }
    dialogs.Clear();
    {
        TfrmMenu menu;
        EXPECT_TRUE(menu.VerificaArquivoInstalacao());
        EXPECT_FALSE(menu.ConectaBanco());
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_NE(dialogs.Messages().front().find("não pôde ser lida com a chave de embaralhamento"), std::string::npos)
            << dialogs.Messages().front();
        EXPECT_EQ(dialogs.Messages().front().find("está ligado"), std::string::npos);
    }

    // Readable by others: made private again, with no box.
    chmod(Installation::FilePath().c_str(), 0644);
    dialogs.Clear();
    TfrmMenu menu;
    EXPECT_TRUE(menu.VerificaArquivoInstalacao());
    struct stat st {};
    ASSERT_EQ(stat(Installation::FilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(dialogs.Messages().empty());
}
