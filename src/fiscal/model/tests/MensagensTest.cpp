// The service messages: the requests as the authority's schemas accept them, the answer readers
// over a table of answers, the XML tree's safe parse and the authorised-document wrapper.
#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnNFeColecao.h"
#include "fiscal/model/messages/AdmCSCNFCe.h"
#include "fiscal/model/messages/ConsCad.h"
#include "fiscal/model/messages/ConsReciDFe.h"
#include "fiscal/model/messages/ConsSitNFe.h"
#include "fiscal/model/messages/ConsStatServ.h"
#include "fiscal/model/messages/DAZaXmlBase.h"
#include "fiscal/model/messages/DAZaXmlDocument.h"
#include "fiscal/model/messages/DAZaXmlWriter.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/messages/ProcDFe.h"
#include "fiscal/model/messages/RetConsReciDFe.h"
#include "fiscal/model/messages/RetConsSitNFe.h"
#include "fiscal/model/messages/RetEnvNFe.h"
#include "fiscal/model/pcnSignature.h"

using namespace vantre;

namespace {

// Directory of the schema files. VANTRE_NFE_SCHEMAS has to be defined by the build as a string;
// ErroNoSchema puts the slash between it and the file name, so the value needs none at its end.
const std::string kSchemas = VANTRE_NFE_SCHEMAS;
// Kept as a std::string, not a char array, because the tests build their expected texts as a
// literal plus kNS, and two literals can't be joined with +.
const std::string kNS = "http://www.portalfiscal.inf.br/nfe";

// Both do nothing: they only have the two signatures libxml2 wants for its error handlers, so the
// deliberately broken inputs don't fill the test output with parser messages.
void Silencio(void*, const char*, ...) {}
void SilencioEstruturado(void*, xmlErrorPtr) {}

// "" when `xml` is valid against the schema file, else the validator's first message.
std::string ErroNoSchema(const std::string& xml, const std::string& arquivo) {
    // Installed before the first libxml2 call that can report an error, and left in place after
    // the return. The second handler is needed as well because libxml2 reports through the
    // structured one when it is set.
    xmlSetGenericErrorFunc(nullptr, Silencio);
    xmlSetStructuredErrorFunc(nullptr, SilencioEstruturado);
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt((kSchemas + "/" + arquivo).c_str());
    // The result is null when the schema file is absent or unreadable. The parser context is freed
    // either way, and the early return gives a non-empty text, so a wrong path fails the test
    // instead of passing as valid.
    xmlSchemaPtr schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!schema) return "schema não lido: " + arquivo;
    // Set before parsing so that it is still the answer when xmlReadMemory returns null; once
    // there is a document it is cleared, since "" then means valid. XML_PARSE_NONET stops the
    // parser from fetching anything over the network.
    std::string erro = "XML mal formado";
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "mensagem.xml", "UTF-8", XML_PARSE_NONET);
    if (doc) {
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
        erro.clear();
        // The lambda captures nothing, because libxml2 takes a plain function pointer; the address
        // of erro travels as ctx instead. Later messages are dropped once the string is filled, so
        // a caller sees the first violation, which some tests search for.
        xmlSchemaSetValidStructuredErrors(
            vc, [](void* ctx, xmlErrorPtr e) {
                auto* s = static_cast<std::string*>(ctx);
                if (s->empty()) *s = e && e->message ? e->message : "inválido";
            },
            &erro);
        // The validator returns 0 for valid, a positive code for invalid and -1 for an internal
        // failure. The fallback text covers a non-zero result that came without a message, which
        // would otherwise read as valid.
        if (xmlSchemaValidateDoc(vc, doc) != 0 && erro.empty()) erro = "inválido";
        // Released before the schema, because the validation context still points to it.
        xmlSchemaFreeValidCtxt(vc);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    return erro;
}

const char* const kCnpj = "11222333000181";

}  // namespace

// ---- Requests ----------------------------------------------------------------------------------

