// The registered event document: each evento of a batch signed on its own, the answers paired with
// their own event (key, type and sequence), procEventoNFe valid and its signature verified by
// xmlsec1; the consultation's run of events cut into files named only by a 52-digit identifier;
// the names of downloaded documents.
#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"
#include <libxml/parser.h>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/DAZaXmlDocument.h"
#include "fiscal/model/messages/DistDFeInt.h"
#include "fiscal/model/messages/ProcEventoNFe.h"
#include "fiscal/model/messages/RetConsSitNFe.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/XmlSchemaCache.h"
#include "fiscal/transport/tests/XmlSecTeste.h"
#include "support/TestPki.h"

using namespace vantre;

namespace {

const std::string kSchemas = VANTRE_NFE_SCHEMAS;

// Returns an empty text when the document fits the schema and the validator's message otherwise,
// so a test that expects "" prints the reason when it fails. XML_PARSE_NONET keeps libxml2 from
// fetching anything over the network, and the document is freed before the result is returned.
std::string ErroSchema(const std::string& xml, const std::string& arquivo) {
    SilenciarLibXml2();
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "proc.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) return "não é XML";
    std::string erro;
    const bool ok = ValidarComSchema(doc, kSchemas + "/" + arquivo, erro);
    xmlFreeDoc(doc);
    return ok ? "" : erro;
}

// Every argument is fixed, the numeric code included, so each call yields the same key and the
// events, the answers and the expected file names agree without sharing a variable.
std::string Chave() { return GerarChaveAcesso(35, EncodeDate(2026, 12, 10), "11222333000181", 55, 1, 88, 1, 7654321); }

void Configura(TDFeSSL& ssl) {
    // Static, so the test certificate is issued once and reused by every signature made in this
    // program.
    static const test::TestPkcs12 p = test::TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetDadosPFX(p.Legacy);
    ssl.SetSenha(p.Senha);
}

// Two correction letters of one note, signed each on its own as the sending service does.
std::string LoteAssinado(TEventoNFe& e) {
    e.idLote = 3;
    e.Versao = "1.00";
    for (int seq : {1, 2}) {
        auto& item = e.Evento.New();
        item.InfEvento.tpAmb = taHomologacao;
        item.InfEvento.chNFe = Chave();
        item.InfEvento.CNPJ = "11222333000181";
        // The sequence doubles as the seconds, so the two letters differ in time, sequence and
        // text while sharing key and type; only the sequence can then tell their answers apart.
        item.InfEvento.dhEvento = EncodeDateTime(2026, 12, 15, 9, 0, seq);
        item.InfEvento.tpEvento = teCCe;
        item.InfEvento.nSeqEvento = seq;
        item.InfEvento.detEvento.xCorrecao = "Correcao numero " + std::to_string(seq) + " do endereco";
        item.InfEvento.detEvento.SetxCondUso("");
    }
    e.GerarXml();
    TDFeSSL ssl;
    Configura(ssl);
    // Everything before the first event is the batch's opening, kept as generated. The signed
    // events are appended to it one by one and the closing tag is written by hand at the end.
    const size_t a = e.XmlEnvio.find("<evento ");
    std::string msg = e.XmlEnvio.substr(0, a);
    for (int i = 0; i < 2; ++i) {
        std::string evento = EventoEnviado(e.XmlEnvio, i);
        // An event cut out of the batch may lack the namespace it inherited there. It has to be
        // present before signing, because the digest covers the canonical form, which includes the
        // namespace. Position 7 is just past "<evento", so the attribute lands right after the
        // element name.
        if (evento.find("<evento xmlns=") != 0) evento.insert(7, " xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
        std::string assinado = ssl.Assinar(evento, "evento", "infEvento");
        // An XML declaration is only legal at the very start of a document, so it must go before
        // the event is placed inside the batch; the 2 skips the "?>" itself.
        if (assinado.starts_with("<?xml")) assinado.erase(0, assinado.find("?>") + 2);
        msg += assinado;
    }
    return msg + "</envEvento>";
}

// Builds one answer with no namespace of its own, so it takes that of the element it is placed in.
// nProt is the last child, which lets a test find the protocol together with the closing tags that
// follow it.
std::string RetEvento(int seq, int cStat, const std::string& nProt) {
    return "<retEvento versao=\"1.00\"><infEvento Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
           "<cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>Evento registrado e vinculado"
           " a NF-e</xMotivo><chNFe>" + Chave() + "</chNFe><tpEvento>110110</tpEvento><xEvento>Carta de Correcao"
           "</xEvento><nSeqEvento>" + std::to_string(seq) + "</nSeqEvento><dhRegEvento>2026-12-15T09:00:10-03:00"
           "</dhRegEvento><nProt>" + nProt + "</nProt></infEvento></retEvento>";
}

}  // namespace

TEST(ProcEventoNFe, DuasCartasDeUmaNotaCadaUmaComSeuRegistro) {
    TEventoNFe e;
    const std::string dadosMsg = LoteAssinado(e);
    EXPECT_EQ(ErroSchema(dadosMsg, "envCCe_v1.00.xsd"), "");

    // The authority answers the second letter first.
    const std::string retWS = "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                              "<idLote>3</idLote><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
                              "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>" +
                              RetEvento(2, 135, "135260000000202") + RetEvento(1, 135, "135260000000201") +
                              "</retEnvEvento>";
    TRetEventoNFe ret;
    ret.XmlRetorno = retWS;
    ASSERT_TRUE(ret.LerXml());
    // These are the answers as raw text, in the order received. That is the order of ret.retEvento
    // too, so the index found below serves both lists.
    const auto registros = InfEventosRetorno(retWS);
    ASSERT_EQ(registros.size(), 2u);

    // Starts empty and is carried from call to call: an answer already paired with an event is not
    // given out again.
    std::vector<bool> usados;
    for (int i = 0; i < 2; ++i) {
        const int j = IndiceRetornoEvento(ret, e.Evento[i].InfEvento, usados);
        // The answers came reversed: event 0 (sequence 1) is at position 1 and event 1 (sequence
        // 2) at position 0.
        ASSERT_EQ(j, 1 - i);
        EXPECT_EQ(ret.retEvento[j].RetInfEvento.nProt, i == 0 ? "135260000000201" : "135260000000202");
        // The event is cut from the signed text, not from e.XmlEnvio, which still holds the
        // unsigned batch.
        const std::string proc = MontarProcEventoNFe("1.00", EventoEnviado(dadosMsg, i), registros[size_t(j)]);
        EXPECT_EQ(ErroSchema(proc, "procEventoNFe_v1.00.xsd"), "") << proc;
        const std::string nProt = i == 0 ? "135260000000201" : "135260000000202";
        EXPECT_NE(proc.find(nProt + "</nProt></infEvento></retEvento>"), std::string::npos);
        // Only the sent event has verEvento after nSeqEvento; in the answer dhRegEvento follows
        // it. This therefore checks the request half, as the protocol above checks the answer
        // half.
        EXPECT_NE(proc.find("<nSeqEvento>" + std::to_string(i + 1) + "</nSeqEvento><verEvento>"), std::string::npos);
        EXPECT_TRUE(test::XmlSecAceita(proc, "http://www.portalfiscal.inf.br/nfe:infEvento"));
    }
    // A third event of the same key finds no answer left.
    EXPECT_EQ(IndiceRetornoEvento(ret, e.Evento[0].InfEvento, usados), -1);
}

TEST(ProcEventoNFe, EventosDaConsultaEDocumentoCombinado) {
    // Six digits of event type, 44 of key and two of sequence give the 52 digits of the
    // identifier.
    const std::string id = "110111" + Chave() + "01";
    const std::string ev = "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID" + id +
                           "\"><tpEvento>110111</tpEvento></infEvento></evento></procEventoNFe>";
    const std::string perigoso = "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID"
                                 "../../../../etc/cron.d/xx0000000000000000000000000000000000000\">"
                                 "</infEvento></evento></procEventoNFe>";
    const std::string retWS = "<retConsSitNFe versao=\"4.00\"><cStat>101</cStat>" + ev + perigoso + "</retConsSitNFe>";
    const std::string parte = ParteEventosConsulta(retWS);
    // The run is returned untouched, in its order and without the cStat before it.
    EXPECT_EQ(parte, ev + perigoso);
    const auto docs = SepararProcEventos(parte, "1.00");
    ASSERT_EQ(docs.size(), 2u);
    // Once cut out, each event has to stand alone, so its root gains the namespace declaration.
    EXPECT_TRUE(docs[0].starts_with("<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"));
    EXPECT_EQ(NomeArquivoProcEvento(docs[0]), id + "-procEventoNFe.xml");
    const std::string outro = NomeArquivoProcEvento(docs[1]);
    EXPECT_EQ(outro.find('/'), std::string::npos);
    // An Id that is not 52 digits is not used in the name: a stem of 14 characters takes its place
    // before the same suffix.
    EXPECT_EQ(outro.size(), 14 + std::string("-procEventoNFe.xml").size());
    EXPECT_EQ(ParteEventosConsulta("<retConsSitNFe><cStat>217</cStat></retConsSitNFe>"), "");

    const std::string nfeProc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                                "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe/><protNFe/></nfeProc>";
    // The declaration stays once at the front, nfeProc becomes procNFe without its namespace, and
    // the events go inside an outer procEventoNFe bearing the note's version, 4.00, while each one
    // keeps its own 1.00.
    EXPECT_EQ(MontarNFeDFe("4.00", nfeProc, parte),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\"><NFe/><protNFe/></procNFe>"
              "<procEventoNFe versao=\"4.00\">" + parte + "</procEventoNFe></NFeDFe>");
}

TEST(ProcEventoNFe, NomesDosDocumentosBaixados) {
    // nome only labels a failure; an empty esperado means the document must get no file name.
    struct Caso {
        std::string nome;
        TSchemaDFe schema;
        std::string chave;
        std::string esperado;
    };
    const std::string k = Chave();
    // The path case swaps the first six digits for "../../", which is also six characters, so the
    // length stays at 44 and only a check of the characters can refuse it. The short key has 43
    // digits. The last case has a good key but a schema for which no name is given.
    const Caso casos[] = {
        {"Resumo", schresNFe, k, k + "-resNFe.xml"},
        {"NotaCompleta", schprocNFe, k, k + "-nfe.xml"},
        {"ResumoEvento", schresEvento, k, "110111" + k + "01-resEventoNFe.xml"},
        {"CaminhoNaChave", schresNFe, "../../" + k.substr(6), ""},
        {"ChaveCurta", schprocNFe, k.substr(1), ""},
        {"EsquemaSemNome", schresCTe, k, ""},
    };
    for (const Caso& c : casos) {
        TdocZipCollectionItem item;
        item.schema = c.schema;
        // The key goes into both summaries whatever the schema, so the name has to come from the
        // schema's own branch. For the event summary, type 110111 and sequence 1, padded to 01,
        // surround the key.
        item.resDFe.chDFe = c.chave;
        item.resEvento.chDFe = c.chave;
        item.resEvento.tpEvento = teCancelamento;
        item.resEvento.nSeqEvento = 1;
        EXPECT_EQ(NomeArquivoDocZip(item), c.esperado) << c.nome;
    }
    TdocZipCollectionItem ev;
    ev.schema = schprocEventoNFe;
    ev.procEvento.chDFe = k;
    ev.procEvento.Id = "ID110111" + k + "01";
    EXPECT_EQ(NomeArquivoDocZip(ev), "110111" + k + "01-procEventoNFe.xml");
    // The key in chDFe is still good, so the empty result shows that the name depends on the Id
    // and does not fall back to the key.
    ev.procEvento.Id = "ID/../x";
    EXPECT_EQ(NomeArquivoDocZip(ev), "");
}

// The consultation keeps each procEventoNFe as the tree writes it out: the signed event inside
// must come out as received (the Signature in its own default namespace, no made-up prefix), its
// signature still valid.
TEST(ProcEventoNFe, EventoDaConsultaGuardaAAssinatura) {
    TEventoNFe e;
    const std::string dadosMsg = LoteAssinado(e);
    const std::string proc = MontarProcEventoNFe("1.00", EventoEnviado(dadosMsg, 0),
                                                 InfEventosRetorno("<retEnvEvento>" +
                                                                   RetEvento(1, 135, "135260000000201") +
                                                                   "</retEnvEvento>")[0]);
    // Checked before the round trip, so that a failure further down points to the reading and not
    // to the signing.
    ASSERT_TRUE(test::XmlSecAceita(proc, "http://www.portalfiscal.inf.br/nfe:infEvento"));
    // The authority writes the events inside its answer, in the answer's namespace.
    std::string semDeclaracao = proc;
    if (semDeclaracao.starts_with("<?xml")) semDeclaracao.erase(0, semDeclaracao.find("?>") + 2);
    const std::string retWS = "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                              "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>100</cStat><xMotivo>Autorizado"
                              "</xMotivo><cUF>35</cUF><chNFe>" + Chave() + "</chNFe>" + semDeclaracao +
                              "</retConsSitNFe>";
    TRetConsSitNFe ret("4.00");
    ret.XmlRetorno = retWS;
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.procEventoNFe()->Count(), 1);
    const std::string lido = ret.procEventoNFe()->Items(0).RetEventoNFe.XmlRetorno;
    // "default:" is the prefix libxml2 makes up when it reconciles an unprefixed namespace.
    // Renaming the signature's elements that way would change the canonical form of SignedInfo and
    // so break the signature.
    EXPECT_EQ(lido.find("default:"), std::string::npos) << lido;
    EXPECT_NE(lido.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), std::string::npos) << lido;
    EXPECT_TRUE(test::XmlSecAceita(lido, "http://www.portalfiscal.inf.br/nfe:infEvento")) << lido;
}

