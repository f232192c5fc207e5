// The distribution service against the loopback authority: the national endpoint, the request its
// schema accepts, the documents filed (events only with SalvarEvento) and listed, the items whose
// key is no key refused.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/Compressao.h"
#include "base/DateTime.h"
#include "base/ProtectedValue.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/transport/services/DistribuicaoDFe.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"

namespace vantre {
namespace {

// The tests query the distribution service and follow the returned documents from packed item to
// file. The small builders produce XML documents, DocZip packs them as the service delivers them,
// and a test joins the items in Componente's docs before calling Executar. The handler answers
// from docs and records the request it received. Afterwards the parsed items, ListaArqs and the
// disk are compared, since an item can be read without being listed, and listed without being
// written.
const std::string kNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// The issuer differs from the CNPJ that makes the query, as with a supplier's note delivered to
// its buyer.
std::string Chave() { return GerarChaveAcesso(35, EncodeDate(2026, 12, 10), "11444777000161", 55, 1, 9, 1, 5566778); }

// The document is compressed with gzip and then encoded in Base64; reading it has to undo the two
// in reverse order. The NSU is padded to 15 digits, so 4 becomes 000000000000004.
std::string DocZip(int nsu, const std::string& schema, const std::string& documento) {
    return "<docZip NSU=\"" + InteiroComZeros(nsu, 15) + "\" schema=\"" + schema + "\">" +
           EncodeBase64(CompactarGZip(documento)) + "</docZip>";
}

// The key is a parameter so that a test can also supply text that is no key.
std::string ResNFe(const std::string& chave) {
    return "<resNFe " + kNs + " versao=\"1.01\"><chNFe>" + chave + "</chNFe><CNPJ>11444777000161</CNPJ><xNome>"
           "Fornecedor</xNome><IE>111111111119</IE><dhEmi>2026-12-10T09:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>10.00"
           "</vNF><digVal>abc=</digVal><dhRecbto>2026-12-10T09:01:00-03:00</dhRecbto><nProt>135260000000010</nProt>"
           "<cSitNFe>1</cSitNFe></resNFe>";
}

// Holds a few groups of the note and no signature, which is enough for it to be recognised and
// filed under its key.
std::string ProcNFe() {
    return "<nfeProc " + kNs + " versao=\"4.00\"><NFe><infNFe Id=\"NFe" + Chave() + "\" versao=\"4.00\"><ide><tpNF>1"
           "</tpNF><dhEmi>2026-12-10T09:00:00-03:00</dhEmi></ide><emit><CNPJ>11444777000161</CNPJ><xNome>Fornecedor"
           "</xNome></emit><total><ICMSTot><vNF>10.00</vNF></ICMSTot></total></infNFe></NFe><protNFe versao=\"4.00\">"
           "<infProt><nProt>135260000000010</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>";
}

std::string ResEvento() {
    return "<resEvento " + kNs + " versao=\"1.01\"><cOrgao>35</cOrgao><CNPJ>11444777000161</CNPJ><chNFe>" + Chave() +
           "</chNFe><dhEvento>2026-12-11T08:00:00-03:00</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>1"
           "</nSeqEvento><xEvento>Carta de Correcao</xEvento><dhRecbto>2026-12-11T08:00:05-03:00</dhRecbto>"
           "<nProt>135260000000012</nProt></resEvento>";
}

// The distribution's body nests the message once more (nfeDistDFeInteresse, nfeDadosMsg,
// distDFeInt): the loopback sees nfeDadosMsg as the service, and the handler checks the message
// inside against its schema.
struct Componente : test::ComponenteNFeTeste {
    std::string docs;
    std::vector<std::string> mensagens, errosSchema;
    Componente() {
        sefaz.Registrar("nfeDadosMsg", "distDFeInt_v1.01.xsd", [this](const test::SefazPedido& p) {
            const std::string& corpo = p.Http.Body;
            const size_t a = corpo.find("<distDFeInt");
            const size_t b = corpo.find("</distDFeInt>");
            // The end tag is 13 characters long and belongs to the message, hence b + 13. A
            // missing tag gives an empty message instead of an out-of-range cut.
            const std::string m = a == std::string::npos || b == std::string::npos
                                      ? "" : corpo.substr(a, b + 13 - a);
            mensagens.push_back(m);
            errosSchema.push_back(test::SefazTestServer::ValidarSchema(m, "distDFeInt_v1.01.xsd"));
            // An empty docs gives status 137 and no batch element; otherwise 138 with the items
            // inside the batch. Both NSU values are equal, which tells the caller that nothing
            // further is waiting.
            return "<retDistDFeInt " + kNs + " versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>AN</verAplic><cStat>" +
                   std::string(docs.empty() ? "137</cStat><xMotivo>Nenhum documento localizado" :
                                              "138</cStat><xMotivo>Documento(s) localizado(s)") +
                   "</xMotivo><dhResp>2026-12-15T11:00:00-03:00</dhResp><ultNSU>000000000000004</ultNSU><maxNSU>"
                   "000000000000004</maxNSU>" + (docs.empty() ? "" : "<loteDistDFeInt>" + docs + "</loteDistDFeInt>") +
                   "</retDistDFeInt>";
        });
    }
};

}  // namespace

TEST(Distribuicao, ResumoNotaEEventoComSalvarEventoDesligado) {
    Componente c;
    c.nfe.Configuracoes().Arquivos().SalvarEvento = false;
    // Items 1 to 3 are a summary, a full note and an event summary with valid keys. The fourth has
    // a key that climbs out of the folder, so it would be written elsewhere if the key were used
    // as a file name unchecked.
    c.docs = DocZip(1, "resNFe_v1.01.xsd", ResNFe(Chave())) + DocZip(2, "procNFe_v4.00.xsd", ProcNFe()) +
             DocZip(3, "resEvento_v1.01.xsd", ResEvento()) +
             DocZip(4, "resNFe_v1.01.xsd", ResNFe("../../../../tmp/" + Chave().substr(15)));
    TDistribuicaoDFe d(c.nfe);
    d.cUFAutor = 35;
    d.CNPJCPF = "11222333000181";
    // Zero asks for the documents from the start of the numbering.
    d.ultNSU = "0";
    ASSERT_TRUE(d.Executar()) << d.Msg;

    const auto pedidos = c.sefaz.Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    ASSERT_EQ(c.errosSchema.size(), 1u);
    EXPECT_EQ(c.errosSchema[0], "") << c.mensagens[0];
    // The component is configured for SP, yet the request must reach the national address, since
    // this service is not offered by the states.
    EXPECT_NE(pedidos[0].Http.Path.find("nfe.fazenda.gov.br"), std::string::npos) << pedidos[0].Http.Path;
    EXPECT_FALSE(pedidos[0].TemCabecalho);

    // The refused item is still counted among those read, so positions in docZip and in ListaArqs
    // need not match.
    ASSERT_EQ(d.retDistDFeInt().docZip.Count(), 4);
    // Four items were read but three are listed: the one with the unusable key gets no entry.
    ASSERT_EQ(d.ListaArqs.size(), 3u);
    EXPECT_TRUE(d.ListaArqs[0].ends_with(Chave() + "-resNFe.xml"));
    EXPECT_TRUE(d.ListaArqs[1].ends_with(Chave() + "-nfe.xml"));
    EXPECT_TRUE(d.ListaArqs[2].ends_with("01-resEventoNFe.xml"));
    EXPECT_TRUE(std::filesystem::exists(d.ListaArqs[0]));
    EXPECT_TRUE(std::filesystem::exists(d.ListaArqs[1]));
    // With SalvarEvento off the event keeps its place and name in the list but no file is written.
    // Code that walks ListaArqs must therefore check that a file exists before opening it.
    EXPECT_FALSE(std::filesystem::exists(d.ListaArqs[2]));
    EXPECT_TRUE(d.retDistDFeInt().docZip[3].NomeArq.empty());
    // Nothing was written outside the download folder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(c.pasta.Path()))
        if (e.is_regular_file()) {
            // A position of zero means that the path begins with the download folder.
            EXPECT_EQ(e.path().string().find(c.pasta.File("download")), 0u) << e.path();
        }
}

TEST(Distribuicao, NenhumDocumento) {
    Componente c;
    TDistribuicaoDFe d(c.nfe);
    d.CNPJCPF = "11222333000181";
    // Giving a key turns the request into a query for that one note, with consChNFe in the
    // message; neither ultNSU nor cUFAutor is set here and the schema still accepts it.
    d.chNFe = Chave();
    // Finding nothing is a valid answer, so Executar returns true and the status has to be read to
    // tell the cases apart.
    ASSERT_TRUE(d.Executar()) << d.Msg;
    EXPECT_EQ(d.retDistDFeInt().cStat, 137);
    EXPECT_TRUE(d.ListaArqs.empty());
    ASSERT_EQ(c.mensagens.size(), 1u);
    EXPECT_NE(c.mensagens[0].find("<consChNFe><chNFe>" + Chave()), std::string::npos) << c.sefaz.Pedidos()[0].Mensagem;
    EXPECT_EQ(c.errosSchema[0], "");
}

}  // namespace vantre
