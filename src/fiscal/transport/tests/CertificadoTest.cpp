// Certificates: PKCS#12 files made at test time in the AES and the legacy form, the names of the
// certificate, digests, HMAC and the CNPJ check.

#include <gtest/gtest.h>

#include <openssl/hmac.h>

#include "support/TestPki.h"
#include "base/DateTime.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using test::TestPki;

// The tests rely on the shape "name:number": the text before the colon is expected back as the
// company name and the 14 digits after it as the CNPJ. The check digits 81 are right for
// 112223330001; a number with wrong ones would be read as no CNPJ.
const char* const kCN = "EMPRESA TESTE LTDA:11222333000181";

// Makes the key and certificate on the first call and keeps them for the whole run, so the tests
// share one PKCS#12 in both forms. It is handed out as const because a change would reach every
// later test.
const test::TestPkcs12& Empresa() {
    static const test::TestPkcs12 p = TestPki::Instance().Empresa(kCN, "senha@123");
    return p;
}

// The OpenSSL back end with the PKCS#12 `pfx`.
void Carrega(TDFeSSL& ssl, const std::string& pfx, const std::string& senha) {
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetDadosPFX(pfx);
    // Setting a wrong password raises nothing here. The container is opened by the first call that
    // needs the certificate, such as CertCNPJ, or by CarregarCertificado.
    ssl.SetSenha(senha);
}

// Runs f and turns the expected exception into its text, so a test compares messages with a plain
// EXPECT_EQ. Without an exception the result is "(nada)", which matches no expected message, so a
// missing error fails the test. An exception of another type passes through and fails the test
// too.
std::string Mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const DOVAzIRaRezavodad& e) {
        return e.Message();
    }
    return "(nada)";
}

struct Forma {
    // Becomes the suffix of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* nome;
    bool legacy;
};

class CarregaPFX : public ::testing::TestWithParam<Forma> {};

// Both container forms must give the same answers, since only the encryption around the
// certificate differs. No explicit load is made: the first getter triggers it, which is why
// CertificadoLido is asked after the others.
TEST_P(CarregaPFX, DaCnpjTitularEValidade) {
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetDadosPFX(GetParam().legacy ? Empresa().Legacy : Empresa().Aes);
    ssl.SetSenha(Empresa().Senha);
    EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
    EXPECT_EQ(ssl.CertRazaoSocial(), "EMPRESA TESTE LTDA");
    EXPECT_EQ(ssl.CertCertificadora(), "AC VANTRE TESTE");
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);
    // The difference of two date values is in days. The certificate is made during the run with
    // about a year to live, so one day of slack on each side absorbs the time passed since then.
    const double dias = ssl.CertDataVenc() - Now();
    EXPECT_GT(dias, 364.0);
    EXPECT_LT(dias, 366.0);
    EXPECT_FALSE(ssl.CertNumeroSerie().empty());
}

INSTANTIATE_TEST_SUITE_P(Formas, CarregaPFX, ::testing::Values(Forma{"aes", false}, Forma{"legacy", true}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST(Certificado, SenhaErradaEFonteAusente) {
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // With no source set at all the load must fail before it gets to the password.
    EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
              "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    ssl.SetDadosPFX(Empresa().Aes);
    ssl.SetSenha("errada");
    // Only this part of the message is fixed by the test; the rest may change freely. "(nada)"
    // does not contain it, so a load that succeeds also fails here.
    EXPECT_NE(Mensagem([&] { ssl.CarregarCertificado(); }).find("senha incorreta"), std::string::npos);
    EXPECT_FALSE(ssl.CertificadoLido());
}

TEST(Certificado, ArquivoEFontesQueSeExcluem) {
    test::TempFolder pasta;
    pasta.Write("cert.pfx", Empresa().Legacy);
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSenha(Empresa().Senha);
    // A path that does not exist is accepted by the setter and reported only by the load.
    ssl.SetArquivoPFX(pasta.File("falta.pfx"));
    EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }), "Arquivo: " + pasta.File("falta.pfx") + " não encontrado");

    ssl.SetArquivoPFX(pasta.File("cert.pfx"));
    // Replacing the path is enough to recover from the failed load; the password set earlier still
    // applies.
    EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
    // Loaded from a file, the facade holds the certificate as data.
    EXPECT_EQ(ssl.DadosPFX(), Empresa().Legacy);
    EXPECT_EQ(ssl.ArquivoPFX(), "");

    // The same password again keeps the certificate; another unloads it.
    ssl.SetSenha(Empresa().Senha);
    EXPECT_TRUE(ssl.CertificadoLido());
    ssl.SetSenha("outra");
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.Senha(), "outra");

    // The serial number is stored without blanks and in upper case, here "AB12CD". Setting it also
    // drops the PKCS#12 data, because one source replaces another.
    ssl.SetNumeroSerie("  ab 12 cd ");
    EXPECT_EQ(ssl.NumeroSerie(), "AB12CD");
    EXPECT_EQ(ssl.DadosPFX(), "");
    // The serial number is now the only source, so the load goes to the back end's search by
    // serial number, which the OpenSSL one refuses.
    EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
              "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL");
}

