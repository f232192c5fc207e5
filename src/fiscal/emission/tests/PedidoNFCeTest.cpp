// The request of a sale: what the filling takes from the sale and how the document is built, each
// document passing the authority's business rules and the official schemas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

#include "VendaNFCeTeste.h"
#include "base/Exception.h"
#include "fiscal/emission/TNFCe.h"
#include "support/CaminhosTeste.h"

namespace vantre {
namespace {

using test::Grupo;
using test::Tag;

using test::MensagemDe;

// A schema of the package the program installs into Schemas.
std::string SchemaEmVigor(const std::string& arquivo) {
    // The package folder is named here alone, so the two tests that validate against it follow
    // together when this path changes.
    return VANTRE_NFE_PACOTES + "/PL_010_V1.30/" + arquivo;
}

// The body of a TEST_F belongs to a class derived from PedidoNFCe, and C++ does not let such code
// reach protected members through a PedidoNFCe reference. The using lines make these names public,
// so the lambdas of the case tables can call them on the fixture they are handed.
class PedidoNFCe : public test::VendaNFCeTeste {
public:
    // For the cases' set-up functions.
    using VendaNFCeTeste::Linha;
    using VendaNFCeTeste::Pagamento;
    using VendaNFCeTeste::Amb;
    using VendaNFCeTeste::Regime;
    using VendaNFCeTeste::Sql;
    using VendaNFCeTeste::Venda;
};

// Runs one table of sales through the same path: a fresh fixture, the sale, the filling, the
// offline issue, the schema, and last the checks of the case itself. A new kind of sale needs just
// a new row.
TEST_F(PedidoNFCe, CasosDaVendaEmDocumentosQuePassamNasRegrasENoSchema) {
    // prepara writes the sale and any changed setting before the filling reads them. confere runs
    // after the common checks and receives the filled request together with its signed XML.
    struct Caso {
        const char* nome;
        std::function<void(PedidoNFCe&)> prepara;
        std::function<void(const AutorizarNFCe&, const std::string& xml)> confere;
    };
    // Each sale line is {product, quantity, line total}, so {1, 2, 20.00} is two units for 20.00
    // together, not 20.00 each. After the lines come discount, surcharge, consumer and payments.
    const Caso casos[] = {
        {"desconto e acréscimo compensados",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 30.00}}, 10.00, 4.00); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // Discount and surcharge of one sale are netted and the larger side alone remains:
             // 10.00 - 4.00 leaves a discount of 6.00 and no surcharge, and 30.00 - 6.00 gives
             // 24.00.
             EXPECT_DOUBLE_EQ(r.descSubtotal, 6.00);
             EXPECT_DOUBLE_EQ(r.acrescSubtotal, 0.00);
             EXPECT_DOUBLE_EQ(r.totalNota, 24.00);
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vDesc"), "6.00");
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vOutro"), "0.00");
             EXPECT_EQ(Tag(xml, "vNF"), "24.00");
         }},
        {"desconto igual ao acréscimo",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 30.00}}, 5.00, 5.00); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // Equal amounts cancel out, 5.00 - 5.00 = 0, so neither field is filled and the note
             // keeps the 30.00 of its line.
             EXPECT_DOUBLE_EQ(r.descSubtotal, 0);
             EXPECT_DOUBLE_EQ(r.acrescSubtotal, 0);
             EXPECT_EQ(Tag(xml, "vNF"), "30.00");
         }},
        {"3,33 x 3 + 0,01",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 10.00}, {1, 1, 10.00}, {1, 1, 10.00}}, 10.00); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // The size is asserted before any index is used, since a shorter vector would be read
             // past its end.
             ASSERT_EQ(r.aProdutos.size(), 3u);
             // A third of 10.00 rounds to 3.33, and three of them make 9.99. The cent left over
             // goes to the first line, so the shares add up to exactly 10.00.
             EXPECT_DOUBLE_EQ(r.aProdutos[0].descto, 3.34);
             EXPECT_DOUBLE_EQ(r.aProdutos[1].descto, 3.33);
             EXPECT_DOUBLE_EQ(r.aProdutos[2].descto, 3.33);
             EXPECT_EQ(Tag(Grupo(xml, "det", 0), "vDesc"), "3.34");
             EXPECT_EQ(Tag(Grupo(xml, "det", 2), "vDesc"), "3.33");
             EXPECT_EQ(Tag(xml, "vNF"), "20.00");
         }},
        // A first line smaller than what the others' rounding leaves over: the cent comes off the
        // largest line, never making a share negative.
        {"0,01 + 3 x 10,00 com desconto de 0,02",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 0.01}, {1, 1, 10.00}, {1, 1, 10.00}, {1, 1, 10.00}}, 0.02); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             ASSERT_EQ(r.aProdutos.size(), 4u);
             // Each 10.00 line is due 0.02 x 10.00 / 30.01 = 0.0067, rounded to 0.01. Three of
             // those make 0.03, which would leave -0.01 for the first line, so one of the 10.00
             // lines gives its cent up and the shares sum to 0.02.
             const double esperados[] = {0, 0, 0.01, 0.01};
             for (size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r.aProdutos[i].descto, esperados[i]) << i;
             // A zero share leaves vDesc empty in the item, whereas the total group writes its
             // zeros out as 0.00.
             EXPECT_EQ(Tag(Grupo(xml, "det", 0), "vDesc"), "");
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vDesc"), "0.02");
             EXPECT_EQ(Tag(xml, "vNF"), "29.99");
         }},
        {"0,01 + 3 x 10,00 com acréscimo de 0,02",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 0.01}, {1, 1, 10.00}, {1, 1, 10.00}, {1, 1, 10.00}}, 0, 0.02); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             ASSERT_EQ(r.aProdutos.size(), 4u);
             // The surcharge is shared by the same rule as the discount, with the same shares, but
             // it is added: 30.01 + 0.02 = 30.03.
             const double esperados[] = {0, 0, 0.01, 0.01};
             for (size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r.aProdutos[i].outros, esperados[i]) << i;
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vOutro"), "0.02");
             EXPECT_EQ(Tag(xml, "vNF"), "30.03");
         }},
        {"desconto de quase todo o valor",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 0.03}, {2, 1, 0.03}, {3, 1, 0.03}}, 0.08); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // An even share of 0.08 over three lines is 0.0267, which rounds to 0.03, the whole
             // value of a line. Three times 0.03 would be 0.09, so a cent must come off, and no
             // share may exceed its own line.
             for (const TProdutoNFCe& p : r.aProdutos) EXPECT_LE(p.descto, p.total_item);
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vDesc"), "0.08");
             EXPECT_EQ(Tag(xml, "vNF"), "0.01");
         }},
        {"acréscimo repartido",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 10.00}, {1, 2, 20.00}}, 0, 1.00); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // The shares follow the line totals: 1.00 x 10.00 / 30.00 = 0.33 and 1.00 x 20.00 /
             // 30.00 = 0.67, which add up to 1.00 with nothing left to place.
             EXPECT_DOUBLE_EQ(r.aProdutos[0].outros, 0.33);
             EXPECT_DOUBLE_EQ(r.aProdutos[1].outros, 0.67);
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vOutro"), "1.00");
             EXPECT_EQ(Tag(xml, "vNF"), "31.00");
         }},
        {"ICMS abaixo de um centavo",
         [](PedidoNFCe& t) { t.Venda(1, {{3, 1, 0.50}}); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // The tiny tax is rounded up to a cent instead of being dropped, and the request, the
             // item and the total must all show that same cent, or the sum of the items would
             // differ from the total.
             EXPECT_DOUBLE_EQ(r.aProdutos[0].ICMS_Valor, 0.01);
             EXPECT_EQ(Tag(Grupo(xml, "ICMS00"), "vICMS"), "0.01");
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vICMS"), "0.01");
         }},
        {"CST 40 sem base nem valor",
         [](PedidoNFCe& t) { t.Venda(1, {{2, 2, 12.00}}); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // An exempt item still needs its ICMS40 group, but adds nothing to the base or the
             // tax of the totals, even though the line is worth 12.00.
             EXPECT_EQ(r.aProdutos[0].ICMS_CSTCSOSN, "40");
             EXPECT_DOUBLE_EQ(r.aProdutos[0].ICMS_vBC, 0);
             EXPECT_DOUBLE_EQ(r.aProdutos[0].ICMS_Valor, 0);
             EXPECT_NE(Grupo(xml, "ICMS40"), "");
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vBC"), "0.00");
             EXPECT_EQ(Tag(Grupo(xml, "ICMSTot"), "vICMS"), "0.00");
         }},
        {"CST 20 com base reduzida",
         [](PedidoNFCe& t) { t.Venda(1, {{4, 1, 100.00}}); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // The base is 100.00 x (1 - 0.3333) = 66.67, and the tax is taken from that rounded
             // base: 18% of 66.67 is 12.0006, written 12.00. The reduction itself goes out with
             // four decimals.
             EXPECT_DOUBLE_EQ(r.aProdutos[0].ICMS_vBC, 66.67);
             EXPECT_DOUBLE_EQ(r.aProdutos[0].ICMS_Valor, 12.00);
             EXPECT_EQ(Tag(Grupo(xml, "ICMS20"), "pRedBC"), "33.3300");
         }},
        {"sem GTIN",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 25.00}}); },
         [](const AutorizarNFCe&, const std::string& xml) {
             // A product without a barcode needs this literal text in both tags; leaving them
             // empty is not the same thing.
             EXPECT_EQ(Tag(xml, "cEAN"), "SEM GTIN");
             EXPECT_EQ(Tag(xml, "cEANTrib"), "SEM GTIN");
         }},
        {"endereço do consumidor completo",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 25.00}}, 0, 0, 1); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             EXPECT_EQ(r.logradouro, "Rua Augusta");
             EXPECT_EQ(Tag(Grupo(xml, "dest"), "CPF"), "12345678909");
             EXPECT_EQ(Tag(Grupo(xml, "enderDest"), "nro"), "500");
             EXPECT_EQ(Tag(Grupo(xml, "enderDest"), "cMun"), "3550308");
             EXPECT_EQ(Tag(xml, "idDest"), "1");
         }},
        {"endereço incompleto descartado",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 25.00}}, 0, 0, 2); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // An address that lacks a part is dropped as a whole, so enderDest is not written.
             // The state, the name and the CPF are kept apart from it and still identify the
             // consumer.
             EXPECT_EQ(r.logradouro, "");
             EXPECT_EQ(r.estado, "SP");
             EXPECT_EQ(Grupo(xml, "enderDest"), "");
             EXPECT_EQ(r.dest_Nome, "JOAO SEM NUMERO");
             EXPECT_EQ(Tag(Grupo(xml, "dest"), "CPF"), "12345678909");
             EXPECT_EQ(Tag(xml, "idDest"), "1");
         }},
        {"regime 1 com CSOSN",
         [](PedidoNFCe& t) {
             t.Regime(1);
             t.Venda(1, {{1, 1, 25.00}});
         },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // Under regime 1 the code comes from the product's CSOSN, while the next case sells
             // the same product under regime 2 and gets its CST, 00.
             EXPECT_EQ(r.aProdutos[0].ICMS_CSTCSOSN, "102");
             EXPECT_EQ(Tag(xml, "CRT"), "1");
             EXPECT_EQ(Tag(Grupo(xml, "ICMSSN102"), "CSOSN"), "102");
         }},
        {"regime 2 com o CST do produto",
         [](PedidoNFCe& t) {
             t.Regime(2);
             t.Venda(1, {{1, 1, 25.00}});
         },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // Regime 2 goes out as CRT 2 yet is taxed by the CST, with the tax shown: 18% of
             // 25.00 is 4.50.
             EXPECT_EQ(r.aProdutos[0].ICMS_CSTCSOSN, "00");
             EXPECT_EQ(Tag(xml, "CRT"), "2");
             EXPECT_EQ(Tag(Grupo(xml, "ICMS00"), "CST"), "00");
             EXPECT_EQ(Tag(Grupo(xml, "ICMS00"), "vICMS"), "4.50");
         }},
        {"três por 10,00",
         [](PedidoNFCe& t) { t.Venda(1, {{1, 3, 10.00}}); },
         [](const AutorizarNFCe& r, const std::string& xml) {
             // The line total is what counts and the unit price is derived from it. 10.00 / 3 is
             // written with ten decimals, and multiplying back gives 9.9999999999, so vProd has to
             // come from the stored total.
             EXPECT_DOUBLE_EQ(r.aProdutos[0].total_item, 10.00);
             EXPECT_EQ(Tag(xml, "vUnCom"), "3.3333333333");
             EXPECT_EQ(Tag(xml, "vProd"), "10.00");
             EXPECT_EQ(Tag(xml, "vNF"), "10.00");
         }},
        {"linha pesada",
         [](PedidoNFCe& t) { t.Venda(1, {{4, 0.355, 10.65}}); },
         [](const AutorizarNFCe&, const std::string& xml) {
             // The price per kilo is worked back from the line: 10.65 / 0.355 = 30. The weight
             // keeps four decimals, so a quantity in grams loses nothing.
             EXPECT_EQ(Tag(xml, "uCom"), "KG");
             EXPECT_EQ(Tag(xml, "qCom"), "0.3550");
             EXPECT_EQ(Tag(xml, "vUnCom"), "30.0000000000");
             EXPECT_EQ(Tag(xml, "vProd"), "10.65");
         }},
        {"cartão integrado",
         [](PedidoNFCe& t) {
             // The update must follow Venda, because it changes the second payment row that Venda
             // has just written. The payments add up to the 40.00 of the sale.
             t.Venda(1, {{1, 1, 40.00}}, 0, 0, 0, {{1, 10.00}, {2, 30.00}});
             t.Sql("update encerravendaitem set autorizacao = 'A1B2C3', codbandeira = '0002' where emp_001 = 81"
                   " and ite_001 = 2");
         },
         [](const AutorizarNFCe&, const std::string& xml) {
             // Payment types 1 and 2 of the sale become codes 01 and 03 in the order they were
             // entered. The brand stored as 0002 goes out as 02, and the authorisation code
             // reaches cAut unchanged.
             EXPECT_EQ(Tag(Grupo(xml, "detPag", 0), "tPag"), "01");
             EXPECT_EQ(Tag(Grupo(xml, "detPag", 1), "tPag"), "03");
             EXPECT_EQ(Tag(Grupo(xml, "card"), "tpIntegra"), "1");
             EXPECT_EQ(Tag(Grupo(xml, "card"), "CNPJ"), "01027058000191");
             EXPECT_EQ(Tag(Grupo(xml, "card"), "tBand"), "02");
             EXPECT_EQ(Tag(Grupo(xml, "card"), "cAut"), "A1B2C3");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // GoogleTest has already called SetUp before the body and will call TearDown after it.
        // Tearing down first keeps the calls paired and gives each case its own database and
        // settings, which is why the number is 101 every time.
        TearDown();
        SetUp();
        c.prepara(*this);
        AutorizarNFCe r;
        const PreenchimentoNFCe p = Preenche(r, 1);
        EXPECT_EQ(p.NumNFCe, 101);
        EXPECT_EQ(r.serie_nfce, 1);
        // Offline the document is built, signed, checked against the business rules and the
        // schema and kept, without any send.
        ASSERT_EQ(MensagemDe([&] { r.transmitir(opNfceOffLine); }), "(sem falha)");
        // 107 is the result of an offline issue, the code that CStatParaSituacaoNFCe turns into
        // stNfceOffLine.
        EXPECT_EQ(r.codigoRet, 107);
        EXPECT_EQ(r.Chave.size(), 44u);
        EXPECT_EQ(Tag(r.xml, "nNF"), "101");
        // cNF is a fixed value in this fixture, unlike in the test of the reused number, which can
        // only check its bounds.
        EXPECT_EQ(Tag(r.xml, "cNF"), "40319627");
        EXPECT_EQ(Tag(r.xml, "tpEmis"), "9");
        EXPECT_NE(r.xml.find("<Signature"), std::string::npos);
        EXPECT_NE(Tag(r.xml, "qrCode"), "");
        // Valid also in the package in force that the program installs.
        std::string erro;
        EXPECT_TRUE(r.FDAZaNFe().SSL().Validar(r.xml, SchemaEmVigor("nfe_v4.00.xsd"), erro)) << erro;
        c.confere(r, r.xml);
        // An ASSERT inside a confere lambda leaves just that lambda, so the loop has to stop here
        // by itself after a fatal failure.
        if (HasFatalFailure()) return;
    }
}

