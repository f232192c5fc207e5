// Reading an NF-e one can trust: hostile documents (comments, CDATA, processing instructions,
// odd tags, truncated text, other namespaces and roots, groups outside what the signature covers)
// read right or refused; a loaded document keeps its bytes, and its signature only while it is
// what was signed; every group the writer writes read back; NF-e and NFC-e issued by and to
// alphanumeric CNPJs, signed, verified by xmlsec1 and valid against PL_010_V1.30 (not PL_009_V4).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnNFeR.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/tests/XmlSecTeste.h"
#include "support/CaminhosTeste.h"
#include "support/TestPki.h"

namespace vantre {
namespace {

// Namespace URI and element name joined by a colon, the form in which xmlsec1 is told which
// element's ID attribute the signature's reference may point to.
constexpr const char* kIdInfNFe = "http://www.portalfiscal.inf.br/nfe:infNFe";

// Runs the real writer over the model and returns the whole text. The model is not const because
// writing may update it: IssuedByAndToAlphanumericCnpjs reads infNFe.ID after this call and
// expects the key of the new issuer there. `alertas` is overwritten, not appended to, so one
// vector can serve several calls and its size always speaks of the last one.
std::string Escrever(TNFe& nfe, std::vector<std::string>* alertas = nullptr) {
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    w.GerarXml();
    if (alertas) *alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
}

bool Contem(const std::string& s, const std::string& trecho) { return s.find(trecho) != std::string::npos; }

// Replaces only the first occurrence, so a decoy put in this way lands before the real element.
// Text that isn't found fails the test and names the missing piece; without that check a hostile
// case would quietly run on the untouched document and pass. It is EXPECT, not ASSERT, because
// ASSERT can't be used in a function that returns a value.
std::string Trocar(std::string s, const std::string& de, const std::string& para) {
    const size_t p = s.find(de);
    EXPECT_NE(p, std::string::npos) << de;
    if (p != std::string::npos) s.replace(p, de.size(), para);
    return s;
}

// One certificate is made per common name and kept for the life of the process, so each document
// signed under the same name uses the same key. Handing out a reference is sound because std::map
// never moves its elements when others are inserted.
const test::TestPkcs12& Certificado(const std::string& cn) {
    static std::map<std::string, test::TestPkcs12> certificados;
    auto it = certificados.find(cn);
    if (it == certificados.end()) it = certificados.emplace(cn, test::TestPki::Instance().Empresa(cn, "1234")).first;
    return it->second;
}

// Contents and password come from the same cached entry, so they always belong together. The
// libraries are chosen explicitly, so the tests don't depend on whatever defaults TDFeSSL has.
void Configurar(TDFeSSL& ssl, const std::string& cn) {
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetDadosPFX(Certificado(cn).Legacy);
    ssl.SetSenha(Certificado(cn).Senha);
}

// Company name and CNPJ joined by a colon. The CNPJ is the one ConfereNFeNormal expects as issuer;
// the alphanumeric test builds its own name in the same form.
const std::string kEmpresa = "RESTAURANTE E LANCHONETE SABOR LTDA:11222333000181";

// A new TDFeSSL for each call, so no certificate or result carries over from one signature to the
// next. The last two arguments name the document's root and the element inside it that gets
// signed.
std::string Assinar(const std::string& xml, const std::string& cn = kEmpresa) {
    TDFeSSL ssl;
    Configurar(ssl, cn);
    return ssl.Assinar(xml, "NFe", "infNFe");
}

// Only the verdict is returned and the message is dropped, since callers print the name of their
// case instead. What is verified is the signature over infNFe; text outside that element can
// change and this still returns true.
bool AssinaturaConfere(const std::string& xml) {
    TDFeSSL ssl;
    Configurar(ssl, kEmpresa);
    std::string msg;
    return ssl.VerificarAssinatura(xml, msg, "infNFe");
}

// Picks the schema package by folder name, so that one document can be checked against an older
// and a newer layout. The file name is the same in both.
std::string Schema(const std::string& pacote) {
    return VANTRE_NFE_PACOTES + "/" + pacote + "/nfe_v4.00.xsd";
}
// Where PathSchemas points by default: the program folder's Schemas, installed by the build.
std::string SchemaPadrao() { return std::string(std::getenv("VANTRE_BINARY_DIR")) + "/bin/Schemas/nfe_v4.00.xsd"; }

// Needs no certificate, so only the XML library is set. `msg` belongs to the caller, who streams
// it when the result is not the expected one.
bool Valido(const std::string& xml, const std::string& schema, std::string& msg) {
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    return ssl.Validar(xml, schema, msg);
}

// Builds, writes and signs from scratch at each call; a test that derives several variants should
// keep one result and alter copies of it.
std::string NFeAssinada() {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    return Assinar(Escrever(nfe));
}

// The NFC-e counterpart. Its text also has the supplement group, which stands outside infNFe and
// so outside the signature; two of the hostile cases rely on this document.
std::string NFCeAssinada() {
    TNFe nfe;
    test::MontarNFCeSimples(nfe);
    return Assinar(Escrever(nfe));
}

// ---- Hostile documents ----------------------------------------------------------------------

struct CasoHostil {
    // Printed with each failed check, since all the cases share one loop and the line number alone
    // would not tell them apart.
    const char* nome;
    // A function, not a ready string, so the text is built when the case's turn comes and a failed
    // replacement is reported then. The lambdas capture the test's locals by reference, so they
    // must not outlive it.
    std::function<std::string()> texto;
    const char* recusa;  // the refusal's beginning; empty: read, and `confere` checks the values
    // May be left empty, as the refused cases do; the loop tests it before calling.
    std::function<void(const TNFe&)> confere;
    // False makes no claim: the loop then skips the check, it does not expect the signature to
    // fail.
    bool assinaturaAindaConfere = false;  // the change is invisible to the signature check
};

// The values of the document MontarNFeNormal builds. The decoys in the hostile cases differ from
// these (1.00 against 1050, 99999999000191 against 11222333000181), so a reader that takes a decoy
// fails here.
void ConfereNFeNormal(const TNFe& n) {
    EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vNF, 1050);
    EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vProd, 1000);
    EXPECT_EQ(n.Emit.CNPJCPF, "11222333000181");
    EXPECT_EQ(n.Emit.xNome, "DISTRIBUIDORA SABOR INDUSTRIA E COMERCIO LTDA");
    // ASSERT because Det[0] is read below. It leaves only this function, so the loop that called
    // it goes on with its remaining checks.
    ASSERT_EQ(n.Det.Count(), 1);
    EXPECT_EQ(n.Det[0].Prod.cProd, "A-300");
    EXPECT_DOUBLE_EQ(n.Det[0].Prod.vProd, 1000);
    EXPECT_EQ(n.Dest.xNome, "MERCADO BOM PRECO LTDA");
}

// The same text with every element of the NF-e namespace under the prefix "nfe".
std::string ComPrefixo(const std::string& xml) {
    // The default namespace declaration has to become a prefixed one first; otherwise the prefix
    // put on the tags below would be undeclared and the text not well-formed XML.
    const std::string r = Trocar(xml, "<NFe xmlns=", "<NFe xmlns:nfe=");
    std::string s;
    for (size_t i = 0; i < r.size(); ++i) {
        // Closing tags: "</ide>" becomes "</nfe:ide>". The slash is already in what is appended,
        // so the extra step skips it; without that the result would be "</nfe:/ide>".
        if (r[i] == '<' && i + 1 < r.size() && r[i + 1] == '/') {
            s += "</nfe:";
            // Opening tags: "<ide>" becomes "<nfe:ide>". Asking for a letter leaves "<?xml" and
            // "<!--" alone. The cast to unsigned char is needed because std::isalpha is undefined
            // for negative values, which a plain char can hold.
            ++i;
        } else if (r[i] == '<' && i + 1 < r.size() && std::isalpha(static_cast<unsigned char>(r[i + 1]))) {
            s += "<nfe:";
        } else {
            s += r[i];
        }
    }
    return s;
}