// A subtree written out alone declares the namespaces it takes from above on its own root, and
// a child in another default namespace keeps it unprefixed.
TEST(ProcEventoNFe, ElementoSozinhoDeclaraSeusNamespaces) {
    TDAZaXmlDocument d;
    d.LoadFromXml("<s:Envelope xmlns:s=\"urn:s\" xmlns=\"urn:nfe\"><s:Body><evento><s:x/><infEvento Id=\"a\"/>"
                  "<Signature xmlns=\"urn:dsig\"><SignedInfo/></Signature></evento></s:Body></s:Envelope>");
    const TDAZaXmlNode ev = d.Root().Child("Body").Child("evento");
    // Both declarations come from the Envelope, two levels up: the default one for evento itself
    // and s for its child s:x. Empty elements are written as an opening and closing pair, as in
    // canonical XML.
    EXPECT_EQ(ev.OuterXml(), "<evento xmlns=\"urn:nfe\" xmlns:s=\"urn:s\"><s:x></s:x><infEvento Id=\"a\"></infEvento>"
                             "<Signature xmlns=\"urn:dsig\"><SignedInfo></SignedInfo></Signature></evento>");
    // Signature already carries its own default namespace and uses no s prefix, so nothing is
    // added to it.
    EXPECT_EQ(ev.Child("Signature").OuterXml(), "<Signature xmlns=\"urn:dsig\"><SignedInfo></SignedInfo></Signature>");
}
