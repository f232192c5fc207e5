/*
 * Checks the rules that decide what a customer pays: the discount on an item, happy hour prices,
 * promotions by weekday, the credit limit and the total of a sale. Cases run from tables against
 * rows set up just before. Outputs are references, so many cases preload them with a marker value
 * to see whether a call wrote them. Weekday rules follow the server clock, set through Servidor,
 * while the happy hour's time of day comes from the workstation clock.
 */
#include <gtest/gtest.h>

#include "VendasTeste.h"
#include "shell/venda/uPrecos.h"

namespace vantre::test {
namespace {

// 15/12/2026 is a Tuesday, 16/12/2026 a Wednesday.
const TDateTime kTerca = EncodeDateTime(2026, 12, 15, 9, 0, 0);
const TDateTime kQuarta = EncodeDateTime(2026, 12, 16, 19, 0, 0);

class PrecosTest : public VendasTeste {
protected:
    void SetUp() override {
        VendasTeste::SetUp();
        Servidor(kTerca);
    }
    // The lambda copies dt because it is called long after this method has returned.
    void Servidor(TDateTime dt) {
        DefineFonteDataHoraServidor([dt] { return dt; });
    }
};

TEST(CalculaDescontoItemTest, DescontoETotalEmCentavosInteirosPorUnidade) {
    // Type 0 is a percentage, type 1 an amount per unit, and 7 gives no discount. The extra is
    // added once, not per unit: 2 x 5.55 + 1 = 12.10, less 1.21 is 10.89, which becomes 2 x 5.44 =
    // 10.88 with a discount of 1.22. In the second case 29.00 / 3 rounds to 9.67, and 3 x 9.67 =
    // 29.01.
    const struct {
        int tipo;
        double informado, quantidade, preco, adicional;
        double desconto, total;
    } casos[] = {
        {0, 10, 3, 10, 0, 3.00, 27.00},
        {1, 0.333, 3, 10, 0, 0.99, 29.01},  // 1.00 / 29.00 first; the cent left over moves to the total
        {0, 10, 2, 5.55, 1, 1.22, 10.88},   // the remainder is negative: 10.89 is no whole-cent unit price x 2
        {1, 0.0625, 2, 10, 0, 0.12, 19.88}, // 0.125 rounds to the even cent
        {7, 50, 2, 10, 0, 0, 20},
        {0, 0, 0.5, 31.9, 0, 0, 15.95},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.informado << " " << c.quantidade);
        // Starting from -1 proves that both outputs are written even where the discount is 0.
        double desconto = -1, total = -1;
        CalculaDescontoItem(c.tipo, desconto, total, c.informado, c.quantidade, c.preco, c.adicional);
        EXPECT_DOUBLE_EQ(desconto, c.desconto);
        EXPECT_DOUBLE_EQ(total, c.total);
    }
}

TEST_F(PrecosTest, HappyHourNoDiaDoServidorENaHoraDaEstacao) {
    Sql("update materiais set hh_ativar=true, hh_valor=4.5, hh_inicial='18:00:00', hh_final='20:00:00', "
        "hh_dia_ter=true, hh_tipo_mesa=true, hh_tipo_pdv=true where emp_001=71 and mat_001=2");
    // Both ends of the interval belong to it: 18:00:00 and 20:00:00 apply, one second outside does
    // not. Type letters work in either case, "X" passes with these flags, and "B" fails because
    // its flag is not set.
    const struct {
        TDateTime servidor;
        int h, m, s;
        const char* tipo;
        bool aplica;
    } casos[] = {
        {kTerca, 18, 0, 0, "m", true},  {kTerca, 20, 0, 0, "M", true},  {kTerca, 20, 0, 1, "M", false},
        {kTerca, 17, 59, 59, "M", false}, {kTerca, 19, 0, 0, "X", true}, {kTerca, 19, 0, 0, "B", false},
        {kQuarta, 19, 0, 0, "M", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << " " << c.tipo);
        Servidor(c.servidor);
        Clock::SetFixed(EncodeDateTime(2026, 12, 14, c.h, c.m, c.s));  // the workstation's date does not count
        // When no happy hour applies, the caller's price must survive, so 99 has to come back.
        double valor = 99;
        EXPECT_EQ(PrecoHappyHour(c.tipo, 2, valor), c.aplica);
        EXPECT_DOUBLE_EQ(valor, c.aplica ? 4.5 : 99);
    }
}

TEST_F(PrecosTest, PromocaoDoDiaPorTamanhoETipoDeVenda) {
    Sql("insert into promocao (id_material, id_empresa, tipo_desconto, dia_ter, tipo_pdv, tipo_delivery, "
        "desconto_ter_padrao, desconto_ter_tam_gg, desconto_ter_tam_extra, desconto_qua_padrao) "
        "values (1, 71, 1, true, true, true, 10, 2.5, 3, 77)");
    // A size counts only if the product uses sizes: "GG" with false takes the standard 10, with
    // true its own 2.5. An empty size also falls back to the standard, and "E" reads the extra
    // column.
    const struct {
        bool usa_tamanho;
        const char* tamanho;
        const char* tipo;
        bool aplica;
        double desconto;
    } casos[] = {
        {false, "GG", "P", true, 10}, {true, "GG", "x", true, 2.5}, {true, "E", "d", true, 3},
        {true, "", "P", true, 10},    {true, "GG", "M", false, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tamanho << " " << c.tipo);
        double desconto = -1;
        int tipo = -1;
        EXPECT_EQ(PromocaoDiaSemana(c.usa_tamanho, c.tamanho, c.tipo, 1, desconto, tipo), c.aplica);
        EXPECT_DOUBLE_EQ(desconto, c.desconto);
        EXPECT_EQ(tipo, c.aplica ? 1 : -1);
    }
    double desconto = 0;
    int tipo = 0;
    // Sizes are matched exactly, unlike the sale type: "gg" throws although "x" and "d" were
    // accepted above.
    EXPECT_THROW(PromocaoDiaSemana(true, "gg", "P", 1, desconto, tipo), Exception);
    EXPECT_THROW(PromocaoDiaSemana(true, "P; drop table promocao", "P", 1, desconto, tipo), Exception);
    Servidor(kQuarta);  // Wednesday is not a promotion day, whatever its discount column holds
    EXPECT_FALSE(PromocaoDiaSemana(false, "", "P", 1, desconto, tipo));
}

TEST_F(PrecosTest, LimiteDeCredito) {
    // What may still be spent is limit + balance + prepaid credit: 100 - 80 + 0 = 20, or 30 with a
    // credit of 10. The exact amount passes and one cent more fails. With the limit switched off,
    // even 1000 passes.
    const struct {
        bool aplica;
        double haver, valor;
        bool passa;
    } casos[] = {
        {true, 0, 20, true}, {true, 0, 20.01, false}, {true, 10, 30, true}, {true, 10, 30.01, false},
        {false, 0, 1000, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.aplica << " " << c.haver << " " << c.valor);
        Sql(std::string("update clientes set limite_credito=100, saldo_atual=-80, b_limite_fiado=") +
            (c.aplica ? "true" : "false") + ", em_haver=" + std::to_string(c.haver) + " where emp_001=71 and cli_001=1");
        // The three outputs are filled whether or not the amount passes.
        double saldo = 0, limite = 0, haver = 0;
        EXPECT_EQ(VerificaLimiteCredito(saldo, limite, haver, 1, 71, c.valor), c.passa);
        EXPECT_DOUBLE_EQ(saldo, -80);
        EXPECT_DOUBLE_EQ(limite, 100);
        EXPECT_DOUBLE_EQ(haver, c.haver);
    }
    // Missing balances count as 0; no customer leaves the outputs as they were.
    Sql("update clientes set limite_credito=null, saldo_atual=null, em_haver=null, b_limite_fiado=true where emp_001=71 and cli_001=1");
    double saldo = 5, limite = 6, haver = 7;
    // With limit, balance and credit at 0, a single cent is already too much.
    EXPECT_FALSE(VerificaLimiteCredito(saldo, limite, haver, 1, 71, 0.01));
    EXPECT_EQ(saldo + limite + haver, 0);
    // Set again because the call before has zeroed them.
    saldo = 5, limite = 6, haver = 7;
    EXPECT_FALSE(VerificaLimiteCredito(saldo, limite, haver, 999, 71, 0));
    // Packs three checks into one number: 5, 6 and 7 must each still be in their place.
    EXPECT_EQ(saldo * 100 + limite * 10 + haver, 567);
}

TEST_F(PrecosTest, TotalDosItensAtivos) {
    Sql("insert into venda (ven_001, emp_001, ven_024) values (40, 71, 'B');"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_005, sit_001) values"
        " (71, 40, 1, 1, 12.34, 4), (71, 40, 2, 2, 5, 2), (71, 40, 3, 2, 0.66, 4)");
    // 12.34 + 0.66; the 5 of the line in situation 2 is left out. A sale that does not exist gives
    // 0.
    EXPECT_DOUBLE_EQ(TotalItensVenda(40), 13);
    EXPECT_DOUBLE_EQ(TotalItensVenda(41), 0);
}

}  // namespace
}  // namespace vantre::test
