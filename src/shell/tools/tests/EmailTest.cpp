/*
 * Sends real messages to an SMTP server on the local machine, in both encrypted modes, and
 * compares what the server received with what the caller was told. Conta fills the shared login
 * record and the CA bundle key, from which each sending takes its account, so it has to run before
 * the call or thread object under test. The cases go from EnviaEmail and its short forms to
 * TEnvioEmailThread and the sending screen, with success and failure in each.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "TelasTeste.h"
#include "base/ProtectedValue.h"
#include "base/SettingsStore.h"
#include "shell/db/uProjeto.h"
#include "shell/tools/Email.h"
#include "shell/tools/uEnvioEmail.h"
#include "support/SmtpTestServer.h"
#include "support/TestPki.h"

namespace vantre::test {
namespace {

class Email : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        pasta.Write("relatorio.pdf", std::string("%PDF-1.4\n\x01\x02\xff fim", 18));
    }
    // The login record and the CA bundle of a server.
    void Conta(const SmtpTestServer& s, bool ssl, const std::string& senha = "segredo") {
        Projeto& p = ProjetoAtual();
        p.emailSmtp = "localhost";  // the test certificate names localhost and 127.0.0.1
        p.emailPorta = std::to_string(s.Port());
        p.emailUser = "caixa@vantre.test";
        p.emailPass = senha;
        p.emailssl = ssl ? "S" : "N";
        p.emailtls = ssl ? "N" : "S";
        p.sEmpFantasia = "Lanches Vantre";
        GravaTextoXML(kChaveCertificadosEmail, TestPki::Instance().CaPemFile(), ArquivoConfiguracao());
    }
};

TEST_F(Email, MensagemComAnexoChegaPorTlsComCabecalhosECorpo) {
    for (auto modo : {SmtpTestServer::Modo::Smtps, SmtpTestServer::Modo::StartTls}) {
        SmtpTestServer smtp(modo, "caixa@vantre.test", "segredo");
        Conta(smtp, modo == SmtpTestServer::Modo::Smtps);
        // The list is split at the commas, trimmed and rid of its empty pieces, which leaves two
        // recipients. The blank attachment name is skipped rather than reported as a file not
        // found.
        ASSERT_TRUE(EnviaEmail(" a@x.test ,b@y.test,, ", "Fechamento de caixa nº 7", {"Olá,", "segue o relatório."},
                               {pasta.File("relatorio.pdf"), "  "}, true));
        EXPECT_EQ(dialogs.LastMessage(), "Email enviado com sucesso.");
        const auto msgs = smtp.Messages();
        ASSERT_EQ(msgs.size(), 1u);
        const SmtpMessage& m = msgs[0];
        EXPECT_TRUE(m.Tls);
        EXPECT_EQ(m.User, "caixa@vantre.test");
        EXPECT_EQ(m.From, "caixa@vantre.test");
        EXPECT_EQ(m.To, (std::vector<std::string>{"a@x.test", "b@y.test"}));
        // The subject has a character outside ASCII, so it travels as a Base64 encoded word. The
        // body is quoted-printable: "á" is the bytes C3 A1 in UTF-8 and becomes =C3=A1. The two
        // body strings arrive as lines parted by CR LF.
        for (const std::string& trecho :
             {std::string("From: \"Lanches Vantre\" <caixa@vantre.test>\r\n"), std::string("To: a@x.test, b@y.test\r\n"),
              "Subject: =?UTF-8?B?" + EncodeBase64("Fechamento de caixa nº 7") + "?=\r\n",
              std::string("Content-Type: text/plain; charset=UTF-8"), std::string("Ol=C3=A1,\r\nsegue o relat=C3=B3rio."),
              std::string("filename=\"relatorio.pdf\""),
              EncodeBase64(std::string("%PDF-1.4\n\x01\x02\xff fim", 18))})
            EXPECT_NE(m.Data.find(trecho), std::string::npos) << trecho << "\n" << m.Data;
        // The password belongs to the login exchange and must not turn up in the message.
        EXPECT_EQ(m.Data.find("segredo"), std::string::npos);
        if (modo == SmtpTestServer::Modo::StartTls) {
            // The command appears only in this mode; the recorded dialogue proves that the session
            // was changed over.
            const auto d = smtp.Dialogue();
            EXPECT_NE(std::find(d.begin(), d.end(), "STARTTLS"), d.end());
        }
    }
}

TEST_F(Email, FalhasChegamAoChamadorComESemMensagens) {
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    // Its certificate isn't vouched for by the bundle that Conta sets, so the sending has to stop
    // even though the user and password are right.
    SmtpTestServer estranho(SmtpTestServer::Modo::StartTls, "caixa@vantre.test", "segredo", false);
    struct Caso {
        SmtpTestServer* servidor;
        bool ssl;
        std::string senha, destino, anexo, motivo;
    } casos[] = {
        {&smtp, true, "errada", "a@x.test", "", "usuário ou senha do e-mail recusados"},
        {&estranho, false, "segredo", "a@x.test", "", "não é confiável"},
        {&smtp, true, "segredo", " , ,", "", "Falha no envio do e-mail"},  // no recipient
        {&smtp, true, "segredo", "a@x.test", "/nao/existe.pdf", "Anexo não encontrado: /nao/existe.pdf"},
    };
    for (const auto& c : casos) {
        for (bool mostra : {true, false}) {
            // Set again on every round, since the cases differ in server, mode and password.
            Conta(*c.servidor, c.ssl, c.senha);
            const size_t antes = dialogs.Shown().size();
            try {
                EnviaEmailAnexo(c.destino, "x", "y", c.anexo, mostra);
                // Reached only when nothing was raised: returning false would not be enough, the
                // caller has to get the reason.
                ADD_FAILURE() << c.motivo;
            } catch (const EEmail& e) {
                EXPECT_NE(e.Message().find(c.motivo), std::string::npos) << e.Message();
            }
            // With messages on, the box comes in addition to the exception; with them off, the
            // count of dialogs must not move.
            if (mostra) EXPECT_EQ(dialogs.LastMessage(), "Erro ao enviar e-mail.");
            else EXPECT_EQ(dialogs.Shown().size(), antes);
        }
    }
    EXPECT_TRUE(smtp.Messages().empty());
    EXPECT_TRUE(estranho.Messages().empty());
}

TEST_F(Email, SemMensagensEThreadEntregamOResultadoReal) {
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    Conta(smtp, true);
    EXPECT_TRUE(EnviaEmailAnexos("a@x.test", "Sem anexo", "linha", {}, false));
    // The exchange ran on another thread, but the call waited for it, so the message is already
    // there.
    ASSERT_EQ(smtp.Messages().size(), 1u);  // sent when it returns
    EXPECT_EQ(smtp.Messages()[0].Data.find("filename="), std::string::npos);

    {
        // Created suspended, so nothing is sent before Start. The sender given here is not used:
        // the server sees the account's user.
        TEnvioEmailThread t("ignorado@x", "c@z.test", "Relatório", "em anexo", pasta.File("relatorio.pdf"), true, true);
        t.Start();
        EXPECT_TRUE(t.WaitFor()) << t.Erro;
    }
    EXPECT_FALSE(pasta.Exists("relatorio.pdf"));  // deleted after the server took it
    ASSERT_EQ(smtp.Messages().size(), 2u);
    EXPECT_EQ(smtp.Messages()[1].From, "caixa@vantre.test");
    EXPECT_NE(smtp.Messages()[1].Data.find("filename=\"relatorio.pdf\""), std::string::npos);

    pasta.Write("fica.pdf", "x");
    // Changed before the next object is created, because the thread takes its account in the
    // constructor.
    ProjetoAtual().emailPass = "errada";
    // Not suspended, so it starts by itself and only needs waiting for.
    TEnvioEmailThread falha("", "c@z.test", "x", "y", pasta.File("fica.pdf"), true, false);
    EXPECT_FALSE(falha.WaitFor());
    EXPECT_NE(falha.Erro.find("recusados"), std::string::npos) << falha.Erro;
    EXPECT_TRUE(pasta.Exists("fica.pdf"));  // kept for another try
}

TEST_F(Email, TelaDeEnvio) {
    pasta.Write("nota.xml", "<x/>");
    TfrmEnvioEmail tela(nullptr, "", "Assunto", "", std::vector<std::string>{pasta.File("nota.xml"), pasta.File("nota.xml"),
                                                                              "/nao/existe.zip"},
                        true);
    EXPECT_EQ(tela.cdsAnexos.RecordCount(), 1);  // listed once; a missing file is not added
    tela.cdsAnexos.First();
    EXPECT_EQ(tela.cdsAnexos.FieldByName("nome_arquivo").AsString(), "nota.xml");
    EXPECT_EQ(tela.cdsAnexos.FieldByName("extensao").AsString(), "xml");
    EXPECT_TRUE(tela.AdicionarAnexo(pasta.File("relatorio.pdf")));
    // With no recipient the screen refuses before any sending, so no server is needed yet.
    EXPECT_FALSE(tela.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Informe o destinatário!");
    // The answer is prepared before the call that asks for it. No keeps both attachments; Yes then
    // removes the current one, which is the PDF just added, as nota.xml is still sent below.
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(tela.RemoverAnexo());
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(tela.RemoverAnexo());
    EXPECT_EQ(tela.cdsAnexos.RecordCount(), 1);
    EXPECT_EQ(dialogs.LastMessage(), "Excluir anexo?");

    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    Conta(smtp, true, "errada");
    // The spaces around the address are dropped on the way to the server.
    tela.edDestinatario->setText(" a@x.test ");
    EXPECT_FALSE(tela.btConfirmaClick());  // the error shown, the screen stays
    EXPECT_EQ(tela.Tag, 0);
    // The same screen is confirmed again after a failure. Tag becomes 1 only once the message has
    // gone.
    ProjetoAtual().emailPass = "segredo";
    EXPECT_TRUE(tela.btConfirmaClick());
    EXPECT_EQ(tela.Tag, 1);
    ASSERT_EQ(smtp.Messages().size(), 1u);
    EXPECT_NE(smtp.Messages()[0].Data.find("filename=\"nota.xml\""), std::string::npos);

    // Closing: an untouched screen asks nothing; a filled one asks, Cancel keeps it.
    TfrmEnvioEmail vazia(nullptr, "", "", "", "", false);
    // The last constructor argument, false here, locks the attachments: the remove image is hidden
    // and the add button disabled.
    EXPECT_FALSE(vazia.imgRemover->isVisibleTo(&vazia));
    EXPECT_FALSE(vazia.btAdicionarAnexo->isEnabled());
    size_t antes = dialogs.Shown().size();
    EXPECT_TRUE(vazia.PodeFechar());
    EXPECT_EQ(dialogs.Shown().size(), antes);
    // A recipient alone is enough for the screen to count as filled and ask before closing.
    TfrmEnvioEmail cheia(nullptr, "a@x.test", "", "", "", false);
    dialogs.Answer(DialogResult::Cancel);
    EXPECT_FALSE(cheia.PodeFechar());
    EXPECT_EQ(dialogs.LastMessage(), "Deseja sair sem enviar?");
}

}  // namespace
}  // namespace vantre::test