// Random sales (lines of every kind, quantities, discounts, surcharges, payments): each document is
// issued and valid, its items add up to its totals and its total is the sale's to the cent.
TEST_F(PedidoNFCe, VendasAleatoriasDaoDocumentosQueSomam) {
    // The seed is fixed, so a failing round can be repeated by its number n. The engine's sequence
    // is set by the standard but the distribution's is not, so another standard library may draw
    // other sales.
    std::mt19937 gerador(20261216);
    auto sorteio = [&](int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(gerador); };
    // Rounding is needed because 1.15 * 100 is 114.99999999999999 in binary and would be cut to
    // 114. An empty tag gives 0 through atof, which suits items without vDesc or vOutro.
    auto centavos = [](const std::string& v) { return std::llround(std::atof(v.c_str()) * 100); };
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE(n);
        TearDown();
        SetUp();
        std::vector<Linha> linhas;
        // Sums are kept in whole cents, so the expected totals carry no floating-point error;
        // amounts become reais just when handed to Venda.
        int64_t soma = 0;
        const int quantas = sorteio(1, 8);
        for (int i = 0; i < quantas; ++i) {
            const int produto = sorteio(1, 4);
            // Product 4 is sold by weight, from 0.001 to 3.000; the others go by whole units from
            // 1 to 5.
            const double quantidade = produto == 4 ? sorteio(1, 3000) / 1000.0 : sorteio(1, 5);
            // About one line in four costs at most 0.30. Such small lines next to large ones are
            // where a rounded share could turn negative or exceed its line.
            const int64_t total = sorteio(0, 3) == 0 ? sorteio(1, 30) : sorteio(1, 20000);
            linhas.push_back({produto, quantidade, total / 100.0});
            soma += total;
        }
        // The discount stops one cent short of the sum, so the total is at least 0.01. As each
        // line is worth a cent or more, soma - 1 is never negative and the range stays valid.
        const int64_t desconto = sorteio(0, 1) ? sorteio(0, int(soma - 1)) : 0;
        const int64_t acrescimo = sorteio(0, 2) == 0 ? sorteio(0, int(soma)) : 0;
        const int64_t total = soma - desconto + acrescimo;
        std::vector<Pagamento> pagamentos;
        // Splitting needs at least two cents: vale runs from 1 to total - 1, so both payments are
        // positive and together make the total.
        if (total >= 2 && sorteio(0, 1)) {
            const int64_t vale = sorteio(1, int(total - 1));
            pagamentos = {{1, (total - vale) / 100.0}, {3, vale / 100.0}};
        }
        Venda(1, linhas, desconto / 100.0, acrescimo / 100.0, 0, pagamentos);
        AutorizarNFCe r;
        Preenche(r, 1);
        ASSERT_EQ(MensagemDe([&] { r.transmitir(opNfceOffLine); }), "(sem falha)");
        std::string erro;
        EXPECT_TRUE(r.FDAZaNFe().SSL().Validar(r.xml, SchemaEmVigor("nfe_v4.00.xsd"), erro)) << erro;
        int64_t produtos = 0, descontos = 0, outros = 0;
        for (int i = 0; i < quantas; ++i) {
            const std::string det = Grupo(r.xml, "det", i);
            ASSERT_NE(det, "");
            const int64_t vProd = centavos(Tag(det, "vProd")), vDesc = centavos(Tag(det, "vDesc")),
                          vOutro = centavos(Tag(det, "vOutro"));
            // No line may receive a negative share or a discount greater than its own value,
            // however the leftover cents were placed.
            EXPECT_GE(vDesc, 0);
            EXPECT_LE(vDesc, vProd);
            EXPECT_GE(vOutro, 0);
            produtos += vProd, descontos += vDesc, outros += vOutro;
        }
        const std::string tot = Grupo(r.xml, "ICMSTot");
        EXPECT_EQ(produtos, centavos(Tag(tot, "vProd")));
        EXPECT_EQ(descontos, centavos(Tag(tot, "vDesc")));
        EXPECT_EQ(outros, centavos(Tag(tot, "vOutro")));
        // Checking the items against the totals is not enough, as both could be wrong alike. The
        // note must also match the total worked out here from the drawn amounts.
        EXPECT_EQ(centavos(Tag(tot, "vNF")), total);
        EXPECT_EQ(produtos - descontos + outros, total);
        if (HasFatalFailure()) return;
    }
}

