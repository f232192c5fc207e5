// What a new user meets first, under the real windows offscreen: the main window's start-up and
// login, the cash shift opened, a counter sale, a supply and a withdrawal, the cash status, the
// shift closed with its note, the demo report run from the ribbon; the login and every supervisor
// box answered with Enter alone. The messages the operator is shown on these roads, and on a wrong
// database password, a stopped server and a deadlock, are Portuguese; so are Qt's own dialogs.
// Screenshots of the login, the ribbon, the cash status and the report designer are kept as
// artefacts in the build folder (artifacts/app).

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "BalcaoTeste.h"
#include "ui/tests/UiTestSupport.h"
#include "app/TelasPrograma.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/access/uLogin.h"
#include "shell/db/ArquivoServidor.h"
#include "shell/forms/Telas.h"
#include "shell/gerador/uGerador.h"
#include "shell/gerador/uGeradorDesigner.h"
#include "shell/gerador/udtmGerador.h"
#include "shell/menu/uMenu.h"
#include "shell/menu/uServidor.h"
#include "support/CupsTestServer.h"
#include "support/PgRecusaSenha.h"
#include "ui/EventBoundary.h"
#include "ui/Ribbon.h"
#include "ui/Traducoes.h"

namespace vantre::test {
namespace {

// The words of the server, of libpq and of Qt that must never reach the operator.
bool TemTextoIngles(const std::string& m) {
    for (const char* t : {"ERROR", "Error:  ", "FATAL", "failed", "refused", "does not exist", "password", "deadlock",
                          "could not", "server", "syntax", "violates", "duplicate", "denied", "connection", "relation",
                          "invalid", "Cancel"})
        if (m.find(t) != std::string::npos) return true;
    return false;
}

std::string Artefato(const std::string& nome) {
    const char* bin = std::getenv("VANTRE_BINARY_DIR");
    const std::filesystem::path pasta = std::filesystem::path(bin ? bin : ".") / "artifacts" / "app";
    std::filesystem::create_directories(pasta);
    return (pasta / nome).string();
}

class PrimeiroUsoTest : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        static const bool registradas = (RegistraTelasPrograma(), true);
        (void)registradas;
        InstalaTraducoesQt();
        // The workstation's clock is the server's: the screens' "today" is the day the rows are written.
        Clock::Reset();
        // A workstation as scripts/run.sh leaves it: no shift open, the counter sale offered, the
        // cash register's receipt printer a queue that keeps every job.
        Sql("delete from caixa; insert into log_versao (versao) values ('" + VersaoArquivo("") + "')");
        Sql("update usuarios set b_acesso_abertura_caixa = true, b_acesso_mov_caixa = true, b_acesso_caixa = true,"
            " b_permite_acesso_gerador_relatorio = true where usu_001 = 2");
        Sql("update usuarios set b_acesso_caixa = true where usu_001 = 1");
        ProjetoAtual() = Projeto{};
        auto& cups = CupsTestServer::Instance();
        GravaTextoXML("PORTA", "RAW:" + cups.Queue(), ArquivoConfigImpressoraPOS("CAIXA"));
        GravaTextoXML("CAMIMPCAIXA", cups.Queue(), ArquivoConfiguracao());
        GravaLogicoXML("CKPERMITEACESSOBALCAO", true, ArquivoConfiguracao());
        inicioImpressao = cups.Output().size();
        // The demo's report, as the demo data installs it.
        std::ifstream f(std::filesystem::path(std::getenv("VANTRE_SOURCE_DIR")) / "db/demo/50_relatorios.sql");
        std::stringstream sql;
        sql << f.rdbuf();
        Sql(sql.str());
        // The program's server file: the test database over TCP.
        auto& db = PgTestDatabase::Instance();
        DadosServidor d;
        d.Servidor = "127.0.0.1";
        d.Porta = db.Port();
        d.Usuario = db.User();
        d.Banco = db.Name();
        d.Senha = "teste";
        GravaArquivoServidor(ArquivoServidor(), d);
    }