TEST(Mensagens, StatusRequestIsExactAndValid) {
    TConsStatServ c("4.00", std::string(kAtributoNameSpaceNFe), "", true);
    c.tpAmb = taHomologacao;
    c.cUF = 35;
    const std::string xml = c.GerarXML();
    // Compared as a whole, so element order, the absence of whitespace and the absence of an XML
    // declaration are all pinned; taHomologacao has to come out as 2.
    EXPECT_EQ(xml, "<consStatServ xmlns=\"" + kNS +
                       "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    EXPECT_EQ(ErroNoSchema(xml, "consStatServ_v4.00.xsd"), "");
    const std::string nome = c.ObterNomeArquivo();
    // Fourteen characters in front of the twelve of "-ped-sta.xml", 26 in all. Only the length of
    // that first part is fixed here, not its content.
    EXPECT_EQ(nome.size(), 14u + std::string("-ped-sta.xml").size());
    EXPECT_TRUE(nome.ends_with("-ped-sta.xml"));

    // With the last constructor argument false the state element is left out altogether, not
    // written empty.
    TConsStatServ semUF("4.00", std::string(kAtributoNameSpaceNFe), "", false);
    EXPECT_EQ(semUF.GerarXML().find("<cUF>"), std::string::npos);
}

// The identifier is "ID", state (2), year (2), document (14), model (2), series (3), first and
// last number (9 each): 43 characters. With state 35, year 24, model 65, series 1 and numbers 10
// to 12 the tail reads 65 001 000000010 000000012. An 11-digit document is padded with three zeros
// and written as CPF for state 51; for state 35 it goes in unpadded under CNPJ, which gives 40
// characters.
TEST(Mensagens, VoidingIdentifierByStateAndYear) {
    struct Caso {
        int cUF, ano;
        std::string doc;
        std::string id, elemento;
        int anoDepois;
    } casos[] = {
        {35, 2024, kCnpj, std::string("ID3524") + kCnpj + "65001000000010000000012", "CNPJ", 24},
        {35, 24, kCnpj, std::string("ID3524") + kCnpj + "65001000000010000000012", "CNPJ", 24},
        {51, 2024, "12345678909", "ID5124000" "12345678909" "65001000000010000000012", "CPF", 24},
        {35, 2024, "12345678909", "ID3524" "12345678909" "65001000000010000000012", "CNPJ", 24},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.id);
        TinutNFe i;
        i.Versao = "4.00";
        i.tpAmb = taHomologacao;
        i.cUF = k.cUF;
        i.ano = k.ano;
        i.CNPJ = k.doc;
        i.modelo = 65;
        i.serie = 1;
        i.nNFIni = 10;
        i.nNFFin = 12;
        i.xJust = "Numeracao pulada por falha do sistema";
        // Has to run before the checks on ID and ano: it is this call that composes the identifier
        // and cuts the object's own year to two digits, 2024 becoming 24. A year given as 24 stays
        // as it is.
        const std::string xml = i.GerarXML();
        EXPECT_EQ(i.ID, k.id);
        EXPECT_EQ(i.ano, k.anoDepois);
        EXPECT_NE(xml.find("<infInut Id=\"" + k.id + "\">"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<" + k.elemento + ">" + k.doc + "</" + k.elemento + ">"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<ano>24</ano>"), std::string::npos);
        // The file name is the identifier without its leading "ID".
        EXPECT_EQ(i.ObterNomeArquivo(), k.id.substr(2) + "-ped-inu.xml");
        // Only the rows with a 14-digit document are held against the schema and the 43-character
        // length.
        if (k.elemento == "CNPJ" && k.doc.size() == 14) {
            EXPECT_EQ(k.id.size(), 43u);
            // Unsigned the request lacks only the signature the schema asks for.
            const std::string erro = ErroNoSchema(xml, "inutNFe_v4.00.xsd");
            EXPECT_NE(erro.find("Signature"), std::string::npos) << erro;
        }
    }
}

