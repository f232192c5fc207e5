// The distribution request (its query by precedence, zero-filled NSUs, the schema) and the reading
// of its answer: summaries, full documents and events inflated from their docZip, and the
// documents the reading refuses.
#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"
#include <libxml/parser.h>
#include <zip.h>
#include <zlib.h>

#include "base/Compressao.h"
#include "base/ProtectedValue.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/DistDFeInt.h"
#include "fiscal/transport/ssl/XmlSchemaCache.h"

using namespace vantre;

namespace {

const std::string kSchemas = VANTRE_NFE_SCHEMAS;
const std::string kNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// Returns an empty string when the XML satisfies the schema and the reason otherwise, so that a
// failed EXPECT_EQ prints the reason itself.
std::string ErroSchema(const std::string& xml, const std::string& arquivo) {
    SilenciarLibXml2();
    // XML_PARSE_NONET keeps the parser off the network, so the result does not depend on a
    // connection.
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "dist.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) return "não é XML";
    std::string erro;
    const bool ok = ValidarComSchema(doc, kSchemas + "/" + arquivo, erro);
    xmlFreeDoc(doc);
    return ok ? "" : erro;
}

// The code is passed as 1234567, not 0, because a drawn one would give a different key at each
// call. The builders below and the expectations call this separately and rely on getting the same
// text.
std::string Chave() { return GerarChaveAcesso(35, EncodeDate(2026, 12, 10), "11222333000181", 55, 1, 77, 1, 1234567); }

// Packs a document the way the reader has to unpack it: gzip first, then Base64, with the NSU and
// the schema name as attributes.
std::string DocZip(const std::string& nsu, const std::string& schema, const std::string& documento) {
    return "<docZip NSU=\"" + nsu + "\" schema=\"" + schema + "\">" + EncodeBase64(CompactarGZip(documento)) +
           "</docZip>";
}

std::string Resposta(const std::string& docs, int cStat = 138) {
    return "<retDistDFeInt " + kNs + " versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>AN</verAplic><cStat>" +
           std::to_string(cStat) + "</cStat><xMotivo>Documento(s) localizado(s)</xMotivo>"
           "<dhResp>2026-12-15T11:00:00-03:00</dhResp><ultNSU>000000000000003</ultNSU>"
           "<maxNSU>000000000000009</maxNSU><loteDistDFeInt>" + docs + "</loteDistDFeInt></retDistDFeInt>";
}

// Has no XML declaration and carries an escaped ampersand in the name; the reading test checks
// that the first is added and the second decoded.
std::string ResNFe() {
    return "<resNFe " + kNs + " versao=\"1.01\"><chNFe>" + Chave() +
           "</chNFe><CNPJ>11222333000181</CNPJ><xNome>Padaria &amp; Cia</xNome><IE>111111111119</IE>"
           "<dhEmi>2026-12-10T09:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>150.25</vNF><digVal>abc=</digVal>"
           "<dhRecbto>2026-12-10T09:01:00-03:00</dhRecbto><nProt>135260000000010</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// Differs from the summary on purpose: it has its own declaration, a CPF instead of a CNPJ, a tpNF
// of 0 and no cSitNFe, so the situation has to come from the protocol's cStat. Its key appears
// only inside the Id, after the NFe prefix.
std::string ProcNFe() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc " + kNs + " versao=\"4.00\"><NFe><infNFe Id=\"NFe" +
           Chave() + "\" versao=\"4.00\"><ide><tpNF>0</tpNF><dhEmi>2026-12-10T09:00:00-03:00</dhEmi></ide><emit>"
           "<CPF>11144477735</CPF><xNome>Joao</xNome><IE>ISENTO</IE></emit><total><ICMSTot><vNF>9.90</vNF>"
           "</ICMSTot></total></infNFe></NFe><protNFe versao=\"4.00\"><infProt><digVal>xyz=</digVal>"
           "<dhRecbto>2026-12-10T09:01:00-03:00</dhRecbto><nProt>135260000000011</nProt><cStat>101</cStat>"
           "</infProt></protNFe></nfeProc>";
}

std::string ResEvento() {
    return "<resEvento " + kNs + " versao=\"1.01\"><cOrgao>35</cOrgao><CNPJ>11222333000181</CNPJ><chNFe>" + Chave() +
           "</chNFe><dhEvento>2026-12-11T08:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
           "</nSeqEvento><xEvento>Cancelamento</xEvento><dhRecbto>2026-12-11T08:00:05-03:00</dhRecbto>"
           "<nProt>135260000000012</nProt></resEvento>";
}

}  // namespace

