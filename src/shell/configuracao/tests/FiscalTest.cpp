// The fiscal pages: the NF-e component configured from the page, the status test against the
// loopback authority, the certificate tools on a test PKCS#12, the library combos, the inner pages
// of "NFE / NFCe" on a 1366x768 screen, and the tax-burden table import.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <map>
#include <set>

#include <filesystem>

#include "ConfiguracaoTeste.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/TabelaServicos.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/FiscalConfiguracao.h"
#include "shell/forms/Telas.h"
#include "support/CupsTestServer.h"
#include "support/SefazTestServer.h"
#include "support/TestPki.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Made at the first call and kept until the program ends, so the tests share one certificate and
// the returned reference stays valid. The subject joins name and CNPJ with a colon, and the
// expected values below are the two halves of it.
const TestPkcs12& Certificado() {
    static const TestPkcs12 p = TestPki::Instance().Empresa("RESTAURANTE UM LTDA:11222333000181", "senha-a1");
    return p;
}

class Fiscal : public ConfiguracaoTeste {
protected:
    // Removes the rows left by the import tests, which count the whole table and would otherwise
    // see each other's rows.
    void TearDown() override {
        Sql("delete from ibpt where ibpt_001 >= 1");
        ConfiguracaoTeste::TearDown();
    }
    // The page set for the test certificate, SP, homologation, the OpenSSL libraries.
    void Pagina(TfrmConfiguracao& t) {
        // The file is written before its path is entered, so that whatever reads the certificate
        // afterwards finds it in place.
        pasta.Write("cert/empresa.pfx", Certificado().Aes);
        t.DefineTexto("EDNFCECAMINHOCERTIFICADO", pasta.File("cert/empresa.pfx"));
        t.DefineTexto("EDNFCESENHACERTIFICADO", Certificado().Senha);
        t.DefineTexto("CBNFCEUF", "SP");
        t.DefineIndice("RGNFCETIPOAMB", 1);
        t.DefineIndice("CBNFCEVERSAODF", 3);
        t.DefineIndice("CBNFCETIPOEMISSAOSSLLIB", 1);
        t.DefineIndice("CBNFCECRYPTLIB", 1);
        t.DefineIndice("CBNFCEHTTPLIB", 3);
        t.DefineIndice("CBNFCEXMLSIGNLIB", 4);  // xsLibXml2, the signing library this build has
        t.DefineIndice("CBSSLTYPE", 5);
    }
    // The component belongs to the screen, so the reference must not be used after the screen is
    // destroyed.
    TDAZaNFe& NFe(TfrmConfiguracao& t) { return *t.Componentes->DAZaNFe1; }
};

TEST_F(Fiscal, TheWebServiceWaitsAreSecondsUpTo999AndMillisecondsAbove) {
    auto tela = Abre();
    struct Caso {
        const char* aguardar;
        const char* timeout;
        unsigned aguardarMs;
        int timeoutMs;
    };
    // Empty fields give 1000 and 5000 ms. Values up to 999 are multiplied, so "3" becomes 3000 and
    // "20" becomes 20000, while "1500" and "45000" are taken as they stand.
    for (const Caso& c : {Caso{"", "", 1000, 5000}, Caso{"3", "20", 3000, 20000}, Caso{"1500", "45000", 1500, 45000}}) {
        SCOPED_TRACE(std::string(c.aguardar) + "/" + c.timeout);
        tela->DefineTexto("EDNFCEAGUARDAR", c.aguardar);
        tela->DefineTexto("EDNFCETIMEOUT", c.timeout);
        tela->DefineTexto("EDNFCEINTERVALO", "2");
        tela->DefineTexto("EDNFCETENTATIVAS", "7");
        // The fields reach the component through this call, so it has to follow each set of texts.
        // The interval follows the same rule of seconds, and its "2" is read back as 2000.
        tela->ConfiguraComponenteNFe();
        const TWebServicesConf& w = NFe(*tela).Configuracoes().WebServices();
        EXPECT_EQ(w.AguardarConsultaRet, c.aguardarMs);
        EXPECT_EQ(w.TimeOut(), c.timeoutMs);
        EXPECT_EQ(w.IntervaloTentativas(), 2000u);
        EXPECT_EQ(w.Tentativas(), 7);
    }
    // The path and the folders are a side effect of the configuration: the test creates none of
    // them itself.
    const TArquivosConfNFe& a = NFe(*tela).Configuracoes().Arquivos();
    EXPECT_EQ(a.PathNFe, pasta.File("DOCUMENTOS/ARQUIVOS/"));
    for (const char* sub : {"PDF", "ARQUIVOS", "TMP"}) EXPECT_TRUE(pasta.Exists(std::string("DOCUMENTOS/") + sub));

    // A field that is no integer is named, and the component keeps its settings.
    tela->DefineTexto("EDNFCETIMEOUT", "20s");
    try {
        tela->ConfiguraComponenteNFe();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "O campo \"Timeout (segundos)\" deve ser um número inteiro (\"20s\").");
    }
    // 45000 is the value of the last case above. Finding it unchanged shows that the bad text was
    // refused before it replaced the setting.
    EXPECT_EQ(NFe(*tela).Configuracoes().WebServices().TimeOut(), 45000);
}

