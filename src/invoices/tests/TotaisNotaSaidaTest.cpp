// Freight and insurance spread over an invoice's active lines so that the lines add up to the
// header to the cent, the header totals summed from the lines, and the child rows renumbered in
// one transaction.

#include "invoices/TotaisNotaSaida.h"

#include <gtest/gtest.h>

#include "NotaSaidaTeste.h"
#include "base/Exception.h"
#include "base/Rounding.h"

namespace vantre {
namespace {

ItemNotaSaida L(int item, double total, double peso = 0, double qtd = 1, int situacao = 4) {
    ItemNotaSaida l;
    l.item = item, l.valor_total = total, l.peso_unitario_bruto = peso, l.quantidade = qtd, l.id_situacao = situacao;
    l.valor_unitario = total / qtd;
    return l;
}

TEST(RateiaFreteSeguro, SharesAddUpToTheHeader) {
    struct Caso {
        const char* nome;
        std::vector<ItemNotaSaida> linhas;
        double F, S, P;
        std::vector<double> frete, seguro;
    } casos[] = {
        {"by value", {L(1, 60), L(2, 40)}, 10, 0, 100, {6.00, 4.00}, {0, 0}},
        {"by weight", {L(1, 10, 1.5, 2), L(2, 90, 1)}, 10, 0, 100, {7.50, 2.50}, {0, 0}},
        // 5.00 + 4.00 by value (a discount of 10.00 on line 2), the missing 1.00 to line 1
        {"insurance", {L(1, 50), L(2, 40)}, 0, 10, 100, {0, 0}, {6.00, 4.00}},
        {"thirds", {L(1, 10), L(2, 10), L(3, 10)}, 10, 10, 30, {3.34, 3.33, 3.33}, {3.34, 3.33, 3.33}},
        // an inactive line takes nothing, and the remainder goes to the first active one
        {"inactive first", {L(1, 50, 0, 1, 0), L(2, 10), L(3, 20)}, 10, 1, 30, {0, 3.33, 6.67}, {0, 0.33, 0.67}},
        {"no products value", {L(1, 0), L(2, 0)}, 1, 1, 0, {1, 0}, {1, 0}},
        // 0.00 + 0.01 x 3 are a cent above 0.02: it comes off the second line, the first has none
        {"first line too small for the excess", {L(1, 0.01), L(2, 10), L(3, 10), L(4, 10)}, 0.02, 0.02, 30.01,
         {0, 0, 0.01, 0.01}, {0, 0, 0.01, 0.01}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_TRUE(RateiaFreteSeguro(c.linhas, c.F, c.S, c.P));
        for (size_t i = 0; i < c.linhas.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.linhas[i].valor_frete, c.frete[i]) << i;
            EXPECT_DOUBLE_EQ(c.linhas[i].valor_seguro, c.seguro[i]) << i;
        }
    }
    std::vector<ItemNotaSaida> nenhuma = {L(1, 10, 0, 1, 0)};
    EXPECT_FALSE(RateiaFreteSeguro(nenhuma, 10, 10, 10));
    EXPECT_DOUBLE_EQ(nenhuma[0].valor_frete, 0);
}

class TotaisNotaSaidaBanco : public test::NotaSaidaTeste {
protected:
    int nota = 0;
    void SetUp() override {
        NotaSaidaTeste::SetUp();
        nota = NovaNota(1);
    }
    void Linha(int item, double qtd, double unit, double desconto, double icms, int situacao = 4) {
        ItemNotaSaida l;
        l.id_nota_saida = nota, l.id_empresa = 1, l.item = item, l.quantidade = qtd, l.valor_unitario = unit;
        l.valor_desconto = desconto, l.valor_total = qtd * unit - desconto, l.valor_icms = icms;
        l.valor_base_icms = l.valor_total, l.id_situacao = situacao, l.valor_pis = 0.165;  // rounded on the write
        GravarItemNotaSaida(l);
    }
};

TEST_F(TotaisNotaSaidaBanco, TheHeaderTotalsAreTheLinesPlusFreightAndInsurance) {
    Linha(1, 1, 10, 0, 1.80);
    Linha(2, 1, 10, 0, 1.80);
    Linha(3, 1, 10, 0, 1.80);
    EXPECT_DOUBLE_EQ(Valor("select valor_pis from nota_saida_item where item=1"), 0.16);  // half to even
    TotaisNotaSaida t;
    t.valor_frete = 10, t.valor_seguro = 1, t.valor_produtos = 30;
    AtualizaTotalNota(1, nota, t);
    EXPECT_DOUBLE_EQ(Valor("select valor_frete from nota_saida_item where item=1"), 3.34);
    EXPECT_DOUBLE_EQ(Valor("select sum(valor_frete) from nota_saida_item"), 10);
    EXPECT_DOUBLE_EQ(Valor("select sum(valor_seguro) from nota_saida_item"), 1);
    EXPECT_DOUBLE_EQ(t.valor_produtos, 30);
    EXPECT_DOUBLE_EQ(t.valor_icms, 5.40);
    EXPECT_DOUBLE_EQ(t.valor_pis, 0.48);
    EXPECT_DOUBLE_EQ(t.valor_total, 41);
    GravarTotaisNotaSaida(1, nota, t);
    EXPECT_DOUBLE_EQ(Valor("select valor_total from nota_saida"), 41);

    // Without active lines nothing is spread: the total is freight plus insurance.
    Sql("delete from nota_saida_item");
    TotaisNotaSaida v;
    v.valor_frete = 10, v.valor_seguro = 2, v.valor_produtos = 30;
    AtualizaTotalNota(1, nota, v);
    EXPECT_DOUBLE_EQ(v.valor_produtos, 0);
    EXPECT_DOUBLE_EQ(v.valor_total, 12);
}

// Lines whose products do not round exactly: the header is the sum of the rounded lines, so the
// invoice's items add up to its totals (two lines of 1 x 0.1250 are 0.12 + 0.12, not 0.25).
TEST(SomaTotaisNotaSaida, TheHeaderIsTheSumOfTheRoundedLines) {
    struct Caso {
        const char* nome;
        int linhas;
        double quantidade, unitario, desconto;
        double produtos, total;
    } casos[] = {
        {"2 x 0.1250", 2, 1, 0.1250, 0, 0.24, 0.24},
        {"7 x 0.0050", 7, 1, 0.0050, 0, 0, 0},
        {"3 x 3.3333", 3, 1, 3.3333, 0, 9.99, 9.99},
        {"5 x 3 x 0.1250 less 0.01", 5, 3, 0.1250, 0.01, 1.85, 1.80},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<ItemNotaSaida> linhas;
        ContextoItemNotaSaida contexto;
        for (int i = 0; i < c.linhas; ++i) {
            ItemNotaSaida l;
            l.item = i + 1, l.quantidade = c.quantidade, l.valor_unitario = c.unitario, l.valor_desconto = c.desconto;
            CalcularItemNotaSaida(l, contexto);
            linhas.push_back(l);
        }
        TotaisNotaSaida t;
        SomaTotaisNotaSaida(linhas, t);
        double itens = 0;
        for (const ItemNotaSaida& l : linhas)
            itens += ValorProdutosLinha(l.valor_total, l.valor_desconto, l.valor_despesas);
        EXPECT_DOUBLE_EQ(t.valor_produtos, c.produtos);
        EXPECT_DOUBLE_EQ(t.valor_produtos, RoundHalfEven(itens, 2));
        EXPECT_DOUBLE_EQ(t.valor_total, c.total);
        EXPECT_DOUBLE_EQ(t.valor_desconto, RoundHalfEven(c.linhas * c.desconto, 2));
    }
}

TEST_F(TotaisNotaSaidaBanco, RenumberingKeepsTheOrderAndAFailureLeavesNothingShifted) {
    Linha(1, 1, 1, 0, 0);
    Linha(2, 1, 2, 0, 0);
    Linha(3, 1, 3, 0, 0);
    Sql("delete from nota_saida_item where item=2");
    ReordenaItensNf("nota_saida_item", 1, nota);
    EXPECT_EQ(Texto("select string_agg(item || ':' || valor_unitario::float8, ',' order by item) from nota_saida_item"),
              "1:1,2:3");
    EXPECT_THROW(ReordenaItensNf("nota_saida; drop table x", 1, nota), Exception);

    // A statement that fails midway undoes the shift too.
    Sql("create or replace function falha_item() returns trigger language plpgsql as $$ begin"
        " if new.item = 2 then raise exception 'falha'; end if; return new; end $$;"
        " create trigger falha_item before update on nota_saida_item for each row when (new.item < 10000)"
        " execute function falha_item()");
    Linha(4, 1, 4, 0, 0);
    Sql("delete from nota_saida_item where item=1");
    EXPECT_ANY_THROW(ReordenaItensNf("nota_saida_item", 1, nota));
    Sql("drop trigger falha_item on nota_saida_item");
    EXPECT_EQ(Texto("select string_agg(item::text, ',' order by item) from nota_saida_item"), "2,4");
}

}  // namespace
}  // namespace vantre