// The three documents exclude each other in the request, in the order IE, CNPJ, CPF. With IE and
// CNPJ both filled only IE is written; clearing IE brings CNPJ out; with nothing filled an empty
// CPF element is still written.
TEST(Mensagens, LookupAndCscChoices) {
    TConsCad c;
    c.Versao = "2.00";
    c.UF = "SP";
    c.IE = "123456789012";
    c.CNPJ = kCnpj;
    std::string xml = c.GerarXML();
    EXPECT_NE(xml.find("<IE>123456789012</IE>"), std::string::npos);
    EXPECT_EQ(xml.find("<CNPJ>"), std::string::npos);
    EXPECT_EQ(ErroNoSchema(xml, "consCad_v2.00.xsd"), "");
    c.IE.clear();
    EXPECT_NE(c.GerarXML().find(std::string("<CNPJ>") + kCnpj + "</CNPJ>"), std::string::npos);
    c.CNPJ.clear();
    EXPECT_NE(c.GerarXML().find("<CPF></CPF>"), std::string::npos);

    TAdmCSCNFCe a;
    a.Versao = "1.00";
    a.tpAmb = taHomologacao;
    a.raizCNPJ = "11222333";
    // Asking for a new code sends no dadosCsc group. Revoking does, since it must name the code,
    // and there the identifier is padded to six digits: 2 becomes 000002.
    a.indOP = ioNovoCSC;
    EXPECT_EQ(a.GerarXML().find("dadosCsc"), std::string::npos);
    a.indOP = ioRevogaCSC;
    a.idCsc = 2;
    a.codigoCsc = "ABCDEF0123456789";
    xml = a.GerarXML();
    EXPECT_NE(xml.find("<idCsc>000002</idCsc>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<indOp>3</indOp>"), std::string::npos);
    EXPECT_TRUE(a.ObterNomeArquivo().ends_with("-ped-csc.xml"));
}

TEST(Mensagens, ReceiptAndConsultationRequests) {
    TConsReciDFe r("4.00", std::string(kAtributoNameSpaceNFe), "NFe");
    r.tpAmb = taHomologacao;
    r.nRec = "351000000012345";
    // Unlike the other requests here, this one returns a success flag and leaves the text in
    // Gerador.ArquivoFormatoXML, so the flag is checked before the text is used.
    EXPECT_TRUE(r.GerarXML());
    EXPECT_EQ(ErroNoSchema(r.Gerador.ArquivoFormatoXML, "consReciNFe_v4.00.xsd"), "");
    EXPECT_EQ(r.ObterNomeArquivo(), "351000000012345-ped-rec.xml");
    // One digit short, 14 instead of 15: the call returns false and the reason lands in
    // ListaDeAlertas.
    r.nRec = "35100000001234";
    EXPECT_FALSE(r.GerarXML());
    EXPECT_FALSE(r.Gerador.ListaDeAlertas.empty());

    TConsSitNFe s;
    s.Versao = "4.00";
    s.tpAmb = taHomologacao;
    s.chNFe = "35240111222333000181650010000000101000000107";
    const std::string xml = s.GerarXML();
    EXPECT_EQ(ErroNoSchema(xml, "consSitNFe_v4.00.xsd"), "");
    // One search string over three elements, so it also proves that they follow each other in this
    // order with nothing between them.
    EXPECT_NE(xml.find("<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>"), std::string::npos);
    EXPECT_EQ(s.ObterNomeArquivo(), s.chNFe + "-ped-sit.xml");
}

// ---- Answers -----------------------------------------------------------------------------------