TEST(DistDFeInt, ConsultaPorPrecedenciaComZeros) {
    struct Caso {
        std::string ultNSU, NSU, chave, grupo, valor;
    };
    const std::string chave = Chave();
    // The second row fills all three fields and the third leaves out NSU: a single NSU wins over
    // the key, and the key over ultNSU. Numbers are zero-filled to 15 places, and text that is not
    // a number, such as abc, becomes zeros.
    const Caso casos[] = {
        {"12", "", "", "distNSU", "<ultNSU>000000000000012</ultNSU>"},
        {"12", "7", chave, "consNSU", "<NSU>000000000000007</NSU>"},
        {"12", "", chave, "consChNFe", "<chNFe>" + chave + "</chNFe>"},
        {"abc", "", "", "distNSU", "<ultNSU>000000000000000</ultNSU>"},
    };
    for (const Caso& c : casos) {
        TDistDFeInt d("1.01", kNs, "", "consChNFe", "chNFe", true);
        d.tpAmb = taHomologacao;
        d.cUFAutor = 35;
        d.CNPJCPF = "11222333000181";
        d.ultNSU = c.ultNSU;
        d.NSU = c.NSU;
        d.Chave = c.chave;
        EXPECT_TRUE(d.GerarXML()) << c.grupo;
        const std::string& xml = d.Gerador.ArquivoFormatoXML;
        // The closing tag of the group is part of the searched text, so the group must hold this
        // value and nothing else.
        EXPECT_NE(xml.find("<" + c.grupo + ">" + c.valor + "</" + c.grupo + ">"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<cUFAutor>35</cUFAutor>"), std::string::npos);
        // The searches above do not see the order of the elements or what is missing; the schema
        // does.
        EXPECT_EQ(ErroSchema(xml, "distDFeInt_v1.01.xsd"), "") << xml;
    }
    TDistDFeInt d("1.01", kNs, "nfeDadosMsg", "consChNFe", "chNFe", true);
    d.CNPJCPF = "11144477735";
    // Swap the check digit for another digit, so the key keeps its length and fails on the digit
    // alone.
    d.Chave = chave.substr(0, 43) + (chave[43] == '0' ? "1" : "0");
    // A false result does not mean empty output: the XML is still written, with the problem listed
    // as an alert. Callers have to look at the result before using the text.
    EXPECT_FALSE(d.GerarXML());
    EXPECT_NE(d.Gerador.ListaDeAlertas.front().find("Chave do DFe inválida"), std::string::npos);
    EXPECT_TRUE(d.Gerador.ArquivoFormatoXML.starts_with("<nfeDadosMsg><distDFeInt "));
    // Eleven digits in CNPJCPF select the CPF element.
    EXPECT_NE(d.Gerador.ArquivoFormatoXML.find("<CPF>11144477735</CPF>"), std::string::npos);
    EXPECT_TRUE(d.ObterNomeArquivo().ends_with("-con-dist-dfe.xml"));
}

TEST(RetDistDFeInt, TresDocumentos) {
    TRetDistDFeInt r("NFe");
    r.Leitor.Arquivo = Resposta(DocZip("000000000000001", "resNFe_v1.01.xsd", ResNFe()) +
                                DocZip("000000000000002", "procNFe_v4.00.xsd", ProcNFe()) +
                                DocZip("000000000000003", "resEvento_v1.01.xsd", ResEvento()));
    // ASSERT, like the count further down, because going on to index the list after a failed read
    // would reach items that are not there.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 138);
    EXPECT_EQ(r.versao, "1.01");
    EXPECT_EQ(r.ultNSU, "000000000000003");
    EXPECT_EQ(r.maxNSU, "000000000000009");
    ASSERT_EQ(r.docZip.Count(), 3);

    const auto& res = r.docZip[0];
    EXPECT_EQ(res.NSU, "000000000000001");
    // The type is derived from the schema attribute: resNFe_v1.01.xsd loses its version and gains
    // sch in front.
    EXPECT_EQ(res.schema, schresNFe);
    EXPECT_EQ(res.resDFe.chDFe, Chave());
    EXPECT_EQ(res.resDFe.xNome, "Padaria & Cia");
    EXPECT_DOUBLE_EQ(res.resDFe.vNF, 150.25);
    EXPECT_EQ(res.resDFe.cSitDFe, snAutorizado);
    EXPECT_TRUE(res.XML.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resNFe"));

    const auto& proc = r.docZip[1];
    EXPECT_EQ(proc.schema, schprocNFe);
    EXPECT_EQ(proc.resDFe.chDFe, Chave());
    EXPECT_EQ(proc.resDFe.CNPJCPF, "11144477735");
    EXPECT_EQ(proc.resDFe.tpNF, tnEntrada);
    EXPECT_DOUBLE_EQ(proc.resDFe.vNF, 9.90);
    EXPECT_EQ(proc.resDFe.nProt, "135260000000011");
    // cStat 101 in the protocol is read as cancelled, whereas the summary above took its situation
    // from cSitNFe 1.
    EXPECT_EQ(proc.resDFe.cSitDFe, snCancelado);
    EXPECT_EQ(proc.XML, ProcNFe());  // the document's own bytes, declaration kept once

    const auto& ev = r.docZip[2];
    // An event fills resEvento instead of resDFe, so a consumer must look at schema before
    // choosing which of the two to read.
    EXPECT_EQ(ev.schema, schresEvento);
    EXPECT_EQ(ev.resEvento.tpEvento, teCancelamento);
    EXPECT_EQ(ev.resEvento.nSeqEvento, 1);
    EXPECT_EQ(ev.resEvento.chDFe, Chave());

    TRetDistDFeInt nada("NFe");
    nada.Leitor.Arquivo = Resposta("", 137);
    // An empty batch is a successful read with no items; only an answer with another root element,
    // as below, gives false.
    EXPECT_TRUE(nada.LerXml());
    EXPECT_EQ(nada.cStat, 137);
    EXPECT_EQ(nada.docZip.Count(), 0);
    TRetDistDFeInt outro("NFe");
    outro.Leitor.Arquivo = "<retConsSitNFe versao=\"4.00\"/>";
    EXPECT_FALSE(outro.LerXml());
}

TEST(RetDistDFeInt, DocumentoRecusadoGuardaOsAnteriores) {
    struct Caso {
        std::string nome, docZip, mensagem;
    };
    // Zeros compress to almost nothing: a small docZip that inflates past the limit.
    const std::string grande = "<resNFe>" + std::string(kTamanhoMaximoDocZip + 1, ' ') + "</resNFe>";
    const Caso casos[] = {
        {"EsquemaDesconhecido", DocZip("2", "resXYZ_v1.00.xsd", ResNFe()),
         "\"schresXYZ\" não é um valor TSchemaDFe válido."},
        {"AlemDoLimite", DocZip("2", "resNFe_v1.01.xsd", grande), "passam do limite"},
        {"NaoBase64", "<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">@@@</docZip>", "Base64"},
    };
    for (const Caso& c : casos) {
        TRetDistDFeInt r("NFe");
        // A good document goes first, so the test can show that it outlives the refusal of the
        // second.
        r.Leitor.Arquivo = Resposta(DocZip("1", "resNFe_v1.01.xsd", ResNFe()) + c.docZip);
        try {
            r.LerXml();
            // ADD_FAILURE records the problem and lets the loop go on to the remaining cases,
            // where FAIL would leave the test.
            ADD_FAILURE() << c.nome;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << c.nome << ": " << e.what();
        }
        // Exactly one item: the first document is kept, and the refused one leaves no half-filled
        // entry behind.
        ASSERT_EQ(r.docZip.Count(), 1) << c.nome;
        EXPECT_EQ(r.docZip[0].resDFe.chDFe, Chave());
    }
}

TEST(RetDistDFeInt, AceitaGzipZlibEZip) {
    const std::string doc = ResNFe();
    EXPECT_EQ(DescompactarDocumento(CompactarGZip(doc)), doc);

    // compressBound gives the worst-case size. compress2 then stores the real length in tamanho,
    // and the string must be cut to it, or zero bytes would trail the stream.
    std::string zlib(compressBound(uLong(doc.size())), '\0');
    uLongf tamanho = uLongf(zlib.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(zlib.data()), &tamanho,
                        reinterpret_cast<const Bytef*>(doc.data()), uLong(doc.size()), 6), Z_OK);
    zlib.resize(tamanho);
    EXPECT_EQ(DescompactarDocumento(zlib), doc);

    // A zip archive in memory: its first entry is the document.
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* destino = zip_source_buffer_create(nullptr, 0, 0, &erro);
    ASSERT_NE(destino, nullptr);
    // zip_close gives up the archive's reference to this source. The extra one taken here keeps
    // the buffer alive for reading back, and zip_source_free below releases it.
    zip_source_keep(destino);
    zip_t* z = zip_open_from_source(destino, ZIP_TRUNCATE, &erro);
    ASSERT_NE(z, nullptr);
    // The last argument 0 leaves the bytes in the hands of doc. They are not copied, so doc has to
    // stay alive and unchanged until zip_close, which is when they are read and compressed.
    zip_source_t* entrada = zip_source_buffer(z, doc.data(), doc.size(), 0);
    ASSERT_GE(zip_file_add(z, "resNFe.xml", entrada, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    ASSERT_EQ(zip_source_open(destino), 0);
    // The size is not known beforehand: go to the end, take the position as the length, and return
    // to the start before reading.
    zip_source_seek(destino, 0, SEEK_END);
    const zip_int64_t total = zip_source_tell(destino);
    zip_source_seek(destino, 0, SEEK_SET);
    std::string arquivo(size_t(total), '\0');
    zip_source_read(destino, arquivo.data(), zip_uint64_t(total));
    zip_source_close(destino);
    zip_source_free(destino);
    zip_error_fini(&erro);
    EXPECT_EQ(DescompactarDocumento(arquivo), doc);

    // The first text carries a zip signature with a broken body and the second no known signature.
    // Both must surface as the same exception type, so that callers need a single handler.
    EXPECT_THROW(DescompactarDocumento("PK\x03\x04quebrado"), EDistribuicaoDFe);
    EXPECT_THROW(DescompactarDocumento("nada disso"), EDistribuicaoDFe);
}