TEST(Certificado, NomesDoSubjectEDoIssuer) {
    struct Caso {
        std::string subject, razao, cnpj;
    };
    // The name and the number are judged apart: a wrong check digit empties the CNPJ but still
    // leaves "EMPRESA X" as the name. A valid CPF is kept in the same CNPJ field, and a subject
    // without a CN gives two empty strings.
    for (const Caso& c : std::vector<Caso>{
             {"CN=EMPRESA X:11222333000181, OU=AC, O=ICP-Brasil", "EMPRESA X", "11222333000181"},
             {"CN=EMPRESA X:11222333000182, O=ICP-Brasil", "EMPRESA X", ""},    // wrong check digit
             {"CN=FULANO DE TAL:12345678909", "FULANO DE TAL", "12345678909"},   // a CPF
             {"CN=SEM DOCUMENTO, O=X", "SEM DOCUMENTO", ""},
             {"O=Sem CN", "", ""},
         }) {
        // A new object for each case, so an expected empty field cannot be hidden or spoiled by
        // the value of the case before.
        TDadosCertificado d;
        d.SetSubjectName(c.subject);
        EXPECT_EQ(d.RazaoSocial, c.razao) << c.subject;
        EXPECT_EQ(d.CNPJ, c.cnpj) << c.subject;
    }
    TDadosCertificado d;
    // The issuer's name comes from the CN and loses a trailing " RFB"; a CN without that ending is
    // kept whole. The second call on the same object must replace the first result.
    d.SetIssuerName("CN=AC SOLUTI Multipla v5 RFB, OU=AC SOLUTI, O=ICP-Brasil");
    EXPECT_EQ(d.Certificadora, "AC SOLUTI Multipla v5");
    d.SetIssuerName("CN=AC TESTE, O=X");
    EXPECT_EQ(d.Certificadora, "AC TESTE");
}

TEST(Certificado, ValidarCNPJCertificado) {
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetDadosPFX(Empresa().Aes);
    ssl.SetSenha(Empresa().Senha);
    // The mask is taken off before the comparison.
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11.222.333/0001-81"));
    // Only the first 8 characters, 11222333, have to agree; the branch 0002 and its own check
    // digits 62 may differ.
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11222333000262"));  // another branch of the company
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("12345678909"));     // a CPF passes
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(""));
    // A valid number of another company: 11444777 against 11222333.
    EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("11444777000161"); }),
              "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    // The root is the certificate's own, but 00 is not the check digit pair of 112223330001, so
    // the number is refused as invalid before any comparison. rfind with position 0 tests for a
    // prefix, leaving the end of the message open.
    EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("11222333000100"); }).rfind("Erro CNPJ Documento: ", 0), 0u);
    // An alphanumeric CNPJ of the document is compared too, never skipped.
    EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("12ABC34501DE35"); }),
              "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

TEST(Certificado, ValidarCNPJCertificadoAlfanumerico) {
    static const test::TestPkcs12 alfa = TestPki::Instance().Empresa("NOVA EMPRESA LTDA:12ABC34501DE35", "x");
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetDadosPFX(alfa.Aes);
    ssl.SetSenha(alfa.Senha);
    EXPECT_EQ(ssl.CertCNPJ(), "12ABC34501DE35");
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("12.ABC.345/01DE-35"));
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("12ABC345000269"));  // another branch: the same 8 first characters
    // The reverse case: a numeric document against a certificate with letters in its CNPJ is a
    // mismatch, not a format error.
    EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("11222333000181"); }),
              "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("12ABC34501DE36"); }).rfind("Erro CNPJ Documento: ", 0), 0u);
    // Lower case letters are not folded to upper case: the same characters that match above are
    // refused here as an invalid number.
    EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("12abc34501de35"); }).rfind("Erro CNPJ Documento: ", 0), 0u);
}