TEST_F(Fiscal, StatusNFCeAsksTheAuthorityAndShowsItsAnswer) {
    SefazTestServer sefaz;
    std::string tabela;
    // The program's own service table is rewritten line by line so that its addresses lead to the
    // loopback server. The rest of the table stays the one in real use.
    for (const std::string& l : sefaz.RedirecionarTabela(LinhasDoTexto(LerRecursoDoPrograma("DAZaNFeServicos"))))
        tabela += l + "\n";
    pasta.Write("conf/servicos.ini", tabela);
    // Both paths go into the store before the screen is opened, since the screen loads its keys
    // from there.
    GravaTextoXML("EDNFCEARQUIVOSERVICOS", pasta.File("conf/servicos.ini"), Cfg());
    GravaTextoXML("EDNFCEARQUIVOCA", TestPki::Instance().CaPemFile(), Cfg());
    std::filesystem::create_directories(pasta.File("NFE"));
    // The schemas are linked into the test's folder instead of being copied; the request checked
    // below must be free of schema errors.
    std::filesystem::create_directory_symlink(SefazTestServer::PastaSchemas(), pasta.File("Schemas"));
    auto tela = Abre();
    Pagina(*tela);
    sefaz.StatusServico(107, "Servico em Operacao", 2);
    dialogs.Clear();
    tela->btStatusNFCeClick();
    EXPECT_NE(dialogs.LastMessage().find("Servico em Operacao"), std::string::npos) << dialogs.LastMessage();
    const auto pedidos = sefaz.Pedidos("consStatServ");
    // A single request is expected, so a hidden retry or a second query would fail here. The size
    // is asserted because the next lines index the first element.
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    // The address tells the two services apart: the NFC-e button must not ask the NF-e one.
    EXPECT_NE(pedidos[0].Http.Path.find("nfce"), std::string::npos) << pedidos[0].Http.Path;

    // The second half goes through the NF-e button, so between them the two buttons cover a good
    // answer and a failed one.
    sefaz.Falha("consStatServ", {SefazFalha::Http503, true});
    try {
        tela->btStatusNFeClick();
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The operator reads the kind of the failure, not the transport's lines.
        EXPECT_EQ(std::string(e.what()).rfind("Error: O serviço da SEFAZ está indisponível no momento (erro HTTP 503)",
                                             0),
                  0u)
            << e.what();
    }
}

// A missing label yields a marker text instead of a null dereference. The marker also differs from
// the empty string, so a check that the error label is empty cannot pass just because the label
// does not exist.
std::string Rotulo(TfrmConfiguracao& t, const char* nome) {
    auto* l = t.findChild<QLabel*>(nome);
    return l ? l->text().toStdString() : "(sem rótulo)";
}