TEST(Mensagens, StatusAnswerTable) {
    // The second row shows that a namespace prefix and spaces around a number don't matter and
    // that an absent tMed reads as 0. The refused rows are empty text, a cut-off document, one
    // with a DOCTYPE and one with another root; three of them contain 107, yet cStat must stay 0.
    struct Caso {
        std::string texto;
        bool lido;
        int cStat, tMed;
    } casos[] = {
        {"<retConsStatServ xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_4</verAplic>"
         "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
         "<dhRecbto>2024-05-01T10:00:00-03:00</dhRecbto><tMed>3</tMed></retConsStatServ>", true, 107, 3},
        {"<ns:retConsStatServ xmlns:ns=\"" + kNS + "\" versao=\"4.00\"><ns:cStat> 108 </ns:cStat>"
         "</ns:retConsStatServ>", true, 108, 0},
        {"", false, 0, 0},
        {"<retConsStatServ><cStat>107", false, 0, 0},
        {"<!DOCTYPE x [<!ENTITY a \"b\">]><retConsStatServ><cStat>107</cStat></retConsStatServ>", false, 0, 0},
        {"<retEnviNFe><cStat>107</cStat></retEnviNFe>", false, 0, 0},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.texto);
        // A new reader for each row, so a zero in a refused row can't hide a value left by the row
        // before.
        TRetConsStatServ r;
        r.XmlRetorno = k.texto;
        EXPECT_EQ(r.LerXml(), k.lido);
        EXPECT_EQ(r.cStat, k.cStat);
        EXPECT_EQ(r.tMed, k.tMed);
    }
}

// Documents that arrive without their leading zero are restored to full length: 13 digits become a
// 14-digit CNPJ and 10 digits an 11-digit CPF, both in the header and in the infCad entries.
// Entities come back decoded, "Bar &amp; Cia" as "Bar & Cia".
TEST(Mensagens, LookupAnswerPadsDocuments) {
    TRetConsCad r;
    r.XmlRetorno = "<retConsCad xmlns=\"" + kNS + "\" versao=\"2.00\"><infCons><verAplic>X</verAplic>"
                   "<cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrencia</xMotivo><UF>SP</UF>"
                   "<CNPJ>1222333000181</CNPJ><dhCons>2024-05-01T10:00:00-03:00</dhCons><cUF>35</cUF>"
                   "<infCad><IE>1</IE><CNPJ>1222333000181</CNPJ><UF>SP</UF><cSit>1</cSit><xNome>Bar &amp; Cia</xNome>"
                   "<ender><xLgr>Rua</xLgr><cMun>3550308</cMun><CEP>1001000</CEP></ender></infCad>"
                   "<infCad><CPF>1234567890</CPF><UF>SP</UF><cSit>0</cSit></infCad></infCons></retConsCad>";
    ASSERT_TRUE(r.LerXML());
    EXPECT_EQ(r.cStat, 111);
    EXPECT_EQ(r.CNPJ, "01222333000181");
    ASSERT_EQ(r.InfCad.size(), 2u);
    EXPECT_EQ(r.InfCad[0]->CNPJ, "01222333000181");
    EXPECT_EQ(r.InfCad[0]->xNome, "Bar & Cia");
    EXPECT_EQ(r.InfCad[0]->cMun, 3550308);
    EXPECT_EQ(r.InfCad[1]->CPF, "01234567890");
}

TEST(Mensagens, VoidingAnswerAndSavedFile) {
    // Used twice: read by itself as the service's answer, then embedded in the saved file below.
    // It carries no namespace, and the reader must accept that.
    const std::string ret = "<retInutNFe versao=\"4.00\"><infInut Id=\"ID351\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                            "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF>"
                            "<ano>24</ano><CNPJ>" + std::string(kCnpj) + "</CNPJ><mod>65</mod><serie>1</serie>"
                            "<nNFIni>10</nNFIni><nNFFin>12</nNFFin><dhRecbto>2024-05-01T10:00:00-03:00</dhRecbto>"
                            "<nProt>135240000000001</nProt></infInut></retInutNFe>";
    TRetInutNFe r;
    r.XmlRetorno = ret;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 102);
    EXPECT_EQ(r.Modelo, 65);
    EXPECT_EQ(r.nNFFin, 12);
    EXPECT_EQ(r.nProt, "135240000000001");

    // The saved file holds the request followed by the answer, and both contain an infInut. The
    // identifiers differ, ID3524... against ID351, so the check on ID proves that it is taken from
    // the request.
    const std::string proc = "<procInutNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><inutNFe versao=\"4.00\">"
                             "<infInut Id=\"ID35241122233300018165001000000010000000012\"><tpAmb>2</tpAmb>"
                             "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano><CNPJ>" + std::string(kCnpj) +
                             "</CNPJ><mod>65</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>12</nNFFin>"
                             "<xJust>Numeracao pulada</xJust></infInut></inutNFe>" + ret + "</procInutNFe>";
    TinutNFe i;
    ASSERT_TRUE(i.LerXMLFromString(proc));
    EXPECT_EQ(i.Versao, "4.00");
    EXPECT_EQ(i.ID, "ID35241122233300018165001000000010000000012");
    EXPECT_EQ(i.nNFIni, 10);
    EXPECT_EQ(i.RetInutNFe().cStat, 102);
    // The answer has no xJust; this text stands only in the request half, so reading the saved
    // file has to carry it over to the answer object.
    EXPECT_EQ(i.RetInutNFe().xJust, "Numeracao pulada");
    EXPECT_FALSE(i.LerXMLFromString("<inutNFe"));
}