// Each case alters one of two signed documents, then is either read with the right values or
// refused with a known message. The two documents are signed once and shared; the lambdas work on
// copies, so the cases don't affect each other.
TEST(NFeLeitura, HostileDocumentsReadRightOrRefused) {
    const std::string nfe = NFeAssinada();
    const std::string nfce = NFCeAssinada();
    // The baseline: had the untouched document failed here, a signature check on an altered one
    // would say nothing about the alteration.
    ASSERT_TRUE(AssinaturaConfere(nfe));
    const std::string ns = "http://www.portalfiscal.inf.br/nfe";
    const CasoHostil casos[] = {
        {"comment inside ICMSTot",
         [&] { return Trocar(nfe, "<ICMSTot>", "<ICMSTot><!--<vNF>1.00</vNF><vProd>1.00</vProd>-->"); }, "",
         ConfereNFeNormal, true},
        {"comment inside emit",
         [&] { return Trocar(nfe, "<emit>", "<emit><!--<CNPJ>99999999000191</CNPJ><xNome>EMITENTE FALSO</xNome>-->"); },
         "", ConfereNFeNormal, true},
        {"comment inside det",
         [&] {
             // The false prod comes before the real one, so a reader that searches the text for
             // the first "<prod>" would take it. Canonicalization without comments drops it, which
             // is why the signature still verifies.
             return Trocar(nfe, "<det nItem=\"1\">",
                           "<det nItem=\"1\"><!--<prod><cProd>FALSO</cProd><vProd>0.01</vProd></prod>-->");
         },
         "", ConfereNFeNormal, true},
        {"CDATA around a value",
         [&] {
             // Canonical XML replaces a CDATA section by its characters, so the digest is
             // unchanged although the bytes differ. The reader must likewise see the same name
             // with no trace of the wrapper.
             return Trocar(nfe, "<xNome>MERCADO BOM PRECO LTDA</xNome>", "<xNome><![CDATA[MERCADO BOM PRECO LTDA]]></xNome>");
         },
         "", ConfereNFeNormal, true},
        {"markup inside CDATA is text",
         [&] {
             // The section holds a false end tag and a false total. An XML parser ends infCpl only
             // at the real end tag, so all of it is the field's text. The value itself has
             // changed, so this case does not claim that the signature holds.
             return Trocar(nfe, "<infCpl>Pedido PC-7781. Entrega em horario comercial</infCpl>",
                           "<infCpl><![CDATA[</infCpl><vNF>1.00</vNF>]]></infCpl>");
         },
         "",
         [](const TNFe& n) {
             // vNF must still be 1050, not the 1.00 written inside the note.
             ConfereNFeNormal(n);
             EXPECT_EQ(n.InfAdic.infCpl, "</infCpl><vNF>1.00</vNF>");
         }},
        {"processing instructions",
         [&] {
             // Two instructions, one before the root and one inside ICMSTot whose content looks
             // like a total. Unlike comments, processing instructions stay in the canonical form,
             // so the one inside infNFe alters the digest and the signature flag is left off.
             return Trocar(Trocar(nfe, "<NFe ", "<?xml-stylesheet href=\"danfe.xsl\"?><NFe "), "<ICMSTot>",
                           "<ICMSTot><?valor <vNF>1.00</vNF>?>");
         },
         "", ConfereNFeNormal},
        {"vNF start tag with a line break", [&] { return Trocar(nfe, "<vNF>", "<vNF\n>"); }, "", ConfereNFeNormal, true},
        {"a DOCTYPE inside a comment", [&] { return Trocar(nfe, "<NFe ", "<!-- <!DOCTYPE NFe> --><NFe "); }, "",
         ConfereNFeNormal, true},
        {"truncated text", [&] { return nfe.substr(0, nfe.size() / 2); }, "O XML não pôde ser lido (linha 1): "},
        {"wrong namespace", [&] { return Trocar(nfe, "xmlns=\"" + ns + "\"", "xmlns=\"" + ns + "/v2\""); },
         "O XML não é uma NF-e: o elemento raiz é <NFe> do namespace \"http://www.portalfiscal.inf.br/nfe/v2\""},
        {"no namespace", [&] { return Trocar(nfe, " xmlns=\"" + ns + "\"", ""); },
         "O XML não é uma NF-e: o elemento raiz é <NFe> sem namespace"},
        {"prefixed namespace",
         [&] {
             // Written afresh and left unsigned, because ComPrefixo puts the prefix on every tag
             // it meets and would also move the signature's elements into the NF-e namespace.
             TNFe n;
             test::MontarNFeNormal(n);
             return ComPrefixo(Escrever(n));
         },
         "", ConfereNFeNormal},
        {"NFC-e with NFe inside another root",
         [&] {
             // Cut from the NFe tag onwards, so that nothing which may only stand at the start of
             // a document, such as an XML declaration, ends up in the middle. The result is
             // well-formed, and the refusal is therefore about the root and not about the syntax.
             return "<enviNFe xmlns=\"" + ns + "\" versao=\"4.00\"><idLote>1</idLote><indSinc>1</indSinc>" +
                    nfce.substr(nfce.find("<NFe ")) + "</enviNFe>";
         },
         "O XML não é uma NF-e: o elemento raiz é <enviNFe>"},
        {"event document",
         [&] {
             // Shares the NF-e namespace and holds a CNPJ and an access key, so only the name of
             // the root tells it from an NF-e.
             return "<procEventoNFe xmlns=\"" + ns +
                    "\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID1101113526121122233300018155001000005230"
                    "1123456783\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>"
                    "35261211222333000181550010000052301123456783</chNFe><tpEvento>110111</tpEvento><detEvento "
                    "versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135260000654321</nProt><xJust>Erro "
                    "de digitacao</xJust></detEvento></infEvento></evento></procEventoNFe>";
         },
         "O XML não é uma NF-e: o elemento raiz é <procEventoNFe>"},
        {"a vNF of another namespace before the real one",
         [&] { return Trocar(nfe, "<vNF>", "<vNF xmlns=\"urn:outro\">1.00</vNF><vNF>"); }, "", ConfereNFeNormal},
        {"a prefixed vNF of another namespace before the real one",
         [&] { return Trocar(nfe, "<vNF>", "<o:vNF xmlns:o=\"urn:outro\">1.00</o:vNF><vNF>"); }, "", ConfereNFeNormal},
        {"an issuer inside an element of another namespace",
         [&] {
             // The inner emit has no declaration of its own, but inherits "urn:outro" from its
             // parent. Its name matches the issuer's group; its namespace and its place do not.
             return Trocar(nfe, "<emit>",
                           "<extra xmlns=\"urn:outro\"><emit><CNPJ>99999999000191</CNPJ><xNome>FALSO</xNome></emit></extra><emit>");
         },
         "", ConfereNFeNormal},
        {"a doubled total", [&] { return Trocar(nfe, "</vNF>", "</vNF><vNF>1.00</vNF>"); },
         "O elemento <vNF> aparece mais de uma vez em <ICMSTot>."},
        {"an empty infNFe",
         [&] {
             // Version and Id are in order, so that the missing content is the one thing to
             // refuse. Accepted, it would give a model of nothing but defaults.
             return "<NFe xmlns=\"" + ns + "\"><infNFe versao=\"4.00\" Id=\"NFe35261211222333000181550010000052301123456783\">"
                    "</infNFe></NFe>";
         },
         "O XML não é uma NF-e: o elemento <infNFe> está vazio."},
        {"an element before infNFe",
         [&] { return Trocar(nfe, "<infNFe ", "<emit><CNPJ>99999999000191</CNPJ></emit><infNFe "); },
         "O XML não é uma NF-e: o elemento <NFe> contém <emit>"},
        {"a recipient where the signature does not reach",
         [&] {
             // The supplement that holds urlChave is a sibling of infNFe, so a recipient added
             // there leaves the signature valid. The reader therefore has to look for dest only in
             // its proper place: a valid signature does not vouch for this group.
             return Trocar(nfce, "</urlChave>", "</urlChave><dest><CPF>52998224725</CPF><xNome>FALSO</xNome></dest>");
         },
         "",
         [](const TNFe& n) {
             // This NFC-e names no recipient, so any value here could only have come from the
             // added group.
             EXPECT_EQ(n.Dest.CNPJCPF, "");
             EXPECT_EQ(n.Dest.xNome, "");
             EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vNF, 43);
         },
         true},
        {"a protocol inside the signature",
         [&] {
             // Lands in the signature's key information, after the certificate data. Taken for a
             // real protocol, its cStat of 100 would make the document look authorized.
             return Trocar(nfce, "</X509Data>",
                           "</X509Data><protNFe><infProt><nProt>999</nProt><cStat>100</cStat></infProt></protNFe>");
         },
         "",
         [](const TNFe& n) {
             // Empty and zero are what a model without a protocol holds.
             EXPECT_EQ(n.procNFe.nProt, "");
             EXPECT_EQ(n.procNFe.cStat, 0);
         }},
    };
    for (const CasoHostil& c : casos) {
        const std::string texto = c.texto();
        if (c.assinaturaAindaConfere) {
            EXPECT_TRUE(AssinaturaConfere(texto)) << c.nome;
        }
        TNFe lido;
        // Only ELeitorErro counts as a refusal. Any other exception leaves the loop and fails the
        // test, so a crash deeper in the reader can't pass for a proper refusal.
        try {
            lido.SetXMLString(texto);
            // Getting here means the text was read, so a case that names a refusal fails at this
            // point.
            EXPECT_STREQ(c.recusa, "") << c.nome << ": read";
            if (c.confere) c.confere(lido);
            // Compared as bytes with the altered text, comments, CDATA and line breaks included:
            // what is kept is what was given, not a tidied copy.
            EXPECT_EQ(lido.XMLOriginal, texto) << c.nome;
        } catch (const ELeitorErro& e) {
            // The opposite mistake: a document that should have been read was refused.
            EXPECT_NE(std::string(c.recusa), "") << c.nome << ": " << e.Message();
            // rfind with position 0 can match only at the start, so this is a "begins with" test.
            // The rest of the message is left open, because a parser's own detail may follow, as
            // in the truncated case.
            EXPECT_EQ(e.Message().rfind(c.recusa, 0), 0u) << c.nome << ": " << e.Message();
            // Nothing half-read is left behind.
            EXPECT_EQ(lido.Det.Count(), 0) << c.nome;
            EXPECT_EQ(lido.Ide.nNF, 0) << c.nome;
            EXPECT_EQ(lido.XMLOriginal, "") << c.nome;
        }
    }
}

