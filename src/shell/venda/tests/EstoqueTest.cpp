/*
 * Moves stock through MovimentaEstoque and MovimentaEstoqueLote, then reads the stored rows back
 * with SQL. A movement leaves a row with a positive quantity and a type letter, and shifts a
 * balance per sector, down for exits and up for entries; entries can also change cost, price and
 * margin. Products, recipes and company 71 are used here without being inserted, so the fixture
 * must have them ready. Balances add up from call to call within a test, so the order of calls is
 * part of the expected numbers.
 */
#include <gtest/gtest.h>

#include "VendasTeste.h"
#include "shell/db/Transacao.h"
#include "shell/venda/uEstoque.h"

namespace vantre::test {
namespace {

// Shortens the long argument list for exits; the tests of entries call MovimentaEstoque directly
// because they vary cost, price, user and date.
class EstoqueTest : public VendasTeste {
protected:
    // A sale exit: no supplier, cost or price, no update, no combo.
    void Saida(int id, double qtd, bool composicao, bool combo, int setor, int venda = 0) {
        // The sale item is 1 when a sale is given and 0 otherwise, so sale 40 gives 40 and 1 in
        // the ingredient rows. User 0 and the date 1.0 do not reach the rows as such: the first
        // test finds user 71 and 2026-12-15 19:30:00 there. The lower-case "s" is stored as "S".
        MovimentaEstoque(id, "s", "VENDA", qtd, 0, venda, venda ? 1 : 0, "m", composicao, 0, 0, 0, TDateTime(1.0),
                         false, combo, setor, 0);
    }
};

TEST_F(EstoqueTest, SaidaDeProdutoComReceitaMoveCadaIngredienteNoSeuSetor) {
    // Two units of product 1 under sale 40, with the recipe switched on.
    Saida(1, 2, true, false, 1, 40);
    // The product leaves its sector; each ingredient leaves its own sector 5; first movements
    // create the balances.
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_material where id_empresa=71 and id_material=1 and id_setor=1"), -2);
    // The recipe takes 0.2 of ingredient 10 and 1 of ingredient 11 per unit, so 2 units take 0.4
    // and 2.
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_composicao where id_empresa=71 and id_composicao=10 and id_setor=5"), -0.4);
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_composicao where id_empresa=71 and id_composicao=11 and id_setor=5"), -2);
    // The cast to float8 drops the trailing zeros of a numeric column, which would otherwise break
    // the text comparison. The order by inside string_agg is needed because SQL promises no row
    // order without it.
    EXPECT_EQ(Texto("select string_agg(concat_ws('|', id_composicao, quantidade::float8, tipo_movimento, id_setor, id_venda, "
                    "id_vendaitem, valor_custo::float8, id_usuario, data), ';' order by id_composicao) "
                    "from movimento_estoque_composicao where id_empresa=71"),
              "10|0.4|S|5|40|1|0|71|2026-12-15 19:30:00;11|2|S|5|40|1|0|71|2026-12-15 19:30:00");
    EXPECT_EQ(Texto("select concat_ws('|', quantidade::float8, tipo_movimento, id_setor, valor_custo::float8, id_usuario) "
                    "from movimentoestoque where id_empresa=71"),
              "2|S|1|0|71");

    // A second exit adds to the existing balances.
    Saida(1, 1, true, false, 1);
    // The balances carry on from the first exit: -2 - 1 = -3 here, and -0.4 - 0.2 = -0.6 for
    // ingredient 10.
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_material where id_empresa=71 and id_material=1 and id_setor=1"), -3);
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_composicao where id_empresa=71 and id_composicao=10 and id_setor=5"), -0.6);
}

TEST_F(EstoqueTest, ComboMoveSuasPartesENaoASiMesmo) {
    // Combo 3 holds one unit of product 1 and two of product 2, so 3 combos move 3 and 6. The
    // parts leave the sector passed in the call.
    Saida(3, 3, true, true, 5);
    EXPECT_EQ(Texto("select string_agg(concat_ws('|', id_material, quantidade::float8, id_setor), ';' order by id_material) "
                    "from movimentoestoque where id_empresa=71"),
              "1|3|5;2|6|5");
    // Counting rows, not reading a quantity, tells "no balance was created" apart from a balance
    // of 0.
    EXPECT_EQ(Inteiro("select count(*) from setor_estoque_material where id_empresa=71 and id_material=3"), 0);
    // The recipe of a part comes along: 0.2 kg per burger, 3 burgers.
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_composicao where id_empresa=71 and id_composicao=10 and id_setor=5"), -0.6);
}

TEST_F(EstoqueTest, EntradaDeProdutoAtualizaCustoPrecoEMargemSoForaDeVenda) {
    // The margin is a markup on cost: (10 - 8) / 8 x 100 = 25. With sale 12 the entry still writes
    // cost and price, but the margin keeps the 33.3333 set before the call.
    struct Caso {
        int venda;
        double margem;
    } casos[] = {{0, 25}, {12, 33.3333}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.venda);
        // Puts the columns back before each case; otherwise the second case would find the cost
        // and price of the first and prove nothing.
        Sql("update materiais set mat_008=0, mat_012=0, mat_006=0, mat_018=33.3333 where emp_001=71 and mat_001=4");
        MovimentaEstoque(4, "e", "COMPRA", 10, 72, c.venda, 0, "M", false, 9, 8, 10, TDateTime(1.0), true, false, 0, 0);
        EXPECT_DOUBLE_EQ(Valor("select mat_012 from materiais where emp_001=71 and mat_001=4"), 8);
        EXPECT_DOUBLE_EQ(Valor("select mat_008 from materiais where emp_001=71 and mat_001=4"), 10);
        EXPECT_DOUBLE_EQ(Valor("select mat_018 from materiais where emp_001=71 and mat_001=4"), c.margem);
    }
    // Sector 0 and the supplier are NULL in the row, but the balance of sector 0 moved.
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_empresa=71 and id_setor is null and "
                      "id_fornecedor=9 and id_usuario=72 and tipo_movimento='E'"),
              2);
    // Both cases entered 10 units into sector 0, hence 20.
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_material where id_empresa=71 and id_material=4 and id_setor=0"), 20);
    // Without the price update only the cost changes.
    MovimentaEstoque(4, "E", "", 1, 0, 0, 0, "M", false, 0, 9, 50, EncodeDateTime(2026, 1, 2, 3, 4, 5), false, false, 1, 0);
    // The price of 50 in the call is ignored because the update flag is false, so 10 from the loop
    // remains.
    EXPECT_DOUBLE_EQ(Valor("select mat_008 from materiais where emp_001=71 and mat_001=4"), 10);
    // Recomputed from the new cost and the old price: (10 - 9) / 9 x 100 = 11.11.
    EXPECT_DOUBLE_EQ(Valor("select mat_018 from materiais where emp_001=71 and mat_001=4"), 11.11);
    // A real date is stored as given, unlike the 1.0 of the other calls. Cost 9 singles out this
    // last movement, since the earlier ones cost 8.
    EXPECT_EQ(Texto("select max(data)::text from movimentoestoque where id_empresa=71 and valor_custo=9"), "2026-01-02 03:04:05");
}

