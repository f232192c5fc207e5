// The company row of the settings screen: only the changed columns are written, the passwords are
// protected, the e-mail test reaches a loopback SMTP server, and the field handlers.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QWidget>

#include "ConfiguracaoTeste.h"
#include "base/ProtectedValue.h"
#include "shell/configuracao/EmpresaConfiguracao.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/tools/Email.h"
#include "support/SmtpTestServer.h"
#include "support/TestPki.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class Empresa : public ConfiguracaoTeste {
protected:
    // The reload callback set by the e-mail test captures that test's locals by reference. It is
    // cleared here, which is also reached after a failed ASSERT, so that no later save can call it
    // with those locals gone.
    void TearDown() override {
        Sql("delete from paises where pai_001 = 9101");
        DefineRecargaConfiguracoes(nullptr);
        ConfiguracaoTeste::TearDown();
    }
    // Two postal codes for the address handlers: one in a city with an IBGE code and one in a city
    // whose cid_003 is null. The rows go in from country to postal code because each refers to the
    // one inserted before it.
    void Endereco() {
        Sql("insert into paises (pai_001, pai_002) values (9101, 'BRASIL') on conflict do nothing;"
            "insert into estados (est_001, est_002, est_003, pai_001) values (9135, 'São Paulo', 'SP', 9101);"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (91001, 'São Paulo', '3550308', 9135),"
            " (91002, 'Vila Sem Código', null, 9135);"
            "insert into ceps (cep_002, cep_003, cep_004, cid_001) values ('01001-000', 'Sé', 'Praça da Sé', 91001),"
            " ('07999-000', 'Centro', 'Rua Um', 91002)");
    }
    // Reads the stored row and not the screen's copy. The cast to text keeps the scale of a
    // numeric column, so 0.5 in a column with four decimals is compared as "0.5000".
    std::string Coluna(const std::string& c) { return Texto("select " + c + "::text from empresas where emp_001 = 1"); }
};

TEST_F(Empresa, OnlyTheChangedColumnsAreWrittenSoANumberAdvancedElsewhereSurvives) {
    Sql("update empresas set numero_nfce = 10, numero_nfe = 5");
    auto tela = Abre();
    TConexao outra;  // another workstation issues an NFC-e and an NF-e meanwhile
    ConectaTeste(outra);
    // This happens between the screen's load and its save. The screen still holds 10 and 5, so a
    // save that wrote the whole row would put the old numbers back and issue them again.
    outra.Executa("update empresas set numero_nfce = 42, numero_nfe = 6 where emp_001 = 1");
    tela->DefineCampoEmpresa("emp_003", "LANCHES VANTRE");
    EXPECT_EQ(tela->Empresa->Alterados(), std::vector<std::string>{"emp_003"});
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_EQ(Coluna("numero_nfce"), "42");
    EXPECT_EQ(Coluna("numero_nfe"), "6");
    EXPECT_EQ(Coluna("emp_003"), "LANCHES VANTRE");
}

TEST_F(Empresa, PasswordsAreStoredProtectedAndAnOlderPlainOneIsProtectedAtTheNextSave) {
    // Two stored forms: a password in plain text, and one that bears the protection prefix but
    // cannot be opened. Opening the screen names the second column in a message and shows it
    // empty.
    Sql("update empresas set password_ifood = 'antiga-em-claro', senha_dropbox = "
        "'ENC:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA', usuario_dropbox = 'bkp'");
    auto tela = Abre();
    EXPECT_NE(dialogs.LastMessage().find("senha_dropbox"), std::string::npos);
    EXPECT_EQ(tela->Empresa->Texto("senha_dropbox"), "");  // never the stored form
    EXPECT_EQ(tela->Empresa->Texto("password_ifood"), "antiga-em-claro");
    tela->DefineCampoEmpresa("senhasmtp", "smtp-secreta");
    // One password was typed and the plain one was not touched, yet both must come out protected.
    // The unreadable one must not be overwritten by the empty text the screen shows for it.
    ASSERT_TRUE(Confirma(*tela));
    const std::string smtp = Coluna("senhasmtp"), ifood = Coluna("password_ifood");
    EXPECT_EQ(smtp.rfind("ENC:v1:", 0), 0u);
    EXPECT_EQ(DesprotegeValor(smtp), "smtp-secreta");
    EXPECT_EQ(ifood.rfind("ENC:v1:", 0), 0u);
    EXPECT_EQ(DesprotegeValor(ifood), "antiga-em-claro");
    EXPECT_EQ(Coluna("senha_dropbox"), "ENC:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");  // left as stored
}