// A read that fails leaves the model as it was, also when the reader gave up half-way.
TEST(NFeLeitura, FailedReadLeavesTheModelAsItWas) {
    TNFe nfe;
    // A mark set beforehand: if the failed read cleared the model instead of leaving it alone,
    // this would be lost.
    nfe.Emit.xNome = "ANTES";
    const std::string ns = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">";
    // Well-formed, with root, namespace and Id as expected, so the reader gets as far as the
    // values. It fails on month 13 and day 40, placed after nNF and before the issuer, so one
    // value has already been passed when the error comes.
    const std::string quebrado = ns +
                                 "<infNFe versao=\"4.00\" Id=\"NFe35261211222333000181550010000000091000000095\"><ide>"
                                 "<nNF>9</nNF><dhEmi>2026-13-40T10:00:00-03:00</dhEmi></ide><emit><xNome>DEPOIS</xNome>"
                                 "</emit></infNFe></NFe>";
    EXPECT_THROW(nfe.SetXMLString(quebrado), EConvertError);
    EXPECT_EQ(nfe.Emit.xNome, "ANTES");
    // nNF is 9 in the text and stands before the bad date. Still 0 here means that not even values
    // read before the failure reached the model.
    EXPECT_EQ(nfe.Ide.nNF, 0);
}

// ---- Signed documents -----------------------------------------------------------------------

TEST(NFeLeitura, LoadedDocumentKeepsItsBytesAndItsSignatureOnlyWhileUnchanged) {
    for (const std::string& assinado : {NFeAssinada(), NFCeAssinada()}) {
        TNFe nfe;
        nfe.SetXMLString(assinado);
        EXPECT_EQ(nfe.XMLOriginal, assinado);

        // Written again unchanged: the same infNFe, so the signature read is still its signature.
        std::vector<std::string> alertas;
        const std::string denovo = Escrever(nfe, &alertas);
        // front() would be undefined on an empty vector, but GoogleTest evaluates the streamed
        // part only when the check fails, and then there is at least one alert.
        EXPECT_TRUE(alertas.empty()) << alertas.front();
        EXPECT_TRUE(Contem(denovo, "<SignatureValue>" + nfe.signature.SignatureValue + "</SignatureValue>"));
        // A second opinion from outside the program: comparing the SignatureValue alone would not
        // show that the rewritten infNFe still has the digest that was signed.
        EXPECT_TRUE(test::XmlSecAceita(denovo, kIdInfNFe));

        // One value changed: no signature goes out over it; signed again it verifies.
        nfe.Ide.natOp += " ALTERADA";
        // The old signature is still in the model; leaving it out is the writer's decision, made
        // by comparing the content. The vector is the one used above, now holding this run's
        // alerts only.
        const std::string mudado = Escrever(nfe, &alertas);
        EXPECT_FALSE(Contem(mudado, "<Signature"));
        // ASSERT, because alertas[0] is read next.
        ASSERT_EQ(alertas.size(), 1u);
        EXPECT_TRUE(Contem(alertas[0], "ID:ZZ01/Signature(Assinatura Digital) - Conteúdo diferente do que foi assinado"));
        // Only the written text is signed again; the model keeps the signature it read.
        EXPECT_TRUE(test::XmlSecAceita(Assinar(mudado), kIdInfNFe));
    }

    // A received document signed over "18.00": this writer writes 18.0000, not those bytes.
    TNFe original;
    test::MontarNFeNormal(original);
    // The replacement comes before the signing, so the signature is valid over the shorter form.
    // Done the other way round, the document would simply be a broken one and the check below
    // would fail.
    const std::string recebido = Assinar(Trocar(Escrever(original), "<pICMS>18.0000</pICMS>", "<pICMS>18.00</pICMS>"));
    ASSERT_TRUE(AssinaturaConfere(recebido));
    TNFe nfe;
    nfe.SetXMLString(recebido);
    EXPECT_EQ(nfe.XMLOriginal, recebido);
    std::vector<std::string> alertas;
    const std::string escrito = Escrever(nfe, &alertas);
    // The reader keeps the number 18 and not how it was spelled, so writing gives four decimals.
    // Equal in value but not in bytes, the text no longer matches the digest, and the signature
    // has to go, with one alert to say so.
    EXPECT_TRUE(Contem(escrito, "<pICMS>18.0000</pICMS>"));
    EXPECT_FALSE(Contem(escrito, "<Signature"));
    EXPECT_EQ(alertas.size(), 1u);
}