// Here the certificate is the A1 file: the picker says so and takes the file; the page shows what
// the file holds, or why it cannot be read, and the information buttons need no serial number.
TEST_F(Fiscal, TheCertificatePickerTakesThePfxFileAndThePageShowsItsData) {
    pasta.Write("cert/empresa.pfx", Certificado().Aes);
    pasta.Write("cert/texto.pfx", "isto não é um certificado");
    auto tela = Abre();
    auto* info = tela->findChild<QPushButton*>("btCertificadoInfo3");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isEnabled());
    // The password goes in before the file is picked, because the picker reads the certificate at
    // once and the labels are checked straight after it.
    tela->DefineTexto("EDNFCESENHACERTIFICADO", Certificado().Senha);
    // Takes the place of the file dialog, which would wait for an operator.
    tela->EscolheArquivoCertificado = [&] { return pasta.File("cert/empresa.pfx"); };
    dialogs.Clear();
    tela->btNFCeSelecionarCertificadoClick();
    EXPECT_EQ(dialogs.LastMessage().rfind("Nesta estação o certificado digital é o arquivo do certificado A1 (arquivo "
                                          "PFX)",
                                          0),
              0u)
        << dialogs.LastMessage();
    EXPECT_EQ(tela->Texto("EDNFCECAMINHOCERTIFICADO"), pasta.File("cert/empresa.pfx"));
    EXPECT_EQ(Rotulo(*tela, "lbCertificadoCNPJ"), "11222333000181");
    // Nineteen characters are a full date and time, such as 31/12/2026 23:59:59. The length is
    // compared because the moment depends on when the certificate was made.
    EXPECT_EQ(Rotulo(*tela, "lbCertificadoValidade").size(), 19u);
    EXPECT_FALSE(Rotulo(*tela, "lbCertificadoSerie").empty());
    EXPECT_NE(Rotulo(*tela, "lbCertificadoSubject").find("RESTAURANTE UM LTDA"), std::string::npos);
    EXPECT_EQ(Rotulo(*tela, "lbCertificadoErro"), "");
    EXPECT_TRUE(info->isEnabled());
    tela->btCertificadoInfoClick(3);
    EXPECT_EQ(dialogs.LastMessage(), "11222333000181");

    // The faults of the file, said on the page and by the buttons; never an exception.
    const struct {
        std::string arquivo, senha, erro;
    } casos[] = {
        {pasta.File("cert/empresa.pfx"), "errada",
         "A senha do certificado está incorreta: o arquivo PFX não pôde ser aberto com ela."},
        {pasta.File("cert/texto.pfx"), "senha-a1",
         "O arquivo escolhido não é um certificado digital A1 (arquivo PFX): " + pasta.File("cert/texto.pfx")},
        {pasta.File("cert/nenhum.pfx"), "senha-a1",
         "O arquivo do certificado não foi encontrado: " + pasta.File("cert/nenhum.pfx")},
    };
    // The good certificate is on the page when the loop starts. Each case must therefore both show
    // its own error and clear the CNPJ shown before, or the operator would see the data of one
    // file beside the path of another.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo + " " + c.senha);
        tela->DefineTexto("EDNFCECAMINHOCERTIFICADO", c.arquivo);
        tela->DefineTexto("EDNFCESENHACERTIFICADO", c.senha);
        // Emitted by hand because Qt sends this signal when the operator presses Return or leaves
        // the field, not when a program sets the text.
        Q_EMIT qobject_cast<QLineEdit*>(tela->Controle("EDNFCESENHACERTIFICADO"))->editingFinished();
        EXPECT_EQ(Rotulo(*tela, "lbCertificadoErro"), c.erro);
        EXPECT_EQ(Rotulo(*tela, "lbCertificadoCNPJ"), "");
        dialogs.Clear();
        EXPECT_NO_THROW(tela->btCertificadoInfoClick(3));
        // The button gives the same sentence as the page, so both have to take it from the same
        // reading of the file.
        EXPECT_EQ(dialogs.LastMessage(), c.erro);
    }
}

// The texts come in the order SSL, cryptography, HTTP, signature, and the expected lists in the
// test are written in that order.
std::vector<std::string> Bibliotecas(TfrmConfiguracao& t) {
    std::vector<std::string> v;
    for (const char* k : {"CBNFCETIPOEMISSAOSSLLIB", "CBNFCECRYPTLIB", "CBNFCEHTTPLIB", "CBNFCEXMLSIGNLIB"})
        v.push_back(t.Texto(k));
    return v;
}
// Acts as the operator does: setCurrentIndex() alone does not emit activated, which Qt keeps for
// choices made by the user, so it is sent explicitly. The ASSERT leaves this helper and not the
// calling test.
void Escolhe(TfrmConfiguracao& t, const char* chave, int indice) {
    auto* cb = qobject_cast<QComboBox*>(t.Controle(chave));
    ASSERT_NE(cb, nullptr);
    cb->setCurrentIndex(indice);
    Q_EMIT cb->activated(indice);
}

