// The event batch envEvento as written (Id, author, details of every type, the alerts), checked
// against the official schemas; its readers (event XML, event INI) and the event answers.
#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"
#include <libxml/parser.h>

#include <filesystem>
#include <fstream>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/DAZaXmlDocument.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/RetEventoNFe.h"
#include "fiscal/transport/ssl/XmlSchemaCache.h"

using namespace vantre;

namespace {

// Folder of the official schemas, fixed by a macro at build time; ErroSchema appends "/" and the
// file name to it.
const std::string kSchemas = VANTRE_NFE_SCHEMAS;
constexpr const char* kCNPJ = "11222333000181";
constexpr const char* kCPF = "11144477735";

// Every argument to the key is fixed, so a test can call Chave() again to get the text it expects
// instead of storing the key. Model, series, issuer and state code are parameters because the
// writer's choices depend on them.
std::string Chave(int modelo = 55, int serie = 1, const std::string& doc = kCNPJ, int cUF = 35) {
    return GerarChaveAcesso(cUF, EncodeDate(2026, 12, 10), doc, modelo, serie, 1234, 1, 12345678);
}

// Looks for a fragment inside each alert, so a test need not repeat the tag and ID that surround
// the message. An empty list gives false.
bool Contem(const std::vector<std::string>& alertas, const std::string& texto) {
    for (const auto& a : alertas)
        if (a.find(texto) != std::string::npos) return true;
    return false;
}

// Valid against the schema file; the reason when not.
std::string ErroSchema(const std::string& xml, const std::string& arquivo) {
    SilenciarLibXml2();
    // XML_PARSE_NONET stops the parser from fetching over the network. The name "evento.xml" only
    // labels the text in memory; no such file is opened.
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "evento.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) return "não é XML";
    std::string erro;
    // The result is kept in a variable so that the tree is freed on success and on failure alike.
    // An empty return means valid, which lets the tests compare with "" and print the reason when
    // they fail.
    const bool ok = ValidarComSchema(doc, kSchemas + "/" + arquivo, erro);
    xmlFreeDoc(doc);
    return ok ? "" : erro;
}

// Fills a signature that the schema accepts (the values are not checked by it).
void AssinaturaFicticia(TInfEventoCollectionItem& item) {
    item.signature.URI = "#ID";
    item.signature.DigestValue = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    item.signature.SignatureValue = "AAAA";
    item.signature.X509Certificate = "AAAA";
}

// Adds an event with the common fields filled in and returns a reference into the batch, so what a
// test changes afterwards is seen by the next GerarXml. The batch must outlive that reference.
// Versao and idLote belong to the batch and are left to each test.
TInfEventoCollectionItem& NovoEvento(TEventoNFe& e, TpcnTpEvento tipo, const std::string& chave, int seq = 1) {
    auto& item = e.Evento.New();
    item.InfEvento.tpAmb = taHomologacao;
    item.InfEvento.chNFe = chave;
    item.InfEvento.CNPJ = kCNPJ;
    item.InfEvento.dhEvento = EncodeDateTime(2026, 12, 15, 10, 30, 0);
    item.InfEvento.tpEvento = tipo;
    item.InfEvento.nSeqEvento = seq;
    return item;
}

// The detEvento of the n-th evento as a document of its own, for the detail's schema.
std::string Detalhe(const std::string& xml, int n = 0) {
    TDAZaXmlDocument d;
    d.LoadFromXml(xml);
    auto eventos = d.Root().Children("evento");
    // at() throws when the batch holds fewer events than n asks for, so a missing event fails the
    // test instead of reading past the end.
    return eventos.at(size_t(n)).Child("infEvento").Child("detEvento").OuterXml();
}

// Returns the text of the first element with this exact tag and no attributes. "<ausente>" cannot
// be mistaken for a real value, since XML text never holds a bare "<". A self-closing element such
// as <CPF/> also counts as absent.
std::string Campo(const std::string& xml, const std::string& tag) {
    const size_t a = xml.find("<" + tag + ">");
    if (a == std::string::npos) return "<ausente>";
    const size_t b = xml.find("</" + tag + ">", a);
    // The 2 stands for the "<" and ">" around the tag. In "<CPF>1</CPF>" a is 0 and b is 6, so the
    // text starts at 0 + 3 + 2 = 5 and its length is 6 - 0 - 3 - 2 = 1.
    return xml.substr(a + tag.size() + 2, b - a - tag.size() - 2);
}

}  // namespace

