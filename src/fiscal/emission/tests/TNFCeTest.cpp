/*
 * Checks how TNFCe turns the settings stored on the workstation into a working component:
 * printing, transport, certificate, folders and document version. AmbienteNFCe supplies a
 * temporary station, and since the settings are read when a TNFCe is constructed, each test writes
 * its keys first and constructs the object afterwards. Some bad settings fail in the constructor,
 * others not before the certificate is loaded, and the tests fix which is which. Certificates and
 * the service table are shared between instances until their files change. RecusaVersaoDF and
 * FaltaConfiguracaoNFCe report problems without needing a component.
 */
#include "fiscal/emission/TNFCe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "AmbienteNFCe.h"
#include "base/Exception.h"
#include "base/LogPrograma.h"
#include "base/Workstation.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortes.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortesA4.h"
#include "fiscal/printing/nfce/DAZaNFeDANFeESCPOS.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/ssl/DFeOpenSSL.h"
#include "shell/configuracao/VersaoDocumentoFiscal.h"
#include "shell/db/uProjeto.h"

namespace vantre {
namespace {

using test::AmbienteNFCe;

using test::MensagemDe;

TEST(TNFCeConfiguracao, SemChavesOsPadroesEOsValoresFixos) {
    // With false the station starts without the NFC-e keys, so each value below is a default.
    AmbienteNFCe amb(false);
    // The project data is global and is copied into the report during construction, so it is set
    // before TNFCe exists and cleared at the end, where later tests would otherwise see it.
    ProjetoAtual().sSiteDevSistema = "www.vantre.com.br";
    ProjetoAtual().sInfoDevSistema1 = "Vantre PDV";
    TNFCe n;
    TConfiguracoesNFe& c = n.Configuracoes();
    EXPECT_EQ(n.TipoDanfeNfce, 0);
    auto* rolo = dynamic_cast<TDAZaNFeDANFCeFortes*>(&n.Danfe());
    // The cast proves which report class was created; the assertion must stop the test here
    // because the next lines use the pointer.
    ASSERT_NE(rolo, nullptr);
    EXPECT_DOUBLE_EQ(rolo->MargemInferior, 0.8);
    EXPECT_DOUBLE_EQ(rolo->MargemSuperior, 0.8);
    EXPECT_DOUBLE_EQ(rolo->MargemEsquerda, 0.6);
    EXPECT_DOUBLE_EQ(rolo->MargemDireita, 0.51);
    // With no printer configured the report is shown on screen; the case that names a printer
    // expects the preview off.
    EXPECT_TRUE(rolo->MostraPreview);
    EXPECT_EQ(rolo->Site, "www.vantre.com.br");
    EXPECT_EQ(rolo->Sistema, "Vantre PDV");
    // Both accessors must lead to the same object, or settings made through one would be lost to
    // the other.
    EXPECT_EQ(n.DANFE(), &n.Danfe());
    EXPECT_FALSE(c.Geral().ExibirErroSchema);
    EXPECT_TRUE(c.Geral().RetirarAcentos);
    EXPECT_EQ(c.Geral().VersaoDF, ve400);  // a fresh workstation issues the layout in force
    EXPECT_FALSE(c.Geral().Salvar);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libOpenSSL);
    EXPECT_EQ(c.Geral().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(c.Geral().SSLHttpLib(), TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(c.Geral().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(n.SSL().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(c.WebServices().SSLType(), TSSLType::LT_all);
    // Without a key the station works in production, index 0. Homologation has to be chosen
    // explicitly with index 1.
    EXPECT_EQ(c.WebServices().Ambiente, taProducao);
    EXPECT_EQ(n.iAmbiente, 0);
    EXPECT_EQ(c.WebServices().AguardarConsultaRet, 1000u);
    EXPECT_EQ(c.WebServices().Tentativas(), 5);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);
    EXPECT_EQ(n.justificativa_contingencia, "Problemas com a conexão de internet");
    EXPECT_EQ(n.numero_vias_impressao, 1);
    EXPECT_EQ(c.Geral().FormaEmissao, teNormal);
    EXPECT_EQ(c.Geral().ModeloDF(), moNFCe);
    EXPECT_EQ(c.Geral().VersaoQRCode, veqr200);
    EXPECT_TRUE(c.Geral().AtualizarXMLCancelado);
    EXPECT_TRUE(c.Geral().ValidarDigest);
    TArquivosConfNFe& a = c.Arquivos();
    EXPECT_TRUE(a.Salvar);
    EXPECT_TRUE(a.SepararPorMes());
    EXPECT_FALSE(a.AdicionarLiteral);
    EXPECT_TRUE(a.EmissaoPathNFe);
    EXPECT_TRUE(a.SalvarEvento);
    EXPECT_FALSE(a.SepararPorCNPJ);
    EXPECT_FALSE(a.SepararPorModelo);
    EXPECT_EQ(a.PathSchemas(), amb.pasta.File("Schemas/"));
    // The schema and log folders end in a slash while the document folders do not, so code that
    // joins file names to them must know which kind it has.
    EXPECT_EQ(a.PathSalvar(), amb.pasta.File("NFCe/NFCeLogs/"));
    EXPECT_EQ(a.PathNFe, amb.pasta.File("NFCe/NFCeVenda"));
    EXPECT_EQ(a.PathInu, amb.pasta.File("NFCe/NFCeInutilizacao"));
    EXPECT_EQ(a.PathEvento, amb.pasta.File("NFCe/NFCeEvento"));
    EXPECT_EQ(n.path_cancelamento, amb.pasta.File("NFCe/NFCeCancelamento"));
    EXPECT_EQ(n.path_contingencia, amb.pasta.File("NFCe/NFCeContingencia"));
    // Constructing the component has also created its folders on disk, the cancellation and
    // contingency ones included.
    for (const char* p : {"NFCeVenda", "NFCeInutilizacao", "NFCeEvento", "NFCeLogs", "NFCeCancelamento",
                          "NFCeContingencia"})
        EXPECT_TRUE(std::filesystem::is_directory(amb.pasta.File(std::string("NFCe/") + p))) << p;
    ProjetoAtual().sSiteDevSistema.clear();
    ProjetoAtual().sInfoDevSistema1.clear();
}

TEST(TNFCeConfiguracao, CadaChaveDaEstacaoNoComponente) {
    struct Caso {
        const char* nome;
        std::function<void(AmbienteNFCe&)> grava;
        std::function<void(TNFCe&)> confere;
    };
    // Waiting times accept two units: small values are seconds, so 5 becomes 5000 and 2 becomes
    // 2000, while 4000 and 1500 are already milliseconds. Unusable values fall back: the 12
    // characters of "sem internet" give way to the standard justification while a text of 22 is
    // kept, and 0 copies become 1.
    const Caso casos[] = {
        {"A4", [](AmbienteNFCe& a) { a.Numero("cbnfcetipodanfe", 1); },
         [](TNFCe& n) {
             EXPECT_EQ(n.TipoDanfeNfce, 1);
             ASSERT_NE(dynamic_cast<TDAZaNFeDANFCeFortesA4*>(&n.Danfe()), nullptr);
             EXPECT_DOUBLE_EQ(n.Danfe().MargemInferior, 8);  // the margins are the roll's alone
         }},
        {"impressora", [](AmbienteNFCe& a) { a.Texto("EDIMPNFCE", "Caixa 1"); },
         [](TNFCe& n) {
             // Naming a printer has a second effect: the document goes straight to it, without the
             // preview.
             EXPECT_EQ(n.Danfe().Impressora, "Caixa 1");
             EXPECT_FALSE(n.Danfe().MostraPreview);
         }},
        {"erro de schema", [](AmbienteNFCe& a) { a.Logico("CKNFCEEXIBIRERROSCHEMA", true); },
         [](TNFCe& n) { EXPECT_TRUE(n.Configuracoes().Geral().ExibirErroSchema); }},
        {"acentos sempre retirados", [](AmbienteNFCe& a) { a.Logico("CKNFCERETIRARACENTOS", false); },
         [](TNFCe& n) { EXPECT_TRUE(n.Configuracoes().Geral().RetirarAcentos); }},
        {"formato de alerta", [](AmbienteNFCe& a) { a.Texto("EDNFCEFORMATOALERTA", "%TAG% %MSG%"); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().Geral().FormatoAlerta(), "%TAG% %MSG%"); }},
        {"versão 4.00", [](AmbienteNFCe& a) { a.Numero("CBNFCEVERSAODF", 3); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().Geral().VersaoDF, ve400); }},
        {"versão 3.10", [](AmbienteNFCe& a) { a.Numero("CBNFCEVERSAODF", 2); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().Geral().VersaoDF, ve310); }},
        {"CSC",
         [](AmbienteNFCe& a) {
             a.Texto("EDNFCEIDTOKEN", "2");
             a.Texto("EDNFCETOKEN", "ABCDEF");
         },
         [](TNFCe& n) {
             // The CSC identifier is padded with zeros to six digits, so 2 becomes 000002; the CSC
             // itself is left as typed.
             EXPECT_EQ(n.Configuracoes().Geral().IdCSC(), "000002");
             EXPECT_EQ(n.Configuracoes().Geral().CSC(), "ABCDEF");
         }},
        {"salvar", [](AmbienteNFCe& a) { a.Logico("CKNFCESALVAR", true); },
         [](TNFCe& n) { EXPECT_TRUE(n.Configuracoes().Geral().Salvar); }},
        {"TLS 1.2", [](AmbienteNFCe& a) { a.Numero("CBSSLTYPE", 5); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().WebServices().SSLType(), TSSLType::LT_TLSv1_2); }},
        {"UF", [](AmbienteNFCe& a) { a.Texto("CBNFCEUF", "PR"); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().WebServices().UF(), "PR"); }},
        {"homologação", [](AmbienteNFCe& a) { a.Numero("RGNFCETIPOAMB", 1); },
         [](TNFCe& n) {
             // The choice is kept in two places, the component's enumeration and the plain index
             // in iAmbiente, and both must agree.
             EXPECT_EQ(n.Configuracoes().WebServices().Ambiente, taHomologacao);
             EXPECT_EQ(n.iAmbiente, 1);
         }},
        {"visualizar, SOAP, ajuste",
         [](AmbienteNFCe& a) {
             a.Logico("CKNFCEVISUALIZAR", true);
             a.Logico("CKNFCESALVARSOAP", true);
             a.Logico("CKNFCEAJUSTARAUT", true);
         },
         [](TNFCe& n) {
             EXPECT_TRUE(n.Configuracoes().WebServices().Visualizar);
             EXPECT_TRUE(n.Configuracoes().WebServices().Salvar);
             EXPECT_TRUE(n.Configuracoes().WebServices().AjustaAguardaConsultaRet);
         }},
        {"aguardar 5 segundos", [](AmbienteNFCe& a) { a.Texto("EDNFCEAGUARDAR", "5"); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().WebServices().AguardarConsultaRet, 5000u); }},
        {"aguardar 4000 ms", [](AmbienteNFCe& a) { a.Texto("EDNFCEAGUARDAR", "4000"); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().WebServices().AguardarConsultaRet, 4000u); }},
        {"tentativas", [](AmbienteNFCe& a) { a.Texto("EDNFCETENTATIVAS", "3"); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().WebServices().Tentativas(), 3); }},
        {"intervalo em segundos", [](AmbienteNFCe& a) { a.Texto("EDNFCEINTERVALO", "2"); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().WebServices().IntervaloTentativas(), 2000u); }},
        {"intervalo em ms", [](AmbienteNFCe& a) { a.Texto("EDNFCEINTERVALO", "1500"); },
         [](TNFCe& n) { EXPECT_EQ(n.Configuracoes().WebServices().IntervaloTentativas(), 1500u); }},
        {"proxy",
         [](AmbienteNFCe& a) {
             a.Texto("EDNFCEPROXYHOST", "proxy.local");
             a.Texto("EDNFCEPROXYPORTA", "3128");
             a.Texto("EDNFCEPROXYUSER", "loja");
             a.Texto("EDNFCEPROXYSENHA", "segredo-proxy");
         },
         [](TNFCe& n) {
             EXPECT_EQ(n.Configuracoes().WebServices().ProxyHost(), "proxy.local");
             // The port is written and read as text, not as a number.
             EXPECT_EQ(n.Configuracoes().WebServices().ProxyPort(), "3128");
             EXPECT_EQ(n.Configuracoes().WebServices().ProxyUser(), "loja");
             EXPECT_EQ(n.Configuracoes().WebServices().ProxyPass(), "segredo-proxy");
         }},
        {"justificativa curta",
         [](AmbienteNFCe& a) { a.Texto("EDNFCEJUSTIFICATIVACONTINGENCIA", "sem internet") ; },
         [](TNFCe& n) { EXPECT_EQ(n.justificativa_contingencia, "Problemas com a conexão de internet"); }},
        {"justificativa própria",
         [](AmbienteNFCe& a) { a.Texto("EDNFCEJUSTIFICATIVACONTINGENCIA", "Link da operadora caiu"); },
         [](TNFCe& n) { EXPECT_EQ(n.justificativa_contingencia, "Link da operadora caiu"); }},
        {"vias 0", [](AmbienteNFCe& a) { a.Numero("edNFCeNumeroVias", 0); },
         [](TNFCe& n) { EXPECT_EQ(n.numero_vias_impressao, 1); }},
        {"vias 2", [](AmbienteNFCe& a) { a.Numero("edNFCeNumeroVias", 2); },
         [](TNFCe& n) { EXPECT_EQ(n.numero_vias_impressao, 2); }},
        {"certificado", [](AmbienteNFCe&) {},
         [](TNFCe& n) {
             // This case changes nothing, because the default environment already has a
             // certificate. Asking for the CNPJ shows that the file opens with the stored
             // password.
             EXPECT_EQ(n.Configuracoes().Certificados().Senha(), test::EmpresaNFCe().Senha);
             EXPECT_EQ(n.SSL().CertCNPJ(), "11222333000181");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new environment per case keeps one key from leaking into the next. The key must be
        // written before n is constructed, and n is destroyed before the environment whose files
        // it uses.
        AmbienteNFCe amb;
        c.grava(amb);
        TNFCe n;
        c.confere(n);
    }
}