    // The supervisor box, for real: login, Enter, password, Enter lands on "Confirma", Enter.
    void SupervisorReal(const char* login, const char* senha) {
        dialogs.OnModal("TfrmConfirmacaoSenha", [this, login, senha](ModalScreen& s) {
            return Real(s, [this, login, senha](QWidget* w) {
                auto* t = qobject_cast<TfrmConfirmacaoSenha*>(w);
                ASSERT_NE(t, nullptr);
                ASSERT_EQ(Foco(), t->edUsuario);
                Digita(login);
                Tecla(Qt::Key_Return);
                ASSERT_EQ(Foco(), t->edSenha);
                Digita(senha);
                Tecla(Qt::Key_Return);
                ASSERT_EQ(Foco(), t->btConfirma) << "the password's Enter must land on \"Confirma\"";
                Tecla(Qt::Key_Return);
                ++supervisores;
            });
        });
    }

    // The shift's opening or closing screen, behind its supervisor box: the cash, Enter to the note,
    // the note, Tab out of it, Enter to "Confirma", Enter.
    void AberturaOuFechamento(const char* dinheiro, const char* nota) {
        SupervisorReal("gerente", "g2");
        dialogs.OnModal("TfrmCaixaAberturaFechamento", [dinheiro, nota](ModalScreen& s) {
            return Real(s, [dinheiro, nota](QWidget*) {
                ASSERT_EQ(Foco()->objectName(), "edValorDinheiro");
                Digita(QString::fromUtf8(dinheiro));
                EnterAte("mmObservacao");
                Digita(QString::fromUtf8(nota));
                Tecla(Qt::Key_Tab);
                EnterAte("btnConfirma");
                Tecla(Qt::Key_Return);
            });
        });
    }

