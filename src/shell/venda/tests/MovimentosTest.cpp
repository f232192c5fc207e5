/*
 * Exercises the money movements of a sale: cash register items and their reversal, the customer's
 * account and prepaid credit, the bank account, and the numbering of new rows under concurrent
 * use. The calls write a movement row, adjust the balance kept on the customer or account where
 * there is one, and may create or cancel a receivable. The tests read those rows back as joined
 * text, so a changed column or format shows at once. Later calls in a test build on the balances
 * left by earlier ones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "VendasTeste.h"
#include "shell/venda/uMovimentos.h"

namespace vantre::test {
namespace {

class MovimentosTest : public VendasTeste {
protected:
    // The server clock is set after the base set-up so that this value is the one in force. The
    // expected rows repeat it as 21:10:11, which separates it from the 08:0x times passed as
    // arguments.
    void SetUp() override {
        VendasTeste::SetUp();
        DefineFonteDataHoraServidor([] { return EncodeDateTime(2026, 12, 15, 21, 10, 11); });
    }
    // Fields that may be NULL go through coalesce because concat_ws skips NULLs, which would shift
    // the remaining fields and hide which one was missing. An empty note is no NULL and shows as
    // two bars in a row.
    std::string LinhaCaixa(int caixa, int item) {
        return Texto("select concat_ws('|', tipo_movimento, classificacao, valor::float8, observacao, id_formapgto, "
                     "coalesce(id_venda::text, 'null'), coalesce(id_encerravenda::text, 'null'), "
                     "coalesce(item_encerravenda::text, 'null'), antecipado, coalesce(id_cpagar::text, 'null'), "
                     "coalesce(id_creceber::text, 'null'), coalesce(id_creceber_acerto::text, 'null'), data, hora) "
                     "from caixaitem where id_empresa=71 and id_caixa=" + std::to_string(caixa) +
                     " and item=" + std::to_string(item));
    }
};

TEST_F(MovimentosTest, ItensDoCaixaNumeradosPorTurnoComHoraDoServidor) {
    // The result is the item number within the register: 1, 2, 3 for register 1, and 1 again for
    // register 2. Ids passed as 0 are stored as NULL, and the type letter is stored in upper case.
    EXPECT_EQ(InsereItemCaixa(1, 1, "e", 30, "VENDA", 7, 3, 1, false, "V", 0, 0, 0), 1);
    EXPECT_EQ(InsereItemCaixa(1, 1, "S", 10, "RETIRADA", 0, 0, 0, false, "R", 0, 0, 0), 2);
    EXPECT_EQ(InsereItemCaixa(1, 2, "E", 5, "", 0, 0, 0, true, "V", 4, 5, 6), 3);
    EXPECT_EQ(InsereItemCaixa(2, 1, "E", 1, "", 0, 0, 0, false, "C", 0, 0, 0), 1);
    EXPECT_EQ(LinhaCaixa(1, 1), "E|V|30|VENDA|1|7|3|1|f|null|null|null|2026-12-15 21:10:11|21:10:11");
    EXPECT_EQ(LinhaCaixa(1, 2), "S|R|10|RETIRADA|1|null|null|null|f|null|null|null|2026-12-15 21:10:11|21:10:11");
    EXPECT_EQ(LinhaCaixa(1, 3), "E|V|5||2|null|null|null|t|4|5|6|2026-12-15 21:10:11|21:10:11");
}

TEST_F(MovimentosTest, EstornoEscreveOMovimentoOposto) {
    // These three calls take items 1 to 3 of register 1; the notes and numbers expected below
    // depend on that order.
    InsereItemCaixa(1, 1, "E", 30, "VENDA", 7, 3, 2, true, "V", 0, 9, 0);
    InsereItemCaixa(1, 1, "S", 10, "RETIRADA", 0, 0, 0, false, "R", 0, 0, 0);
    InsereItemCaixa(1, 1, "E", 4, "SUPRIMENTO", 0, 0, 0, false, "S", 0, 0, 8);
    // A reversal swaps E and S, keeps the amount and payment form, and changes the classification:
    // V becomes E, R becomes C and S becomes D. Item 1 shows that the sale links, the prepaid flag
    // and receivable 9 are carried over; item 3 shows that id_creceber_acerto 8 is not.
    struct Caso {
        int item;
        const char* esperado;
    } casos[] = {
        {1, "S|E|30|Estorno do movimento 1|1|7|3|2|t|null|9|null|2026-12-15 21:10:11|21:10:11"},
        {2, "E|C|10|Estorno do movimento 2|1|null|null|null|f|null|null|null|2026-12-15 21:10:11|21:10:11"},
        {3, "S|D|4|Estorno do movimento 3|1|null|null|null|f|null|null|null|2026-12-15 21:10:11|21:10:11"},
    };
    // Reversals are appended after the three originals, so the first one is item 4.
    int novo = 4;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        EXPECT_TRUE(EstornaMovimentoCaixa(1, c.item, 71));
        EXPECT_EQ(LinhaCaixa(1, novo++), c.esperado);
    }
    // A missing movement, or one of a closed shift, writes nothing.
    EXPECT_FALSE(EstornaMovimentoCaixa(1, 99, 71));
    // Written while register 2 is still open, so that the closing below is the reason for the
    // refusal.
    InsereItemCaixa(2, 1, "E", 1, "", 0, 0, 0, false, "V", 0, 0, 0);
    Sql("update caixa set id_situacao=1 where id_empresa=71 and id_caixa=2");
    EXPECT_FALSE(EstornaMovimentoCaixa(2, 1, 71));
    // Three originals, three reversals and the one item of register 2.
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_empresa=71"), 7);
}

TEST_F(MovimentosTest, ContaDoClienteMoveSaldoOuHaverComSeuSinal) {
    // Sale 12 supplies the note number 340 that the receivable further down must show.
    Sql("insert into venda (ven_001, emp_001, ven_024, ven_029, ven_009) values (12, 71, 'B', 340, 50)");
    // A credit sale of 50 on a customer without balance.
    MovimentaContaCliente("C", 71, 1, 71, 50, "s", "VENDA A PRAZO", EncodeDateTime(2026, 12, 15, 8, 0, 0), 0, false, 0,
                          false, 0);
    // An exit on account "C" lowers saldo_atual: 0 - 50.
    EXPECT_DOUBLE_EQ(Valor("select saldo_atual from clientes where emp_001=71 and cli_001=1"), -50);
    // Prepaid credit: 5 to start with, 20 in, 7 out.
    Sql("update clientes set em_haver=5 where emp_001=71 and cli_001=1");
    // A Null variant stands for no sale and gives a NULL id_venda, as the 0 in the call before
    // does.
    MovimentaContaCliente("H", 71, 1, 72, 20, "E", "CREDITO", EncodeDateTime(2026, 12, 15, 8, 1, 0), Variant(Null),
                          false, 0, true, 0);
    MovimentaContaCliente("H", 71, 1, 72, 7, "S", "USO", EncodeDateTime(2026, 12, 15, 8, 2, 0), 12, false, 0, false, 3);
    // 5 + 20 - 7 = 18. The rows keep the running value after each movement, 25 and then 18.
    EXPECT_DOUBLE_EQ(Valor("select em_haver from clientes where emp_001=71 and cli_001=1"), 18);
    EXPECT_EQ(Texto("select string_agg(concat_ws('|', tipo, tipo_movimento, valor::float8, haver_atual::float8, "
                    "coalesce(id_venda::text,'null'), lancamento_manual, coalesce(id_creceber_acerto::text,'null'), "
                    "id_usuario, data), ';' order by data) from movimentocontacliente where id_empresa=71"),
              "C|S|50|0|null|f|null|71|2026-12-15 08:00:00;H|E|20|25|null|t|null|72|2026-12-15 08:01:00;"
              "H|S|7|18|12|f|3|72|2026-12-15 08:02:00");

    // With the receivable: an exit creates it from the sale, an entry cancels it.
    MovimentaContaCliente("C", 71, 1, 71, 50, "S", "", EncodeDateTime(2026, 12, 15, 8, 3, 0), 12, true, 33, false, 0);
    // Note and description come from the sale's 340, not from its id 12. The dates are the
    // server's 21:10:11 and not the 08:03 of the movement.
    EXPECT_EQ(Texto("select concat_ws('|', data, data_vencimento, id_cliente, id_conta, id_usuario, id_venda, nota, "
                    "descricao, valor_nota::float8, valor::float8, valor_pago::float8, id_situacao) from creceber "
                    "where id_empresa=71"),
              "2026-12-15 21:10:11|2026-12-15 21:10:11|1|33|71|12|340|Venda 340|50|50|0|4");
    // A second receivable of the same sale in situation 7, which the cancellation must leave
    // alone.
    Sql("insert into creceber (id_empresa, id_venda, valor, id_situacao) values (71, 12, 10, 7)");
    // Receivable 4 turns into 2 and receives user 72 and the server time.
    MovimentaContaCliente("C", 71, 1, 72, 50, "E", "Estorno de venda", EncodeDateTime(2026, 12, 15, 8, 4, 0), 12, true,
                          0, false, 0);
    EXPECT_EQ(Texto("select string_agg(concat_ws('|', id_situacao, coalesce(id_usuario_cancelamento::text,'-'), "
                    "coalesce(data_cancelamento::text,'-')), ';' order by id_situacao) from creceber where id_empresa=71"),
              "2|72|2026-12-15 21:10:11;7|-|-");
    // Exits of 50 and 50 and an entry of 50 leave -50; the prepaid credit movements did not touch
    // this balance.
    EXPECT_DOUBLE_EQ(Valor("select saldo_atual from clientes where emp_001=71 and cli_001=1"), -50);
}

TEST_F(MovimentosTest, ContaCorrenteEEstornoDoCartao) {
    MovimentaContaCorrente(71, 7101, 71, 100, "e", "DEPOSITO", EncodeDateTime(2026, 12, 1, 0, 0, 0), 0, 4, 0);
    // The returned id belongs to the new movement, as the lookup of its note confirms.
    const int64_t tarifa =
        MovimentaContaCorrente(71, 7101, 71, 30, "x", "TARIFA", EncodeDateTime(2026, 12, 2, 0, 0, 0), 5, 0, 6);
    EXPECT_EQ(Texto("select observacao from movimentocontacorrente where id_movimentocc=" + std::to_string(tarifa)),
              "TARIFA");
    // The entry adds 100 and the "x" movement takes off 30, which gives 570 from an opening 500.
    EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_empresa=71 and id_contacorrente=7101"), 570);
    EXPECT_EQ(Texto("select string_agg(concat_ws('|', tipo_movimento, valor::float8, coalesce(id_cpagar::text,'null'), "
                    "coalesce(id_creceber::text,'null'), coalesce(id_creceber_acerto::text,'null')), ';' order by data) "
                    "from movimentocontacorrente where id_empresa=71"),
              "E|100|null|4|null;X|30|5|null|6");

    // A sale paid by a TEF card of 100 (fee 3 %, settled), a POS card of 40 (no fee, settled), a card
    // of 50 not yet settled and cash of 10.
    Sql("insert into venda (ven_001, emp_001, ven_024) values (20, 71, 'P');"
        "insert into encerravenda (enc_001, emp_001, ven_001) values (1, 71, 20);"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto, compensado) values"
        " (71, 1, 1, 100, 2, 0), (71, 1, 2, 40, 4, 0), (71, 1, 3, 50, 2, 1), (71, 1, 4, 10, 1, 0)");
    EstornaCartaoContaCorrente(20);
    // The first card gives back its net amount, 100 - 3 % = 97, and the second its full 40. The
    // unsettled card and the cash count for nothing.
    EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_empresa=71 and id_contacorrente=7101"), 570 - 97 - 40);
    // Still the two movements from above: the card reversal changes the balance without writing a
    // movement row.
    EXPECT_EQ(Inteiro("select count(*) from movimentocontacorrente where id_empresa=71"), 2);
}

TEST_F(MovimentosTest, DuasEstacoesAoMesmoTempoNuncaRepetemIds) {
    constexpr int kPorEstacao = 40;
    std::atomic<int> falhas{0};
    auto estacao = [&] {
        // An exception that leaves a thread's function ends the whole process, so failures are
        // counted and checked after the join.
        try {
            // Each thread opens its own connection, as two threads must not use one connection at
            // the same time, and separate sessions are what makes the numbering compete.
            TConexao c;
            ConectaTeste(c);
            for (int i = 0; i < kPorEstacao; ++i) {
                InsereComProximoId(c, "venda", "ven_001", {{"emp_001", kEmp}}, {{"ven_024", "B"}});
                InsereItemCaixa(1, 1, "E", 1, "", 0, 0, 0, false, "V", 0, 0, 0, c);
            }
        } catch (...) {
            ++falhas;
        }
    };
    std::thread a(estacao), b(estacao);
    // Both joins come before the assertion, because returning with a thread still joinable would
    // terminate the program.
    a.join();
    b.join();
    ASSERT_EQ(falhas, 0);
    // 80 distinct ids with a maximum of 80 mean, for ids starting at 1, neither a repeat nor a gap
    // across 2 x 40 inserts.
    EXPECT_EQ(Texto("select count(distinct ven_001) || '/' || max(ven_001) from venda where emp_001=71"), "80/80");
    EXPECT_EQ(Texto("select count(distinct item) || '/' || max(item) from caixaitem where id_empresa=71 and id_caixa=1"),
              "80/80");
}

}  // namespace
}  // namespace vantre::test