// ---- Every group the writer writes, read back -----------------------------------------------

struct CasoGrupos {
    const char* nome;
    // Plain function pointers, called in this order: `montar` gives a complete document and
    // `preencher` adds to it.
    void (*montar)(TNFe&);
    void (*preencher)(TNFe&);
    // Tag names without the opening "<", which the loop adds. The last character closes the name,
    // ">" or a blank where attributes follow, so "refNFe>" is not satisfied by "<refNFeSig>".
    std::vector<const char*> grupos;  // written, so read back
};

// Adds one item with what the cases have in common. Its 2 times 12.5 makes 25, the base that most
// of the tax values below are worked out from.
TDetCollectionItem& Item(TNFe& nfe, const char* cProd) {
    TDetCollectionItem& d = test::NovoItem(nfe, cProd, std::string("ITEM ") + cProd, 2, 12.5);
    d.Imposto.ICMS.orig = oeNacional;
    d.Imposto.ICMS.modBC = dbiValorOperacao;
    return d;
}

// Six entries, one for each kind of reference, since an entry stands for a single referenced
// document. The contingency time and its reason are filled together at the end.
void Referencias(TNFe& nfe) {
    auto& ide = nfe.Ide;
    ide.NFref.New().refNFe = "35261211222333000181550010000052301123456783";
    ide.NFref.New().refNFeSig = "35261211222333000181550010000052311123456780";
    TNFrefCollectionItem& nf = ide.NFref.New();
    nf.RefNF.cUF = 35;
    nf.RefNF.AAMM = "2611";
    nf.RefNF.CNPJ = "11444777000161";
    nf.RefNF.modelo = 1;
    nf.RefNF.serie = 2;
    nf.RefNF.nNF = 345;
    TNFrefCollectionItem& nfp = ide.NFref.New();
    nfp.RefNFP.cUF = 35;
    nfp.RefNFP.AAMM = "2610";
    nfp.RefNFP.CNPJCPF = "52998224725";
    nfp.RefNFP.IE = "ISENTO";
    nfp.RefNFP.modelo = "4";
    nfp.RefNFP.serie = 0;
    nfp.RefNFP.nNF = 12;
    ide.NFref.New().refCTe = "35261211444777000161570010000000011000000010";
    TNFrefCollectionItem& ecf = ide.NFref.New();
    ecf.RefECF.modelo = ECFModRef2D;
    ecf.RefECF.nECF = "001";
    ecf.RefECF.nCOO = "123456";
    ide.dhCont = EncodeDateTime(2026, 12, 15, 11, 0, 0);
    ide.xJust = "Falha de comunicacao com a SEFAZ autorizadora";
}

void AvulsaELocais(TNFe& nfe) {
    TAvulsa& a = nfe.Avulsa;
    a.CNPJ = "11444777000161";
    a.xOrgao = "SECRETARIA DA FAZENDA";
    a.matr = "12345";
    a.xAgente = "FISCAL TESTE";
    a.fone = "1133334444";
    a.UF = "SP";
    a.nDAR = "987";
    a.dEmi = EncodeDate(2026, 12, 14);
    a.vDAR = 12.34;
    a.repEmi = "SP-01";
    a.dPag = EncodeDate(2026, 12, 15);
    // Both places get the same data through their common base. The casts are needed because the
    // braces must hold pointers of one type.
    for (TLocal* l : {static_cast<TLocal*>(&nfe.Retirada), static_cast<TLocal*>(&nfe.Entrega)}) {
        l->CNPJCPF = "11444777000161";
        l->xNome = "DEPOSITO CENTRAL";
        l->xLgr = "RUA DO PORTO";
        l->nro = "10";
        l->xCpl = "GALPAO 3";
        l->xBairro = "CAIS";
        l->cMun = 3548500;
        l->xMun = "SANTOS";
        l->UF = "SP";
        l->CEP = 11010000;
        l->cPais = 1058;
        l->xPais = "BRASIL";
        l->fone = "1332221111";
        l->Email = "deposito@x.com.br";
        l->IE = "633047484111";
    }
    // One CNPJ and one CPF, so both forms of the number are written and read back.
    nfe.autXML.New().CNPJCPF = "11444777000161";
    nfe.autXML.New().CNPJCPF = "52998224725";
    nfe.Dest.ISUF = "100000017";
    nfe.Dest.IM = "998877";
}