    // What the printer's queue has written since the test began, once it holds `trecho` (bounded wait:
    // the queue works on its own).
    std::string Impresso(const std::string& trecho) const {
        std::string saida;
        for (int i = 0; i < 100; ++i) {
            saida = CupsTestServer::Instance().Output().substr(inicioImpressao);
            if (saida.find(trecho) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return saida;
    }

    size_t inicioImpressao = 0;
    int supervisores = 0;
};

TEST_F(PrimeiroUsoTest, DoLoginAoFechamentoDoCaixaComOTeclado) {
    TfrmMenu menu;
    // 1. The login: user, Enter, password, Enter lands on "Entrar", Enter.
    dialogs.OnModal("TfrmLogin", [](ModalScreen& s) {
        return Real(s, [](QWidget* w) {
            auto* t = qobject_cast<TfrmLogin*>(w);
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(Foco(), t->edUsuario);
            Digita("ana");
            Tecla(Qt::Key_Return);
            ASSERT_EQ(Foco(), t->edSenha);
            Digita("a1");
            t->grab().save(QString::fromStdString(Artefato("login.png")));
            Tecla(Qt::Key_Return);
            ASSERT_EQ(Foco(), t->btnEntrar);
            Tecla(Qt::Key_Return);
        });
    });
    ASSERT_TRUE(menu.Inicia()) << dialogs.LastMessage();
    EXPECT_EQ(ProjetoAtual().iUsuario, 1);
    QTest::qWait(50);
    menu.grab().save(QString::fromStdString(Artefato("ribbon.png")));

    // 2. The shift opened: the float, a note, Tab to "Confirma", Enter.
    AberturaOuFechamento("100,00", "Abertura da noite");
    ASSERT_TRUE(menu.dxRibbon1->Click("CAIXA ATUAL/ABERTURA DE CAIXA"));
    ASSERT_GT(ProjetoAtual().iIDCaixa, 0) << dialogs.LastMessage();
    EXPECT_EQ(Valor("select valor_inicial from caixa where id_situacao = 4"), 100.0);

    // 3. A counter sale: the product's code, Enter through its line, F6, Enter to "Confirma".
    dialogs.OnModal("TfrmVendaBalcao", [this](ModalScreen& s) {
        return Real(s, [this](QWidget*) {
            Digita("789");
            for (int i = 0; i < 6 && Inteiro("select count(*) from vendaitem") < 1; ++i) Tecla(Qt::Key_Return);
            ASSERT_EQ(Inteiro("select count(*) from vendaitem"), 1) << dialogs.LastMessage();
            dialogs.OnModal("TfrmPDVFechamento", [](ModalScreen& f) {
                return Real(f, [](QWidget*) {
                    EnterAte("btConfirma");
                    Tecla(Qt::Key_Return);
                });
            });
            Tecla(Qt::Key_F6);
            Tecla(Qt::Key_Escape);
        });
    });
    ASSERT_TRUE(menu.dxRibbon1->Click("VENDAS/BALCÃO"));
    EXPECT_EQ(Inteiro("select count(*) from venda where sit_001 = 1"), 1) << dialogs.LastMessage();

    // 4. A supply and a withdrawal, each confirmed by a supervisor when it opens and again when it is written.
    for (const auto& [entrada, valor, motivo] :
         {std::tuple<const char*, const char*, const char*>{"CAIXA ATUAL/ENTRADA  (SUPRIMENTO)", "50,00", "Troco"},
          {"CAIXA ATUAL/SANGRIA  (SAÍDA)", "30,00", "Pagamento do gelo"}}) {
        SupervisorReal("gerente", "g2");
        SupervisorReal("gerente", "g2");
        dialogs.OnModal("TfrmCaixaLancaMovimento", [valor = valor, motivo = motivo](ModalScreen& s) {
            return Real(s, [valor, motivo](QWidget*) {
                ASSERT_EQ(Foco()->objectName(), "edValor");
                Digita(QString::fromUtf8(valor));
                EnterAte("mmObservacao");
                Digita(QString::fromUtf8(motivo));
                Tecla(Qt::Key_Tab);
                EnterAte("btnConfirma");
                Tecla(Qt::Key_Return);
            });
        });
        ASSERT_TRUE(menu.dxRibbon1->Click(QString::fromUtf8(entrada)));
    }
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where classificacao in ('S', 'R')"), 2) << dialogs.LastMessage();

    // 5. The cash status: the summary as plain text, no printer tag.
    dialogs.OnModal("TfrmCaixaStatus", [](ModalScreen& s) {
        return Real(s, [](QWidget* w) {
            auto* resumo = w->findChild<QLabel*>("lblResumo");
            ASSERT_NE(resumo, nullptr);
            const std::string texto = resumo->text().toStdString();
            EXPECT_NE(texto.find("INFORMAC"), std::string::npos) << texto;
            EXPECT_EQ(texto.find('<'), std::string::npos) << texto;
            EXPECT_EQ(texto.find('>'), std::string::npos) << texto;
            w->grab().save(QString::fromStdString(Artefato("caixa_status.png")));
            Tecla(Qt::Key_Escape);
        });
    });
    ASSERT_TRUE(menu.dxRibbon1->Click("CAIXA ATUAL/CAIXA ATUAL"));

    // 6. The shift closed with the cash counted and a note, which is kept with the shift.
    AberturaOuFechamento("140,00", "Conferido pela Ana");
    ASSERT_TRUE(menu.dxRibbon1->Click("CAIXA ATUAL/FECHAMENTO DE CAIXA"));
    EXPECT_EQ(ProjetoAtual().iIDCaixa, 0) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select observacao from caixa where id_situacao = 1"), "Conferido pela Ana");
    EXPECT_EQ(supervisores, 6);

    // Every ticket of the road is in the printer's output, one after the other.
    const std::string impresso = Impresso("FECHAMENTO DE CAIXA");
    const size_t abertura = impresso.find("ABERTURA DE CAIXA"), fechamento = impresso.find("FECHAMENTO DE CAIXA");
    EXPECT_NE(abertura, std::string::npos);
    EXPECT_NE(fechamento, std::string::npos);
    EXPECT_LT(abertura, fechamento);
    EXPECT_NE(impresso.find("SUPRIMENTO"), std::string::npos);
    EXPECT_NE(impresso.find("RETIRADA"), std::string::npos);

    // 7. The demo report from the ribbon, for the day of the sale: its PDF holds the day's totals.
    const std::string pdf = pasta.File("vendas_do_dia.pdf");
    dialogs.Input(Texto("select to_char(current_date, 'DD/MM/YYYY')"));
    dialogs.OnModal("TfrmGeradorRelatoriosCustomizados", [](ModalScreen& s) {
        auto& t = TelaDe<TfrmGeradorRelatoriosCustomizados>(s);
        t.FormShow();
        const auto achados = t.tvRelatorios->findItems("Vendas do dia", Qt::MatchContains | Qt::MatchRecursive);
        EXPECT_EQ(achados.size(), 1);
        if (achados.empty()) return 2;
        t.tvRelatorios->setCurrentItem(achados.front());
        t.Executar();
        return 1;
    });
    dialogs.OnModal("TfrmVisualizaRelatorio", [pdf](ModalScreen& s) {
        TelaDe<TfrmVisualizaRelatorio>(s).SalvaPDF(pdf);
        return 1;
    });
    ASSERT_TRUE(menu.dxRibbon1->Click("RELATÓRIOS/RELATÓRIOS CUSTOMIZADOS"));
    const std::string texto = PdfText(pdf, "-layout");
    EXPECT_NE(texto.find("DINHEIRO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("20,00"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Total do dia"), std::string::npos) << texto;

    // 8. The report designer, behind its supervisor box, on the demo report.
    SupervisorReal("gerente", "g2");
    dialogs.OnModal("TfrmGerador", [](ModalScreen& s) {
        auto& t = TelaDe<TfrmGerador>(s);
        t.FormShow();
        dtmGerador().CarregaFast(t.IdAtual(), true);
        return 1;
    });
    dialogs.OnModal("TfrmGeradorDesigner", [](ModalScreen& s) {
        return Real(s, [](QWidget* w) {
            QTest::qWait(30);
            w->grab().save(QString::fromStdString(Artefato("designer.png")));
            Tecla(Qt::Key_Escape);
        });
    });
    ASSERT_TRUE(menu.dxRibbon1->Click("RELATÓRIOS/GERADOR DE RELATÓRIOS"));
    EXPECT_EQ(supervisores, 7);

    for (const std::string& m : dialogs.Messages()) EXPECT_FALSE(TemTextoIngles(m)) << m;
}

// A wrong database password, a stopped server and a deadlock between two workstations, as the
// operator meets them: the server dialog's "Testar" and an action's error box.
TEST_F(PrimeiroUsoTest, BancoRecusadoParadoOuEmDeadlockFalaPortugues) {
    PgRecusaSenha recusa;
    TConexao teste;
    TfrmServidor servidor(nullptr, teste);
    servidor.edServidor->setText("127.0.0.1");
    servidor.edUserName->setText("vantre");
    servidor.edPassword->setText("errada");
    servidor.edDataBase->setText("vantre");
    servidor.edPort->setText(QString::number(recusa.Port()));
    servidor.btnTestar->click();
    servidor.edPort->setText("1");
    servidor.btnTestar->click();

    Sql("create table if not exists pu_linha (n int primary key); delete from pu_linha; insert into pu_linha values (1), (2)");
    TConexao outra;
    ConectaTeste(outra);
    conexao.Executa("begin");
    outra.Executa("begin");
    conexao.Executa("update pu_linha set n = n where n = 1");
    outra.Executa("update pu_linha set n = n where n = 2");
    std::thread t([&] {
        RunGuarded([&] { outra.Executa("update pu_linha set n = n where n = 1"); });
        outra.Executa("rollback");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RunGuarded([&] { conexao.Executa("update pu_linha set n = n where n = 2"); });
    conexao.Executa("rollback");
    t.join();

    const auto m = dialogs.Messages();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0], "Error: O usuário ou a senha do banco de dados não foram aceitos pelo servidor.");
    EXPECT_EQ(m[1], "Error: O servidor do banco de dados não está recebendo conexões (serviço parado ou porta errada).");
    EXPECT_NE(std::find(m.begin(), m.end(),
                        "Outra estação alterou os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente."),
              m.end());
    for (const std::string& t : m) EXPECT_FALSE(TemTextoIngles(t)) << t;
}

// Qt's own file dialog, offscreen, speaks Portuguese once the program has loaded its translations.
TEST_F(PrimeiroUsoTest, DialogoDeArquivosDoQtEmPortugues) {
    QFileDialog d(nullptr, "Exportar relatório");
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.show();
    QApplication::processEvents();
    auto* caixa = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(caixa, nullptr);
    QStringList botoes;
    for (QAbstractButton* b : caixa->buttons()) botoes << b->text().remove('&');
    EXPECT_TRUE(botoes.contains("Cancelar")) << botoes.join(", ").toStdString();
    EXPECT_TRUE(botoes.contains("Salvar")) << botoes.join(", ").toStdString();
    for (QLabel* l : d.findChildren<QLabel*>()) {
        const std::string t = l->text().toStdString();
        EXPECT_EQ(t.find("Look in"), std::string::npos) << t;
        EXPECT_EQ(t.find("File name"), std::string::npos) << t;
        EXPECT_EQ(t.find("Files of type"), std::string::npos) << t;
    }
}

}  // namespace
}  // namespace vantre::test