TEST(Mensagens, CscAnswerKeepsCodes) {
    TRetAdmCSCNFCe r;
    r.XmlRetorno = "<retAdmCscNFCe versao=\"1.00\"><tpAmb>2</tpAmb><indOp>1</indOp><cStat>150</cStat>"
                   "<xMotivo>ok</xMotivo><dadosCsc><idCsc>1</idCsc><codigoCsc>AAA</codigoCsc></dadosCsc>"
                   "<dadosCsc><idCsc>2</idCsc><codigoCsc>BBB</codigoCsc></dadosCsc></retAdmCscNFCe>";
    // Repeated dadosCsc groups become separate entries in document order, and indOp 1 maps to
    // ioConsultaCSC.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.indOP, ioConsultaCSC);
    ASSERT_EQ(r.dadosCsc.size(), 2u);
    EXPECT_EQ(r.dadosCsc[1]->idCsc, 2);
    EXPECT_EQ(r.dadosCsc[1]->codigoCsc, "BBB");
}

namespace {

// Builds one protocol. Only status 100 gets nProt and digVal, as a rejected note has neither. The
// elements stand in the order the schema wants, because the batch answer made from them is
// validated below. The arguments go in unescaped, so they must already be valid XML text.
std::string ProtNFe(const std::string& chave, int cStat, const std::string& motivo) {
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>" + chave +
           "</chNFe><dhRecbto>2024-05-01T10:00:00-03:00</dhRecbto>" +
           (cStat == 100 ? "<nProt>135240000000077</nProt><digVal>abc=</digVal>" : "") + "<cStat>" +
           std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
}

// Two 44-digit access keys of the same issuer, month, model and series, for notes 10 and 11, so a
// mix-up between the two protocols shows in the comparison.
const std::string kChave1 = "35240111222333000181650010000000101000000107";
const std::string kChave2 = "35240111222333000181650010000000111000000113";

}  // namespace