// Five items, each with a different kind of special product, and the import item with every list a
// product can carry here. Each of them takes another ICMS situation, which adds to those covered
// by ImpostosDoRegimeNormal.
void ProdutosEspeciais(TNFe& nfe) {
    TDetCollectionItem& imp = Item(nfe, "IMP");
    TProd& p = imp.Prod;
    p.CFOP = "3102";
    p.cEAN = "7894900011517";
    p.cEANTrib = "7894900011517";
    p.cBarra = "ABC123";
    p.cBarraTrib = "ABC124";
    // Two entries, so a reader that keeps only the first or the last is caught; the additions
    // below are doubled for the same reason.
    p.NVE.New().NVE = "AA0001";
    p.NVE.New().NVE = "AB0002";
    p.CEST = "1703100";
    p.indEscala = ieNaoRelevante;
    p.CNPJFab = "11444777000161";
    p.cBenef = "SP123456";
    TCredPresumidoCollectionItem& cred = p.CredPresumido.New();
    cred.cCredPresumido = "SP000001";
    cred.pCredPresumido = 2.5;
    // 2.5% of 25 is 0.625, rounded to 0.63.
    cred.vCredPresumido = 0.63;
    p.EXTIPI = "01";
    p.vFrete = 1.5;
    p.vSeg = 0.5;
    p.vDesc = 0.25;
    p.vOutro = 0.75;
    p.nFCI = "12345678-1234-1234-1234-123456789012";
    TDICollectionItem& di = p.DI.New();
    di.nDi = "2612345678";
    di.dDi = EncodeDate(2026, 12, 1);
    di.xLocDesemb = "PORTO DE SANTOS";
    di.UFDesemb = "SP";
    di.dDesemb = EncodeDate(2026, 12, 3);
    di.tpViaTransp = tvMaritima;
    di.vAFRMM = 10.5;
    di.tpIntermedio = tiContaOrdem;
    di.CNPJ = "11444777000161";
    di.UFTerceiro = "RJ";
    di.cExportador = "EXP-9";
    // The values depend on n, so that no addition can be mistaken for the other: the first has
    // nSeqAdi 11 and vDescDI 1.25, the second 12 and 2.5.
    for (int n = 1; n <= 2; ++n) {
        TAdiCollectionItem& a = di.adi.New();
        a.nAdicao = n;
        a.nSeqAdi = 10 + n;
        a.cFabricante = "FAB" + std::to_string(n);
        a.vDescDI = n * 1.25;
        a.nDraw = "20260000" + std::to_string(n);
    }
    TdetExportCollectionItem& ex = p.detExport.New();
    ex.nDraw = "20269999";
    ex.nRE = "261234567001";
    ex.chNFe = "35261211444777000161550010000000011000000015";
    ex.qExport = 2;
    TRastroCollectionItem& r = p.rastro.New();
    r.nLote = "L-77";
    r.qLote = 2;
    r.dFab = EncodeDate(2026, 10, 1);
    r.dVal = EncodeDate(2027, 10, 1);
    r.cAgreg = "AGR1";
    imp.Imposto.ICMS.CST = cst00;
    imp.Imposto.ICMS.vBC = 25;
    imp.Imposto.ICMS.pICMS = 18;
    // 18% of the base of 25.
    imp.Imposto.ICMS.vICMS = 4.5;
    imp.Imposto.II.vBc = 25;
    imp.Imposto.II.vDespAdu = 1;
    imp.Imposto.II.vII = 2;
    imp.Imposto.II.vIOF = 0.3;

    TDetCollectionItem& carro = Item(nfe, "VEI");
    TveicProd& v = carro.Prod.veicProd;
    v.tpOP = toVendaDireta;
    v.chassi = "9BWZZZ377VT004251";
    v.cCor = "01";
    v.xCor = "BRANCO";
    v.pot = "110";
    v.Cilin = "1600";
    v.pesoL = "1100";
    v.pesoB = "1200";
    v.nSerie = "123456789";
    v.tpComb = "16";
    v.nMotor = "MOT123";
    v.CMT = "1600";
    v.dist = "2500";
    v.anoMod = 2027;
    v.anoFab = 2026;
    v.tpPint = "S";
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = "N";
    v.condVeic = cvAcabado;
    v.cMod = "123456";
    v.cCorDENATRAN = "01";
    v.lota = 5;
    v.tpRest = 0;
    carro.Imposto.ICMS.CST = cst41;

    TDetCollectionItem& remedio = Item(nfe, "MED");
    TmedCollectionItem& m = remedio.Prod.med.New();
    m.cProdANVISA = "1234567890123";
    m.nLote = "LOTE1";
    m.qLote = 10;
    m.dFab = EncodeDate(2026, 1, 1);
    m.dVal = EncodeDate(2028, 1, 1);
    m.vPMC = 19.9;
    remedio.Imposto.ICMS.CST = cst40;

    TDetCollectionItem& arma = Item(nfe, "ARM");
    TarmaCollectionItem& a = arma.Prod.arma.New();
    a.tpArma = taUsoRestrito;
    a.nSerie = "SER1";
    a.nCano = "CANO1";
    a.descr = "PISTOLA";
    arma.Imposto.ICMS.CST = cst50;

    TDetCollectionItem& combustivel = Item(nfe, "CMB");
    TComb& c = combustivel.Prod.comb;
    c.cProdANP = 210203001;
    c.descANP = "GLP";
    // The three shares add up to 100: 50, 30 and 20.
    c.pGLP = 50;
    c.pGNn = 30;
    c.pGNi = 20;
    c.vPart = 1.23;
    c.CODIF = "123456789";
    c.qTemp = 2;
    c.UFcons = "SP";
    c.CIDE.qBCProd = 2;
    c.CIDE.vAliqProd = 0.1;
    // 2 units at 0.1 each.
    c.CIDE.vCIDE = 0.2;
    c.encerrante.nBico = 1;
    c.encerrante.nBomba = 2;
    c.encerrante.nTanque = 3;
    // The readings differ by 2, the same quantity as qTemp.
    c.encerrante.vEncIni = 100.5;
    c.encerrante.vEncFin = 102.5;
    c.pBio = 12;
    TorigCombCollectionItem& o = c.origComb.New();
    o.indImport = iiImportado;
    o.cUFOrig = 35;
    o.pOrig = 100;
    combustivel.Imposto.ICMS.CST = cst60;
    combustivel.Imposto.ICMS.vBCSTRet = 20;
    combustivel.Imposto.ICMS.pST = 18;
    combustivel.Imposto.ICMS.vICMSSubstituto = 1.1;
    // 18% of the retained base of 20.
    combustivel.Imposto.ICMS.vICMSSTRet = 3.6;
}