// A fresh page shows the libraries the emission uses; a change of the SSL library shows in the four
// combos what the component adjusted; a choice this platform lacks is refused on the page.
TEST_F(Fiscal, TheLibraryCombosFollowTheComponentAndRefuseWhatThisPlatformLacks) {
    auto tela = Abre();
    const std::vector<std::string> openssl{"libOpenSSL", "cryOpenSSL", "httpOpenSSL", "xsLibXml2"};
    EXPECT_EQ(Bibliotecas(*tela), openssl);
    // Choosing the first entry empties the three back ends along with the SSL library, and
    // choosing the preset again must restore them, so the change is followed in both directions.
    Escolhe(*tela, "CBNFCETIPOEMISSAOSSLLIB", 0);
    EXPECT_EQ(Bibliotecas(*tela), (std::vector<std::string>{"libNone", "cryNone", "httpNone", "xsNone"}));
    Escolhe(*tela, "CBNFCETIPOEMISSAOSSLLIB", 1);
    EXPECT_EQ(Bibliotecas(*tela), openssl);
    // One back end of the preset changed: the SSL library becomes "libCustom".
    Escolhe(*tela, "CBNFCECRYPTLIB", 0);
    EXPECT_EQ(Bibliotecas(*tela), (std::vector<std::string>{"libCustom", "cryNone", "httpOpenSSL", "xsLibXml2"}));
    // Back to the preset, because each refusal below is compared with it.
    Escolhe(*tela, "CBNFCETIPOEMISSAOSSLLIB", 1);
    const struct {
        const char* chave;
        int indice;
        const char* nome;
    } recusas[] = {{"CBNFCETIPOEMISSAOSSLLIB", 2, "libCapicom"}, {"CBNFCETIPOEMISSAOSSLLIB", 4, "libWinCrypt"},
                   {"CBNFCECRYPTLIB", 2, "cryCapicom"},          {"CBNFCECRYPTLIB", 3, "cryWinCrypt"},
                   {"CBNFCEHTTPLIB", 1, "httpWinINet"},          {"CBNFCEHTTPLIB", 2, "httpWinHttp"},
                   {"CBNFCEXMLSIGNLIB", 1, "xsXmlSec"},          {"CBNFCEXMLSIGNLIB", 2, "xsMsXml"}};
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.nome);
        dialogs.Clear();
        Escolhe(*tela, r.chave, r.indice);
        EXPECT_EQ(dialogs.LastMessage().rfind(std::string("A biblioteca \"") + r.nome + "\" não existe nesta plataforma",
                                              0),
                  0u)
            << dialogs.LastMessage();
        // A refusal puts the four combos back as they were, not just the one that was touched.
        // That also lets each case start from the same state as the first.
        EXPECT_EQ(Bibliotecas(*tela), openssl);
    }
}