TEST(EventoNFe, CancelamentoTemIdDe54EDetalheValido) {
    TEventoNFe e;
    e.idLote = 7;
    e.Versao = "1.00";
    auto& item = NovoEvento(e, teCancelamento, Chave());
    item.InfEvento.detEvento.nProt = "135260000000001";
    item.InfEvento.detEvento.xJust = "Cliente desistiu da compra";
    AssinaturaFicticia(item);
    ASSERT_TRUE(e.GerarXml());
    // The streamed front() is evaluated only when the expectation fails, that is, when the list
    // has an element; it is never called on an empty list.
    EXPECT_TRUE(e.ListaDeAlertas.empty()) << e.ListaDeAlertas.front();
    // "ID" (2) + event type 110111 (6) + access key (44) + sequence in two digits (2) = 54
    // characters.
    const std::string id = "ID110111" + Chave() + "01";
    EXPECT_EQ(item.InfEvento.id, id);
    EXPECT_EQ(id.size(), 54u);
    EXPECT_NE(e.XmlEnvio.find("Id=\"" + id + "\""), std::string::npos);
    EXPECT_EQ(e.XmlEnvio.find('\n'), std::string::npos);
    // The date is set without an offset; "-03:00" is added on writing. cOrgao is not set either:
    // 35 is the state code that Chave() puts in the key.
    EXPECT_EQ(Campo(e.XmlEnvio, "dhEvento"), "2026-12-15T10:30:00-03:00");
    EXPECT_EQ(Campo(e.XmlEnvio, "cOrgao"), "35");
    EXPECT_EQ(Campo(e.XmlEnvio, "descEvento"), "Cancelamento");
    // The same batch must pass both the general batch schema and the cancellation one; then the
    // detail alone is checked against the schema of its own type.
    EXPECT_EQ(ErroSchema(e.XmlEnvio, "envEvento_v1.00.xsd"), "");
    EXPECT_EQ(ErroSchema(e.XmlEnvio, "envEventoCancNFe_v1.00.xsd"), "");
    EXPECT_EQ(ErroSchema(Detalhe(e.XmlEnvio), "e110111_v1.00.xsd"), "");
    // The leading 7 is idLote. Other event types build the name from the access key instead.
    EXPECT_EQ(e.ObterNomeArquivo(teCancelamento), "7-can-eve.xml");
}

TEST(EventoNFe, SequenciaEChaveVaziaNoId) {
    struct Caso {
        int seq;
        std::string fim;
    };
    // The sequence always takes two digits in the Id: 5 becomes "05" and 0 stays "00" rather than
    // being dropped. The other alerts these incomplete events may raise are not looked at here.
    for (const Caso& c : {Caso{12, "12"}, Caso{0, "00"}, Caso{5, "05"}}) {
        TEventoNFe e;
        e.Versao = "1.00";
        NovoEvento(e, teCCe, Chave(), c.seq);
        e.GerarXml();
        EXPECT_TRUE(e.Evento[0].InfEvento.id.ends_with(c.fim)) << c.seq;
    }
    // Without a key the Id comes out shorter than 54 characters. GerarXml reports this through
    // alerts and does not throw, so callers have to look at ListaDeAlertas.
    TEventoNFe e;
    e.Versao = "1.00";
    NovoEvento(e, teCancelamento, "");
    e.GerarXml();
    EXPECT_LT(e.Evento[0].InfEvento.id.size(), 54u);
    EXPECT_TRUE(Contem(e.ListaDeAlertas, "ID de Evento inválido"));
    EXPECT_TRUE(Contem(e.ListaDeAlertas, "chNFe(Chave do DFe) - Nenhum valor informado"));
}

