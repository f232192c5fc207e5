// XML signing: the enveloped signature of an NFC-e, its verification by us and by xmlsec1, the
// digest message on a changed document, SHA-256/512 on a document that is not an NF-e, and the
// parser that never expands entities.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/XmlSchemaCache.h"
#include "fiscal/transport/tests/XmlSecTeste.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre {
namespace {

// VANTRE_SOURCE_DIR must be set, because a null getenv result cannot become a std::string.
// Trailing line breaks are dropped so that the signed text can later be checked for having none.
std::string LerFixture(const std::string& nome) {
    std::ifstream in(std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/src/fiscal/transport/tests/data/" + nome);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Built once and shared by the tests in this file. The digits after the colon in the name are the
// CNPJ that the tests expect to read back from the certificate.
const test::TestPkcs12& Empresa() {
    static const test::TestPkcs12 p = test::TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    return p;
}

void Configura(TDFeSSL& ssl) {
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetDadosPFX(Empresa().Legacy);
    ssl.SetSenha(Empresa().Senha);
}

// Replaces the first occurrence only. When `de` is absent the test is marked as failed but goes on
// with the text unchanged, so a fixture that no longer matches shows up here and not as a puzzling
// result later.
std::string Troca(std::string s, const std::string& de, const std::string& para) {
    const size_t p = s.find(de);
    EXPECT_NE(p, std::string::npos) << de;
    if (p != std::string::npos) s.replace(p, de.size(), para);
    return s;
}

struct Estrutura {
    int assinaturas = 0;
    bool ultimaFilhaDoNFe = false;
};

// A text that does not parse gives the default result, zero signatures and false, so the callers'
// expectations fail without a crash.
Estrutura LerEstrutura(const std::string& xml) {
    Estrutura e;
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return e;
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    // A std::function is used because the lambda calls itself: the loop walks the siblings and the
    // recursion goes down to the children. Elements are matched by local name alone, so a
    // Signature counts at any depth and in any namespace.
    std::function<void(xmlNodePtr)> conta = [&](xmlNodePtr n) {
        for (; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "Signature")) ++e.assinaturas;
            conta(n->children);
        }
    };
    conta(raiz);
    // Looks at the root's very last node of any type, so even a blank text node after the
    // signature would make this false.
    xmlNodePtr ultimo = xmlGetLastChild(raiz);
    e.ultimaFilhaDoNFe = ultimo && xmlStrEqual(ultimo->name, BAD_CAST "Signature");
    xmlFreeDoc(doc);
    return e;
}

// Taken from the build tree, so VANTRE_BINARY_DIR must be set and the schemas must already be in
// its bin folder.
std::string SchemaNFe() { return std::string(std::getenv("VANTRE_BINARY_DIR")) + "/bin/Schemas/nfe_v4.00.xsd"; }

TEST(Assinatura, NFCeAssinadaVerificadaEValidada) {
    TDFeSSL ssl;
    Configura(ssl);
    const std::string assinado = ssl.Assinar(LerFixture("nfce.xml"), "NFe", "infNFe");

    EXPECT_EQ(assinado.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe", 0), 0u);
    // A single line break anywhere fails this, including one inside the base64 of the signature or
    // the certificate.
    EXPECT_EQ(assinado.find('\n'), std::string::npos);
    // The reference is "#" plus the Id of infNFe, which ties the digest to that element and not to
    // the whole document.
    EXPECT_NE(assinado.find("<Reference URI=\"#NFe35241211222333000181650010000000011123456701\">"), std::string::npos);
    const Estrutura e = LerEstrutura(assinado);
    EXPECT_EQ(e.assinaturas, 1);
    EXPECT_TRUE(e.ultimaFilhaDoNFe);

    std::string msg;
    EXPECT_TRUE(ssl.Validar(assinado, SchemaNFe(), msg)) << msg;

    // A second implementation must agree, since an error made the same way in signing and in
    // verifying would cancel out in our own check. The argument names the signed element as
    // namespace, colon, local name.
    EXPECT_TRUE(test::XmlSecAceita(assinado, "http://www.portalfiscal.inf.br/nfe:infNFe"));

    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infNFe")) << msg;
    EXPECT_EQ(msg, "");
    EXPECT_EQ(ssl.DadosCertificadoAssinante().CNPJ, "11222333000181");
    // Verification leaves no certificate loaded; the next reading loads the company's again.
    EXPECT_FALSE(ssl.CertificadoLido());
    // Asking for the CNPJ is what triggers the loading, with the data and password given in
    // Configura; nothing is set again in between.
    EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
    EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);

    // Signing again replaces the signature.
    const std::string denovo = ssl.Assinar(assinado, "NFe", "infNFe");
    // A count of 2 would mean that the old signature was kept beside the new one.
    EXPECT_EQ(LerEstrutura(denovo).assinaturas, 1);
    EXPECT_TRUE(LerEstrutura(denovo).ultimaFilhaDoNFe);
    EXPECT_TRUE(ssl.VerificarAssinatura(denovo, msg, "infNFe")) << msg;
}

TEST(Assinatura, DocumentoAlteradoOuAssinaturaAlterada) {
    TDFeSSL ssl;
    Configura(ssl);
    const std::string assinado = ssl.Assinar(LerFixture("nfce.xml"), "NFe", "infNFe");
    std::string msg;

    // One letter changes inside the signed element while the signature stays intact, so it is the
    // digest comparison that fails and fills the message.
    EXPECT_FALSE(ssl.VerificarAssinatura(Troca(assinado, "CAFÉ EXPRESSO", "CAFÉ EXPRESSA"), msg, "infNFe"));
    EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infNFe\" foi alterado");