// Every item gets the same full set of ICMS values, whatever its situation; choosing which of them
// belong in the group is left to the writer. The text is what gets compared, so a value that a
// situation does not use does no harm.
void ImpostosDoRegimeNormal(TNFe& nfe) {
    for (TpcnCSTIcms cst : {cst10, cst20, cst30, cst51, cst70, cst90, cstPart10, cstRep60, cst61, cst02}) {
        TDetCollectionItem& d = Item(nfe, ("C" + CSTIcmsToStr(cst)).c_str());
        TICMS& i = d.Imposto.ICMS;
        i.CST = cst;
        i.vBC = 25;
        i.pRedBC = 10;
        i.pICMS = 12;
        i.vICMS = 3;
        i.vBCFCP = 25;
        i.pFCP = 2;
        i.vFCP = 0.5;
        i.modBCST = dbisMargemValorAgregado;
        i.pMVAST = 40;
        i.pRedBCST = 5;
        i.vBCST = 35;
        i.pICMSST = 18;
        i.vICMSST = 3.3;
        i.vBCFCPST = 35;
        // Substitution worked out from the item: 25 raised by the 40% margin gives 35, 18% of that
        // is 6.3, and less the item's own 3 leaves 3.3.
        i.pFCPST = 2;
        i.vFCPST = 0.7;
        i.vICMSDeson = 0.4;
        i.motDesICMS = mdiOutros;
        i.indDeduzDeson = tieSim;
        i.vICMSSTDeson = 0.2;
        i.motDesICMSST = mdiOutros;
        i.vICMSOp = 3;
        i.pDif = 33.3333;
        i.vICMSDif = 1;
        i.pFCPDif = 10;
        i.vFCPDif = 0.05;
        // Deferral: a third of 3 gives vICMSDif 1, and 10% of the 0.5 FCP gives 0.05, which leaves
        // 0.45 in effect.
        i.vFCPEfet = 0.45;
        i.cBenefRBC = "SP654321";
        i.pBCOp = 50;
        i.UFST = "RJ";
        i.vBCSTRet = 20;
        i.vICMSSTRet = 2;
        i.vBCSTDest = 30;
        i.vICMSSTDest = 4;
        i.qBCMono = 10;
        i.adRemICMS = 1.2345;
        // 10 times 1.2345 is 12.345, rounded to two decimals.
        i.vICMSMono = 12.35;
        i.qBCMonoRet = 10;
        i.adRemICMSRet = 1.1;
        i.vICMSMonoRet = 11;
        d.Imposto.ICMSUFDest.vBCUFDest = 25;
        d.Imposto.ICMSUFDest.vBCFCPUFDest = 25;
        d.Imposto.ICMSUFDest.pFCPUFDest = 2;
        d.Imposto.ICMSUFDest.pICMSUFDest = 18;
        d.Imposto.ICMSUFDest.pICMSInter = 12;
        d.Imposto.ICMSUFDest.pICMSInterPart = 100;
        d.Imposto.ICMSUFDest.vFCPUFDest = 0.5;
        // The difference between 18% and 12% on 25 is 1.5. All of it goes to the destination
        // state, hence the share of 100 above and the 0 for the sender below.
        d.Imposto.ICMSUFDest.vICMSUFDest = 1.5;
        d.Imposto.ICMSUFDest.vICMSUFRemet = 0;
    }
    TDetCollectionItem& ipi = Item(nfe, "IPI");
    ipi.Imposto.ICMS.CST = cst00;
    ipi.Imposto.IPI.CST = ipi50;
    ipi.Imposto.IPI.cEnq = "999";
    ipi.Imposto.IPI.CNPJProd = "11444777000161";
    ipi.Imposto.IPI.cSelo = "SELO1";
    ipi.Imposto.IPI.qSelo = 3;
    // Taxed by quantity and not by rate: 2 times 1.5 gives 3. PIS and COFINS below go by quantity
    // too, which is what leads to the PISQtde and COFINSQtde groups the case asks for.
    ipi.Imposto.IPI.qUnid = 2;
    ipi.Imposto.IPI.vUnid = 1.5;
    ipi.Imposto.IPI.vIPI = 3;
    ipi.Imposto.PIS.CST = pis03;
    ipi.Imposto.PIS.qBCProd = 2;
    ipi.Imposto.PIS.vAliqProd = 0.5;
    ipi.Imposto.PIS.vPIS = 1;
    ipi.Imposto.PISST.vBc = 25;
    ipi.Imposto.PISST.pPis = 1.65;
    ipi.Imposto.PISST.vPIS = 0.41;
    // Here the value counts towards the total, while COFINSST below says the opposite, so both
    // answers pass through writer and reader.
    ipi.Imposto.PISST.indSomaPISST = ispPISSTCompoe;
    ipi.Imposto.COFINS.CST = cof03;
    ipi.Imposto.COFINS.qBCProd = 2;
    ipi.Imposto.COFINS.vAliqProd = 0.75;
    ipi.Imposto.COFINS.vCOFINS = 1.5;
    ipi.Imposto.COFINSST.vBC = 25;
    ipi.Imposto.COFINSST.pCOFINS = 7.6;
    ipi.Imposto.COFINSST.vCOFINS = 1.9;
    ipi.Imposto.COFINSST.indSomaCOFINSST = iscCOFINSSTNaoCompoe;
    ipi.pDevol = 100;
    ipi.vIPIDevol = 3;
    ipi.obsCont.xCampo = "Lote";
    ipi.obsCont.xTexto = "L-1";
    ipi.obsFisco.xCampo = "Regime";
    ipi.obsFisco.xTexto = "Especial";
    ipi.infAdProd = "Item com IPI";

    // The untaxed form of IPI, which is a group of its own, IPINT; the item above covers IPITrib.
    TDetCollectionItem& nt = Item(nfe, "NT");
    nt.Imposto.ICMS.CST = cst00;
    nt.Imposto.IPI.CST = ipi53;
    nt.Imposto.IPI.cEnq = "301";

    // A service item: it carries ISSQN, and no ICMS situation is set for it. 5% of 25 gives 1.25.
    TDetCollectionItem& servico = Item(nfe, "SRV");
    TISSQN& s = servico.Imposto.ISSQN;
    s.vBC = 25;
    s.vAliq = 5;
    s.vISSQN = 1.25;
    s.cMunFG = 3550308;
    s.cListServ = "14.01";
    s.vDeducao = 1;
    s.vOutro = 0.5;
    s.vDescIncond = 0.25;
    s.vDescCond = 0.1;
    s.vISSRet = 0.2;
    s.indISS = iiExigivel;
    s.cServico = "1401";
    s.cMun = 3550308;
    s.cPais = 1058;
    s.nProcesso = "PROC-1";
    s.indIncentivo = iiNao;
}

void ImpostosDoSimples(TNFe& nfe) {
    // Set before the items are filled: CSOSN codes belong to an issuer under Simples Nacional,
    // while the base document was built for the normal regime.
    nfe.Emit.CRT = crtSimplesNacional;
    for (TpcnCSOSNIcms csosn : {csosn101, csosn102, csosn201, csosn202, csosn500, csosn900}) {
        TDetCollectionItem& d = Item(nfe, ("S" + CSOSNIcmsToStr(csosn)).c_str());
        TICMS& i = d.Imposto.ICMS;
        i.CSOSN = csosn;
        i.pCredSN = 1.25;
        // 1.25% of 25 is 0.3125, rounded to 0.31.
        i.vCredICMSSN = 0.31;
        i.modBCST = dbisMargemValorAgregado;
        i.pMVAST = 40;
        i.vBCST = 35;
        i.pICMSST = 18;
        i.vICMSST = 3.3;
        i.vBCSTRet = 20;
        i.pST = 18;
        i.vICMSSTRet = 2;
        i.vBC = 25;
        i.pICMS = 12;
        i.vICMS = 3;
    }
}

// No items are added to back these totals, so they don't match the sum of the document. That is
// enough here, because the test asks whether the values survive a round trip and not whether they
// add up.
void TotaisETransporte(TNFe& nfe) {
    TTotal& t = nfe.Total;
    t.ICMSTot.vICMSDeson = 1;
    t.ICMSTot.vFCP = 0.5;
    t.ICMSTot.vBCST = 35;
    t.ICMSTot.vST = 3.3;
    t.ICMSTot.vFCPST = 0.7;
    t.ICMSTot.vFCPSTRet = 0.1;
    t.ICMSTot.vFrete = 1.5;
    t.ICMSTot.vSeg = 0.5;
    t.ICMSTot.vDesc = 0.25;
    t.ICMSTot.vII = 2;
    t.ICMSTot.vIPIDevol = 3;
    t.ICMSTot.vOutro = 0.75;
    t.ICMSTot.vFCPUFDest = 0.5;
    t.ICMSTot.vICMSUFDest = 1.5;
    t.ICMSTot.vICMSUFRemet = 0.2;
    t.ISSQNtot.vServ = 25;
    t.ISSQNtot.vBC = 25;
    t.ISSQNtot.vISS = 1.25;
    t.ISSQNtot.vPIS = 0.41;
    t.ISSQNtot.vCOFINS = 1.9;
    t.ISSQNtot.dCompet = EncodeDate(2026, 12, 15);
    t.ISSQNtot.vDeducao = 1;
    t.ISSQNtot.vOutro = 0.5;
    t.ISSQNtot.vDescIncond = 0.25;
    t.ISSQNtot.vDescCond = 0.1;
    t.ISSQNtot.vISSRet = 0.2;
    t.ISSQNtot.cRegTrib = RTISSMEEPP;
    // Seven different values in a row: if the reader mixed up two of these fields, the second
    // writing would come out different. Equal values would hide such a swap.
    t.retTrib.vRetPIS = 1;
    t.retTrib.vRetCOFINS = 2;
    t.retTrib.vRetCSLL = 3;
    t.retTrib.vBCIRRF = 4;
    t.retTrib.vIRRF = 5;
    t.retTrib.vBCRetPrev = 6;
    t.retTrib.vRetPrev = 7;
    TTransp& tr = nfe.Transp;
    tr.retTransp.vServ = 100;
    tr.retTransp.vBCRet = 100;
    tr.retTransp.pICMSRet = 12;
    tr.retTransp.vICMSRet = 12;
    tr.retTransp.CFOP = "5353";
    tr.retTransp.cMunFG = 3550308;
    // Two trailers with their own plates, REB1A23 and REB2A23, so both count and order are tested.
    for (int n = 1; n <= 2; ++n) {
        TreboqueCollectionItem& r = tr.Reboque.New();
        r.placa = "REB" + std::to_string(n) + "A23";
        r.UF = "PR";
        r.RNTC = "RNTC" + std::to_string(n);
    }
    // Gets no seals; the "lacres>" that the case expects has to come from the base document.
    TVolCollectionItem& v = tr.Vol.New();
    v.qVol = 1;
    v.esp = "PALETE";
    v.nVol = "V-2";
    v.pesoL = 500.125;
    v.pesoB = 520.5;
}