// An ICP-Brasil e-CNPJ names the company alone in its common name and carries the CNPJ in its
// alternative name; a certificate whose CNPJ cannot be read at all is never taken as matching.
TEST(Certificado, CNPJDoNomeAlternativoEDoCertificadoSemCNPJ) {
    static const test::TestPkcs12 icp =
        TestPki::Instance().EmpresaIcpBrasil("EMPRESA TESTE LTDA", "11222333000181", "x");
    static const test::TestPkcs12 semCnpj = TestPki::Instance().Empresa("EMPRESA SEM CNPJ LTDA", "x");
    TDFeSSL ssl;
    Carrega(ssl, icp.Legacy, icp.Senha);
    // The common name has no colon and no number here, so this value can only come from the
    // alternative name.
    EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
    EXPECT_EQ(ssl.CertRazaoSocial(), "EMPRESA TESTE LTDA");
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11222333000262"));
    EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("11444777000161"); }),
              "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");

    // A second facade keeps the first certificate out of the picture, so the empty CNPJ below is
    // really that of semCnpj.
    TDFeSSL outro;
    Carrega(outro, semCnpj.Aes, semCnpj.Senha);
    EXPECT_EQ(outro.CertCNPJ(), "");
    // An unreadable CNPJ has its own message, with the document's number in it, so the user can
    // tell it from a mismatch.
    EXPECT_EQ(Mensagem([&] { outro.ValidarCNPJCertificado("11444777000161"); }),
              "Não foi possível ler o CNPJ do Certificado Digital para conferir com o CNPJ do Documento "
              "11444777000161");
    EXPECT_NO_THROW(outro.ValidarCNPJCertificado("12345678909"));  // a CPF is not compared
}

