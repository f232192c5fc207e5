// The authorised-document envelope nfeProc: the committed authorised NF-e (signed with a test
// certificate, its protocol's digVal equal to the signature's DigestValue) read back and rebuilt
// from texts and from fields, byte for byte and valid against procNFe_v4.00.xsd; the receipt and
// situation answers; the runs that cannot build an envelope end false with an alert.

#include <gtest/gtest.h>

#include <cstdlib>


#include "fiscal/model/pcnNFe.h"
#include "fiscal/model/pcnNFeR.h"
#include "fiscal/model/pcnProcNFe.h"
#include "fiscal/model/tests/DadosTeste.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "support/CaminhosTeste.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Returns the part of s from the first a through the first b found from there on, both included,
// or an empty text when either is missing. For example, "1[ab]2" with "[" and "]" gives i = 1, j =
// 4 and a length of 4 + 1 - 1, so "[ab]".
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
    const size_t i = s.find(a);
    const size_t j = s.find(b, i);
    return i == std::string::npos || j == std::string::npos ? "" : s.substr(i, j + b.size() - i);
}

// The 44-digit key of the fixture. The tests expect it bare in chNFe, with NFe in front of it in
// the document's ID, and with #NFe in front of it in the signature's URI.
const std::string kChave = "35261211222333000181550010000052301123456783";

// A signed NF-e of the fixture as its own file (the input of the file and field modes).
std::string NFeAssinada() { return Entre(test::DadosTeste("nfeproc-autorizada.xml"), "<NFe xmlns", "</NFe>"); }

bool ValidoProcNFe(const std::string& xml, std::string& msg) {
    // Both libraries are chosen before Validar() is called. The text left in msg is what the
    // callers print when the validation fails.
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    return ssl.Validar(xml, VANTRE_NFE_SCHEMAS + "/procNFe_v4.00.xsd", msg);
}

TEST(ProcNFe, AuthorisedFixtureReadsAndRebuildsFromTextsAndFromFields) {
    const std::string fixture = test::DadosTeste("nfeproc-autorizada.xml");
    std::string msg;
    // The fixture serves below as the expected result of two rebuilds, so its own validity is
    // settled first and a failure ends the test.
    ASSERT_TRUE(ValidoProcNFe(fixture, msg)) << msg;

    TNFe nfe;
    nfe.SetXMLString(fixture);
    // A reference into nfe, not a copy: nfe has to stay alive and unchanged until
    // campos.Assign(lido) further down has taken the values.
    const TProcNFe& lido = nfe.procNFe;
    EXPECT_EQ(lido.tpAmb, taProducao);
    EXPECT_EQ(lido.verAplic, "SP_NFE_PL009_V4");
    EXPECT_EQ(lido.chNFe, kChave);
    // The date value carries no offset. The rebuild from fields must therefore supply the offset
    // itself to reach the same bytes as the fixture.
    EXPECT_EQ(lido.dhRecbto, EncodeDateTime(2026, 12, 15, 12, 31, 10));
    EXPECT_EQ(lido.nProt, "135260000654321");
    EXPECT_EQ(lido.cStat, 100);
    EXPECT_EQ(lido.xMotivo, "Autorizado o uso da NF-e");
    EXPECT_EQ(lido.digVal, nfe.signature.DigestValue);
    EXPECT_EQ(nfe.signature.URI, "#NFe" + kChave);
    EXPECT_EQ(nfe.infNFe.ID, "NFe" + kChave);

    // The signature still holds over the document inside the envelope.
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    // The check runs on the NFe element cut out of the envelope without any rewriting, because a
    // change to the signed content would break the digest. The last argument names the signed
    // element.
    EXPECT_TRUE(ssl.VerificarAssinatura(NFeAssinada(), msg, "infNFe")) << msg;

    // Main road: the two texts as the web-service layer hands them over.
    TProcNFe textos;
    // The text brings its own XML declaration, yet the result must equal the fixture, which as
    // well-formed XML can hold only one, at its start. What stands before the NFe element is thus
    // dropped before framing.
    textos.XML_NFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + NFeAssinada();
    textos.XML_prot = Entre(fixture, "<protNFe", "</protNFe>");
    textos.Versao = "4.00";
    ASSERT_TRUE(textos.GerarXML());
    EXPECT_EQ(textos.Gerador.ArquivoFormatoXML, fixture);

    // Field mode: the values read back, with the NF-e file.
    test::TempFolder pasta(false);
    pasta.Write("nfe.xml", NFeAssinada());
    TProcNFe campos;
    campos.Assign(lido);
    campos.Versao = "4.00";
    campos.chNFe.clear();  // taken from the file
    campos.PathNFe = pasta.File("nfe.xml");
    // The message part is evaluated only when the assertion fails. A failed run leaves at least
    // one alert, as the last test of this suite checks, so front() has an element to return.
    ASSERT_TRUE(campos.GerarXML()) << campos.Gerador.ListaDeAlertas.front();
    EXPECT_EQ(campos.Gerador.ArquivoFormatoXML, fixture);
    // The key found in the file is stored in the object as well, so chNFe is filled after the run
    // even though it was cleared before.
    EXPECT_EQ(campos.chNFe, kChave);
    EXPECT_TRUE(ValidoProcNFe(campos.Gerador.ArquivoFormatoXML, msg)) << msg;
}