    // "<SignatureValue>" has 16 characters, so +20 lands on the fifth character of the base64
    // value. The swap below always changes it: 'A' becomes 'B' and anything else becomes 'A'.
    const size_t p = assinado.find("<SignatureValue>") + 20;
    std::string outraAssinatura = assinado;
    outraAssinatura[p] = outraAssinatura[p] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(ssl.VerificarAssinatura(outraAssinatura, msg, "infNFe"));
    // The content still matches its digest here, so the refusal comes with an empty message.
    // Callers must go by the return value and not by whether there is a message.
    EXPECT_EQ(msg, "");

    // A signature made with another key but carrying the signer's own certificate is valid
    // cryptographically: the caller compares the signer's CNPJ with the issuer's.
    TDFeSSL outro;
    // Sets the libraries, then the next two lines put another company's certificate and password
    // in place of the ones just given.
    Configura(outro);
    outro.SetDadosPFX(test::TestPki::Instance().Empresa("OUTRA EMPRESA SA:11444777000161", "x").Aes);
    outro.SetSenha("x");
    const std::string deOutro = outro.Assinar(LerFixture("nfce.xml"), "NFe", "infNFe");
    EXPECT_TRUE(ssl.VerificarAssinatura(deOutro, msg, "infNFe"));
    // The signer's data come from the certificate inside the document, not from the one configured
    // in `ssl`.
    EXPECT_EQ(ssl.DadosCertificadoAssinante().CNPJ, "11444777000161");

    EXPECT_FALSE(ssl.VerificarAssinatura(LerFixture("nfce.xml"), msg, "infNFe"));
    EXPECT_EQ(msg, "Erro: Falha ao localizar o nó de Assinatura");
    EXPECT_FALSE(ssl.VerificarAssinatura("<NFe", msg, "infNFe"));
    // Only the start is compared, because what follows the arrow is the parser's own wording.
    EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ", 0), 0u) << msg;

    // Only the algorithm's name in the signed document changes. An unknown algorithm raises an
    // exception, unlike a bad signature or an unreadable document, which return false.
    const std::string md5 = Troca(assinado, "xmldsig#rsa-sha1", "xmldsig#rsa-md5");
    try {
        ssl.VerificarAssinatura(md5, msg, "infNFe");
        ADD_FAILURE() << "no exception";
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Digest Algorithm, \"rsa-md5\" não suportado");
    }
}

TEST(Assinatura, Sha256E512ComNamespacesHerdados) {
    // SHA-1 is what the other tests get without setting SSLDgst, as the rsa-sha1 replaced above
    // shows; these two have to be chosen before signing.
    for (TSSLDgst d : {TSSLDgst::dgstSHA256, TSSLDgst::dgstSHA512}) {
        TDFeSSL ssl;
        Configura(ssl);
        ssl.SSLDgst = d;
        const std::string assinado = ssl.Assinar(LerFixture("pedido.xml"), "pedido", "infPedido");
        // The same word completes both addresses: for SHA-256 the signature method ends in
        // "rsa-sha256" and the digest method in "sha256". The closing quote in the searches pins
        // the end of the attribute.
        const std::string nome = d == TSSLDgst::dgstSHA256 ? "sha256" : "sha512";
        EXPECT_NE(assinado.find("xmldsig-more#rsa-" + nome + "\""), std::string::npos);
        EXPECT_NE(assinado.find("xmlenc#" + nome + "\""), std::string::npos);
        EXPECT_TRUE(test::XmlSecAceita(assinado, "urn:vantre:teste:infPedido"));
        std::string msg;
        EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infPedido")) << msg;
        EXPECT_FALSE(ssl.VerificarAssinatura(Troca(assinado, "Café com leite", "Café sem leite"), msg, "infPedido"));
        EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infPedido\" foi alterado");
    }
}

