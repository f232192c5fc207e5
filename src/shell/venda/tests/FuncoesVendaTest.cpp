/*
 * Calls the database's own sales functions through select, to pin down their totals, cash balance
 * and situation names, and separately checks the C++ mapping between sale types, their one-letter
 * codes and their display texts. The SQL tests insert their rows first and then compare both the
 * value returned and, for the sale total, the value stored.
 */
#include <gtest/gtest.h>

#include "VendasTeste.h"
#include "shell/venda/uVenda.h"

namespace vantre::test {
namespace {

using FuncoesVendaTest = VendasTeste;

TEST_F(FuncoesVendaTest, TotalDaVendaContaSoAsLinhasAtivasEFicaGravado) {
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (5, 71, 'M', 8, 999);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values"
        " (71, 5, 1, 1, 2, 10, 20, 4), (71, 5, 2, 2, 1, 6, 6, 2), (71, 5, 3, 2, 3, 6, 18.35, 4)");
    EXPECT_DOUBLE_EQ(Valor("select fn_calcula_total_venda(5, 71)"), 38.35);
    EXPECT_DOUBLE_EQ(Valor("select ven_009 from venda where emp_001=71 and ven_001=5"), 38.35);
    EXPECT_DOUBLE_EQ(Valor("select VLR from fn_total_itens_venda(5, 71)"), 38.35);
    // A sale without active lines totals 0; another company's sale of the same id is not touched.
    Sql("update vendaitem set sit_001=2 where emp_001=71 and ven_001=5");
    EXPECT_DOUBLE_EQ(Valor("select fn_calcula_total_venda(5, 71)"), 0);
    EXPECT_DOUBLE_EQ(Valor("select ven_009 from venda where emp_001=71 and ven_001=5"), 0);
    EXPECT_DOUBLE_EQ(Valor("select vlr from fn_total_itens_venda(5, 72)"), 0);
}

TEST_F(FuncoesVendaTest, SaldoDoCaixaESituacoes) {
    Sql("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor) values"
        " (1, 71, 1, 'E', 100), (1, 71, 2, 'E', 35.5), (1, 71, 3, 'S', 20), (2, 71, 1, 'E', 7)");
    // Entries less exits: 100 + 35.5 - 20 = 115.5. The 7 belongs to cash register 2 and stays out.
    EXPECT_DOUBLE_EQ(Valor("select fn_saldo_caixa(1, 71)"), 115.5);
    // Without any item the function gives 0, not NULL.
    EXPECT_DOUBLE_EQ(Valor("select fn_saldo_caixa(3, 71)"), 0);
    EXPECT_EQ(Texto("select cast(fn_situacoes(21) as varchar(100))"), "AGUARDANDO FECHAMENTO");
    EXPECT_EQ(Texto("select fn_situacoes(4) || '/' || fn_situacoes(2) || '/' || fn_situacoes(99)"),
              "ATIVO/CANCELADO/INDEFINIDO");
}

TEST(TipoVendaTest, CodigosETextos) {
    const struct {
        TTipoVenda tipo;
        const char* codigo;
        const char* texto;
    } casos[] = {{TTipoVenda::tvBalcao, "B", "Balcão"},   {TTipoVenda::tvPDV, "P", "PDV"},
                 {TTipoVenda::tvMesa, "M", "Mesa"},       {TTipoVenda::tvComanda, "C", "Comanda"},
                 {TTipoVenda::tvDelivery, "D", "Delivery"}};
    for (const auto& c : casos) {
        EXPECT_EQ(CodigoTipoVenda(c.tipo), c.codigo);
        EXPECT_EQ(TextoTipoVenda(c.codigo), c.texto);
        TTipoVenda t{};
        // Stops here on failure, since t would not hold a converted value to compare.
        ASSERT_TRUE(TipoVendaDoCodigo(c.codigo, t));
        EXPECT_EQ(t, c.tipo);
    }
    TTipoVenda t{};
    // An unknown code is reported by the return value, while the text lookup falls back to
    // "Outro".
    EXPECT_FALSE(TipoVendaDoCodigo("X", t));
    EXPECT_EQ(TextoTipoVenda("X"), "Outro");
}

}  // namespace
}  // namespace vantre::test
