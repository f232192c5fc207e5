// The fiscal components' e-mail over the program's e-mail: an NFC-e's XML mailed to the loopback
// SMTP server, with its copies and reply address.

#include <gtest/gtest.h>

#include "TelasTeste.h"
#include "base/ProtectedValue.h"
#include "base/SettingsStore.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "shell/db/uProjeto.h"
#include "shell/tools/DAZaMailEmail.h"
#include "shell/tools/Email.h"
#include "support/SmtpTestServer.h"
#include "support/TestPki.h"

namespace vantre::test {
namespace {

class EmailFiscal : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
    }
    // Puts the server's port and the account into the shared login record, and the test
    // authority's certificate into the workstation's key. Without that key the server's
    // certificate would be checked against the system's authorities and refused.
    void Conta(const SmtpTestServer& s) {
        Projeto& p = ProjetoAtual();
        p.emailSmtp = "localhost";
        p.emailPorta = std::to_string(s.Port());
        p.emailUser = "fiscal@vantre.test";
        p.emailPass = "segredo";
        p.emailssl = "S";
        p.emailtls = "N";
        p.sEmpFantasia = "Lanches Vantre";
        GravaTextoXML(kChaveCertificadosEmail, TestPki::Instance().CaPemFile(), ArquivoConfiguracao());
    }
};

TEST_F(EmailFiscal, XMLDaNotaChegaAoServidor) {
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "fiscal@vantre.test", "segredo");
    Conta(smtp);
    TDAZaNFe nfe;
    TDAZaMailEmail mail;
    nfe.SetMAIL(&mail);
    NotaFiscal& nota = nfe.NotasFiscais().Add();
    MontarNFCeSimples(nota.NFe());
    // Generated before the sending, as the attachment is compared with this XML below.
    nota.GerarXML();

    nota.EnviarEmail("cliente@x.test", "Sua NFC-e nº 1001", {"Olá,", "segue a <b>NFC-e</b>."}, false, {"copia@x.test"},
                     {}, {"atendimento@x.test"});

    const auto msgs = smtp.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    const SmtpMessage& m = msgs[0];
    // These are the recipients given to the server, so the copy is listed beside the main address.
    EXPECT_EQ(m.To, (std::vector<std::string>{"cliente@x.test", "copia@x.test"}));
    // The body goes out as plain text, so the <b> tags must be gone. Only the first 60 Base64
    // characters are compared, because MIME breaks encoded lines at 76 at the latest and a longer
    // piece could run across a break.
    for (const std::string& trecho :
         {std::string("To: cliente@x.test\r\n"), std::string("Cc: copia@x.test\r\n"),
          std::string("Reply-To: atendimento@x.test\r\n"), "filename=\"" + nota.NumID() + "-nfe.xml\"",
          std::string("segue a NFC-e."), EncodeBase64(nota.XMLOriginal()).substr(0, 60)})
        EXPECT_NE(m.Data.find(trecho), std::string::npos) << trecho << "\n" << m.Data;
    EXPECT_EQ(nfe.Status(), stIdle);

    // A refused message reaches the caller.
    ProjetoAtual().emailPass = "errada";
    // The account is read again for this sending, so the changed password takes effect on the same
    // objects.
    EXPECT_THROW(nota.EnviarEmail("cliente@x.test", "NFC-e", {"Olá"}, false), EEmail);
    // The failure too has to bring the component back to idle, or it would stay marked as sending.
    EXPECT_EQ(nfe.Status(), stIdle);
}

}  // namespace
}  // namespace vantre::test