TEST(Mensagens, AuthorisationAnswers) {
    // Asynchronous: the receipt.
    TretEnvNFe e;
    e.Leitor.Arquivo = "<retEnviNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                       "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2024-05-01T10:00:00-03:00</dhRecbto><infRec><nRec>351000000012345</nRec>"
                       "<tMed>2</tMed></infRec></retEnviNFe>";
    ASSERT_TRUE(e.LerXml());
    EXPECT_EQ(e.cStat, 103);
    EXPECT_EQ(e.infRec.nRec, "351000000012345");
    EXPECT_EQ(e.infRec.tMed, 2);
    // A reader that was given no text returns false instead of failing in some other way.
    TretEnvNFe vazio;
    EXPECT_FALSE(vazio.LerXml());

    // Synchronous: one protocol, read by the consultation reader.
    TRetConsSitNFe s("4.00");
    // The root is still retEnviNFe, which this reader must accept beside its own. The batch status
    // 104 and the note's status 100 sit in elements of the same name, so the two checks prove that
    // the outer one isn't overwritten by the inner one.
    s.XmlRetorno = "<retEnviNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                   "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                   "<dhRecbto>2024-05-01T10:00:00-03:00</dhRecbto>" +
                   ProtNFe(kChave1, 100, "Autorizado o uso da NF-e") + "</retEnviNFe>";
    ASSERT_TRUE(s.LerXml());
    EXPECT_EQ(s.cStat, 104);
    EXPECT_EQ(s.protNFe().cStat, 100);
    EXPECT_EQ(s.protNFe().nProt, "135240000000077");
    EXPECT_EQ(s.protNFe().chDFe, kChave1);
    EXPECT_NE(s.XMLprotNFe.find("<protNFe"), std::string::npos);

    // Batch result: every protocol in order, only for 104.
    TRetConsReciDFe r("NFe");
    r.Leitor.Arquivo = "<retConsReciNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                       "<nRec>351000000012345</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                       "<cUF>35</cUF><dhRecbto>2024-05-01T10:00:00-03:00</dhRecbto>" +
                       ProtNFe(kChave1, 100, "Autorizado o uso da NF-e") +
                       ProtNFe(kChave2, 204, "Rejeição: Duplicidade de NF-e") + "</retConsReciNFe>";
    ASSERT_TRUE(r.LerXML());
    ASSERT_EQ(r.ProtDFe.Count(), 2);
    EXPECT_EQ(r.ProtDFe.Items(0).cStat, 100);
    EXPECT_EQ(r.ProtDFe.Items(1).chDFe, kChave2);
    EXPECT_EQ(r.ProtDFe.Items(1).xMotivo, "Rejeição: Duplicidade de NF-e");
    // This validates the test's own input, so the reader is tried on an answer the schema really
    // allows, including a rejected protocol without nProt.
    EXPECT_EQ(ErroNoSchema(r.Leitor.Arquivo, "retConsReciNFe_v4.00.xsd"), "");
    // Two entries have the indexes 0 and 1, so 2 is the first one past the end and must throw.
    EXPECT_THROW(r.ProtDFe.Items(2), EArgumentOutOfRangeException);

    TRetConsReciDFe emProcessamento("NFe");
    // Status 105 with a protocol put in on purpose: reading succeeds, but the protocol is ignored
    // because the batch isn't finished.
    emProcessamento.Leitor.Arquivo = "<retConsReciNFe versao=\"4.00\"><cStat>105</cStat>" +
                                     ProtNFe(kChave1, 100, "x") + "</retConsReciNFe>";
    ASSERT_TRUE(emProcessamento.LerXML());
    EXPECT_EQ(emProcessamento.ProtDFe.Count(), 0);
}

// ---- The tree ----------------------------------------------------------------------------------

TEST(Mensagens, TreeParseRefusesWhatTheFieldReaderRefuses) {
    // The last row is well formed and refused for its size alone, with 11 * 1024 * 1024 = 11534336
    // characters in one text. The two DOCTYPE rows show that a bare declaration is refused just
    // like one with an external entity.
    struct Caso {
        std::string texto;
        bool aceito;
    } casos[] = {
        {"<a><b>1</b></a>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>ção</a>", true},
        {"<!DOCTYPE a><a/>", false},
        {"<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", false},
        {"<a><b></a>", false},
        {"não é xml", false},
        {"", false},
        {"<a>" + std::string(11 * 1024 * 1024, 'x') + "</a>", false},
    };
    for (const Caso& k : casos) {
        // Cut to 60 characters so that a failure in the last row doesn't print eleven megabytes.
        SCOPED_TRACE(k.texto.substr(0, 60));
        TDAZaXmlDocument d;
        std::string falha;
        EXPECT_EQ(d.TryLoadFromXml(k.texto, falha), k.aceito) << falha;
        if (!k.aceito) {
            // A refusal must leave a reason and no root. LoadFromXml, given the same text, reports
            // it as an exception instead of a return value.
            EXPECT_FALSE(falha.empty());
            EXPECT_FALSE(d.Root());
            EXPECT_THROW(d.LoadFromXml(k.texto), ELeitorErro);
        }
    }
}

