// The tax calculation of an invoice line on the four-decimal fixed point: the rounding of halves
// to even at every step the authority's totals depend on, the reduced base of code 20, the
// minimum cent of a tiny tax, and the line total and discount percentage.

#include "invoices/CalculoItemNotaSaida.h"

#include <gtest/gtest.h>

namespace vantre {
namespace {

TValorFixo F(double v) { return TValorFixo::De(v); }

TEST(ValorFixo, RoundsHalvesToEvenOnTheDecimalValue) {
    EXPECT_EQ(F(0.00625).Bruto(), 62);   // a half: to the even ten-thousandth
    EXPECT_EQ(F(0.00635).Bruto(), 64);
    EXPECT_EQ(F(19.5).Bruto(), 195000);
    EXPECT_EQ(F(-0.00625).Bruto(), -62);
    EXPECT_EQ(F(0.045).Centavos().Bruto(), 400);
    EXPECT_EQ(F(0.055).Centavos().Bruto(), 600);
    EXPECT_EQ(F(0.5999).Centavos().Bruto(), 6000);
    EXPECT_EQ((F(1.25) * F(0.5)).Bruto(), 6250);
    EXPECT_EQ((F(10) / F(3)).Bruto(), 33333);
    EXPECT_EQ((F(1) / F(0)).Bruto(), 0);
    EXPECT_DOUBLE_EQ(F(3.333).AsDouble(), 3.333);
}

struct CasoICMS {
    const char* cst;
    double aliq, valor, reducao, icms, base_reduzida;
};

TEST(CalcularICMS, TaxesOnlyItsCodesAndRoundsToTheCentHalfToEven) {
    const CasoICMS casos[] = {
        {"00", 18, 19.50, 0, 3.51, -1},
        {"00", 18, 0.25, 0, 0.04, -1},        // 0.045 -> 0.04
        {"20", 18, 100.00, 90, 1.80, 10.00},
        {"20", 18, 33.33, 90, 0.60, 3.333},   // base 3.333, value 0.5999
        {"101", 1.25, 0.50, 0, 0.01, -1},     // 0.00625 -> 0.0062, below a cent: 0.01
        {"90", 0, 50.00, 0, 0.00, 50.00},
        {"00", 0, 50.00, 0, 0.00, -1},
        {"102", 18, 100.00, 0, 0.00, -1},
        {"40", 18, 100.00, 0, 0.00, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cst) + " " + std::to_string(c.valor));
        TValorFixo valor = F(99), base = F(-1);
        CalcularICMS(c.cst, F(c.aliq), F(c.valor), F(c.reducao), valor, &base);
        EXPECT_DOUBLE_EQ(valor.AsDouble(), c.icms);
        EXPECT_DOUBLE_EQ(base.AsDouble(), c.base_reduzida);
    }
}

TEST(CalcularPISCOFINS, TheBaseIsTheValueAndTheCodeDoesNotMatter) {
    struct {
        const char* cst;
        double aliq, valor, resultado;
    } casos[] = {{"01", 1.65, 100.00, 1.65}, {"49", 1.65, 10.00, 0.16}, {"99", 7.6, 10.00, 0.76}, {"07", 0, 10, 0}};
    for (const auto& c : casos) {
        TValorFixo base, valor, baseC, valorC;
        CalcularPIS(c.cst, F(c.aliq), F(c.valor), base, valor);
        CalcularCOFINS(c.cst, F(c.aliq), F(c.valor), baseC, valorC);
        EXPECT_DOUBLE_EQ(valor.AsDouble(), c.resultado) << c.cst;
        EXPECT_DOUBLE_EQ(base.AsDouble(), c.valor);
        EXPECT_EQ(valor, valorC);
        EXPECT_EQ(base, baseC);
    }
}

ItemNotaSaida Linha(double qtd, double unit, double desconto, double despesas) {
    ItemNotaSaida l;
    l.quantidade = qtd, l.valor_unitario = unit, l.valor_desconto = desconto, l.valor_despesas = despesas;
    return l;
}

TEST(CalcularItemNotaSaida, TotalAndDiscountPercentage) {
    struct {
        double qtd, unit, desconto, despesas, total, perc;
    } casos[] = {{2, 10, 1, 0, 19, 5}, {2, 10, 0, 0.5, 20.5, 0}, {0, 10, 0, 0, 0, 100}, {3, 0, 0, 0, 0, 100}};
    for (const auto& c : casos) {
        auto l = Linha(c.qtd, c.unit, c.desconto, c.despesas);
        ContextoItemNotaSaida ctx;
        CalcularItemNotaSaida(l, ctx);
        EXPECT_DOUBLE_EQ(l.valor_total, c.total);
        EXPECT_DOUBLE_EQ(l.valor_desconto_perc, c.perc);
        EXPECT_DOUBLE_EQ(l.valor_subtotal, c.qtd * c.unit);
    }
}

TEST(CalcularItemNotaSaida, TaxesOfTheNormalRegime) {
    ContextoItemNotaSaida normal{3, {}};
    // CST 00 at 18 % of 19.50, PIS 1.65 % and COFINS 7.6 %.
    auto l = Linha(1, 19.5, 0, 0);
    l.cst = 0, l.icms_aliq = 18, l.pis_aliq = 1.65, l.cofins_aliq = 7.6;
    CalcularItemNotaSaida(l, normal);
    EXPECT_DOUBLE_EQ(l.valor_icms, 3.51);
    EXPECT_DOUBLE_EQ(l.valor_base_icms, 19.5);
    EXPECT_DOUBLE_EQ(l.valor_pis, 0.32);   // 0.32175
    EXPECT_DOUBLE_EQ(l.valor_cofins, 1.48);  // 1.482
    EXPECT_DOUBLE_EQ(l.valor_base_pis_cofins, 19.5);
    EXPECT_DOUBLE_EQ(l.icms_aliq_reducao, 0);

    // CST 20: the reduction becomes 90 whatever was typed; the base is the reduced one.
    auto r = Linha(1, 33.33, 0, 0);
    r.cst = 20, r.icms_aliq = 18, r.icms_aliq_reducao = 50;
    CalcularItemNotaSaida(r, normal);
    EXPECT_DOUBLE_EQ(r.icms_aliq_reducao, 90);
    EXPECT_DOUBLE_EQ(r.valor_base_icms, 3.333);  // the write stores 3.33
    EXPECT_DOUBLE_EQ(r.valor_icms, 0.60);

    // CST 90 at 0 %: base = total; CST 00 at 0 %: base 0.
    auto n = Linha(2, 25, 0, 0);
    n.cst = 90;
    CalcularItemNotaSaida(n, normal);
    EXPECT_DOUBLE_EQ(n.valor_base_icms, 50);
    EXPECT_DOUBLE_EQ(n.valor_icms, 0);
    n.cst = 0;
    CalcularItemNotaSaida(n, normal);
    EXPECT_DOUBLE_EQ(n.valor_base_icms, 0);
}

TEST(CalcularItemNotaSaida, SimplesNacionalCfop1917AndCalculationOff) {
    ContextoItemNotaSaida simples{1, {}};
    auto l = Linha(1, 0.5, 0, 0);
    l.csosn = 101, l.cst = 20, l.icms_aliq = 1.25;
    CalcularItemNotaSaida(l, simples);
    EXPECT_EQ(CodigoICMSItem(l, 1), "101");
    EXPECT_DOUBLE_EQ(l.valor_icms, 0.01);
    EXPECT_DOUBLE_EQ(l.icms_aliq_reducao, 0);  // the CST is not the code in this regime

    auto c = Linha(1, 100, 0, 0);
    c.cst = 0, c.icms_aliq = 18, c.cfop = "1917";
    ContextoItemNotaSaida normal{3, {}};
    CalcularItemNotaSaida(c, normal);
    EXPECT_TRUE(CfopSemICMS("2917"));
    EXPECT_DOUBLE_EQ(c.valor_icms, 0);
    EXPECT_DOUBLE_EQ(c.valor_base_icms, 0);

    // Without automatic calculation the typed taxes stay, but code 20 still sets the reduction.
    auto m = Linha(1, 100, 0, 0);
    m.cst = 20, m.efetuar_calculos = false, m.valor_icms = 7.77, m.icms_aliq = 18;
    CalcularItemNotaSaida(m, normal);
    EXPECT_DOUBLE_EQ(m.valor_icms, 7.77);
    EXPECT_DOUBLE_EQ(m.icms_aliq_reducao, 90);
    LimpaTributos(m);
    EXPECT_DOUBLE_EQ(m.valor_icms + m.icms_aliq + m.icms_aliq_reducao, 0);
}

}  // namespace
}  // namespace vantre
