// The outgoing NF-e as the builder writes it from the invoice tables: byte-exact goldens of the
// typical invoices (fixed clock and key code), each signed with the test certificate, valid
// against the official PL_009_V4 schema and accepted by xmlsec1; random awkward invoices whose
// items add up to their totals; and the refusals of bad data.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "NFeBancoTeste.h"
#include "base/Rounding.h"
#include "fiscal/model/messages/DAZaXmlDocument.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/tests/XmlSecTeste.h"
#include "invoices/TotaisNotaSaida.h"

namespace vantre {
namespace {

// Builds outgoing invoices row by row in the database and checks the XML that TGerarNFe makes of
// them. Linha computes and stores the items, Totaliza sums the stored items into the invoice's
// totals, Duplicata adds instalments, and Gera builds, signs and validates the document before
// Confere or a test's own searches look at it. The order matters: totals need the lines, and
// instalments taken from valor_total need the totals. Changes to the company come before the
// lines, because Linha reads the tax regime from it.
class MontarNFeSaida : public test::NFeBancoTeste {
protected:
    // A line of product `material` computed as the item editor does, stored.
    void Linha(int nota, int item, int material, double qtd, double unit, int cst, int csosn, double icms,
               double desconto = 0, const std::string& cfop = "5102", const std::string& anp = "") {
        ItemNotaSaida l;
        l.id_nota_saida = nota, l.id_empresa = 1, l.item = item, l.id_material = material;
        l.cfop = cfop, l.cst = cst, l.csosn = csosn, l.unidade = "UN", l.quantidade = qtd, l.valor_unitario = unit;
        // Fixed PIS and COFINS settings for every line; a test that needs another PIS code updates
        // the stored item afterwards.
        l.valor_desconto = desconto, l.icms_aliq = icms, l.cst_pis = 1, l.cst_cofins = 1, l.pis_aliq = 1.65;
        l.cofins_aliq = 7.6, l.peso_unitario_bruto = 1.5, l.peso_unitario_liquido = 1.2, l.codigo_anp = anp;
        ContextoItemNotaSaida ctx;
        ctx.regime_empresa = Inteiro("select crt_codigo from empresas where emp_001=1");
        CalcularItemNotaSaida(l, ctx);
        GravarItemNotaSaida(l);
    }
    void Totaliza(int nota, double frete = 0, double seguro = 0) {
        TotaisNotaSaida t;
        t.valor_frete = frete, t.valor_seguro = seguro;
        // The gross value of the goods, before line discounts: 2 x 19.75 and 3 x 33.33 give 139.49
        // even when the second line has 0.99 off. With no lines the sum is null, hence the
        // coalesce.
        t.valor_produtos = Valor("select coalesce(sum(quantidade*valor_unitario),0) from nota_saida_item where"
                                 " id_nota_saida=" + std::to_string(nota));
        // Freight and insurance are already in t at this point, so the total worked out here can
        // take them in; the next call stores the result, which the tests read back as valor_total.
        AtualizaTotalNota(1, nota, t);
        GravarTotaisNotaSaida(1, nota, t);
    }
    void Duplicata(int nota, int item, const std::string& vencimento, double valor, bool entrada) {
        // The number is padded to three digits for items up to 99: 1 gives "001", 12 gives "012".
        // A down payment is stored with payment type 01, the other instalments with 15.
        ExecutaSQLParametros("insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata,"
                             " data_vencimento, valor, b_entrada, tipo_pagamento) values (:n, 1, :i, :d, :v::date,"
                             " :valor, :e, :t)",
                             {nota, item, std::string(item < 10 ? "00" : "0") + std::to_string(item), vencimento, valor, entrada, entrada ? "01" : "15"});
    }
    // Builds without sending, signs and checks the document; its unsigned XML.
    std::string Gera(int nota) {
        TGerarNFe g(amb->cfg);
        test::FusoDeSaoPaulo(g);
        EXPECT_TRUE(g.Autorizar(opNfeImprimir, nota, 1));
        TNotasFiscais& notas = g.Componente().NotasFiscais();
        // Signing comes before validating because the NF-e schema requires the Signature element
        // inside the document.
        notas.Assinar();
        notas.Validar();
        const std::string assinado = notas.Items(0).XMLAssinado();
        // An empty string means that the schema found no errors; otherwise the failure shows the
        // validator's text.
        EXPECT_EQ(test::SefazTestServer::ValidarSchema(assinado, "nfe_v4.00.xsd"), "");
        // The last argument names the element whose Id the signature refers to. Without a DTD,
        // xmlsec1 has to be told which attribute is the identifier, or it cannot resolve the
        // reference.
        EXPECT_TRUE(test::XmlSecAceita(assinado, "http://www.portalfiscal.inf.br/nfe:infNFe"));
        // The unsigned text is returned, so the goldens hold no signature value.
        return g.xml;
    }
    void Confere(const std::string& golden, const std::string& xml) { EXPECT_EQ(xml, test::GoldenNFe(golden, xml)); }
};

TEST_F(MontarNFeSaida, NormalRegimeWithInstalmentsCarrierAndVolumes) {
    const int nota = Nota(101, 1, "5102");
    Linha(nota, 1, 1, 2, 19.75, 0, 0, 18);         // CST 00
    // 3 x 33.33 is 99.99; less the 0.99 of discount the line is worth 99.00.
    Linha(nota, 2, 2, 3, 33.33, 20, 0, 18, 0.99);  // CST 20: base reduced by 90 %
    Totaliza(nota, 10, 2);
    Sql("update nota_saida set id_transportador=1, transp_modalidade=0, transp_quantidade_volumes=2,"
        " transp_especie='CAIXA', transp_marca='NFE', transp_numero_volumes='1-2', transp_peso_liquido=5.4,"
        " transp_peso_bruto=6.75, transp_placa_numero='ABC1D23', transp_placa_uf='SP' where id_nota_saida=" +
        std::to_string(nota));
    const double total = Valor("select valor_total from nota_saida where id_nota_saida=" + std::to_string(nota));
    Duplicata(nota, 1, "2024-06-13", 50, true);
    Duplicata(nota, 2, "2024-07-13", RoundHalfEven((total - 50) / 2, 2), false);
    // The last instalment takes what the rounded second one leaves, so the three add up to the
    // invoice: a rest of 100.01 cannot be halved in cents, and the two parts then differ by one.
    Duplicata(nota, 3, "2024-08-13", total - 50 - RoundHalfEven((total - 50) / 2, 2), false);
    Confere("nfe-regime-normal.xml", Gera(nota));
}

TEST_F(MontarNFeSaida, SimplesNacionalCarriesItsSentence) {
    // Changed before the line is added, so that the item is computed under this regime as well as
    // the document built under it.
    Sql("update empresas set crt_codigo=1 where emp_001=1");
    const int nota = Nota(102, 1, "5102");
    Sql("update nota_saida set info_complementar='PEDIDO 77' where id_nota_saida=" + std::to_string(nota));
    Linha(nota, 1, 1, 1, 45.9, 0, 102, 0);
    Totaliza(nota);
    Duplicata(nota, 1, "2024-07-13", 45.9, false);
    Confere("nfe-simples-nacional.xml", Gera(nota));
}

TEST_F(MontarNFeSaida, InterstateReturnToANonContributorSharesByTheReferencedYear) {
    // The invoice being returned was ours, authorised in 2017: the destination takes 60 %.
    const std::string chave = "35170611222333000181550010000000501000000509";
    // The key (digits 1706) and the issue date agree on June 2017, the period that decides the
    // shares.
    Sql("insert into nota_saida (id_empresa, id_cliente, numero, serie, cfop, id_situacao, chave_autorizacao,"
        " data_emissao) values (1, 2, 50, 1, '6102', 11, '" + chave + "', '2017-06-20 09:00')");
    const int nota = Nota(103, 2, "6202", 3, 2);
    Linha(nota, 1, 1, 1, 100, 0, 0, 12, 0, "6202");
    Totaliza(nota);
    Sql("insert into nota_saida_doc_referenciado (id_nota_saida, id_empresa, item, tipo_doc, chave_nfe) values (" +
        std::to_string(nota) + ", 1, 1, 'NFE', '" + chave + "')");
    const std::string xml = Gera(nota);
    // On a base of 100.00 the difference between the two states' ICMS is 8.00: 60 % is 4.80 for
    // the destination and 40 % is 3.20 for the origin. Since 2019 the destination takes all of it,
    // so shares chosen by a later date would read 100 %, 8.00 and 0.00. The 2.00 of the poverty
    // fund stands apart from this split.
    EXPECT_NE(xml.find("<pICMSInterPart>60.0000</pICMSInterPart><vFCPUFDest>2.00</vFCPUFDest>"
                       "<vICMSUFDest>4.80</vICMSUFDest><vICMSUFRemet>3.20</vICMSUFRemet>"),
              std::string::npos);
    // The return has no instalments, and its payment group says so with code 90, no payment, and a
    // zero amount.
    EXPECT_NE(xml.find("<tPag>90</tPag><vPag>0.00</vPag>"), std::string::npos);
    Confere("nfe-devolucao-interestadual.xml", xml);
}

TEST_F(MontarNFeSaida, LpgWithCst60PassesOnTheWithheldIcmsAndBahiaAuthorisesItsAuthority) {
    // Company and customer move to the same city in Bahia, so the sale stays inside the state, as
    // its CFOP 5656 requires.
    Sql("update empresas set cid_001=91003 where emp_001=1; update clientes set cid_001=91003, uf='BA' where"
        " emp_001=1 and cli_001=1");
    const int nota = Nota(104, 1, "5656");
    Linha(nota, 1, 3, 2, 110, 60, 0, 0, 0, "5656", "210203001");
    Totaliza(nota);
    Duplicata(nota, 1, "2024-06-13", 220, true);
    const std::string xml = Gera(nota);
    EXPECT_NE(xml.find("<autXML><CNPJ>13937073000156</CNPJ></autXML>"), std::string::npos);
    // CST 60 normally goes in the group ICMS60; ICMSST is the group that passes on ICMS withheld
    // earlier, so the group's name matters here as much as the CST.
    EXPECT_NE(xml.find("<ICMSST><orig>0</orig><CST>60</CST>"), std::string::npos);
    EXPECT_NE(xml.find("<cProdANP>210203001</cProdANP>"), std::string::npos);
    Confere("nfe-combustivel-bahia.xml", xml);
}

// Random invoices of awkward lines (prices and quantities of four decimals, line discounts, freight
// and insurance shared over them): each document is valid, its items add up to its totals and
// vNF is the invoice's total to the cent.
TEST_F(MontarNFeSaida, RandomInvoicesAddUpToTheirTotals) {
    // The seed is fixed, so an invoice that fails comes up again on the next run, and SCOPED_TRACE
    // tells which one it was.
    std::mt19937 sorteio(20261216);
    const double precos[] = {0.1250, 0.0050, 3.3333, 19.75, 0.01, 7.4999};
    const double quantidades[] = {1, 2, 3, 7, 0.5, 1.2345};
    auto sorteia = [&](int n) { return int(sorteio() % unsigned(n)); };
    // Amounts are compared as whole cents, so sums over many items carry no binary fraction and
    // need no tolerance.
    auto centavos = [](const std::string& texto) { return std::llround(std::stod(texto) * 100); };
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE("nota " + std::to_string(k));
        const int nota = Nota(300 + k, 1, "5102");
        const int linhas = 1 + sorteia(8);
        for (int i = 1; i <= linhas; ++i) {
            // The smallest pair, 0.0050 x 0.5, is worth 0.0025 and rounds to zero, so a line may
            // have a quantity and no value.
            const double unit = precos[sorteia(6)], qtd = quantidades[sorteia(6)];
            // About one line in three gets a discount of 0 to 59 % of its gross value, rounded to
            // cents: 30 % of 2 x 19.75 is 11.85.
            const double desconto = sorteia(3) == 0 ? RoundHalfEven(unit * qtd * sorteia(60) / 100.0, 2) : 0;
            Linha(nota, i, 1 + sorteia(2), qtd, unit, sorteia(2) == 0 ? 0 : 20, 0, 18, desconto);
        }
        // The first draw of each pair is 0 or 1 and switches the charge on or off: freight runs up
        // to 19.99 and insurance up to 4.99.
        Totaliza(nota, sorteia(2) * sorteia(2000) / 100.0, sorteia(2) * sorteia(500) / 100.0);
        const double total = Valor("select valor_total from nota_saida where id_nota_saida=" + std::to_string(nota));
        // An invoice made only of tiny lines can total zero, and then it gets no instalment.
        if (total > 0) Duplicata(nota, 1, "2024-06-13", total, true);
        const std::string xml = Gera(nota);

        TDAZaXmlDocument d;
        d.LoadFromXml(xml);
        const TDAZaXmlNode inf = d.Root().Child("infNFe");
        const TDAZaXmlNode tot = inf.Child("total").Child("ICMSTot");
        for (const char* campo : {"vProd", "vDesc", "vFrete", "vSeg", "vOutro"}) {
            long long soma = 0;
            for (const TDAZaXmlNode& det : inf.Children("det")) {
                // An item may lack a field, such as the discount on a line that has none; it then
                // counts as zero.
                const TDAZaXmlNode v = det.Child("prod").Child(campo);
                if (v) soma += centavos(v.Content());
            }
            EXPECT_EQ(soma, centavos(tot.Child(campo).Content())) << campo << "\n" << xml;
        }
        for (const auto& [imposto, campo] : {std::pair{"ICMS", "vBC"}, std::pair{"ICMS", "vICMS"},
                                             std::pair{"PIS", "vPIS"}, std::pair{"COFINS", "vCOFINS"}}) {
            long long soma = 0;
            // The group below each tax is named after its CST, ICMS00 or ICMS20 for these lines,
            // so the children are walked instead of asking for a group by name.
            for (const TDAZaXmlNode& det : inf.Children("det"))
                for (const TDAZaXmlNode& grupo : det.Child("imposto").Child(imposto).Children())
                    if (const TDAZaXmlNode v = grupo.Child(campo)) soma += centavos(v.Content());
            EXPECT_EQ(soma, centavos(tot.Child(campo).Content())) << campo << "\n" << xml;
        }
        const long long vNF = centavos(tot.Child("vNF").Content());
        EXPECT_EQ(vNF, std::llround(total * 100));
        // The total is rebuilt from its parts in cents: goods of 50.00 less 5.00 of discount plus
        // 10.00 of freight must give exactly 55.00.
        EXPECT_EQ(vNF, centavos(tot.Child("vProd").Content()) - centavos(tot.Child("vDesc").Content()) +
                           centavos(tot.Child("vST").Content()) + centavos(tot.Child("vFrete").Content()) +
                           centavos(tot.Child("vSeg").Content()) + centavos(tot.Child("vOutro").Content()) +
                           centavos(tot.Child("vIPI").Content()));
    }
}

TEST_F(MontarNFeSaida, BadDataIsRefusedWithItsTextAndNothingIsWritten) {
    struct {
        int cliente, material, pis;
        std::string esperado;
    } casos[] = {
        {3, 1, 1,
         "Dados de endereço do cliente inválidos ou insuficientes:\r\n- Logradouro não informado\r\n- Número não"
         " informado\r\n- Bairro não informado\r\n- Código IBGE do municio não informado\r\n- Município não"
         " informado\r\n- Estado não informado\r\n- Código Ibge inválido"},
        {1, 4, 1, "Origem do Produto não cadastrado [12]."},
        {1, 1, 88, "PIS CST do Produto não cadastrado [88]."},
    };
    int numero = 200;
    for (const auto& c : casos) {
        const int nota = Nota(++numero, c.cliente, "5102");
        Linha(nota, 1, c.material, 1, 10, 0, 0, 18);
        // Linha always stores PIS code 1, so the code of the case is written over it afterwards.
        Sql("update nota_saida_item set cst_pis=" + std::to_string(c.pis) + " where id_nota_saida=" +
            std::to_string(nota));
        Totaliza(nota);
        // A new builder for each case, so nothing of a refused invoice carries over to the next.
        TGerarNFe g(amb->cfg);
        try {
            g.Autorizar(opNfeImprimir, nota, 1);
            ADD_FAILURE() << c.esperado;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.esperado);
        }
        // The refusal must come before anything is stored: the invoice has neither a key code nor
        // an XML.
        EXPECT_EQ(Inteiro("select cnumero from nota_saida where id_nota_saida=" + std::to_string(nota)), 0);
        EXPECT_EQ(Texto("select coalesce(xml, '') from nota_saida where id_nota_saida=" + std::to_string(nota)), "");
    }
    // A company without a tax regime.
    Sql("update empresas set crt_codigo=null where emp_001=1");
    // The regime is already null when this line is computed and stored. Both happen outside the
    // try, so the expected refusal has to come from Autorizar.
    const int nota = Nota(++numero, 1, "5102");
    Linha(nota, 1, 1, 1, 10, 0, 0, 18);
    TGerarNFe g(amb->cfg);
    try {
        g.Autorizar(opNfeImprimir, nota, 1);
        ADD_FAILURE() << "sem regime";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Regime tributário (CRT) da empresa não informado.");
    }
}

}  // namespace
}  // namespace vantre