void PagamentoEInformacoes(TNFe& nfe) {
    TpagCollectionItem& cartao = nfe.pag.New();
    cartao.indPag = ipVista;
    cartao.tPag = fpCartaoCredito;
    cartao.xPag = "Cartao da loja";
    cartao.vPag = 10;
    cartao.dPag = EncodeDate(2026, 12, 15);
    cartao.CNPJPag = "11444777000161";
    cartao.UFPag = "SP";
    cartao.tpIntegra = tiPagIntegrado;
    cartao.CNPJ = "01027058000191";
    cartao.tBand = bcMasterCard;
    cartao.cAut = "AUT999";
    cartao.CNPJReceb = "11444777000161";
    cartao.idTermPag = "TERM01";
    // The change belongs to the payment list as a whole and not to one of its entries.
    nfe.pag.vTroco = 2;
    nfe.Ide.indIntermed = iiOperacaoComIntermediador;
    nfe.infIntermed.CNPJ = "11444777000161";
    nfe.infIntermed.idCadIntTran = "LOJA-123";
    TobsFiscoCollectionItem& fisco = nfe.InfAdic.obsFisco.New();
    fisco.xCampo = "Fisco";
    fisco.xTexto = "Observacao ao fisco";
    TprocRefCollectionItem& proc = nfe.InfAdic.procRef.New();
    proc.nProc = "PROC-777";
    proc.indProc = ipSEFAZ;
    proc.tpAto = taTermoAcordo;
    // The second process has no tpAto, unlike the first, so the group is read back both with and
    // without it.
    TprocRefCollectionItem& justica = nfe.InfAdic.procRef.New();
    justica.nProc = "PROC-778";
    justica.indProc = ipJusticaFederal;
    nfe.exporta.UFSaidaPais = "SP";
    nfe.exporta.xLocExporta = "PORTO DE SANTOS";
    nfe.exporta.xLocDespacho = "ARMAZEM 9";
    nfe.compra.xNEmp = "NE-1";
    nfe.compra.xPed = "PED-2";
    nfe.compra.xCont = "CONT-3";
    TCana& c = nfe.cana;
    c.safra = "2026/2027";
    c.ref = "12/2026";
    // Gives 1.5 and 3, which add up to the 4.5 of qTotMes; with the earlier 10 that makes the 14.5
    // of qTotGer.
    for (int dia = 1; dia <= 2; ++dia) {
        TForDiaCollectionItem& f = c.fordia.New();
        f.dia = dia;
        f.qtde = 1.5 * dia;
    }
    c.qTotMes = 4.5;
    c.qTotAnt = 10;
    c.qTotGer = 14.5;
    TDeducCollectionItem& d = c.deduc.New();
    d.xDed = "TAXA";
    d.vDed = 1.5;
    c.vFor = 100;
    c.vTotDed = 1.5;
    // 100 less the deduction of 1.5.
    c.vLiqFor = 98.5;
}

void SuplementoEProtocolo(TNFe& nfe) {
    nfe.procNFe.tpAmb = taProducao;
    nfe.procNFe.verAplic = "SP_NFCE_PL_009_V400";
    nfe.procNFe.chNFe = "35261211222333000181650010000010011123456785";
    nfe.procNFe.dhRecbto = EncodeDateTime(2026, 12, 15, 12, 31, 2);
    // Being filled, this number is also what makes the test add a signature; the other cases leave
    // it empty.
    nfe.procNFe.nProt = "135260000123456";
    nfe.procNFe.digVal = "abc=";
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = "Autorizado o uso da NF-e";
    nfe.procNFe.cMsg = 200;
    // The ampersand is there on purpose: it must go out as an entity and come back as a single
    // character.
    nfe.procNFe.xMsg = "Aviso & nota";
}

// The proof is a round trip: write, read into an empty model, write again, and compare the two
// texts. A value the reader misses falls out of the second text, with no need for a check on each
// field.
TEST(NFeLeitura, EveryGroupTheWriterWritesReadsBack) {
    const CasoGrupos casos[] = {
        {"references and contingency", test::MontarNFeNormal, Referencias,
         {"refNFe>", "refNFeSig>", "refNF>", "refNFP>", "refCTe>", "refECF>", "dhCont>", "xJust>"}},
        {"tax-office issuer, places, downloaders", test::MontarNFeNormal, AvulsaELocais,
         {"avulsa>", "retirada>", "entrega>", "autXML>", "ISUF>"}},
        {"import, export, batches, vehicle, medicine, weapon, fuel", test::MontarNFeNormal, ProdutosEspeciais,
         {"NVE>", "gCred>", "DI>", "adi>", "detExport>", "exportInd>", "rastro>", "veicProd>", "med>", "arma>", "comb>",
          "CIDE>", "encerrante>", "origComb>", "II>"}},
        {"ICMS situations, interstate share, IPI, PIS, COFINS, ISSQN, returns, item notes", test::MontarNFeNormal,
         ImpostosDoRegimeNormal,
         {"ICMS10>", "ICMS20>", "ICMS30>", "ICMS51>", "ICMS70>", "ICMS90>", "ICMSPart>", "ICMSST>", "ICMS61>", "ICMS02>",
          "ICMSUFDest>", "IPITrib>", "IPINT>", "PISQtde>", "PISST>", "COFINSQtde>", "COFINSST>", "ISSQN>",
          "impostoDevol>", "obsItem>"}},
        {"Simples Nacional situations", test::MontarNFeNormal, ImpostosDoSimples,
         {"ICMSSN101>", "ICMSSN102>", "ICMSSN201>", "ICMSSN202>", "ICMSSN500>", "ICMSSN900>"}},
        {"totals, retentions, carrier groups", test::MontarNFeNormal, TotaisETransporte,
         {"ISSQNtot>", "retTrib>", "retTransp>", "reboque>", "lacres>"}},
        {"payment, intermediary, notes, export, purchase, sugar cane", test::MontarNFeNormal, PagamentoEInformacoes,
         {"card>", "vTroco>", "infIntermed>", "obsFisco ", "procRef>", "exporta>", "compra>", "forDia ", "deduc>"}},
        {"NFC-e supplement, signature and protocol", test::MontarNFCeSimples, SuplementoEProtocolo,
         {"infNFeSupl>", "Signature ", "protNFe ", "cMsg>"}},
    };
    for (const CasoGrupos& c : casos) {
        TNFe nfe;
        c.montar(nfe);
        c.preencher(nfe);
        // Alerts are not collected, because many of the filled values don't agree with each other
        // and the test makes no claim about them.
        std::string escrito = Escrever(nfe);
        if (!nfe.procNFe.nProt.empty()) {
            // The signature of this very infNFe.
            const size_t a = escrito.find("<infNFe "), b = escrito.find("</infNFe>") + 9;
            // Only possible after a first writing, as the digest is taken over the text of infNFe;
            // the 9 above is the length of "</infNFe>". The namespace is passed separately because
            // the piece cut out has lost the declaration made on the NFe element, and canonical
            // XML would include it.
            nfe.signature.DigestValue = DigestCanonicoSHA1(escrito.substr(a, b - a), "http://www.portalfiscal.inf.br/nfe");
            nfe.signature.SignatureValue = "c2lnbmF0dXJl";
            nfe.signature.X509Certificate = "Y2VydGlmaWNhZG8=";
            // Written again, now with a signature whose digest fits the content. The other two
            // values are never verified in this test; they only have to make the trip.
            escrito = Escrever(nfe);
            // Checks the order too: the signature directly after the supplement.
            ASSERT_TRUE(Contem(escrito, "</infNFeSupl><Signature")) << c.nome;
            ASSERT_TRUE(Contem(escrito, "<xMsg>Aviso &amp; nota</xMsg>")) << c.nome;
        }
        TNFe lido;
        lido.SetXMLString(escrito);
        EXPECT_EQ(Escrever(lido), escrito) << c.nome;
        // Without this the comparison could pass for the wrong reason: a group the writer left out
        // would be missing from both texts and go unnoticed.
        for (const char* grupo : c.grupos) EXPECT_TRUE(Contem(escrito, std::string("<") + grupo)) << c.nome << ": " << grupo;
    }
}