TEST(Hash, DigestsHexaBase64EAssinatura) {
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // Hexadecimal output is in upper case. No certificate is set up to the signing part, since
    // plain digests need none.
    EXPECT_EQ(ssl.CalcHash(std::string("abc"), TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(ssl.CalcHash(std::string("abc"), TSSLDgst::dgstSHA256, TSSLHashOutput::outBase64),
              "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    // A SHA-512 digest has 64 bytes, two hexadecimal digits each.
    EXPECT_EQ(ssl.CalcHash(std::string("abc"), TSSLDgst::dgstSHA512, TSSLHashOutput::outHexa).size(), 128u);
    // A list is hashed as lines, each closed by CR LF, the last one included. Leaving out the
    // final line break would change the digest.
    EXPECT_EQ(ssl.CalcHash(std::vector<std::string>{"a", "b"}, TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa),
              ssl.CalcHash(std::string("a\r\nb\r\n"), TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa));
    // Empty content is an error, although a digest of zero bytes exists mathematically; callers
    // must not expect that value.
    EXPECT_EQ(Mensagem([&] { ssl.CalcHash(std::string(), TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa); }), "Stream vazio");
    EXPECT_EQ(Mensagem([&] { ssl.CalcHash(static_cast<std::istream*>(nullptr), TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa); }),
              "Stream inválido");
    EXPECT_EQ(Mensagem([&] { ssl.ValidarHash(std::string("abc"), TSSLDgst::dgstSHA1, ""); }), "Hash vazio");
    // The check compares raw bytes, so the digest is asked for in binary and not in hexadecimal.
    const std::string digest = ssl.CalcHash(std::string("abc"), TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary);
    EXPECT_TRUE(ssl.ValidarHash(std::string("abc"), TSSLDgst::dgstSHA256, digest));
    EXPECT_FALSE(ssl.ValidarHash(std::string("abd"), TSSLDgst::dgstSHA256, digest));

    // From here on a private key is needed: the extra true argument asks for a signature instead
    // of a digest.
    ssl.SetDadosPFX(Empresa().Legacy);
    ssl.SetSenha(Empresa().Senha);
    for (TSSLDgst d : {TSSLDgst::dgstSHA1, TSSLDgst::dgstSHA256, TSSLDgst::dgstSHA512}) {
        const std::string assinatura = ssl.CalcHash(std::string("texto"), d, TSSLHashOutput::outBinary, true);
        // An RSA signature is as long as the modulus, 2048 bits or 256 bytes, whatever the digest.
        EXPECT_EQ(assinatura.size(), 256u);
        EXPECT_TRUE(ssl.ValidarHash(std::string("texto"), d, assinatura, true));
        EXPECT_FALSE(ssl.ValidarHash(std::string("texta"), d, assinatura, true));
    }
    // A public certificate alone verifies signatures made with its key.
    const std::string assinatura = ssl.CalcHash(std::string("texto"), TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary, true);
    const std::string der = ssl.DadosCertificado().DERBase64;
    ASSERT_TRUE(ssl.CarregarCertificadoPublico(der));
    EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
    EXPECT_TRUE(ssl.ValidarHash(std::string("texto"), TSSLDgst::dgstSHA256, assinatura, true));
    // An empty text returns false without an exception and also unloads the certificate that was
    // there.
    EXPECT_FALSE(ssl.CarregarCertificadoPublico(""));
    EXPECT_FALSE(ssl.CertificadoLido());
}

TEST(Hash, HMACComoOpenSSL) {
    TDFeSSL ssl;
    for (TSSLDgst d : {TSSLDgst::dgstSHA1, TSSLDgst::dgstSHA256, TSSLDgst::dgstSHA512}) {
        // The lengths surround the block size, 64 bytes for SHA-1 and SHA-256 and 128 for SHA-512.
        // HMAC pads a key up to one block and first hashes a longer one: 64 just fits, 65 takes
        // the other path for the smaller digests, and 131 takes it for all three.
        for (size_t tamanhoChave : {size_t(16), size_t(64), size_t(65), size_t(131)}) {
            const std::string chave(tamanhoChave, 'k');
            const std::string dados = "mensagem de teste";
            const EVP_MD* md = d == TSSLDgst::dgstSHA1 ? EVP_sha1() : d == TSSLDgst::dgstSHA256 ? EVP_sha256() : EVP_sha512();
            unsigned char out[EVP_MAX_MD_SIZE];
            // HMAC writes the digest length here: 20, 32 or 64 bytes. The comparison uses just
            // that part of the buffer.
            unsigned int n = 0;
            HMAC(md, chave.data(), int(chave.size()), reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), out, &n);
            EXPECT_EQ(ssl.CalcHMAC(dados, chave, d), std::string(reinterpret_cast<char*>(out), n))
                << int(d) << " " << tamanhoChave;
        }
    }
}

TEST(BackEnds, EscolhasRecusadasDeixamOAnterior) {
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // A refused library must not leave the facade half switched, so the enum and the back end
    // object are both checked afterwards.
    EXPECT_EQ(Mensagem([&] { ssl.SetSSLCryptLib(TSSLCryptLib::cryCapicom); }),
              "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
    EXPECT_EQ(ssl.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeOpenSSL");

    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(Mensagem([&] { ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsXmlSec); }),
              "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}");
    EXPECT_EQ(Mensagem([&] { ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXmlCapicom); }),
              "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de compilação {$DEFINE DFE_SEM_CAPICOM}");
    EXPECT_EQ(ssl.SSLXmlSignClass().ClassName(), "TDFeSSLXmlSignLibXml2");

    // This back end can be chosen; its operations are what fail, each naming the class in its
    // message.
    ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    // Without a source the load would stop at the message about missing sources and never reach
    // the back end.
    ssl.SetNumeroSerie("ABC");
    EXPECT_EQ(Mensagem([&] { ssl.LerCertificadosStore(); }), "\"LerCertificadosStore\" não suportado em: TDFeWinCrypt");
    EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
              "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeWinCrypt");
    // As with the back end above, the choice is accepted and the error comes only on use.
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXml);
    std::string msg;
    EXPECT_EQ(Mensagem([&] { ssl.Assinar("<a/>", "a", "a"); }), "TDFeSSLXmlSignMsXml.Assinar, não implementado");
}

}  // namespace
}  // namespace vantre