TEST(ProcNFe, MainRoadFramesOnlyTheNFeElement) {
    TProcNFe p;
    // The text is already an envelope with an old protocol. The result must keep the NFe element
    // with its own namespace, drop "velho" and take XML_prot instead, so framing a second time
    // does not nest envelopes. The infNFe has no Id, which shows that this mode does not need the
    // key.
    p.XML_NFe = "<?xml version=\"1.0\"?><nfeProc versao=\"4.00\"><NFe xmlns=\"x\"><infNFe/></NFe><protNFe>velho</protNFe></nfeProc>";
    p.XML_prot = "<protNFe versao=\"4.00\">novo</protNFe>";
    p.Versao = "4.00";
    ASSERT_TRUE(p.GerarXML());
    EXPECT_EQ(p.Gerador.ArquivoFormatoXML,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
              "<NFe xmlns=\"x\"><infNFe/></NFe><protNFe versao=\"4.00\">novo</protNFe></nfeProc>");
}

// Field mode: the protocol's identifier and the reception time's offset.
struct CasoCampos {
    const char* versao;
    const char* verAplic;
    const char* chave;
    const char* nProt;
    // An empty value lets the class find the offset itself; a given one wins, as the row with
    // -02:00 shows, where the same authoriser would otherwise get -03:00.
    const char* fuso;
    // The expected identifier is nProt with ID in front, unless nProt already has that prefix:
    // 135260000000001 becomes ID135260000000001, while ID113260000000002 stays as it is.
    const char* id;
    const char* dhRecbto;
};

class ProcNFeCampos : public testing::TestWithParam<CasoCampos> {};