TEST(EventoNFe, AutorPorSerieEManifestacao) {
    // An 11-digit CPF fills the 14 places of the key's issuer with three zeros in front: "000" +
    // "11144477735". Together with series 920 this marks an issuer identified by CPF, and the
    // cancellation then writes the author in CPF without the zeros.
    const std::string cpf14 = std::string("000") + kCPF;
    const std::string chave = Chave(55, 920, cpf14);
    {
        TEventoNFe e;
        e.Versao = "1.00";
        NovoEvento(e, teCancelamento, chave).InfEvento.CNPJ = cpf14;
        e.GerarXml();
        EXPECT_EQ(Campo(e.XmlEnvio, "CPF"), kCPF);
        EXPECT_EQ(Campo(e.XmlEnvio, "CNPJ"), "<ausente>");
    }
    {
        TEventoNFe e;
        e.Versao = "1.00";
        // Same key and same author text, but the author of a manifestation is the recipient, so
        // the series of the key must not turn the number into a CPF; all 14 digits stay in CNPJ.
        NovoEvento(e, teManifDestCiencia, chave).InfEvento.CNPJ = cpf14;
        e.GerarXml();
        EXPECT_EQ(Campo(e.XmlEnvio, "CNPJ"), cpf14);
    }
    {
        // No author given: the issuer of the key.
        TEventoNFe e;
        e.Versao = "1.00";
        NovoEvento(e, teCancelamento, Chave()).InfEvento.CNPJ = "";
        e.GerarXml();
        EXPECT_EQ(Campo(e.XmlEnvio, "CNPJ"), kCNPJ);
    }
}

TEST(EventoNFe, CartaDeCorrecaoCondicoesELimites) {
    TEventoNFe e;
    e.idLote = 15;
    e.Versao = "1.00";
    auto& item = NovoEvento(e, teCCe, Chave());
    item.InfEvento.detEvento.xCorrecao = "Endereco certo: Rua das Flores, 100";
    // An empty condition of use does not leave the tag empty: the XML carries the standard text
    // kCondicaoUsoCCe.
    item.InfEvento.detEvento.SetxCondUso("");
    AssinaturaFicticia(item);
    e.GerarXml();
    EXPECT_TRUE(e.ListaDeAlertas.empty());
    EXPECT_EQ(Campo(e.XmlEnvio, "xCondUso"), kCondicaoUsoCCe);
    EXPECT_EQ(ErroSchema(e.XmlEnvio, "envEvento_v1.00.xsd"), "");
    EXPECT_EQ(ErroSchema(Detalhe(e.XmlEnvio), "e110110_v1.00.xsd"), "");
    EXPECT_EQ(e.ObterNomeArquivo(teCCe), "15-cce.xml");

    // 7 + 1 + 6 = 14 characters with the space, below the minimum for a correction. The same
    // object is generated again after the edit, with no reset in between.
    item.InfEvento.detEvento.xCorrecao = "Catorze letras";
    e.GerarXml();
    EXPECT_TRUE(Contem(e.ListaDeAlertas, "Tamanho menor que o mínimo permitido"));
}

TEST(EventoNFe, VinteEUmEventosSaoEscritosComAlerta) {
    TEventoNFe e;
    e.Versao = "1.00";
    // Passing i as the sequence gives each of the 21 events its own Id, ending in 01 to 21.
    for (int i = 1; i <= 21; ++i) {
        auto& item = NovoEvento(e, teCCe, Chave(), i);
        item.InfEvento.detEvento.xCorrecao = "Correcao numero " + std::to_string(i) + " do texto";
    }
    e.GerarXml();
    TDAZaXmlDocument d;
    d.LoadFromXml(e.XmlEnvio);
    EXPECT_EQ(d.Root().Children("evento").size(), 21u);
    // Going over the limit of 20 only raises an alert; nothing is cut from the batch, so splitting
    // it is up to the caller.
    EXPECT_TRUE(Contem(e.ListaDeAlertas, "Número de ocorrências maior que o máximo permitido - Máximo 20"));
}

TEST(EventoNFe, AtorInteressadoComESemAutorizacao) {
    TEventoNFe e;
    e.Versao = "1.00";
    auto& item = NovoEvento(e, teAtorInteressadoNFe, Chave());
    // A reference into the event, so the change of tpAutorizacao further down reaches the second
    // GerarXml.
    auto& d = item.InfEvento.detEvento;
    d.cOrgaoAutor = 35;
    d.verAplic = "Vantre 1.0";
    d.autXML.New().CNPJCPF = kCPF;
    d.tpAutorizacao = taNaoInformar;
    AssinaturaFicticia(item);
    e.GerarXml();
    // The authorization and its condition of use go together: with taNaoInformar neither tag is
    // written, and the schema accepts the detail without them.
    EXPECT_EQ(Campo(e.XmlEnvio, "tpAutorizacao"), "<ausente>");
    EXPECT_EQ(Campo(e.XmlEnvio, "xCondUso"), "<ausente>");
    EXPECT_EQ(ErroSchema(Detalhe(e.XmlEnvio), "e110150_v1.00.xsd"), "");

    d.tpAutorizacao = taPermite;
    e.GerarXml();
    EXPECT_EQ(Campo(e.XmlEnvio, "tpAutorizacao"), "1");
    EXPECT_NE(Campo(e.XmlEnvio, "xCondUso").find("destinatário"), std::string::npos);
    EXPECT_EQ(ErroSchema(Detalhe(e.XmlEnvio), "e110150_v1.00.xsd"), "");
    EXPECT_EQ(e.ObterNomeArquivo(teAtorInteressadoNFe), Chave() + "-ator-inter.xml");
}