TEST(Assinatura, SemIdAssinaODocumentoInteiro) {
    TDFeSSL ssl;
    Configura(ssl);
    // Without an Id there is nothing to point at, so the reference is left empty, which in
    // XML-DSig means the whole document that holds the signature.
    const std::string semId = Troca(LerFixture("pedido.xml"), " Id=\"PED0001\"", "");
    const std::string assinado = ssl.Assinar(semId, "pedido", "infPedido");
    EXPECT_NE(assinado.find("<Reference URI=\"\">"), std::string::npos);
    EXPECT_TRUE(test::XmlSecAceita(assinado, "urn:vantre:teste:infPedido"));
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infPedido")) << msg;
    EXPECT_FALSE(ssl.VerificarAssinatura(Troca(assinado, "<numero>1<", "<numero>2<"), msg, "infPedido"));
}

TEST(Assinatura, SemDeclaracaoEErrosDoModelo) {
    TDFeSSL ssl;
    Configura(ssl);
    // 38 is the length of <?xml version="1.0" encoding="UTF-8"?>. The assertion below stops the
    // test if the fixture begins in another way and the cut falls elsewhere.
    const std::string semDeclaracao = LerFixture("pedido.xml").substr(38);
    ASSERT_EQ(semDeclaracao.rfind("<pedido", 0), 0u);
    const std::string assinado = ssl.Assinar(semDeclaracao, "pedido", "infPedido");
    // Signing adds no declaration to a text that came without one.
    EXPECT_EQ(assinado.rfind("<pedido", 0), 0u);
    EXPECT_NE(assinado.find("<obs></obs>"), std::string::npos);  // empty elements keep both tags
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infPedido")) << msg;

    try {
        ssl.Assinar(LerFixture("pedido.xml"), "naoExiste", "infPedido");
        ADD_FAILURE();
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Nenhum elemento encontrado");
    }
    // A changed text returned by AntesDeAssinar is the result.
    ssl.AntesDeAssinar = [](std::string& xml, auto&&...) { xml = "<assinado-por-fora/>"; };
    EXPECT_EQ(ssl.Assinar(LerFixture("pedido.xml"), "pedido", "infPedido"), "<assinado-por-fora/>");
}