TEST(Mensagens, TreeFindsByLocalNameAndWritesUtf8) {
    TDAZaXmlDocument d;
    d.LoadFromXml("<s:Envelope xmlns:s=\"urn:s\"><s:Body><r xmlns=\"" + kNS +
                  "\"><x a=\"1\">Fé &amp; ação</x><x/></r></s:Body></s:Envelope>");
    // Children are found by the name without its prefix, so "Body" matches s:Body, and where
    // several match, Child gives the first.
    const TDAZaXmlNode r = d.Root().Child("Body").Child("r");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.NamespaceURI(), kNS);
    EXPECT_EQ(r.Children("x").size(), 2u);
    EXPECT_EQ(r.Child("x").Content(), "Fé & ação");
    EXPECT_EQ(ObterConteudoAtributo(r.Child("x").Attribute("a")), "1");
    // Writing back escapes the ampersand again, keeps accented letters as UTF-8 and expands the
    // empty x into a start and an end tag. The envelope's s declaration isn't dragged along.
    EXPECT_EQ(r.OuterXml(), "<r xmlns=\"" + kNS + "\"><x a=\"1\">Fé &amp; ação</x><x></x></r>");

    TDAZaXmlDocument n;
    // The helper also makes the new element the document's root, which is why n.Xml() works
    // without a SetRoot call.
    TDAZaXmlNode raiz = CriarRaizMensagem(n, "consSitNFe", kAtributoNameSpaceNFe, "4.00");
    AdicionarElemento(n, raiz, "xJust", "Preço < custo & \"ação\"");
    EXPECT_EQ(n.Xml(), "<consSitNFe xmlns=\"" + kNS +
                           "\" versao=\"4.00\"><xJust>Preço &lt; custo &amp; \"ação\"</xJust></consSitNFe>");
}

TEST(Mensagens, TextFilterWorksPerCodePoint) {
    // With the first flag on, accents go, runs of spaces shrink to one, both ends are trimmed, the
    // CR LF pair becomes a single semicolon and the markup characters are escaped. With both flags
    // off the text comes back unchanged, double space included.
    EXPECT_EQ(FiltrarTextoXML(true, "  Pão  de   queijo\r\naçaí <&> "), "Pao de queijo;acai &lt;&amp;&gt;");
    EXPECT_EQ(FiltrarTextoXML(false, "Pão  de", false), "Pão  de");
    EXPECT_EQ(NormalizarBooleano("TRUE"), "True");
    // "1" doesn't count as true here; the word does, whatever its case.
    EXPECT_EQ(NormalizarBooleano("1"), "False");
}

TEST(Mensagens, ProcWrapperFromTexts) {
    const std::string nfe = "<NFe xmlns=\"" + kNS + "\"><infNFe Id=\"NFe" + kChave1 + "\" versao=\"4.00\"></infNFe></NFe>";
    TProcDFe p("4.00", std::string(kAtributoNameSpaceNFe), "NFe");
    p.XML_DFe = nfe;
    p.XML_prot = ProtNFe(kChave1, 100, "Autorizado o uso da NF-e");
    const std::string proc = p.GerarXML();
    // Searching backwards from position 0 can only match at the very start, so this is a "begins
    // with" check: no XML declaration comes before the wrapper.
    EXPECT_EQ(proc.rfind("<nfeProc", 0), 0u) << proc;
    // The note must appear character for character as it was given, not written anew.
    EXPECT_NE(proc.find(nfe), std::string::npos);
    EXPECT_NE(proc.find("<nProt>135240000000077</nProt>"), std::string::npos);
    TProcDFe semProt("4.00", std::string(kAtributoNameSpaceNFe), "NFe");
    semProt.XML_DFe = nfe;
    // The note's text is given, so the path to a file that doesn't exist does no harm; without a
    // protocol the result is simply empty. Below, with neither text nor a readable file, the call
    // throws.
    semProt.PathDFe = "/nao/existe.xml";
    EXPECT_EQ(semProt.GerarXML(), "");
    TProcDFe nada("4.00", std::string(kAtributoNameSpaceNFe), "NFe");
    nada.PathDFe = "/nao/existe.xml";
    EXPECT_THROW(nada.GerarXML(), DOVAzIRaRezavodad);
}