// "NFE / NFCe" in its inner pages and groups: every key of the page in one group (only "Utiliza NFe /
// NFCe" above them), no caption twice in a group, each visible inner page within a 1366x768 screen
// (a screenshot of each kept as an artefact); a fresh page's version and state are what the
// emission will use.
TEST_F(Fiscal, TheFiscalPageLaysItsKeysOnInnerPagesThatFitA1366x768Screen) {
    // The company is placed in a city of Minas Gerais before the screen is opened. The "MG"
    // expected below was never typed on the page, so it has to come from the company's address.
    Sql("insert into estados (est_001, est_002, est_003) values (8431, 'Minas Gerais', 'MG') on conflict do nothing;"
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (84001, 'Belo Horizonte', '3106200', 8431)"
        " on conflict do nothing; update empresas set cid_001 = 84001 where emp_001 = 1");
    auto tela = Abre();
    EXPECT_EQ(tela->Texto("CBNFCEVERSAODF"), "ve400");
    EXPECT_EQ(tela->Texto("CBNFCEUF"), "MG");
    QTabWidget* abas = tela->pcNFe;
    ASSERT_NE(abas, nullptr);
    std::vector<std::string> titulos;
    // Hidden tabs stay in the widget and keep their index, so they are skipped here and again in
    // the loop that takes the pictures.
    for (int i = 0; i < abas->count(); ++i)
        if (abas->isTabVisible(i)) titulos.push_back(abas->tabText(i).toStdString());
    EXPECT_EQ(titulos, (std::vector<std::string>{"Dados NFCe", "Dados NFe", "Certificado", "Geral", "WebService",
                                                 "DANFe"}));
    for (const auto& c : ChavesConfiguracao()) {
        if (c.pagina != Pagina::NFe || !tela->Controle(c.chave)) continue;
        // The comparison works in both directions: a key must lie inside the inner tabs, except
        // CKUTILIZANFE, which must lie outside them. Keys for which the screen has no control were
        // skipped above.
        EXPECT_EQ(abas->isAncestorOf(tela->Controle(c.chave)), std::string(c.chave) != "CKUTILIZANFE") << c.chave;
    }
    // Climbs from the control to its parents and stops at the nearest group box, so with nested
    // groups the innermost one is named. A control outside any group gives an empty name, which
    // matches none of the expected ones.
    auto grupo = [&](QWidget* w) {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (auto* g = qobject_cast<QGroupBox*>(p)) return g->objectName().toStdString();
        return std::string();
    };
    const std::map<std::string, std::string> onde = {
        {"EDNFCETOKEN", "gbCSC"}, {"EDNFCECAMINHOCERTIFICADO", "gbCertificado"}, {"CBNFCEVERSAODF", "gbGeralNFe"},
        {"CKNFCESALVARSOAP", "gbWebService"}, {"EDNFCEPROXYHOST", "gbProxy"}, {"CBNFCETIPODANFE", "gbDANFe"}};
    for (const auto& [chave, g] : onde) EXPECT_EQ(grupo(tela->Controle(chave)), g) << chave;
    EXPECT_EQ(grupo(tela->ControleEmpresa("numero_nfce")), "gbNFCe");
    EXPECT_EQ(grupo(tela->ControleEmpresa("numero_nfe")), "gbNFe");
    EXPECT_EQ(grupo(tela->findChild<QPushButton*>("btStatusNFCe")), "gbWebService");
    for (QGroupBox* g : abas->findChildren<QGroupBox*>()) {
        // insert() reports false for a text already in the set. Labels and check boxes share one
        // set, so a label that repeats the caption of a check box also counts as a duplicate. The
        // search goes down into nested groups, whose captions therefore count for the outer group
        // too.
        std::set<QString> vistos;
        for (QWidget* w : g->findChildren<QWidget*>()) {
            QString texto;
            if (auto* l = qobject_cast<QLabel*>(w)) texto = l->text();
            if (auto* ck = qobject_cast<QCheckBox*>(w)) texto = ck->text();
            if (texto.isEmpty()) continue;
            EXPECT_TRUE(vistos.insert(texto).second) << g->objectName().toStdString() << ": " << texto.toStdString();
        }
    }

    tela->resize(1366, 768 - 30);
    // The window has to be shown, since Qt lays out its widgets and computes the scroll ranges for
    // visible ones.
    tela->show();
    tela->pcPrincipal->setCurrentIndex(int(Pagina::NFe));
    const QString artefatos = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/configuracao";
    ASSERT_TRUE(QDir().mkpath(artefatos));
    auto* rolagem = qobject_cast<QScrollArea*>(tela->pcPrincipal->currentWidget());
    ASSERT_NE(rolagem, nullptr);
    for (int i = 0; i < abas->count(); ++i) {
        if (!abas->isTabVisible(i)) continue;
        abas->setCurrentIndex(i);
        // Lets the layout of the newly selected tab settle before it is measured and drawn.
        QApplication::processEvents();
        const std::string nome = abas->tabText(i).toStdString();
        // A maximum of 0 means there is nothing to scroll sideways. Height is not checked here, so
        // a page may still scroll vertically.
        EXPECT_EQ(rolagem->horizontalScrollBar()->maximum(), 0) << nome;
        // The blanks are taken out of the file name: a tab "Dados NFCe" at index 0 is saved as
        // nfe_0_DadosNFCe.png. The index keeps the pictures in the order of the tabs.
        EXPECT_TRUE(tela->grab().save(artefatos + "/nfe_" + QString::number(i) + "_" +
                                      abas->tabText(i).remove(' ') + ".png"))
            << nome;
    }
    tela->hide();
}