// The filling accepts both consumers; it is the business rule, run when the document is issued,
// that refuses them. The offline mode must not bypass that check.
TEST_F(PedidoNFCe, ConsumidorDeOutraUfOuDoExteriorRecusadoPelaRegraDaNFCe) {
    for (int cliente : {3, 4}) {
        SCOPED_TRACE(cliente);
        TearDown();
        SetUp();
        Venda(1, {{1, 1, 25.00}}, 0, 0, cliente);
        AutorizarNFCe r;
        Preenche(r, 1);
        EXPECT_EQ(r.estado, cliente == 3 ? "RJ" : "EX");
        const std::string msg = MensagemDe([&] { r.transmitir(opNfceOffLine); });
        EXPECT_NE(msg.find("707-NFC-e para operação interestadual ou com o exterior"), std::string::npos) << msg;
        // Nothing was issued: the result says so.
        EXPECT_EQ(r.codigoRet, -1);
        // The reason travels in the exception alone, while the request's own message keeps this
        // general text.
        EXPECT_EQ(r.mensagem, "Erro desconhecido (Erro na função)");
        EXPECT_EQ(r.xml, "");
    }
}

TEST_F(PedidoNFCe, InformacoesAdicionaisComAsParcelasEOsTributos) {
    // Two rows share one NCM, and the 99% rates of the second would show at once if it were used.
    // The company's default rates serve the product that finds no row of its own.
    Sql("insert into ibpt (ibpt_001, ncm, aliqfednacional, aliqestadual, aliqmunicipal) values"
        " (8101, '21069090', 10, 5, 1), (8102, '21069090', 99, 99, 99);"
        "update empresas set aliqfednacionalpadrao = 4, aliqestadualpadrao = 2, aliqmunicipalpadrao = 0"
        " where emp_001 = 81;"
        "insert into creceber (id_empresa, id_venda, documento, data_vencimento, valor) values"
        " (81, 1, '1/2', '2027-01-15', 20), (81, 1, '2/2', '2027-02-15', 20)");
    Venda(1, {{1, 1, 30.00}, {2, 1, 10.00}});
    AutorizarNFCe r;
    Preenche(r, 1);
    // Federal 3.00 + 0.40, state 1.50 + 0.20, municipal 0.30 + 0.
    EXPECT_DOUBLE_EQ(r.vTribFed, 3.40);
    // State tax is 5% of 30.00 plus the default 2% of 10.00, 1.50 + 0.20. The three levels give
    // 3.40 + 1.70 + 0.30 = 5.40, of which the first item carries 3.00 + 1.50 + 0.30 = 4.80.
    EXPECT_DOUBLE_EQ(r.vTribEst, 1.70);
    EXPECT_DOUBLE_EQ(r.vTribMun, 0.30);
    EXPECT_DOUBLE_EQ(r.vLei12741, 5.40);
    EXPECT_DOUBLE_EQ(r.aProdutos[0].vTrib12741, 4.80);
    // Semicolons separate the printed lines, and the lone blank between two of them leaves an
    // empty line before the taxes. Dates stored year first are printed day first.
    EXPECT_EQ(r.infAdicCFe,
              "Documento    Vencimento    Valor;1/2.............15/01/2027......R$ 20,00;"
              "2/2.............15/02/2027......R$ 20,00; ; Federal R$ 3,40 ;Estadual R$ 1,70 ;Municipal R$ 0,30");
    ASSERT_EQ(MensagemDe([&] { r.transmitir(opNfceOffLine); }), "(sem falha)");
    EXPECT_EQ(Tag(Grupo(r.xml, "ICMSTot"), "vTotTrib"), "5.40");
}

