// The fiscal pages: the NF-e component configured from the page, the status test against the
// loopback authority, the certificate tools on a test PKCS#12, and the tax-burden table import.

#include <QLineEdit>

#include <filesystem>

#include "ConfiguracaoTeste.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/TabelaServicos.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/FiscalConfiguracao.h"
#include "support/CupsTestServer.h"
#include "support/SefazTestServer.h"
#include "support/TestPki.h"

using namespace vantre;
using namespace vantre::test;

namespace {

const TestPkcs12& Certificado() {
    static const TestPkcs12 p = TestPki::Instance().Empresa("RESTAURANTE UM LTDA:11222333000181", "senha-a1");
    return p;
}

class Fiscal : public ConfiguracaoTeste {
protected:
    void TearDown() override {
        Sql("delete from ibpt where ibpt_001 >= 1");
        ConfiguracaoTeste::TearDown();
    }
    // The page set for the test certificate, SP, homologation, the OpenSSL libraries.
    void Pagina(TfrmConfiguracao& t) {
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
    for (const Caso& c : {Caso{"", "", 1000, 5000}, Caso{"3", "20", 3000, 20000}, Caso{"1500", "45000", 1500, 45000}}) {
        SCOPED_TRACE(std::string(c.aguardar) + "/" + c.timeout);
        tela->DefineTexto("EDNFCEAGUARDAR", c.aguardar);
        tela->DefineTexto("EDNFCETIMEOUT", c.timeout);
        tela->DefineTexto("EDNFCEINTERVALO", "2");
        tela->DefineTexto("EDNFCETENTATIVAS", "7");
        tela->ConfiguraComponenteNFe();
        const TWebServicesConf& w = NFe(*tela).Configuracoes().WebServices();
        EXPECT_EQ(w.AguardarConsultaRet, c.aguardarMs);
        EXPECT_EQ(w.TimeOut(), c.timeoutMs);
        EXPECT_EQ(w.IntervaloTentativas(), 2000u);
        EXPECT_EQ(w.Tentativas(), 7);
    }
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
    EXPECT_EQ(NFe(*tela).Configuracoes().WebServices().TimeOut(), 45000);
}

TEST_F(Fiscal, StatusNFCeAsksTheAuthorityAndShowsItsAnswer) {
    SefazTestServer sefaz;
    std::string tabela;
    for (const std::string& l : sefaz.RedirecionarTabela(LinhasDoTexto(LerRecursoDoPrograma("DAZaNFeServicos"))))
        tabela += l + "\n";
    pasta.Write("conf/servicos.ini", tabela);
    GravaTextoXML("EDNFCEARQUIVOSERVICOS", pasta.File("conf/servicos.ini"), Cfg());
    GravaTextoXML("EDNFCEARQUIVOCA", TestPki::Instance().CaPemFile(), Cfg());
    std::filesystem::create_directories(pasta.File("NFE"));
    std::filesystem::create_directory_symlink(SefazTestServer::PastaSchemas(), pasta.File("NFE/SCHEMAS"));
    auto tela = Abre();
    Pagina(*tela);
    sefaz.StatusServico(107, "Servico em Operacao", 2);
    dialogs.Clear();
    tela->btStatusNFCeClick();
    EXPECT_NE(dialogs.LastMessage().find("Servico em Operacao"), std::string::npos) << dialogs.LastMessage();
    const auto pedidos = sefaz.Pedidos("consStatServ");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    EXPECT_NE(pedidos[0].Http.Path.find("nfce"), std::string::npos) << pedidos[0].Http.Path;

    sefaz.Falha("consStatServ", {SefazFalha::Http503, true});
    try {
        tela->btStatusNFeClick();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error: ", 0), 0u) << e.what();
    }
}

TEST_F(Fiscal, TheCertificateToolsShowTheTestCertificatesData) {
    auto tela = Abre();
    Pagina(*tela);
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
    const std::string texto = "1122233300018111222333000181";
    pasta.Write("texto.txt", texto);
    pasta.Write("cert.pem", Certificado().CertPem);
    CommandOutput("openssl x509 -pubkey -noout -in " + pasta.File("cert.pem") + " > " + pasta.File("pub.pem"));
    tela->DefineTexto("EDNFCESHA256", texto);

    tela->Marca("CKNFCEASSINAR", false);
    tela->btSha256Click();
    EXPECT_EQ(dialogs.LastMessage() + "\n",
              CommandOutput("openssl dgst -sha256 -binary " + pasta.File("texto.txt") + " | openssl base64 -A; echo"));

    tela->Marca("CKNFCEASSINAR", true);
    tela->btSha256Click();
    const std::string assinatura = dialogs.LastMessage();
    EXPECT_EQ(assinatura.size(), 344u);
    pasta.Write("sig.b64", assinatura + "\n");
    CommandOutput("openssl base64 -d -A -in " + pasta.File("sig.b64") + " -out " + pasta.File("sig.bin"));
    EXPECT_EQ(CommandOutput("openssl dgst -sha256 -verify " + pasta.File("pub.pem") + " -signature " +
                            pasta.File("sig.bin") + " " + pasta.File("texto.txt")),
              "Verified OK\n");
}

std::string LinhaCSV(const std::string& ncm, const std::string& descricao, const std::string& estadual) {
    return ncm + ";;0;\"" + descricao + "\";4.20;5.30;" + estadual + ";0.00;01/01/2026;31/12/2026;abc123;26.1.A;IBPT\r\n";
}
const std::string kCabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;"
    "chave;versao;fonte\r\n";

TEST_F(Fiscal, TheTaxBurdenImportCountsInsertsAndUpdatesAndCutsLongDescriptions) {
    Sql("insert into ibpt (ibpt_001, ncm, descricao, aliqestadual) values (1, '22021000', 'ANTIGA', 1)");
    const std::string longa(300, 'a');
    pasta.Write("ibpt.csv", kCabecalho + LinhaCSV("22021000", "Refrigerantes; \"\"gaseificados\"\"", "18.00") +
                                LinhaCSV("21069090", longa, "12.00") + LinhaCSV("04061010", "Queijo minas", "7.00"));
    auto tela = Abre();
    for (int rodada = 0; rodada < 2; ++rodada) {
        dialogs.Clear();
        tela->ImportaIBPT(pasta.File("ibpt.csv"));
        EXPECT_EQ(dialogs.LastMessage(), rodada == 0 ? "Tabela IBPT atualizada!\r\nItens inseridos: 2\r\nItens atualizados: 1"
                                                     : "Tabela IBPT atualizada!\r\nItens inseridos: 0\r\nItens atualizados: 3");
        EXPECT_EQ(Inteiro("select count(*) from ibpt"), 3);
        EXPECT_EQ(Texto("select descricao from ibpt where ncm = '22021000'"), "REFRIGERANTES; \"GASEIFICADOS\"");
        EXPECT_EQ(Texto("select aliqestadual::text from ibpt where ncm = '22021000'"), "18.0000");
        EXPECT_EQ(Texto("select descricao from ibpt where ncm = '21069090'"), std::string(255, 'A'));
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
        EXPECT_EQ(Texto("select descricao from ibpt where ncm = '22021000'"), "ANTIGA");
        EXPECT_EQ(Inteiro("select count(*) from ibpt"), 1);
    }
    tela->ImportaIBPT(pasta.File("nao-existe.csv"));
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao importar a tabela!\r\nNão foi possível ler o arquivo", 0), 0u);
}

}  // namespace