// The environment binding is opened from the "Mesa" page.
TEST_F(Fiscal, TheTablesPageOpensTheEnvironmentBinding) {
    // Registers an empty dialog under the name the button opens, so the test checks the opening
    // without needing the real screen or its data.
    RegistraTela("TfrmVinculacaomesaeambiente",
                 [](QWidget* o, const VariantArray&) { return std::make_unique<QDialog>(o); });
    auto tela = Abre();
    auto* b = tela->findChild<QPushButton*>("btVinculacaoMesaAmbiente");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(tela->PaginaDe(Pagina::Mesa)->isAncestorOf(b));
    EXPECT_EQ(b->text().toStdString(), "Vinculação mesa e ambiente");
    dialogs.Clear();
    b->click();
    // Guards the two back() calls below, which are undefined on an empty list.
    ASSERT_FALSE(dialogs.Shown().empty());
    EXPECT_EQ(dialogs.Shown().back().Kind, "modal");
    EXPECT_EQ(dialogs.Shown().back().Text, "TfrmVinculacaomesaeambiente");
    // The registration is shared by the whole program, so the empty dialog must not remain for the
    // tests that follow.
    RemoveTela("TfrmVinculacaomesaeambiente");
}

TEST_F(Fiscal, TheCertificateToolsShowTheTestCertificatesData) {
    auto tela = Abre();
    Pagina(*tela);
    // The argument selects the item: 3 the CNPJ, 2 the company's name, 0 a date and 1 a text that
    // is merely required not to be empty, since its value changes with the certificate.
    tela->btCertificadoInfoClick(3);
    EXPECT_EQ(dialogs.LastMessage(), "11222333000181");
    tela->btCertificadoInfoClick(2);
    EXPECT_NE(dialogs.LastMessage().find("\r\n\r\nRazão Social: RESTAURANTE UM LTDA"), std::string::npos)
        << dialogs.LastMessage();
    tela->btCertificadoInfoClick(0);
    EXPECT_EQ(dialogs.LastMessage().size(), 19u);  // dd/mm/yyyy hh:nn:ss
    tela->btCertificadoInfoClick(1);
    EXPECT_FALSE(dialogs.LastMessage().empty());
}

TEST_F(Fiscal, TheSoftwareHouseSignatureVerifiesWithOpenssl) {
    auto tela = Abre();
    Pagina(*tela);
    // The CNPJ 11222333000181 written twice, 28 digits. The file and the field receive exactly the
    // same bytes, with no line break at the end, or the digests would differ.
    const std::string texto = "1122233300018111222333000181";
    pasta.Write("texto.txt", texto);
    pasta.Write("cert.pem", Certificado().CertPem);
    // The public key is taken from the certificate alone, so the verification below does not rely
    // on anything the program computed.
    CommandOutput("openssl x509 -pubkey -noout -in " + pasta.File("cert.pem") + " > " + pasta.File("pub.pem"));
    tela->DefineTexto("EDNFCESHA256", texto);

    tela->Marca("CKNFCEASSINAR", false);
    tela->btSha256Click();
    // Without signing, the result is the base64 of the 32 digest bytes. The final echo ends
    // openssl's output with a line break, which is why one is added to the message.
    EXPECT_EQ(dialogs.LastMessage() + "\n",
              CommandOutput("openssl dgst -sha256 -binary " + pasta.File("texto.txt") + " | openssl base64 -A; echo"));

    tela->Marca("CKNFCEASSINAR", true);
    tela->btSha256Click();
    const std::string assinatura = dialogs.LastMessage();
    // A signature by a 2048-bit RSA key has 256 bytes, and base64 writes 4 characters for each 3
    // bytes or part of them: 86 groups, 344 characters. Any line break inside the text would
    // change the length.
    EXPECT_EQ(assinatura.size(), 344u);
    pasta.Write("sig.b64", assinatura + "\n");
    // openssl verifies the raw signature, so the base64 is undone first. The -A option is needed
    // because the 344 characters stand on one line.
    CommandOutput("openssl base64 -d -A -in " + pasta.File("sig.b64") + " -out " + pasta.File("sig.bin"));
    EXPECT_EQ(CommandOutput("openssl dgst -sha256 -verify " + pasta.File("pub.pem") + " -signature " +
                            pasta.File("sig.bin") + " " + pasta.File("texto.txt")),
              "Verified OK\n");
}