TEST_F(PedidoNFCe, NumeroDaVendaReusadoSemNovaReserva) {
    Venda(1, {{1, 1, 25.00}});
    // Venda has to run first, since the update gives its row the number 77. The series comes from
    // the company, not from the sale.
    Sql("update venda set ven_039 = 77, ven_040 = 0 where emp_001 = 81 and ven_001 = 1;"
        "update empresas set serie_nfce = 3 where emp_001 = 81");
    AutorizarNFCe r;
    int reservas = 0;
    const PreenchimentoNFCe p = Preenche(r, 1, &reservas);
    EXPECT_EQ(reservas, 0);
    EXPECT_FALSE(p.NumeroReservado);
    EXPECT_EQ(r.numero_nfce, 77);
    EXPECT_EQ(r.serie_nfce, 3);
    // The numeric code is checked by its limits: above zero, at most eight digits, and different
    // from the document number.
    EXPECT_GT(r.cnumero_nfce, 0);
    EXPECT_LE(r.cnumero_nfce, 99999999);
    EXPECT_NE(r.cnumero_nfce, 77);
}

// Each bad entry must stop the filling with its full message before a number is reserved; a number
// taken for a sale that cannot be issued would leave a gap in the series.
TEST_F(PedidoNFCe, EntradaRuimDitaAntesDeReservarNumero) {
    struct Caso {
        const char* nome;
        std::function<void(PedidoNFCe&)> prepara;
        std::string mensagem;
    };
    // In the first case the first line is good and the second is bad, so checking one item would
    // not be enough.
    const Caso casos[] = {
        {"origem", [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 5}, {5, 1, 5}}); }, "Origem do Produto não cadastrado [12]."},
        {"CST", [](PedidoNFCe& t) { t.Venda(1, {{6, 1, 5}}); }, "CST/CSOSN do Produto não cadastrado [77]."},
        {"PIS", [](PedidoNFCe& t) { t.Venda(1, {{7, 1, 5}}); }, "PIS CST do Produto não cadastrado [88]."},
        {"COFINS", [](PedidoNFCe& t) { t.Venda(1, {{8, 1, 5}}); }, "COFINS CST do Produto não cadastrado [88]."},
        {"CSOSN no regime 1",
         [](PedidoNFCe& t) {
             t.Regime(1);
             // The code 999 is put in the CSOSN column and must appear in the message, which
             // proves that regime 1 reads that column.
             t.Sql("update materiais set cso_codigo = 999 where emp_001 = 81 and mat_001 = 1");
             t.Venda(1, {{1, 1, 5}});
         },
         "CST/CSOSN do Produto não cadastrado [999]."},
        {"itens somando zero", [](PedidoNFCe& t) { t.Venda(1, {{1, 1, 0}}); },
         "O total dos itens da venda é zero: a NFC-e não pode ser emitida."},
        {"sem itens", [](PedidoNFCe& t) { t.Venda(1, {}); }, "A venda não tem itens: a NFC-e não pode ser emitida."},
        {"regime não informado",
         [](PedidoNFCe& t) {
             // An empty regime is refused instead of being replaced by a default, because it
             // decides which tax group the items get.
             t.Sql("update empresas set crt_codigo = null where emp_001 = 81");
             t.Venda(1, {{1, 1, 5}});
         },
         "Regime tributário (CRT) da empresa não informado: ajuste o cadastro da empresa antes de emitir a NFC-e."},
        {"sem certificado",
         [](PedidoNFCe& t) {
             // The expected text is obtained by asking about a settings path that is not there,
             // where the certificate is the first thing reported.
             t.Amb().Texto("EDNFCECAMINHOCERTIFICADO", "");
             t.Venda(1, {{1, 1, 5}});
         },
         FaltaConfiguracaoNFCe("/nao/existe.xml")},
        {"sem CSC",
         [](PedidoNFCe& t) {
             t.Amb().Texto("EDNFCETOKEN", "");
             t.Venda(1, {{1, 1, 5}});
         },
         "CSC (token) da NFC-e não configurado nas configurações da estação."},
        {"sem UF",
         [](PedidoNFCe& t) {
             t.Amb().Texto("CBNFCEUF", "");
             t.Venda(1, {{1, 1, 5}});
         },
         "UF da NFC-e não configurada nas configurações da estação."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        c.prepara(*this);
        AutorizarNFCe r;
        int reservas = 0;
        EXPECT_EQ(MensagemDe([&] { Preenche(r, 1, &reservas); }), c.mensagem);
        EXPECT_EQ(reservas, 0);
        // The simulated authority must have received no request at all.
        EXPECT_EQ(Amb().sefaz.Pedidos().size(), 0u);
    }
}

}  // namespace
}  // namespace vantre