TEST_F(EstoqueTest, EntradaDeIngredienteConsideraRendimentoERecalculaProdutos) {
    // With the yield considered, ingredient 10 costs 10 / 0.8 = 12.5; without it, the 10 of the
    // entry. The order of the cases matters below: the second one leaves ingredient 10 at 10, and
    // had it stayed at 12.5 the burger would cost 2.5 + 10 = 12.5 instead of 12.
    struct Caso {
        bool rendimento;
        int ingrediente;
        double custo;
    } casos[] = {{true, 10, 12.5}, {false, 10, 10}, {true, 11, 10} /* yield 0 counts as 100 % */};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ingrediente);
        // Ingredient costs follow an entry under a setting of the company, so both flags are
        // written before the call that depends on them.
        Sql(std::string("update empresas set b_atualiza_custo_material_composicao=true, "
                        "b_considera_rendimento_entrada_composicao=") +
            (c.rendimento ? "true" : "false") + " where emp_001=71");
        MovimentaEstoque(c.ingrediente, "E", "", 1, 0, 0, 0, "C", false, 0, 10, 0, TDateTime(1.0), false, false, 5, 0);
        EXPECT_DOUBLE_EQ(Valor("select valor_custo from composicao where id_empresa=71 and id_composicao=" +
                               std::to_string(c.ingrediente)),
                         c.custo);
    }
    // The burger's recipe: 0.2 x 10 (meat) + 1 x 10 (bread) = 12; price 20 gives margin 66.6667.
    EXPECT_DOUBLE_EQ(CustoComposicaoProduto(1), 12);
    EXPECT_DOUBLE_EQ(Valor("select mat_006 from materiais where emp_001=71 and mat_001=1"), 12);
    // (20 - 12) / 12 x 100 has no exact decimal form; the expected value is the one rounded to
    // four places.
    EXPECT_NEAR(Valor("select mat_018 from materiais where emp_001=71 and mat_001=1"), 66.6667, 1e-9);
    // A product without costed ingredients gives 0 and does not throw.
    EXPECT_DOUBLE_EQ(CustoComposicaoProduto(2), 0);
}