// ---- The alphanumeric CNPJ ------------------------------------------------------------------

// The check digit by the published rule, written here apart from the program's own code.
int DigitoPublicado(const std::string& texto) {
    // Weights run from the right. A character counts as its code less 48, so digits keep their
    // value and "A" counts 17. For "1A" the sum is 17 times 2 plus 1 times 3, which is 37; the
    // remainder by 11 is 4 and the digit 7.
    int soma = 0, peso = 2;
    for (auto it = texto.rbegin(); it != texto.rend(); ++it) {
        soma += (*it - 48) * peso;
        // The weights go from 2 to 9 and start over.
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return soma % 11 < 2 ? 0 : 11 - soma % 11;
}

TEST(NFeLeitura, IssuedByAndToAlphanumericCnpjs) {
    const std::string emitente = "12ABC34501DE35", destinatario = "ABCDEFGHIJKL80";
    const std::string cn = "NOVA EMPRESA LTDA:" + emitente;
    for (void (*montar)(TNFe&) : {test::MontarNFeNormal, test::MontarNFCeSimples}) {
        TNFe nfe;
        montar(nfe);
        // Given with its punctuation, while the XML and the key are expected to hold the bare 14
        // characters.
        nfe.Emit.CNPJCPF = "12.ABC.345/01DE-35";
        nfe.Dest.CNPJCPF = destinatario;
        nfe.Dest.xNome = "CLIENTE NOVO LTDA";
        nfe.Dest.indIEDest = inNaoContribuinte;
        // Emptied so that no registration from the base document stays with the new recipient.
        nfe.Dest.IE.clear();
        nfe.infRespTec.CNPJ = "0000ZZZZ000130";
        // The QR code of an NFC-e contains the access key, and the key contains the issuer's CNPJ,
        // so it has to be made again once the new issuer is in place.
        if (nfe.Ide.modelo == 65) test::PreencherQrCode(nfe);

        std::vector<std::string> alertas;
        const std::string xml = Escrever(nfe, &alertas);
        EXPECT_TRUE(alertas.empty()) << alertas.front();
        EXPECT_TRUE(Contem(xml, "<emit><CNPJ>" + emitente + "</CNPJ>"));
        EXPECT_TRUE(Contem(xml, "<dest><CNPJ>" + destinatario + "</CNPJ>"));
        EXPECT_TRUE(Contem(xml, "<infRespTec><CNPJ>0000ZZZZ000130</CNPJ>"));
        EXPECT_FALSE(Contem(xml, "<CPF>"));

        // The key carries the CNPJ, its check digit over the character values.
        const std::string chave = nfe.infNFe.ID.substr(3);
        ASSERT_EQ(chave.size(), 44u);
        // The first six characters are two for the state and four for year and month, as in 35 and
        // 2612; the next 14 are the issuer.
        EXPECT_EQ(chave.substr(6, 14), emitente);
        // The last of the 44 characters is checked against the 43 before it by the independent
        // calculation, so an error in the program's own routine can't confirm itself.
        EXPECT_EQ(chave[43] - '0', DigitoPublicado(chave.substr(0, 43)));
        EXPECT_EQ(nfe.Ide.cDV, chave[43] - '0');
        EXPECT_TRUE(ValidarChave(chave));
        EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chave), emitente);

        // Kept for the whole round instead of using the helper Assinar, because the certificate
        // check, the signing, the verification and the question about the signer all go to this
        // one object.
        TDFeSSL ssl;
        Configurar(ssl, cn);
        EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(nfe.Emit.CNPJCPF));
        const std::string assinado = ssl.Assinar(xml, "NFe", "infNFe");
        std::string msg;
        EXPECT_TRUE(Valido(assinado, Schema("PL_010_V1.30"), msg)) << msg;
        EXPECT_TRUE(Valido(assinado, SchemaPadrao(), msg)) << msg;
        // Shows that the schema check does tell documents apart: the same text that passes above
        // must fail here.
        EXPECT_FALSE(Valido(assinado, Schema("PL_009_V4"), msg));  // digits only there
        EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infNFe")) << msg;
        EXPECT_EQ(ssl.DadosCertificadoAssinante().CNPJ, emitente);
        EXPECT_TRUE(test::XmlSecAceita(assinado, kIdInfNFe));

        TNFe lido;
        lido.SetXMLString(assinado);
        EXPECT_EQ(lido.Emit.CNPJCPF, emitente);
        EXPECT_EQ(lido.Dest.CNPJCPF, destinatario);
        // The model just read must be written with the very content that was signed, letters in
        // the CNPJ included, or the signature would be dropped and xmlsec1 would have nothing to
        // accept.
        EXPECT_TRUE(test::XmlSecAceita(Escrever(lido), kIdInfNFe));
    }
}

// The field writer never writes a number as the other kind: an invalid alphanumeric value is a
// CNPJ with an alert, not a CPF.
TEST(NFeLeitura, AnInvalidAlphanumericNumberIsNeverACpf) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    // The valid number ends in 35; only the last check digit is wrong.
    nfe.Dest.CNPJCPF = "12ABC34501DE36";
    std::vector<std::string> alertas;
    const std::string xml = Escrever(nfe, &alertas);
    EXPECT_TRUE(Contem(xml, "<dest><CNPJ>12ABC34501DE36</CNPJ>"));
    // The base document has no CPF elsewhere, so one anywhere would mean that the recipient was
    // written as a person.
    EXPECT_FALSE(Contem(xml, "<CPF>"));
    // Exactly one alert: the bad number is reported once and nothing else in the document is
    // called into question.
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas[0], "TAG:<dest> ID:E02/CNPJ(CNPJ) - Conteúdo inválido.");
}

// What the writer writes is valid against both schema packages, the program's default (PL_010) too.
TEST(NFeLeitura, WrittenDocumentsAreValidAgainstBothPackages) {
    // All three base documents have numeric CNPJs, so the older package accepts them as well, in
    // contrast with the alphanumeric test above.
    for (void (*montar)(TNFe&) : {test::MontarNFeNormal, test::MontarNFCeSimples, test::MontarNFCeHomologacao}) {
        TNFe nfe;
        montar(nfe);
        // Signed first, so that what is validated is the complete document, signature included.
        const std::string assinado = Assinar(Escrever(nfe));
        std::string msg;
        for (const std::string& schema : {Schema("PL_009_V4"), Schema("PL_010_V1.30"), SchemaPadrao()})
            EXPECT_TRUE(Valido(assinado, schema, msg)) << schema << ": " << msg;
    }
}

}  // namespace
}  // namespace vantre