TEST(TNFCeConfiguracao, TodoAssinadorEscolhidoEhODaLibXml2) {
    AmbienteNFCe amb;
    // The stored index has no influence, not even 9, which matches no choice; both the
    // configuration and the SSL layer must report LibXml2.
    for (int v : {0, 1, 2, 3, 4, 9}) {
        amb.Numero("CBNFCEXMLSIGNLIB", v);
        TNFCe n;
        EXPECT_EQ(n.SSL().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2) << v;
        EXPECT_EQ(n.Configuracoes().Geral().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2) << v;
    }
}

TEST(TNFCeConfiguracao, BibliotecasDoWindowsECertificadoDaLojaFalhamComOsTextosDaCamada) {
    {
        // The braces end each environment before the next begins, so the three settings are tested
        // apart.
        AmbienteNFCe amb;
        amb.Numero("CBNFCECRYPTLIB", 2);
        // The constructor itself throws here, so it has to run inside the lambda for the message
        // to be caught.
        EXPECT_EQ(MensagemDe([] { TNFCe n; }),
                  "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
    }
    {
        AmbienteNFCe amb;
        // Another key selects the library in this block, yet it ends in the same refusal.
        amb.Numero("CBNFCETIPOEMISSAOSSLLIB", 2);
        EXPECT_EQ(MensagemDe([] { TNFCe n; }),
                  "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
    }
    {
        AmbienteNFCe amb;
        // The file path is emptied so that the certificate is sought by its serial number.
        amb.Texto("EDNFCECAMINHOCERTIFICADO", "");
        amb.Texto("EDNFCENUMSERIECERTIFICADO", "12 ab 34");
        TNFCe n;
        // The serial number is normalised when read: blanks are removed and letters put in upper
        // case. Construction succeeds, and the refusal comes when the certificate is loaded, since
        // the OpenSSL layer cannot look one up by number.
        EXPECT_EQ(n.Configuracoes().Certificados().NumeroSerie(), "12AB34");
        EXPECT_EQ(MensagemDe([&] { n.SSL().CarregarCertificado(); }),
                  "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL");
    }
}

TEST(TNFCeConfiguracao, ImpressoraDeCuponsDoPapelNFCe) {
    AmbienteNFCe amb;
    amb.Numero("cbnfcetipodanfe", 2);
    // Choosing the receipt printer without a settings file for the NFCE role fails at once, in the
    // constructor.
    EXPECT_EQ(MensagemDe([] { TNFCe n; }), "Configuração do modo ESC/POS da impressora NFCE não encontrada!");

    // Its settings are read; the port, here one that does not exist, is opened by the print alone.
    const std::string arquivo = ArquivoConfigImpressoraPOS("NFCE");
    // The file is created with its defaults first, then the port and the columns under test are
    // written over them.
    CriaConfigImpressoraPOS(arquivo);
    GravaTextoXML("PORTA", amb.pasta.File("nao-existe/porta"), arquivo);
    GravaNumeroXML("COLUNAS", 42, arquivo);
    TNFCe n;
    auto* escpos = dynamic_cast<TDAZaNFeDANFeESCPOS*>(&n.Danfe());
    ASSERT_NE(escpos, nullptr);
    ASSERT_NE(escpos->PosPrinter(), nullptr);
    EXPECT_EQ(escpos->PosPrinter()->ColunasFonteNormal, 42);
    // The port lies in a folder that does not exist, so opening it during construction would have
    // failed. An inactive printer shows that it was not tried.
    EXPECT_FALSE(escpos->PosPrinter()->Ativo());
}

TEST(TNFCeConfiguracao, PastaQueNaoPodeSerCriadaEhDita) {
    AmbienteNFCe amb;
    // A plain file with the folder's name prevents the folder from being created, which provokes
    // the failure without touching permissions.
    amb.pasta.Write("NFCe/NFCeVenda", "um arquivo no lugar da pasta");
    EXPECT_EQ(MensagemDe([] { TNFCe n; }), "Diretório \"" + amb.pasta.File("NFCe/NFCeVenda") + "\" não encontrado.");
}

TEST(TNFCeConfiguracao, SenhaECscGuardadosProtegidosNaEstacao) {
    AmbienteNFCe amb;
    std::ifstream in(amb.cfg, std::ios::binary);
    // The extra parentheses around the first iterator keep C++ from reading this line as a
    // function declaration. The file is read as raw bytes, so the search sees exactly what is
    // stored.
    const std::string bruto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bruto.find(test::EmpresaNFCe().Senha), std::string::npos);
    EXPECT_EQ(bruto.find(test::kCscTeste), std::string::npos);
    TNFCe n;
    // The protection has to be reversible: the same value that is absent from the file in plain
    // text comes back whole in the component.
    EXPECT_EQ(n.Configuracoes().Geral().CSC(), test::kCscTeste);

    // A wrong password is told without the password in the message.
    amb.Texto("EDNFCESENHACERTIFICADO", "senha-errada-123");
    // Construction succeeds even with the wrong password; the error appears when the certificate
    // is loaded.
    TNFCe errada;
    const std::string msg = MensagemDe([&] { errada.SSL().CarregarCertificado(); });
    EXPECT_NE(msg.find("senha incorreta"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("senha-errada-123"), std::string::npos) << msg;
}

TEST(TNFCeConfiguracao, CertificadoETabelaDeEnderecosLidosUmaVezPorArquivo) {
    AmbienteNFCe amb;
    // Loads the certificate explicitly and returns what the OpenSSL layer holds. The cast to a
    // reference throws if another layer is in use, so a wrong setting cannot pass unnoticed.
    auto certificado = [](TNFCe& n) {
        n.SSL().CarregarCertificado();
        return dynamic_cast<TDFeOpenSSL&>(n.SSL().SSLCryptClass()).Certificado();
    };
    TNFCe a, b;
    const auto ca = certificado(a);
    EXPECT_EQ(ca, certificado(b));
    // Comparing addresses shows that both instances use one table in memory, not two equal copies.
    EXPECT_EQ(&a.TabelaServicos(), &b.TabelaServicos());
    std::string url;
    double versao = 4.00;
    a.LerServicoDeParams("NFCe", "SP", taHomologacao, "NFeAutorizacao", versao, url);
    // rfind with position 0 tests whether the address begins with that of the simulated authority,
    // so requests of this environment stay local.
    EXPECT_EQ(url.rfind(amb.sefaz.Url("/"), 0), 0u) << url;

    // Another certificate in the same file, a changed table: read again.
    const test::TestPkcs12 outro = test::TestPki::Instance().Empresa("OUTRA LOJA LTDA:11444777000161", "senha-a1");
    // The path stays the same and the content changes, so a cache that looked at the name alone
    // would return the old certificate.
    amb.pasta.Write("cert/empresa.pfx", outro.Aes);
    amb.pasta.Write("conf/servicos.ini", amb.pasta.Read("conf/servicos.ini") + "\n[EXTRA]\nX=1\n");
    // The modification time is pushed five seconds ahead because two quick writes may receive the
    // same timestamp, which would hide the change from a check based on time.
    std::filesystem::last_write_time(amb.pasta.File("conf/servicos.ini"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    TNFCe c;
    EXPECT_NE(certificado(c), ca);
    EXPECT_EQ(c.SSL().CertCNPJ(), "11444777000161");
    // The older instance is still alive and keeps the table it had; the new content is seen by
    // instances made after the change.
    EXPECT_NE(&c.TabelaServicos(), &a.TabelaServicos());
    EXPECT_NE(c.TabelaServicos().Secao("EXTRA"), nullptr);
}

TEST(TNFCeConfiguracao, CarregarXml) {
    AmbienteNFCe amb;
    TNFCe n;
    EXPECT_EQ(MensagemDe([&] { n.CarregarXml("", true); }), "XML Não encontrado");
    EXPECT_EQ(MensagemDe([&] { n.CarregarXml("<nada/>", true); }),
              "Não foi possível carregar o XML da Nota Eletrônica informada!");
    // The flag decides whether an empty text is an error: with true it throws, with false it
    // passes quietly and no note is added.
    EXPECT_EQ(MensagemDe([&] { n.CarregarXml("", false); }), "(sem falha)");
    EXPECT_EQ(n.NotasFiscais().Count(), 0);
}

// The stored document version: missing is 4.00; an older index stands as stored (the emission
// refuses it); what is no index at all is read as missing, with one line in the program's log.
TEST(TNFCeConfiguracao, VersaoDoDocumentoAusenteEh400EGravadaInvalidaVaiAoLog) {
    // recusa tells whether RecusaVersaoDF must return a text, and log whether the program's log
    // must have a line about the key. The two never occur together: index 2 is a real version,
    // 3.10, and is refused, while 9 is no version, becomes 4.00 and is logged.
    const struct {
        const char* nome;
        std::function<void(AmbienteNFCe&)> grava;
        TpcnVersaoDF versao;
        bool recusa, log;
    } casos[] = {
        {"ausente", [](AmbienteNFCe&) {}, ve400, false, false},
        {"3", [](AmbienteNFCe& a) { a.Numero("CBNFCEVERSAODF", 3); }, ve400, false, false},
        {"0", [](AmbienteNFCe& a) { a.Numero("CBNFCEVERSAODF", 0); }, ve200, true, false},
        {"2", [](AmbienteNFCe& a) { a.Numero("CBNFCEVERSAODF", 2); }, ve310, true, false},
        {"9", [](AmbienteNFCe& a) { a.Numero("CBNFCEVERSAODF", 9); }, ve400, false, true},
        {"-1", [](AmbienteNFCe& a) { a.Numero("CBNFCEVERSAODF", -1); }, ve400, false, true},
        {"texto", [](AmbienteNFCe& a) { a.Texto("CBNFCEVERSAODF", "quatro"); }, ve400, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteNFCe amb;
        // The environment's own settings file is replaced by a new one, so that in the first case
        // the key is really absent.
        std::filesystem::remove(amb.cfg);
        CriaArquivoConfiguracao(amb.cfg, "1");
        c.grava(amb);
        TNFCe n;
        EXPECT_EQ(n.Configuracoes().Geral().VersaoDF, c.versao);
        // The refusal is worked out from the settings file, not from the component, so it can be
        // known before anything is built.
        const std::string recusa = RecusaVersaoDF(amb.cfg);
        EXPECT_EQ(!recusa.empty(), c.recusa) << recusa;
        if (c.recusa) {
            // The message names the version that was stored, which ties the text to the value the
            // component reports.
            EXPECT_EQ(recusa, "A versão do documento fiscal configurada nesta estação (" + VersaoDFToStr(c.versao) +
                                  ") não é aceita pela SEFAZ: nada foi enviado. Em Configurações, página \"NFE / "
                                  "NFCe\", aba \"Geral\", escolha \"ve400\" em \"Versão Documento Fiscal\" e "
                                  "confirme.");
        }
        std::string log;
        ReadWholeFile(ArquivoLogPrograma(), log);
        // Both directions are checked: invalid values must leave the line, and valid or absent
        // ones must not.
        EXPECT_EQ(log.find("CBNFCEVERSAODF gravada como") != std::string::npos, c.log) << log;
    }
}

TEST(TNFCeConfiguracao, FaltaDeCertificadoUfOuCscDitaAntesDeQualquerEnvio) {
    struct Caso {
        const char* nome;
        std::function<void(AmbienteNFCe&)> muda;
        std::string inicio;
    };
    // An empty certificate path and a path to a file that cannot be read get different messages,
    // as the remedy differs. The CSC and its identifier work as a pair, so lacking either gives
    // the same text.
    const Caso casos[] = {
        {"completa", [](AmbienteNFCe&) {}, ""},
        {"sem certificado", [](AmbienteNFCe& a) { a.Texto("EDNFCECAMINHOCERTIFICADO", ""); },
         "Certificado digital da NFC-e não configurado"},
        {"certificado ilegível", [](AmbienteNFCe& a) { a.Texto("EDNFCECAMINHOCERTIFICADO", a.pasta.File("nao.pfx")); },
         "Não foi possível ler o arquivo do certificado digital da NFC-e"},
        {"sem UF", [](AmbienteNFCe& a) { a.Texto("CBNFCEUF", ""); }, "UF da NFC-e não configurada"},
        {"sem CSC", [](AmbienteNFCe& a) { a.Texto("EDNFCETOKEN", ""); }, "CSC (token) da NFC-e não configurado"},
        {"sem id do CSC", [](AmbienteNFCe& a) { a.Texto("EDNFCEIDTOKEN", ""); },
         "CSC (token) da NFC-e não configurado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteNFCe amb;
        c.muda(amb);
        // No TNFCe is constructed: the check reads the station's settings by itself and returns an
        // empty text when they are complete.
        const std::string msg = FaltaConfiguracaoNFCe();
        if (c.inicio.empty()) {
            EXPECT_EQ(msg, "");
        } else {
            // Just the beginning is compared, so the advice that follows in the message may be
            // reworded without breaking the test.
            EXPECT_EQ(msg.rfind(c.inicio, 0), 0u) << msg;
        }
    }
}

}  // namespace
}  // namespace vantre