TEST_F(Empresa, TestarEnvioPostsReloadsAndSendsThroughTheProtectedPassword) {
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "caixa@vantre.test", "segredo");
    // The loopback server speaks TLS with a certificate of the test PKI, so the mail client needs
    // that authority's file. It is written to the store before the screen is opened.
    GravaTextoXML(kChaveCertificadosEmail, TestPki::Instance().CaPemFile(), Cfg());
    int recargas = 0;
    // The test button saves the row, asks for this reload and then sends with the values held in
    // ProjetoAtual(). Taking them from the database, with the password unprotected here, proves
    // that the mail went out with what was stored and not with what was on the screen.
    DefineRecargaConfiguracoes([&] {  // what the main window's reload takes from the row
        ++recargas;
        Projeto& p = ProjetoAtual();
        p.emailSmtp = Coluna("servidorsmtp");
        p.emailPorta = Coluna("portasmtp");
        p.emailUser = Coluna("usuariosmtp");
        p.emailPass = DesprotegeValor(Coluna("senhasmtp"));
        p.emailssl = Coluna("sslsmtp");
        p.emailtls = Coluna("tlssmtp");
    });
    auto tela = Abre();
    tela->DefineCampoEmpresa("servidorsmtp", "localhost");
    tela->DefineCampoEmpresa("portasmtp", std::to_string(smtp.Port()));
    tela->DefineCampoEmpresa("usuariosmtp", "caixa@vantre.test");
    tela->DefineCampoEmpresa("senhasmtp", "segredo");
    // SSL on and TLS off go with the Smtps mode of the server, where the connection is encrypted
    // from its first byte.
    tela->DefineCampoEmpresa("sslsmtp", "S");
    tela->DefineCampoEmpresa("tlssmtp", "N");
    tela->btTestarEnvioClick();
    EXPECT_EQ(recargas, 1);
    EXPECT_EQ(dialogs.LastMessage(), "Email enviado com sucesso.");
    const auto msgs = smtp.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].User, "caixa@vantre.test");
    // The search stops before the first accented letter of the word, because a mail body may carry
    // such letters encoded.
    EXPECT_NE(msgs[0].Data.find("Teste de configura"), std::string::npos);
    EXPECT_EQ(Coluna("senhasmtp").rfind("ENC:v1:", 0), 0u);

    // The reload is still installed, so the wrong password is saved and then used for the login.
    // Unlike success, which is told in a dialog, the refusal leaves the handler as an exception.
    tela->DefineCampoEmpresa("senhasmtp", "errada");
    try {
        tela->btTestarEnvioClick();
        ADD_FAILURE() << "a refused login must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro: ", 0), 0u) << e.what();
    }
}

TEST_F(Empresa, TheAddressHandlersFollowTheCepAndTheCity) {
    Endereco();
    auto tela = Abre();
    // Typed before the postal code, whose own row holds the district "Sé", so that the check below
    // can tell a kept district from a copied one.
    tela->DefineCampoEmpresa("cep_003", "Bairro digitado");
    tela->DefineCampoEmpresa("cep_002", "01001-000");
    EXPECT_EQ(tela->Empresa->Valor("cid_001").AsInteger(), 91001);
    EXPECT_EQ(tela->Empresa->Texto("cid_002"), "São Paulo");
    EXPECT_EQ(tela->Empresa->Texto("est_003"), "SP");
    EXPECT_EQ(tela->Empresa->Texto("cep_004"), "Praça da Sé");
    EXPECT_EQ(tela->Empresa->Texto("cep_003"), "Bairro digitado");  // the district is not copied

    dialogs.Clear();
    tela->DefineCampoEmpresa("cep_002", "07999-000");  // a city without IBGE code
    EXPECT_EQ(dialogs.LastMessage(),
              "A cidade selecionada não possui código de IBGE. Este é um campo obrigatório para SAT e NFCe!");
    EXPECT_EQ(tela->Empresa->Valor("cid_001").AsInteger(), 91002);

    // No row has this code, so the street expected is the one the previous code brought in.
    tela->DefineCampoEmpresa("cep_002", "99999-999");  // unknown: the address stays as typed
    EXPECT_EQ(tela->Empresa->Texto("cep_004"), "Rua Um");

    // An unknown city empties both its code and its name, so the row cannot keep a reference to a
    // city that does not exist. The save that follows must accept the empty code.
    tela->DefineCampoEmpresa("cid_001", 123456);
    EXPECT_EQ(dialogs.LastMessage(), "Cidade não encontrada(o)!");
    EXPECT_TRUE(tela->Empresa->Valor("cid_001").IsEmpty());
    EXPECT_EQ(tela->Empresa->Texto("cid_002"), "");
    ASSERT_TRUE(Confirma(*tela));  // the row can still be saved
    EXPECT_EQ(Coluna("cep_002"), "99999-999");
}