TEST(EventoNFe, EPECDeNFCeEDeNFe) {
    {
        TEventoNFe e;
        e.Versao = "1.00";
        // Model 65 in the key is what makes this an NFC-e; the block below uses model 55, and each
        // detail is checked against a different schema.
        auto& item = NovoEvento(e, teEPECNFe, Chave(65, 1));
        auto& d = item.InfEvento.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = "Vantre 1.0";
        d.dhEmi = EncodeDateTime(2026, 12, 15, 10, 0, 0);
        d.IE = "111111111119";
        d.vNF = 25.5;
        d.vICMS = 4.59;
        AssinaturaFicticia(item);
        e.GerarXml();
        // With the recipient's fields unset the whole dest group is left out, rather than written
        // with empty tags.
        const std::string semDest = Detalhe(e.XmlEnvio);
        EXPECT_EQ(semDest.find("<dest>"), std::string::npos);
        EXPECT_EQ(Campo(semDest, "vNF"), "25.50");
        d.dest.UF = "SP";
        d.dest.CNPJCPF = kCPF;
        e.GerarXml();
        const std::string det = Detalhe(e.XmlEnvio);
        EXPECT_EQ(Campo(det, "CPF"), kCPF);
        // Campo returns the first IE in the detail, here the issuer's, as the recipient has none.
        EXPECT_EQ(Campo(det, "IE"), "111111111119");
        EXPECT_EQ(ErroSchema(det, "e110140NFCe_v1.00.xsd"), "");
        EXPECT_EQ(e.ObterNomeArquivo(teEPECNFe), Chave(65, 1) + "-ped-epec.xml");
    }
    {
        TEventoNFe e;
        e.Versao = "1.00";
        auto& item = NovoEvento(e, teEPECNFe, Chave(55, 1));
        auto& d = item.InfEvento.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = "Vantre 1.0";
        d.dhEmi = EncodeDateTime(2026, 12, 15, 10, 0, 0);
        d.IE = "111111111119";
        d.dest.UF = "RJ";
        d.dest.CNPJCPF = kCPF;
        d.dest.IE = "12345678";
        d.vNF = 100;
        d.vICMS = 18;
        // For model 55 the tax substitution value is written as well, with two decimals: 2 becomes
        // "2.00".
        d.vST = 2;
        AssinaturaFicticia(item);
        e.GerarXml();
        const std::string det = Detalhe(e.XmlEnvio);
        EXPECT_EQ(Campo(det, "CPF"), kCPF);
        EXPECT_EQ(Campo(det, "vST"), "2.00");
        EXPECT_EQ(ErroSchema(det, "e110140NFe_v1.00.xsd"), "");
    }
}

TEST(EventoNFe, ConciliacaoSoComRecebedorEInsucesso) {
    TEventoNFe e;
    e.Versao = "1.00";
    auto& item = NovoEvento(e, teConcFinanceira, Chave());
    auto& d = item.InfEvento.detEvento;
    d.verAplic = "Vantre 1.0";
    // Only the receiving side of the payment is filled in. The payer's CNPJPag and the
    // authorization cAut have to disappear as tags, since the detail must still match its schema.
    auto& p = d.detPag.New();
    p.tPag = fpCartaoCredito;
    p.vPag = 10;
    p.dPag = EncodeDate(2026, 12, 15);
    p.CNPJReceb = kCNPJ;
    p.UFReceb = "SP";
    AssinaturaFicticia(item);
    e.GerarXml();
    const std::string det = Detalhe(e.XmlEnvio);
    EXPECT_EQ(Campo(det, "CNPJPag"), "<ausente>");
    EXPECT_EQ(Campo(det, "cAut"), "<ausente>");
    EXPECT_EQ(Campo(det, "CNPJReceb"), kCNPJ);
    EXPECT_EQ(ErroSchema(det, "e110750_v1.00.xsd"), "");

    TEventoNFe i;
    i.Versao = "1.00";
    auto& ins = NovoEvento(i, teInsucessoEntregaNFe, Chave());
    ins.InfEvento.detEvento.tpMotivo = tmRecusa;
    ins.InfEvento.detEvento.nTentativa = 2;
    // The free text of the reason is written according to tpMotivo: with tmRecusa it is dropped,
    // even though the caller filled it in.
    ins.InfEvento.detEvento.xJustMotivo = "nao deve aparecer no evento";
    i.GerarXml();
    EXPECT_EQ(Campo(i.XmlEnvio, "xJustMotivo"), "<ausente>");
    // The attempt number is padded to three digits, so 2 becomes "002".
    EXPECT_EQ(Campo(i.XmlEnvio, "nTentativa"), "002");
    // Not every event type has a file name; for this one the method throws instead of returning an
    // empty name.
    EXPECT_THROW(i.ObterNomeArquivo(teInsucessoEntregaNFe), EventoException);
}