// Builds a line with the header's thirteen fields. The description is put between quotes but not
// escaped, so a caller that wants a quote inside it has to double it.
std::string LinhaCSV(const std::string& ncm, const std::string& descricao, const std::string& estadual) {
    return ncm + ";;0;\"" + descricao + "\";4.20;5.30;" + estadual + ";0.00;01/01/2026;31/12/2026;abc123;26.1.A;IBPT\r\n";
}
const std::string kCabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;"
    "chave;versao;fonte\r\n";

TEST_F(Fiscal, TheTaxBurdenImportCountsInsertsAndUpdatesAndCutsLongDescriptions) {
    // The row with id 1 exists beforehand, so the first import has one NCM to update and two to
    // insert.
    Sql("insert into ibpt (ibpt_001, ncm, descricao, aliqestadual) values (1, '22021000', 'ANTIGA', 1)");
    const std::string longa(300, 'a');
    // The first description holds a semicolon and doubled quotes: the semicolon must not split the
    // field, and each pair of quotes must become one. The second has 300 letters, more than the
    // 255 that are kept.
    pasta.Write("ibpt.csv", kCabecalho + LinhaCSV("22021000", "Refrigerantes; \"\"gaseificados\"\"", "18.00") +
                                LinhaCSV("21069090", longa, "12.00") + LinhaCSV("04061010", "Queijo minas", "7.00"));
    auto tela = Abre();
    // The same file is imported twice. The second time the three codes exist, so the counts turn
    // from 2 and 1 into 0 and 3, and the table must not grow.
    for (int rodada = 0; rodada < 2; ++rodada) {
        dialogs.Clear();
        tela->ImportaIBPT(pasta.File("ibpt.csv"));
        EXPECT_EQ(dialogs.LastMessage(), rodada == 0 ? "Tabela IBPT atualizada!\r\nItens inseridos: 2\r\nItens atualizados: 1"
                                                     : "Tabela IBPT atualizada!\r\nItens inseridos: 0\r\nItens atualizados: 3");
        EXPECT_EQ(Inteiro("select count(*) from ibpt"), 3);
        EXPECT_EQ(Texto("select descricao from ibpt where ncm = '22021000'"), "REFRIGERANTES; \"GASEIFICADOS\"");
        EXPECT_EQ(Texto("select aliqestadual::text from ibpt where ncm = '22021000'"), "18.0000");
        EXPECT_EQ(Texto("select descricao from ibpt where ncm = '21069090'"), std::string(255, 'A'));
        // Three distinct ids for three rows: the inserted ones must not reuse the 1 that was
        // already taken.
        EXPECT_EQ(Inteiro("select count(distinct ibpt_001) from ibpt"), 3);
    }
}

TEST_F(Fiscal, ABadLineIsNamedAndTheTableStaysAsItWas) {
    Sql("insert into ibpt (ibpt_001, ncm, descricao, aliqestadual) values (1, '22021000', 'ANTIGA', 1)");
    auto tela = Abre();
    for (const auto& [linha, motivo] : std::vector<std::pair<std::string, std::string>>{
             {"21069090;;0;\"X\";4.20;5.30;doze;0.00\r\n", "Linha 3: a alíquota estadual \"doze\" não é um número."},
             {"21069090;;A;\"X\";4.20;5.30;1;0.00\r\n", "Linha 3: o tipo da tabela \"A\" não é um número inteiro."},
             {"21069090;;0;\"X\";4.20\r\n", "Linha 3: faltam campos (5 de 8)."}}) {
        pasta.Write("ibpt.csv", kCabecalho + LinhaCSV("22021000", "Refrigerantes", "18.00") + linha);
        dialogs.Clear();
        tela->ImportaIBPT(pasta.File("ibpt.csv"));
        EXPECT_EQ(dialogs.LastMessage(), "Erro ao importar a tabela!\r\n" + motivo);
        // The good line before the faulty one would have changed this description. Finding the old
        // text shows that an import stopped halfway leaves none of its updates behind.
        EXPECT_EQ(Texto("select descricao from ibpt where ncm = '22021000'"), "ANTIGA");
        EXPECT_EQ(Inteiro("select count(*) from ibpt"), 1);
    }
    // A file that cannot be read goes through the same message as a bad line. Just the beginning
    // is compared, because the rest names the file.
    tela->ImportaIBPT(pasta.File("nao-existe.csv"));
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao importar a tabela!\r\nNão foi possível ler o arquivo", 0), 0u);
}

}  // namespace