TEST_P(ProcNFeCampos, BuildsTheProtocolFromTheFields) {
    const CasoCampos& k = GetParam();
    test::TempFolder pasta(false);
    // About the smallest document the field mode can use. The test sets no chNFe, so the key
    // expected in the protocol can come only from this Id, without its NFe prefix.
    pasta.Write("nfe.xml", "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + std::string(k.chave) +
                               "\"/></NFe>");
    TProcNFe p;
    p.PathNFe = pasta.File("nfe.xml");
    p.Versao = k.versao;
    p.verAplic = k.verAplic;
    p.nProt = k.nProt;
    p.FusoHorario = k.fuso;
    // Month, day, hour, minute and second all have one digit, so the expected text
    // 2026-03-02T08:05:09 also checks the zero padding.
    p.dhRecbto = EncodeDateTime(2026, 3, 2, 8, 5, 9);
    p.tpAmb = taHomologacao;
    p.digVal = "a+b=";
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
    ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.front();
    const std::string xml = p.Gerador.ArquivoFormatoXML;
    // One unbroken fragment is searched for, which fixes the order from the Id to dhRecbto and
    // leaves no room for another element in between. The environment taHomologacao is written as
    // 2.
    EXPECT_NE(xml.find("<infProt Id=\"" + std::string(k.id) + "\"><tpAmb>2</tpAmb><verAplic>" + k.verAplic +
                       "</verAplic><chNFe>" + k.chave + "</chNFe><dhRecbto>" + k.dhRecbto + "</dhRecbto>"),
              std::string::npos)
        << xml;
    // With no message set, xMotivo is followed directly by the end of infProt: cMsg and xMsg are
    // left out here. A protocol rebuilt from a situation answer writes the two as empty elements
    // instead.
    EXPECT_NE(xml.find("<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>"),
              std::string::npos);

    p.cMsg = 7;
    p.xMsg = "Atenção & aviso";
    // GerarXML() frames the two texts as they are when it finds them filled. Emptying them sends
    // this second run back to the fields, so the new message reaches the protocol.
    p.XML_NFe.clear();
    p.XML_prot.clear();
    ASSERT_TRUE(p.GerarXML());
    // The ampersand is escaped in the output, while the accented letters stay as UTF-8 text.
    EXPECT_NE(p.Gerador.ArquivoFormatoXML.find("</xMotivo><cMsg>7</cMsg><xMsg>Atenção &amp; aviso</xMsg></infProt>"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ProcNFeCampos,
    testing::Values(
        CasoCampos{"4.00", "SP_NFE_PL009_V4", "35260311222333000181550010000000011000000010", "135260000000001", "",
                   "ID135260000000001", "2026-03-02T08:05:09-03:00"},
        CasoCampos{"4.00", "AM-NFE-4", "13260311222333000181550010000000011000000010", "ID113260000000002", "",
                   "ID113260000000002", "2026-03-02T08:05:09-04:00"},
        CasoCampos{"4.00", "SVRS202603", "12260311222333000181550010000000011000000010", "143260000000003", "",
                   "ID143260000000003", "2026-03-02T08:05:09-03:00"},
        CasoCampos{"3.10", "SP_NFE", "35260311222333000181550010000000011000000010", "135260000000004", "-02:00",
                   "ID135260000000004", "2026-03-02T08:05:09-02:00"},
        CasoCampos{"2.00", "SP_NFE", "35260311222333000181550010000000011000000010", "135260000000005", "",
                   "ID135260000000005", "2026-03-02T08:05:09"}));

TEST(ProcNFe, ReceiptAnswerGivesTheProtocolOfThisKey) {
    test::TempFolder pasta(false);
    pasta.Write("nfe.xml", NFeAssinada());
    const std::string outra = "<protNFe versao=\"4.00\"><infProt><chNFe>35261211222333000181550010000099991123456780</chNFe>"
                              "<nProt>135260000000777</nProt><cStat>100</cStat></infProt></protNFe>";
    const std::string esta = "<protNFe versao=\"4.00\"><infProt><chNFe>" + kChave +
                             "</chNFe><nProt>135260000000888</nProt><cStat>100</cStat></infProt></protNFe>";
    // The other document's protocol comes first, so a run that took the first one would end with
    // number ...777. The protocol has to be chosen by comparing its chNFe with the key in the NF-e
    // file, which gives ...888.
    pasta.Write("recibo.xml", "<retConsReciNFe versao=\"4.00\"><cStat>104</cStat>" + outra + esta + "</retConsReciNFe>");

    TProcNFe p;
    p.PathNFe = pasta.File("nfe.xml");
    p.PathRetConsReciNFe = pasta.File("recibo.xml");
    p.Versao = "4.00";
    ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.front();
    EXPECT_EQ(p.nProt, "135260000000888");
    EXPECT_EQ(p.XML_prot, esta);
    // The closing tag of nfeProc has 10 characters, so the last esta.size() + 10 characters must
    // be the protocol, copied unchanged, and the end of the envelope.
    EXPECT_EQ(p.Gerador.ArquivoFormatoXML.substr(p.Gerador.ArquivoFormatoXML.size() - esta.size() - 10), esta + "</nfeProc>");

    // Only another document's protocol: a number already held never adopts it.
    pasta.Write("recibo.xml", "<retConsReciNFe versao=\"4.00\">" + outra + "</retConsReciNFe>");
    TProcNFe q;
    q.PathNFe = pasta.File("nfe.xml");
    q.PathRetConsReciNFe = pasta.File("recibo.xml");
    // This is the number of the other document's protocol. Matching by number instead of by key
    // would accept that protocol and return true.
    q.nProt = "135260000000777";
    EXPECT_FALSE(q.GerarXML());
    ASSERT_EQ(q.Gerador.ListaDeAlertas.size(), 1u);
    EXPECT_NE(q.Gerador.ListaDeAlertas[0].find("PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado"),
              std::string::npos);
    EXPECT_TRUE(q.Gerador.ArquivoFormatoXML.empty());
}

TEST(ProcNFe, SituationAnswerRebuildsTheProtocolFromTheChosenPart) {
    test::TempFolder pasta(false);
    pasta.Write("nfe.xml", NFeAssinada());
    // The answer's head supplies environment, application version, status, reason and key; the
    // protNFe part supplies only time, number and digest. The rebuilt protocol joins both.
    pasta.Write("autorizada.xml", "<retConsSitNFe versao=\"4.00\"><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                                  "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><chNFe>" + kChave +
                                  "</chNFe><protNFe versao=\"4.00\"><infProt><dhRecbto>2026-12-15T12:31:10-03:00</dhRecbto>"
                                  "<nProt>135260000654321</nProt><digVal>QUJD</digVal></infProt></protNFe></retConsSitNFe>");
    // With status 101 the time and the number come from the cancellation part: 2222 on 16
    // December, not 1111 on the 15th. Values this answer lacks, such as verAplic and digVal,
    // become empty elements.
    pasta.Write("cancelada.xml", "<retConsSitNFe versao=\"4.00\"><tpAmb>1</tpAmb><cStat>101</cStat><chNFe>" + kChave +
                                 "</chNFe><protNFe><infProt><dhRecbto>2026-12-15T12:31:10-03:00</dhRecbto><nProt>1111</nProt>"
                                 "</infProt></protNFe><retCancNFe><infCanc><dhRecbto>2026-12-16T09:00:00-03:00</dhRecbto>"
                                 "<nProt>2222</nProt></infCanc></retCancNFe></retConsSitNFe>");
    struct Caso {
        const char* arquivo;
        std::string protocolo;
    } casos[] = {
        {"autorizada.xml",
         "<protNFe versao=\"4.00\"><infProt Id=\"ID135260000654321\"><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
         "<chNFe>" + kChave + "</chNFe><dhRecbto>2026-12-15T12:31:10-03:00</dhRecbto><nProt>135260000654321</nProt>"
         "<digVal>QUJD</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cMsg></cMsg><xMsg></xMsg>"
         "</infProt></protNFe>"},
        {"cancelada.xml",
         "<protNFe versao=\"4.00\"><infProt Id=\"ID2222\"><tpAmb>1</tpAmb><verAplic></verAplic><chNFe>" + kChave +
         "</chNFe><dhRecbto>2026-12-16T09:00:00-03:00</dhRecbto><nProt>2222</nProt><digVal></digVal><cStat>101</cStat>"
         "<xMotivo></xMotivo><cMsg></cMsg><xMsg></xMsg></infProt></protNFe>"},
    };
    for (const Caso& caso : casos) {
        TProcNFe p;
        p.PathNFe = pasta.File("nfe.xml");
        p.PathRetConsSitNFe = pasta.File(caso.arquivo);
        p.Versao = "4.00";
        ASSERT_TRUE(p.GerarXML()) << caso.arquivo;
        EXPECT_EQ(p.XML_prot, caso.protocolo) << caso.arquivo;
    }
}

// Runs that cannot build an envelope: false, an alert line, nothing written.
TEST(ProcNFe, NoEnvelopeIsNeverReportedAsWritten) {
    test::TempFolder pasta(false);
    pasta.Write("nfe.xml", NFeAssinada());
    pasta.Write("recibo.xml", "<retConsReciNFe versao=\"4.00\"><cStat>104</cStat></retConsReciNFe>");
    // This file exists but holds nothing, so a run can get past the file check and fail on the
    // missing key. The absent file gives a different alert.
    pasta.Write("vazio.xml", "");
    struct Caso {
        const char* nome;
        // A plain function pointer takes only lambdas without captures, which is why the folder is
        // handed in as a parameter.
        void (*preparar)(TProcNFe&, const test::TempFolder&);
        const char* alerta;
    } casos[] = {
        {"no NF-e file",
         [](TProcNFe& p, const test::TempFolder& f) { p.PathNFe = f.File("nao-existe.xml"); p.nProt = "1"; },
         "ID:XR04/NFE(NFE) - Arquivo não encontrado."},
        {"no key in the NF-e file",
         [](TProcNFe& p, const test::TempFolder& f) { p.PathNFe = f.File("vazio.xml"); p.nProt = "1"; },
         "ID:XR01/ID/NFE(Numero da chave da NFe) - Nenhum valor informado."},
        {"no answer and no fields",
         [](TProcNFe& p, const test::TempFolder& f) { p.PathNFe = f.File("vazio.xml"); },
         "ID:XR06/RECIBO/SITUAÇÃO(RECIBO/SITUAÇÃO) - Arquivo não encontrado."},
        {"receipt answer missing",
         [](TProcNFe& p, const test::TempFolder& f) { p.PathNFe = f.File("nfe.xml"); p.PathRetConsReciNFe = f.File("nao-existe.xml"); },
         "ID:XR06/PROTOCOLO(PROTOCOLO) - Arquivo não encontrado."},
        {"situation answer missing",
         [](TProcNFe& p, const test::TempFolder& f) { p.PathNFe = f.File("nfe.xml"); p.PathRetConsSitNFe = f.File("nao-existe.xml"); },
         "ID:XR06/SITUAÇÃO(SITUAÇÃO) - Arquivo não encontrado."},
        {"both answers set",
         [](TProcNFe& p, const test::TempFolder& f) {
             // Both answers name a file that exists, so the alert can come only from having two of
             // them and not from a missing file.
             p.PathNFe = f.File("nfe.xml");
             p.PathRetConsReciNFe = f.File("recibo.xml");
             p.PathRetConsSitNFe = f.File("recibo.xml");
         },
         "ID:XR06/RECIBO/SITUAÇÃO(RECIBO/SITUAÇÃO) - Informe só um arquivo de resposta: o do recibo ou o da situação."},
        {"receipt answer without any protocol",
         [](TProcNFe& p, const test::TempFolder& f) { p.PathNFe = f.File("nfe.xml"); p.PathRetConsReciNFe = f.File("recibo.xml"); },
         "ID:XR01/PROTOCOLO(Protocolo de autorização) - Nenhum valor informado."},
        {"texts without an NFe element",
         [](TProcNFe& p, const test::TempFolder&) {
             // Both texts are filled, so this is the main road. The name nfeProc must not be taken
             // for the NFe element that is searched for.
             p.XML_NFe = "<nfeProc/>";
             p.XML_prot = "<protNFe/>";
         },
         "ID:XR01/NFE(NF-e assinada) - Nenhum valor informado."},
        {"an NF-e text without its protocol",
         [](TProcNFe& p, const test::TempFolder&) { p.XML_NFe = "<NFe xmlns=\"a\"></NFe>"; },
         "ID:XR01/PROTOCOLO(Protocolo de autorização) - Nenhum valor informado."},
    };
    for (const Caso& caso : casos) {
        TProcNFe p;
        p.Versao = "4.00";
        // A failed run must leave this earlier text alone. Callers therefore have to go by the
        // return value, because a filled output does not prove that the last run succeeded.
        p.Gerador.ArquivoFormatoXML = "anterior";
        caso.preparar(p, pasta);
        EXPECT_FALSE(p.GerarXML()) << caso.nome;
        ASSERT_FALSE(p.Gerador.ListaDeAlertas.empty()) << caso.nome;
        bool achou = false;
        // The expected alert may stand beside others and may have text in front of it, so the
        // whole list is searched and only the end of each line is compared.
        for (const std::string& a : p.Gerador.ListaDeAlertas) achou = achou || a.ends_with(caso.alerta);
        EXPECT_TRUE(achou) << caso.nome << ": " << p.Gerador.ListaDeAlertas.front();
        EXPECT_EQ(p.Gerador.ArquivoFormatoXML, "anterior") << caso.nome;
    }
}

}  // namespace
}  // namespace vantre