TEST_F(Empresa, TheDocumentTypeRemasksTheNumberAndTheRequiredFieldsAreChecked) {
    auto tela = Abre();
    tela->DefineCampoEmpresa("emp_004", "12345678901");
    // The number is entered first and the type afterwards, because the change of type is what
    // applies the mask: 2 gives the CPF form with eleven digits, 1 the CNPJ form with fourteen.
    tela->DefineCampoEmpresa("emp_012", 2);
    EXPECT_EQ(tela->Empresa->Texto("emp_004"), "123.456.789-01");
    tela->DefineCampoEmpresa("emp_004", "11222333000181");
    tela->DefineCampoEmpresa("emp_012", 1);
    EXPECT_EQ(tela->Empresa->Texto("emp_004"), "11.222.333/0001-81");

    tela->DefineCampoEmpresa("emp_002", "");
    dialogs.Clear();
    // The refusal comes before anything is written, so the database keeps the name although the
    // screen shows it empty.
    EXPECT_FALSE(Confirma(*tela));
    EXPECT_EQ(dialogs.LastMessage(), "Campo obrigatório: Razão Social");
    EXPECT_EQ(Coluna("emp_002"), "RESTAURANTE UM");
}

TEST_F(Empresa, TheInterestTypeKeepsTheChoiceAndEnablesItsLateFee) {
    auto tela = Abre();
    QWidget* valor = tela->ControleEmpresa("juros_mora_valor");
    QWidget* percentual = tela->ControleEmpresa("juros_mora_percent");
    // Each row gives the type and whether the money and the percentage boxes are enabled: 3 opens
    // the money, 4 the percentage, 2 neither. The type is read again after each change, since
    // adjusting the boxes must not alter the choice.
    for (const auto& [tipo, v, p] : std::vector<std::tuple<int, bool, bool>>{{3, true, false}, {4, false, true}, {2, false, false}}) {
        tela->DefineCampoEmpresa("tipo_calculo_juros", tipo);
        EXPECT_EQ(valor->isEnabled(), v) << tipo;
        EXPECT_EQ(percentual->isEnabled(), p) << tipo;
        EXPECT_EQ(tela->Empresa->Valor("tipo_calculo_juros").AsInteger(), tipo);
    }
    tela->DefineCampoEmpresa("tipo_calculo_juros", 4);
    tela->DefineCampoEmpresa("juros_mora_percent", 0.5);
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_EQ(Coluna("tipo_calculo_juros"), "4");
    EXPECT_EQ(Coluna("juros_mora_percent"), "0.5000");
}

TEST_F(Empresa, WithoutTheSingleDeliveryFeeTheCompanysFeeIsSavedAsZero) {
    Sql("update empresas set taxadeliverypadrao = 7.5");
    auto tela = Abre();
    EXPECT_FALSE(tela->ControleEmpresa("taxadeliverypadrao")->isEnabled());
    // Saved with the switch off, the 7.5 set above becomes 0.00, although nobody touched the box.
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_EQ(Coluna("taxadeliverypadrao"), "0.00");
    // The switch is written straight to the store, so a second screen has to be opened to load it.
    GravaLogicoXML("CKTAXADELIVERYPADRAO", true, Cfg());
    auto outra = Abre();
    EXPECT_TRUE(outra->ControleEmpresa("taxadeliverypadrao")->isEnabled());
}

TEST_F(Empresa, TheTaxRegimesComeFromTheirTable) {
    auto tela = Abre();
    auto* cb = qobject_cast<QComboBox*>(tela->ControleEmpresa("crt_codigo"));
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->count(), 4);
    EXPECT_EQ(cb->itemText(1).toStdString(), "SIMPLES NACIONAL");
    // In Qt setCurrentIndex() emits currentIndexChanged but not activated, so the choice must
    // reach the row without the signal reserved for the operator's own action.
    cb->setCurrentIndex(3);
    ASSERT_TRUE(Confirma(*tela));
    EXPECT_EQ(Coluna("crt_codigo"), "3");
}

}  // namespace