TEST(Assinatura, EntidadesNuncaSaoExpandidas) {
    test::TempFolder pasta(false);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the signer sees the document that refers to it.
    std::ofstream(pasta.File("segredo.txt")) << "SEGREDO-DO-SERVIDOR";
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE pedido [<!ENTITY xxe SYSTEM \"file://" +
                            pasta.File("segredo.txt") +
                            "\">]><pedido xmlns=\"urn:vantre:teste\"><infPedido Id=\"P1\"><obs>&xxe;</obs></infPedido></pedido>";
    TDFeSSL ssl;
    Configura(ssl);
    std::string assinado;
    // Either outcome is accepted: a refusal, which leaves `assinado` empty, or a signed text. What
    // matters is that the file's content never reaches the result.
    try {
        assinado = ssl.Assinar(xml, "pedido", "infPedido");
    } catch (const DOVAzIRaRezavodad&) {
    }
    EXPECT_EQ(assinado.find("SEGREDO-DO-SERVIDOR"), std::string::npos);
}

TEST(Schema, ValidaComOSchemaDaNFe) {
    TDFeSSL ssl;
    Configura(ssl);
    const std::string assinado = ssl.Assinar(LerFixture("nfce.xml"), "NFe", "infNFe");
    std::string msg;
    EXPECT_TRUE(ssl.Validar(assinado, SchemaNFe(), msg)) << msg;
    EXPECT_EQ(msg, "");

    // The field is removed before signing, so the signature is sound and the missing natOp is what
    // the schema refuses. The validator complains at the element it met, mod, and lists natOp as
    // the expected one.
    const std::string invalido = ssl.Assinar(Troca(LerFixture("nfce.xml"), "<natOp>VENDA</natOp>", ""), "NFe", "infNFe");
    EXPECT_FALSE(ssl.Validar(invalido, SchemaNFe(), msg));
    EXPECT_NE(msg.find("mod"), std::string::npos) << msg;
    EXPECT_NE(msg.find("natOp"), std::string::npos) << msg;
    // The detail starts with the arrow because no text of ours comes before it; the number is the
    // error code from libxml2.
    EXPECT_EQ(msg.rfind(" --> 1871 - Element", 0), 0u) << msg;

    EXPECT_FALSE(ssl.Validar("<NFe>", SchemaNFe(), msg));
    EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", 0), 0u);

    // A schema that is missing or not given raises an exception, while a bad document returns
    // false with a message. Callers have to handle both.
    try {
        ssl.Validar(assinado, "/nao/existe.xsd", msg);
        ADD_FAILURE();
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado");
    }
    try {
        ssl.Validar(assinado, "", msg);
        ADD_FAILURE();
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Arquivo de Schema não especificado");
    }
}

// A schema refusal told in Portuguese: the field, the document line it is in and what is wrong.
TEST(Schema, ARecusaDoSchemaDizOCampoEOMotivoEmPortugues) {
    TDFeSSL ssl;
    Configura(ssl);
    const std::string nota = LerFixture("nfce.xml");
    // Each case changes one field of the valid note. `de` must match the fixture exactly, and its
    // first occurrence is the one replaced, which for vProd is the one in item 1.
    const struct {
        const char* nome;
        std::string de, para, mensagem;
    } casos[] = {
        {"valor negativo", "<vProd>11.00</vProd>", "<vProd>-0.01</vProd>",
         "Campo vProd do item 1: o valor '-0.01' não tem o formato aceito."},
        {"campo que falta", "<natOp>VENDA</natOp>", "",
         "Campo mod: o campo não é esperado nesta posição (esperado: natOp)."},
        {"valor fora da lista", "<mod>65</mod>", "<mod>66</mod>",
         "Campo mod: o valor '66' não é um dos valores aceitos."},
        {"texto longo demais", "<xProd>CAFÉ EXPRESSO</xProd>", "<xProd>" + std::string(121, 'X') + "</xProd>",
         "Campo xProd do item 1: o valor é mais longo que o permitido."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string doc = Troca(nota, c.de, c.para);
        // Stops the case when nothing was replaced; otherwise an unchanged, valid note would be
        // validated.
        ASSERT_NE(doc, nota);
        std::string msg;
        // Signing comes after the change so that the document is complete and the altered field is
        // its one defect.
        ASSERT_FALSE(ssl.Validar(ssl.Assinar(doc, "NFe", "infNFe"), SchemaNFe(), msg));
        EXPECT_EQ(ErroSchemaLegivel(msg), c.mensagem) << msg;
    }
    // What is not a schema detail stays as it is.
    EXPECT_EQ(ErroSchemaLegivel("NFe não encontrada no XML"), "NFe não encontrada no XML");
}

TEST(Schema, CacheSegueOArquivo) {
    test::TempFolder pasta(false);
    // Rewrites the same path with another type for element n, so a different verdict on the same
    // document can only come from the new schema.
    auto schema = [&](const char* tipo) {
        std::ofstream(pasta.File("s.xsd"), std::ios::trunc)
            << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"n\" type=\"xs:" << tipo
            << "\"/></xs:schema>";
    };
    TDFeSSL ssl;
    // No certificate is set, because validation needs none.
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    std::string msg;
    schema("integer");
    EXPECT_TRUE(ssl.Validar("<n>12</n>", pasta.File("s.xsd"), msg)) << msg;
    // "doze" is not an integer but is a valid string, so this same document must pass once the
    // schema is rewritten below.
    EXPECT_FALSE(ssl.Validar("<n>doze</n>", pasta.File("s.xsd"), msg));
    schema("string");  // a changed file is parsed again
    EXPECT_TRUE(ssl.Validar("<n>doze</n>", pasta.File("s.xsd"), msg)) << msg;
    // The schema is cut off in the middle of a tag. The version that parsed before must not be
    // used in its place, and the failure comes back as a message, not as an exception.
    std::ofstream(pasta.File("s.xsd"), std::ios::trunc) << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element";
    EXPECT_FALSE(ssl.Validar("<n>doze</n>", pasta.File("s.xsd"), msg));
    EXPECT_EQ(msg.rfind("Erro: Schema inválido", 0), 0u) << msg;
}

}  // namespace
}  // namespace vantre