TEST(EventoNFe, LerXMLDeEnvioEventoEProc) {
    TEventoNFe e;
    e.Versao = "1.00";
    auto& item = NovoEvento(e, teCancelamento, Chave());
    item.InfEvento.detEvento.nProt = "135260000000001";
    item.InfEvento.detEvento.xJust = "Cliente desistiu da compra";
    AssinaturaFicticia(item);
    e.GerarXml();

    // The single evento as a file holds it: the batch's element with the namespace it inherits.
    const size_t a = e.XmlEnvio.find("<evento");
    // 9 is the length of "</evento>", so the cut includes the closing tag.
    const size_t b = e.XmlEnvio.find("</evento>") + 9;
    std::string evento = e.XmlEnvio.substr(a, b - a);
    // 7 is the length of "<evento", so the declaration lands right after the element name. Cut out
    // of the batch, the element would otherwise lose the namespace declared on its parent.
    if (evento.find("<evento xmlns=") != 0) evento.insert(7, " xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    // The answer's protocol ends in 099 and the cancelled note's in 001, so a reader that mixed
    // the two up would be caught.
    const std::string proc =
        "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" + evento +
        "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
        "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>" + Chave() +
        "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-15T10:31:00-03:00"
        "</dhRegEvento><nProt>135260000000099</nProt></infEvento></retEvento></procEventoNFe>";

    // The reader takes three roots: the batch, a single event, and the event with its answer. In
    // each case the event's XML keeps the whole text that was read, not just the evento element.
    for (const std::string& texto : {e.XmlEnvio, evento, proc}) {
        TEventoNFe l;
        ASSERT_TRUE(l.LerXMLFromString(texto));
        ASSERT_EQ(l.Evento.Count(), 1);
        const TInfEvento& ev = l.Evento[0].InfEvento;
        EXPECT_EQ(ev.chNFe, Chave());
        EXPECT_EQ(ev.tpEvento, teCancelamento);
        EXPECT_EQ(ev.detEvento.nProt, "135260000000001");
        EXPECT_EQ(ev.cOrgao(), 35);
        EXPECT_EQ(l.Evento[0].XML, texto);
    }
    TEventoNFe l;
    l.LerXMLFromString(proc);
    EXPECT_EQ(l.Evento[0].RetInfEvento.cStat, 135);
    EXPECT_EQ(l.Evento[0].RetInfEvento.nProt, "135260000000099");
    TEventoNFe s;
    s.LerXMLFromString(evento);
    EXPECT_EQ(s.Evento[0].signature.DigestValue, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
}

TEST(EventoNFe, LerFromIni) {
    const std::string chave = Chave();
    // Section 002 is missing on purpose: numbering must be continuous, so reading stops there and
    // EVENTO003 is ignored. The sequence and the version are not given either, which shows their
    // defaults, 1 and "1.00".
    const std::string ini = "[EVENTO]\nidLote=9\n[EVENTO001]\nchNFe=" + chave +
                            "\ntpEvento=110111\nnProt=135260000000001\nxJust=Cliente desistiu da compra\n"
                            "dhEvento=15/12/2026 10:30:00\n[EVENTO003]\nchNFe=" + chave + "\ntpEvento=110111\n";
    TEventoNFe e;
    EXPECT_TRUE(e.LerFromIni(ini, false));
    EXPECT_EQ(e.idLote, 9);
    ASSERT_EQ(e.Evento.Count(), 1);
    EXPECT_EQ(e.Evento[0].InfEvento.tpEvento, teCancelamento);
    EXPECT_EQ(e.Evento[0].InfEvento.nSeqEvento, 1);
    EXPECT_EQ(e.Evento[0].InfEvento.versaoEvento, "1.00");
    EXPECT_EQ(e.Evento[0].InfEvento.dhEvento, EncodeDateTime(2026, 12, 15, 10, 30, 0));

    // True makes every event a correction letter, overriding the 110111 in the text. Reading again
    // into the same object replaces the earlier events, so index 0 is the new one.
    EXPECT_TRUE(e.LerFromIni(ini, true));
    EXPECT_EQ(e.Evento[0].InfEvento.tpEvento, teCCe);
    EXPECT_EQ(e.Evento[0].InfEvento.detEvento.xCondUso(), kCondicaoUsoCCe);

    // The second item has no qtdeItem, which ends the list of items, so one is left. The quantity
    // uses a decimal comma: "2,5" is read as 2.5.
    const std::string prorrog = "[EVENTO001]\nchNFe=" + chave + "\ntpEvento=111500\n[itemPedido001]\nqtdeItem=2,5\n"
                                "numItem=1\n[itemPedido002]\nnumItem=2\n";
    EXPECT_TRUE(e.LerFromIni(prorrog));
    ASSERT_EQ(e.Evento[0].InfEvento.detEvento.itemPedido.Count(), 1);
    EXPECT_DOUBLE_EQ(e.Evento[0].InfEvento.detEvento.itemPedido[0].qtdeItem, 2.5);

    try {
        e.LerFromIni("<envEvento/>");
        // Reached only if no exception came, so text that is not an INI cannot pass unnoticed.
        FAIL();
    } catch (const Exception& x) {
        EXPECT_STREQ(x.what(), "String INI informada não é válida.");
    }
}

TEST(RetEventoNFe, LoteComDoisRegistrosEPendencias) {
    // The second answer leaves out the recipient and the pending keys, so values carried over from
    // the first one would show up in it.
    const std::string xml =
        "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>5</idLote>"
        "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote processado"
        "</xMotivo><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><xMotivo>Registrado</xMotivo>"
        "<tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento><CPFDest>11144477735</CPFDest><nProt>1</nProt>"
        "<chNFePend>A</chNFePend><chNFePend>B</chNFePend><chNFePend>C</chNFePend></infEvento></retEvento>"
        "<retEvento versao=\"1.00\"><infEvento><cStat>573</cStat><xMotivo>Duplicidade</xMotivo>"
        "<nSeqEvento>2</nSeqEvento></infEvento></retEvento></retEnvEvento>";
    TRetEventoNFe r;
    r.XmlRetorno = xml;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 128);
    EXPECT_EQ(r.idLote, 5);
    ASSERT_EQ(r.retEvento.Count(), 2);
    EXPECT_EQ(r.retEvento[0].RetInfEvento.cStat, 135);
    // The answer brings the recipient in CPFDest, yet it is stored in CNPJDest: one field serves
    // both kinds of number.
    EXPECT_EQ(r.retEvento[0].RetInfEvento.CNPJDest, "11144477735");
    EXPECT_EQ(r.retEvento[0].RetInfEvento.tpEvento, teCCe);
    ASSERT_EQ(r.retEvento[0].RetInfEvento.chNFePend.Count(), 3);
    EXPECT_EQ(r.retEvento[0].RetInfEvento.chNFePend[2].ChavePend, "C");
    EXPECT_EQ(r.retEvento[1].RetInfEvento.cStat, 573);
    EXPECT_EQ(r.retEvento[1].RetInfEvento.chNFePend.Count(), 0);
    // The answers of a batch go to retEvento; InfEvento on the object itself stays untouched.
    EXPECT_TRUE(r.InfEvento.chNFe.empty());

    // The result tells whether the text could be read, not whether the event was accepted. Empty
    // text gives false. A well-formed document with another root gives true but fills nothing, so
    // cStat stays 0 and the 100 is not taken. A batch without any evento gives false.
    TRetEventoNFe vazio;
    EXPECT_FALSE(vazio.LerXml());
    TRetEventoNFe outro;
    outro.XmlRetorno = "<retConsSitNFe versao=\"4.00\"><cStat>100</cStat></retConsSitNFe>";
    EXPECT_TRUE(outro.LerXml());
    EXPECT_EQ(outro.cStat, 0);
    TRetEventoNFe semEvento;
    semEvento.XmlRetorno = "<envEvento versao=\"1.00\"><idLote>1</idLote></envEvento>";
    EXPECT_FALSE(semEvento.LerXml());
}
