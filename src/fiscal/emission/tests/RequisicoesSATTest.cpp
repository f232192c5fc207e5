// The sale-side CF-e requests: their JSON (keys left out when empty or zero, money as JSON
// numbers whatever the locale, the address kept only whole, the optional session) and the
// reading of the executor's replies into their out-parameters (an authorised sale read from the
// reply's text, a cancellation with and without the sale's XML, a refused reply's nulls).

#include <nlohmann/json.hpp>

#include <locale>

#include "fiscal/emission/tests/CFeSATTeste.h"

namespace vantre {
namespace {

using Json = nlohmann::ordered_json;

// Adds nothing to CFeSATTeste; it gives these tests a suite name of their own.
class RequisicoesSATTeste : public test::CFeSATTeste {};

// Returns the keys in the order they were written, because ordered_json keeps insertion order.
// Comparing the result therefore checks the order of the keys as well as their presence.
std::vector<std::string> Chaves(const Json& j) {
    std::vector<std::string> r;
    for (auto it = j.begin(); it != j.end(); ++it) r.push_back(it.key());
    return r;
}

TEST_F(RequisicoesSATTeste, ChavesAusentesQuandoVaziasOuZeroEDinheiroComoNumero) {
    struct Virgula : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The global locale now writes decimals with a comma, which would turn 12.5 into 12,5 and
    // break the JSON if the request used it. The locale object owns the facet, so nothing has to
    // delete it.
    const std::locale antes = std::locale::global(std::locale(std::locale::classic(), new Virgula));
    AutorizarCFe r;
    // The last argument is empty, as are one field of the issuer and the whole consumer; none of
    // them may leave a key behind.
    r.addGeral(1, "P", "");
    r.addEmitente("11222333000181", "111111111111", "", 1);
    r.addDestinatario("", "");
    // An address without its district is not sent at all.
    r.addLocalEntrega("Rua A", "10", "", "", "Santos", "SP");
    TProdutoCFe p;
    p.codigo = "1";
    p.descricao = "CAFE";
    p.NCM = "09012100";
    p.CFOP = "5102";
    p.unidade = "UN";
    p.quantidade = 1;
    p.unitario = 12.5;
    p.ICMS_Origem = "0";
    p.ICMS_CSTCSOSN = "102";
    p.PIS_CST = "49";
    p.COFINS_CST = "49";
    r.addProduto(p);
    // All four totals are zero, yet totCFe stays in the JSON while the discount and the surcharge
    // disappear.
    r.addTotais(0, 0, 0, 0);
    r.addFormasPagto(1, 12.5, 0);
    const Json j = Json::parse(r.gerarJson());
    // The old locale returns before the checks, so that neither they nor later tests run with the
    // comma.
    std::locale::global(antes);
    EXPECT_EQ(Chaves(j), (std::vector<std::string>{"NumeroCaixa", "Ambiente", "Emit_CNPJ", "Emit_InscEst", "Emit_RegTrib",
                                                   "totCFe", "SecProdutos", "SecFormasPagtos"}));
    // Leaving out empty keys is not uniform inside a product: Prod_CEST, Prod_ArredTrunc and
    // codigo_anp are present although the test sets none of them.
    EXPECT_EQ(Chaves(j["SecProdutos"][0]),
              (std::vector<std::string>{"Prod_Codigo", "Prod_Descricao", "Prod_NCM", "Prod_CEST", "Prod_CFOP", "Prod_Unidade",
                                        "Prod_Quantidade", "Prod_Unitario", "Prod_ArredTrunc", "ICMS_Origem", "ICMS_CSTCSOSN",
                                        "PIS_CST", "COFINS_CST", "codigo_anp"}));
    // The raw text is searched because parsing would hide how a number was written. Zero and whole
    // amounts have no decimals, and no amount is in quotes.
    EXPECT_NE(r.objJson().find("\"totCFe\":0,"), std::string::npos);
    EXPECT_NE(r.objJson().find("\"Prod_Unitario\":12.5,"), std::string::npos) << r.objJson();
    EXPECT_NE(r.objJson().find("\"valor\":12.5,"), std::string::npos);
    EXPECT_NE(r.objJson().find("\"Prod_Quantidade\":1,"), std::string::npos);

    // A whole address, a consumer and the session.
    r.addDestinatario("123.456.789-09", "FULANO");
    r.addLocalEntrega("Rua A", "10", "", "Centro", "Santos", "SP");
    r.addTotais(5, 0.0125, 1.26, 20);
    r.setNumeroSessao(12);
    const Json k = Json::parse(r.gerarJson());
    EXPECT_EQ(k["Dest_CNPJCPF"], "123.456.789-09");
    EXPECT_EQ(k["Bairro"], "Centro");
    // An empty complement does not make the address incomplete; just its own key is left out.
    EXPECT_FALSE(k.contains("Complemento"));
    EXPECT_EQ(k["DescSubtotal"], 5);
    // The surcharge keeps its four decimals: 0.0125 is not rounded to cents on the way out.
    EXPECT_DOUBLE_EQ(k["AcrescSubtotal"].get<double>(), 0.0125);
    EXPECT_EQ(k["numeroSessao"], 12);
    EXPECT_EQ(Chaves(k).back(), "numeroSessao");
}

// Follows one sale through its life: authorised, cancelled with the key and date of the reply,
// then looked up by the session number 901 that it was sent with.
TEST_F(RequisicoesSATTeste, VendaAutorizadaLidaDoTextoDaResposta) {
    AutorizarCFe r;
    PreencherVenda(r);
    r.setNumeroSessao(901);
    int sessao = 0, codigo = 0, numCFe = 0;
    std::string mensagem, chave, serie, xml, tipo;
    TDateTime dh;
    ASSERT_TRUE(r.transmitir(sessao, codigo, mensagem, chave, serie, numCFe, dh, xml, tipo)) << mensagem;
    EXPECT_EQ(sessao, 901);
    EXPECT_EQ(codigo, 6000);
    EXPECT_EQ(tipo, "SAT");
    EXPECT_EQ(r.tipo_fiscal, "SAT");
    // The number is compared with the state of the test device, so the check does not depend on
    // how many sales came before.
    EXPECT_EQ(numCFe, std::stoi(test::NucleoSAT().Estado("ncfe")));
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", dh), "09/09/2024 12:30:00");
    EXPECT_EQ(r.SAT().CFe.infCFe.ID, chave);
    EXPECT_EQ(r.SAT().CFe.Det.Count(), 2);
    // No file named by the key is left in the program folder.
    EXPECT_FALSE(std::filesystem::exists(P(chave + ".xml")));

    CancelarCFe c;
    c.addGeral(1, "P", "11222333000181", dh, chave, "");
    // Here the empty Dest_CNPJCPF is kept, unlike in the sale. Parsing and dumping removes
    // differences of spacing but keeps the order of the keys.
    EXPECT_EQ(Json::parse(c.gerarJson()).dump(),
              "{\"Ambiente\":\"P\",\"NumeroCaixa\":1,\"Emit_CNPJ\":\"11222333000181\",\"DataHoraEmissao\":"
              "\"09/09/2024 12:30:00\",\"ChaveAut\":\"" + chave + "\",\"Dest_CNPJCPF\":\"\"}");
    std::string chaveCanc;
    // The key of the cancellation goes into a variable of its own, because the sale's key is still
    // needed for the comparison that follows.
    ASSERT_TRUE(c.transmitir(sessao, codigo, mensagem, chaveCanc, serie)) << mensagem;
    EXPECT_EQ(codigo, 7000);
    EXPECT_EQ(c.SAT().CFe.infCFe.ID, chave);
    EXPECT_EQ(c.SAT().CFeCanc.infCFe.ID, chaveCanc);

    ConsultarCFe q;
    q.addGeral("P", 901);
    EXPECT_TRUE(q.transmitir(sessao, codigo, mensagem, chave, serie));
    // The lookup brings back the sale's own code, 6000, even though the sale has been cancelled
    // since.
    EXPECT_EQ(codigo, 6000);
    EXPECT_EQ(q.tipo_fiscal, "SAT");
    EXPECT_NE(q.XML.find("<nserieSAT>"), std::string::npos);
}

TEST_F(RequisicoesSATTeste, CancelamentoAceitoSemOXMLDaVenda) {
    AutorizarCFe r;
    PreencherVenda(r);
    int sessao = 0, codigo = 0, numCFe = 0;
    std::string mensagem, chave, serie, xml, tipo;
    TDateTime dh;
    ASSERT_TRUE(r.transmitir(sessao, codigo, mensagem, chave, serie, numCFe, dh, xml, tipo));
    // The stored sale is found by year and month of issue and by its key. The empty ID expected
    // after the cancellation shows that the file was really gone.
    std::filesystem::remove(P("CFeVenda/2024/09/CFe" + chave + ".xml"));
    CancelarCFe c;
    c.addGeral(1, "P", "11222333000181", dh, chave, "");
    std::string chaveCanc;
    EXPECT_TRUE(c.transmitir(sessao, codigo, mensagem, chaveCanc, serie));
    EXPECT_EQ(codigo, 7000);
    EXPECT_TRUE(c.SAT().CFe.infCFe.ID.empty());
    // The cancellation document is loaded on its own, so success does not depend on having the
    // sale's XML.
    EXPECT_EQ(c.SAT().CFeCanc.infCFe.ID, chaveCanc);
    // Cancelled already: the device refuses; the request says so.
    EXPECT_FALSE(c.transmitir(sessao, codigo, mensagem, chaveCanc, serie));
    EXPECT_EQ(codigo, 7001);
    EXPECT_EQ(mensagem, "Chave de acesso diferente da última venda.");
}

}  // namespace
}  // namespace vantre