TEST_F(EstoqueTest, FalhaNoMeioNaoDeixaMovimentoPelaMetade) {
    // An ingredient whose sector balance cannot take the quantity fails the whole movement.
    Sql("insert into setor_estoque_composicao values (11, 5, 71, 99999999999)");
    // It has to be an entry: adding 1 to 99999999999 overflows the balance, whereas an exit would
    // subtract and fit.
    EXPECT_THROW(MovimentaEstoque(1, "E", "", 1, 0, 0, 0, "M", true, 0, 0, 0, TDateTime(1.0), false, false, 1, 0),
                 Exception);
    // No row may remain, neither the product's own nor one of an ingredient handled before the
    // failure.
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_empresa=71"), 0);
    EXPECT_EQ(Inteiro("select count(*) from movimento_estoque_composicao where id_empresa=71"), 0);
}

// A batch of plain movements (the stock adjustment's and transfer's) ends where the same movements
// one by one would: movement rows in order, balances, margins of the products entered, the costs
// and margins that an ingredient entry recomputes.
TEST_F(EstoqueTest, UmLoteTerminaOndeOsMesmosMovimentosUmAUmTerminariam) {
    // A margin of 1 on each product makes a recomputed margin stand out, and the company flag lets
    // the ingredient entry change costs.
    Sql("update materiais set mat_018 = 1 where emp_001 = 71;"
        "update empresas set b_atualiza_custo_material_composicao = true where emp_001 = 71");
    // One fixed date for both runs, as the date is part of the compared text.
    const TDateTime data = EncodeDateTime(2026, 12, 16, 14, 30, 15);
    // Each line is item, type, quantity, sector and target sector. Items repeat on purpose:
    // product 1 must end with 2 - 0.5 = 1.5 in sector 1 and 0.5 in sector 2, which a batch that
    // took just one line per item would miss.
    const std::vector<std::pair<std::string, std::vector<LinhaMovimentoEstoque>>> lotes = {
        {"M", {{1, "E", 2, 1, 0}, {1, "S", 0.5, 1, 2}, {1, "E", 0.5, 2, 0}, {4, "e", 3, 0, 0}, {2, "S", 1.25, 5, 0}}},
        {"C", {{10, "E", 1.5, 5, 0}, {11, "S", 2, 5, 3}, {11, "E", 2, 3, 0}}}};
    // Turns the tables a movement can touch into one comparable text. Movement rows are sorted by
    // their generated id, so their order counts, but the id itself is left out because a
    // PostgreSQL sequence does not step back on rollback and the second run gets other numbers.
    auto estado = [&] {
        return Texto("select concat_ws(' / ',"
                     " (select string_agg(concat_ws('|', id_material, quantidade::float8, tipo_movimento, id_setor,"
                     " id_setor_destino, id_usuario, observacao, data, valor_custo::float8, valor_venda::float8), ';'"
                     " order by id_movimentoestoque) from movimentoestoque where id_empresa = 71),"
                     " (select string_agg(concat_ws('|', id_composicao, quantidade::float8, tipo_movimento, id_setor,"
                     " id_setor_destino, id_usuario, observacao, data), ';' order by id_movimento_estoque_composicao)"
                     " from movimento_estoque_composicao where id_empresa = 71),"
                     " (select string_agg(concat_ws('|', id_material, id_setor, quantidade::float8), ';' order by"
                     " id_material, id_setor) from setor_estoque_material where id_empresa = 71),"
                     " (select string_agg(concat_ws('|', id_composicao, id_setor, quantidade::float8), ';' order by"
                     " id_composicao, id_setor) from setor_estoque_composicao where id_empresa = 71),"
                     " (select string_agg(concat_ws('|', mat_001, mat_006::float8, mat_008::float8, mat_012::float8,"
                     " mat_018::float8), ';' order by mat_001) from materiais where emp_001 = 71),"
                     " (select string_agg(concat_ws('|', id_composicao, valor_custo::float8), ';' order by"
                     " id_composicao) from composicao where id_empresa = 71))");
    };
    const std::string antes = estado();
    std::string um_a_um, em_lote;
    {
        // No commit is called in this block, and the comparison relies on that: the second run
        // must start from the same balances as the first. For the same reason the state is read
        // before the block ends.
        TTransacao t;
        for (const auto& [tipo, linhas] : lotes)
            for (const auto& l : linhas)
                MovimentaEstoque(l.id_item, l.tipo_movimento, "", l.quantidade, 72, 0, 0, tipo, false, 0, 0, 0, data,
                                 false, false, l.id_setor, l.id_setor_destino);
        um_a_um = estado();
    }
    {
        TTransacao t;
        for (const auto& [tipo, linhas] : lotes) MovimentaEstoqueLote(linhas, tipo, "", 72, data);
        em_lote = estado();
    }
    EXPECT_EQ(em_lote, um_a_um);
    // Guards against a false match in which neither run changed anything.
    EXPECT_NE(um_a_um, antes);
}

}  // namespace
}  // namespace vantre::test
