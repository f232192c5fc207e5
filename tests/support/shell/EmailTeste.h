#pragma once
// The login record's e-mail account on a loopback SMTP server of the tests: SMTPS on its port,
// the test CA trusted by the workstation.

#include <string>

#include "base/SettingsStore.h"
#include "shell/db/uProjeto.h"
#include "shell/tools/Email.h"
#include "support/SmtpTestServer.h"
#include "support/TestPki.h"

namespace vantre::test {

inline void ContaEmailTeste(const SmtpTestServer& smtp) {
    Projeto& p = ProjetoAtual();
    p.emailSmtp = "localhost";  // the test certificate names localhost
    p.emailPorta = std::to_string(smtp.Port());
    p.emailUser = "caixa@vantre.test";
    p.emailPass = "segredo";
    p.emailssl = "S";
    p.emailtls = "N";
    GravaTextoXML(kChaveCertificadosEmail, TestPki::Instance().CaPemFile(), ArquivoConfiguracao());
}

}  // namespace vantre::test