// ---- The tree writer base ----------------------------------------------------------------------

namespace {

// The smallest concrete writer, there so the test can call the field methods one by one; its
// GerarXml builds nothing.
class EscritorTeste : public TDAZaXmlWriter {
public:
    bool GerarXml() override { return true; }

protected:
    std::unique_ptr<TDAZaXmlWriterOptions> CriarOpcoes() override { return std::make_unique<TDAZaXmlWriterOptions>(); }
};

}  // namespace

TEST(Mensagens, WriterFieldsReportAndStillWrite) {
    EscritorTeste w;
    TDAZaXmlNode raiz = w.Document().CreateElement("raiz", kNS);
    w.Document().SetRoot(raiz);
    // Each call returns a loose node that the caller has to append. The text is filtered first and
    // escaped on output: accents and extra spaces go, leaving "Acai &amp; Cia".
    raiz.AppendChild(w.GerarCampo(tcDAZaStr, "A01", "xNome", 2, 20, 1, std::string("  Açaí &  Cia  ")));
    raiz.AppendChild(w.GerarCampo(tcDAZaDe2, "A02", "vNF", 1, 15, 1, 12.5));
    // Four digits where three are allowed: the value is written whole and an alert is added, so a
    // limit never cuts data.
    raiz.AppendChild(w.GerarCampo(tcDAZaInt, "A03", "nItem", 1, 3, 1, 1234));
    EXPECT_FALSE(w.GerarCampo(tcDAZaStr, "A04", "xObs", 0, 60, 0, std::string("")));  // optional, empty: none
    // Required but empty: the element is still written, with a second alert. The optional A04
    // gives no node and no alert.
    raiz.AppendChild(w.GerarCampo(tcDAZaStr, "A05", "xVazio", 1, 60, 1, std::string("")));
    raiz.AppendChild(w.GerarCampo(tcDAZaStr, "A06", "det", 1, 9, 1, std::string("x"), "", true, "nItem=\"1\""));
    // The punctuation is stripped before the element is chosen, and the 14 digits left make it a
    // CNPJ.
    raiz.AppendChild(w.GerarCNPJCPF("A07", "A08", true, 1, "11.222.333/0001-81"));
    EXPECT_EQ(w.Document().Xml(), "<raiz xmlns=\"" + kNS +
                                      "\"><xNome>Acai &amp; Cia</xNome><vNF>12.50</vNF><nItem>1234</nItem>"
                                      "<xVazio></xVazio><det nItem=\"1\">x</det><CNPJ>11222333000181</CNPJ></raiz>");
    // Asserted first because the lines below index the list. Alerts keep the order of the calls
    // and name the field as id/name, with the offending value in brackets.
    ASSERT_EQ(w.ListaDeAlertas.size(), 2u);
    EXPECT_NE(w.ListaDeAlertas[0].find("A03/nItem"), std::string::npos) << w.ListaDeAlertas[0];
    EXPECT_NE(w.ListaDeAlertas[0].find("[1234]"), std::string::npos);
    EXPECT_NE(w.ListaDeAlertas[1].find("A05/xVazio"), std::string::npos) << w.ListaDeAlertas[1];

    TSignature s;
    s.URI = "#NFe1";
    s.DigestValue = "ZGln";
    s.SignatureValue = "c2ln";
    s.X509Certificate = "Y2VydA==";
    // The signature node is never appended to the document; its own text is enough to check that
    // it declares the xmldsig namespace itself and takes the URI with its # as given.
    const std::string sig = w.GerarSignature(s).OuterXml();
    EXPECT_NE(sig.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), std::string::npos) << sig;
    EXPECT_NE(sig.find("<Reference URI=\"#NFe1\">"), std::string::npos);
    EXPECT_NE(sig.find("<DigestValue>ZGln</DigestValue>"), std::string::npos);
}
