/*
 * Drives the cancellation of a sale, the undoing of a closing and the pre-closing mark against the
 * test database, then reads the rows back with SQL. Most tests start from the closed sale 30 that
 * the fixture builds; the card and pre-closing tests insert sales of their own. The server clock
 * is fixed, so stamped dates can be compared as text, and a scripted card manager answers for the
 * card transactions. Refusals are checked by the false result, the operator's message and rows
 * left as they were; a database failure must come out as an exception.
 */
#include <gtest/gtest.h>

#include "VendasTeste.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uCancelamento.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uMovimentos.h"
#include "support/ScriptedDialogs.h"

namespace vantre::test {
namespace {

// The card-payment manager of the tests: cancels the transactions whose authorisation it is told.
class CartaoTeste : public PagamentoCartao {
public:
    // The authorisations this manager agrees to cancel; every other transaction comes back not
    // cancelled, with a message.
    std::vector<std::string> cancela;
    // Counts the calls, not the transactions in them, so a test can tell that the manager was
    // asked once for a whole sale, or not at all.
    int chamadas = 0;
    bool AdicionarPagamento(const std::string&, double, int, RespostaCartao&) override { return false; }
    std::vector<TransacaoCartao> CancelaTransacoesVenda(int, std::vector<TransacaoCartao> t) override {
        ++chamadas;
        for (auto& c : t)
            for (const auto& a : cancela)
                if (c.autorizacao == a) c.cancelada = true;
        // Runs after all the marks are set, so only the transactions still not cancelled get the
        // text, which the card test expects to find in the operator's message.
        for (auto& c : t)
            if (!c.cancelada) c.mensagem = "TRANSACAO NAO ENCONTRADA";
        return t;
    }
};

// Adds to the base fixture a fixed clock, a builder for a closed sale and captured dialogs.
// VendaFechada is called by each test that needs it, not by SetUp, so a test without the call has
// no sale 30.
class CancelamentoTest : public VendasTeste {
protected:
    void SetUp() override {
        VendasTeste::SetUp();
        // The cancellation and pre-closing stamps are expected to be exactly this moment,
        // 2026-12-15 22:00:00.
        DefineFonteDataHoraServidor([] { return EncodeDateTime(2026, 12, 15, 22, 0, 0); });
    }
    void TearDown() override {
        // Tests install the address of a CartaoTeste local to their body, already destroyed when
        // TearDown runs. Clearing it first keeps the base tear-down and the next test from
        // reaching a dangling pointer.
        DefinePagamentoCartao(nullptr);
        VendasTeste::TearDown();
    }
    // Sale 30 closed with cash 30 and a credit sale of 20 for customer 1: its cash movement,
    // account movement, receivable with an instalment, and 2 burgers out of stock.
    void VendaFechada() {
        // The two payment lines, 30 and 20, add up to the sale's 50. The receivable of 20 gets two
        // instalments of 10 in different situations, 4 and 7, so a test can see that cancelling
        // moves the first to 2 and leaves the second alone.
        Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_027, ven_029, ven_009, cli_001) values"
            " (30, 71, 'M', 1, 'MESA 3', 30, 50, 1);"
            "insert into encerravenda (enc_001, emp_001, ven_001, for_001, enc_003) values (1, 71, 30, 1, 50);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, ite_003, id_formapgto) values"
            " (71, 1, 1, 1, 30, 1), (71, 1, 2, 2, 20, 3);"
            "insert into creceber (id_empresa, id_venda, id_cliente, valor) values (71, 30, 1, 20);"
            "insert into creceber_parcela (id_creceber, id_empresa, parcela, valor, id_situacao)"
            " select id_creceber, 71, n, 10, case n when 1 then 4 else 7 end from creceber, generate_series(1, 2) n"
            " where id_empresa=71");
        InsereItemCaixa(1, 1, "E", 30, "VENDA 30", 30, 1, 1, false, "V", 0, 0, 0);
        // Leaves the customer's balance at -20; a correct reversal therefore brings it back to
        // exactly 0.
        MovimentaContaCliente("C", 71, 1, 71, 20, "S", "VENDA 30", EncodeDateTime(2026, 12, 15, 20, 0, 0), 30, false, 0,
                              false, 0);
        // The note holds literal backslashes followed by n and x, with blanks at both ends. The
        // reversal's note is expected to carry only "abcxyz", so this input covers the cleaning of
        // the text.
        MovimentaEstoque(1, "S", " abc\\nxyz\\x ", 2, 71, 30, 1, "M", true, 0, 0, 0, TDateTime(1.0), false, false, 1, 0);
    }

    ScriptedDialogs dialogs;
};

TEST_F(CancelamentoTest, CancelaVendaFechadaEstornaCaixaEstoqueContaEReceber) {
    VendaFechada();
    // The quote and the SQL in this text must be stored as plain characters. It is expected in
    // ven_027 after the existing "MESA 3", joined by one blank and with its outer blanks trimmed.
    const std::string justificativa = "  cliente desistiu'); delete from venda; -- ";
    // User 72 is passed in while 71 is logged in. The checks below tell them apart: the sale and
    // the stock reversal carry 72, the account reversal and the receivable's cancellation carry
    // 71.
    ASSERT_TRUE(CancelaVenda(30, 72, justificativa, true, true, true));
    EXPECT_EQ(dialogs.LastMessage(), "Venda cancelada com sucesso!");

    EXPECT_EQ(Texto("select concat_ws('|', sit_001, ven_027, dat_001_2, dat_001_3, usu_001_2, usu_001_3) from venda "
                    "where emp_001=71 and ven_001=30"),
              "2|MESA 3 cliente desistiu'); delete from venda; --|2026-12-15 22:00:00|2026-12-15 22:00:00|72|72");
    EXPECT_EQ(Inteiro("select sit_001 from encerravenda where emp_001=71 and enc_001=1"), 2);
    // The cash reversal is a new item 2 going out for the same 30; the original item 1 is not
    // rewritten.
    EXPECT_EQ(Texto("select concat_ws('|', tipo_movimento, classificacao, valor::float8, observacao) from caixaitem "
                    "where id_empresa=71 and id_caixa=1 and item=2"),
              "S|E|30|Estorno do movimento 1");
    EXPECT_DOUBLE_EQ(Valor("select saldo_atual from clientes where emp_001=71 and cli_001=1"), 0);
    // The reversal's date is 19:30, neither the fixed clock's 22:00 nor the 20:00 of the movement
    // it reverses.
    EXPECT_EQ(Texto("select concat_ws('|', tipo, tipo_movimento, valor::float8, observacao, id_usuario, data) "
                    "from movimentocontacliente where id_empresa=71 and tipo_movimento='E'"),
              "C|E|20|Estorno de venda|71|2026-12-15 19:30:00");
    // The account reversal cancels the receivable once more, as the logged-in user.
    EXPECT_EQ(Texto("select concat_ws('|', id_situacao, id_usuario_cancelamento, data_cancelamento) from creceber "
                    "where id_empresa=71"),
              "2|71|2026-12-15 22:00:00");
    // Instalment 1 went from 4 to 2, while instalment 2 keeps its 7: the cancellation does not
    // overwrite every instalment.
    EXPECT_EQ(Texto("select string_agg(id_situacao::text, ',' order by parcela) from creceber_parcela "
                    "where id_empresa=71"),
              "2,7");
    // Every product and ingredient back in its sector, noted as a reversal.
    EXPECT_EQ(Texto("select string_agg(quantidade::float8::text, ',' order by id_material) from setor_estoque_material "
                    "where id_empresa=71"),
              "0");
    EXPECT_EQ(Texto("select string_agg(quantidade::float8::text, ',' order by id_composicao) from "
                    "setor_estoque_composicao where id_empresa=71"),
              "0,0");
    EXPECT_EQ(Texto("select concat_ws('|', observacao, id_usuario, id_venda, id_vendaitem, id_setor) from "
                    "movimentoestoque where id_empresa=71 and tipo_movimento='E'"),
              "ESTORNO DE VENDA abcxyz|72|30|1|1");
}

// A closed shift and switched-off reversals do not stop the cancellation: the sale still goes to
// 2, while the cash items, stock movements and customer balance of -20 stay as the closing left
// them.
TEST_F(CancelamentoTest, CaixaFechadoEEstornosDesligadosFicamComoEstao) {
    VendaFechada();
    Sql("update caixa set id_situacao=1 where id_empresa=71 and id_caixa=1");
    ASSERT_TRUE(CancelaVenda(30, 72, "erro", true, false, false));
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_empresa=71"), 1);
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_empresa=71"), 1);
    EXPECT_DOUBLE_EQ(Valor("select saldo_atual from clientes where emp_001=71 and cli_001=1"), -20);
    EXPECT_EQ(Inteiro("select sit_001 from venda where emp_001=71 and ven_001=30"), 2);
}

TEST_F(CancelamentoTest, FalhaNosEstornosDeixaAVendaComoEstava) {
    VendaFechada();
    // The bread coming back cannot fit its sector's balance.
    Sql("update setor_estoque_composicao set quantidade=99999999999 where id_empresa=71 and id_composicao=11");
    // The failure must reach the caller as an exception, not as the false that a refusal returns.
    EXPECT_THROW(CancelaVenda(30, 72, "erro", true, true, true), Exception);
    // Sale, closing, cash, receivable and stock are all checked because the reversals must stand
    // or fall together; a partial commit would leave one of them changed.
    EXPECT_EQ(Texto("select sit_001 || '|' || ven_027 from venda where emp_001=71 and ven_001=30"), "1|MESA 3");
    EXPECT_EQ(Inteiro("select sit_001 from encerravenda where emp_001=71 and enc_001=1"), 1);
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_empresa=71"), 1);
    EXPECT_EQ(Inteiro("select id_situacao from creceber where id_empresa=71"), 4);
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_empresa=71"), 1);
    // Once the balance is mended the same cancellation goes through.
    Sql("update setor_estoque_composicao set quantidade=0 where id_empresa=71 and id_composicao=11");
    // The retry succeeds and cash goes from one item to two, not three, so the failed attempt left
    // no reversal behind.
    EXPECT_TRUE(CancelaVenda(30, 72, "erro", true, true, true));
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_empresa=71"), 2);
}

TEST_F(CancelamentoTest, SoCancelaDaSituacaoEsperadaENuncaDuranteUmEncerramento) {
    VendaFechada();
    CartaoTeste tef;
    DefinePagamentoCartao(&tef);
    // Condenses the sale into situation/cash items/stock movements, "1/1/1" for the closed sale,
    // so one text comparison shows whether anything was reversed.
    const auto estado = [this] {
        return Texto("select sit_001 || '/' || (select count(*) from caixaitem where id_empresa=71) || '/' ||"
                     " (select count(*) from movimentoestoque where id_empresa=71) from venda where emp_001=71 and"
                     " ven_001=30");
    };
    const std::string antes = estado();
    {
        // Another workstation is closing it: refused before anything, the card manager untouched.
        TConexao outra;
        // The hold belongs to a database session, so the competing closing needs a connection of
        // its own.
        ConectaTeste(outra);
        // Declared after its connection, so it is destroyed first and gives up the hold while the
        // session is still there; the cancellations after this block then find the sale free.
        TBloqueioVenda fechamento(outra, 71, 30);
        ASSERT_TRUE(fechamento.Bloqueia());
        EXPECT_FALSE(CancelaVenda(30, 72, "erro", true, true, true));
        EXPECT_EQ(dialogs.LastMessage(), "Esta venda está sendo encerrada em outra estação!");
    }
    // A counter screen cancels the sale it holds open: this one was closed meanwhile.
    EXPECT_FALSE(CancelaVenda(30, 72, "erro", true, true, true, nullptr, kVendaEmDigitacao));
    // The sale is in situation 1, but the call expected kVendaEmDigitacao. The calls without that
    // argument accept a closed sale.
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada em outra estação!");
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(tef.chamadas, 0);
    // Cancelled once; a second cancellation (another workstation, a repeated click) reverses nothing twice.
    EXPECT_TRUE(CancelaVenda(30, 72, "erro", true, true, true));
    const std::string cancelada = estado();
    EXPECT_EQ(cancelada.substr(0, 2), "2/");
    // The situation is now 2, no longer the expected one, so the repeat is refused, and the counts
    // compared next must not grow.
    EXPECT_FALSE(CancelaVenda(30, 72, "erro", true, true, true));
    EXPECT_EQ(estado(), cancelada);
}

// A credit sale whose receivable was partly received: the money of the receipt came in through
// the shift and is reversed in the receivables first; until then the cancellation is refused with
// the reason, with nothing reversed.
TEST_F(CancelamentoTest, VendaFiadaComRecebimentoERecusadaComOMotivo) {
    VendaFechada();
    // The 12.5 received is what the refusal must quote to the operator as "R$ 12,50".
    Sql("update creceber set valor_pago = 12.5, id_situacao = 13 where id_empresa = 71 and id_venda = 30");
    EXPECT_FALSE(CancelaVenda(30, 72, "erro", true, true, true));
    EXPECT_EQ(dialogs.LastMessage(),
              "Esta venda tem recebimentos lançados no Contas a Receber (R$ 12,50). Estorne os recebimentos no "
              "Contas a Receber antes de cancelar a venda.");
    EXPECT_EQ(Inteiro("select sit_001 from venda where emp_001=71 and ven_001=30"), 1);
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_empresa=71"), 1);
    EXPECT_EQ(Inteiro("select id_situacao from creceber where id_empresa=71"), 13);
    // The receipt reversed: the sale is cancelled with its receivable.
    Sql("update creceber set valor_pago = 0, id_situacao = 4 where id_empresa = 71 and id_venda = 30");
    EXPECT_TRUE(CancelaVenda(30, 72, "erro", true, true, true));
    EXPECT_EQ(Inteiro("select id_situacao from creceber where id_empresa=71"), 2);
}

TEST_F(CancelamentoTest, SemJustificativaNadaMuda) {
    VendaFechada();
    // The justification dialog is shown and closed without text.
    EXPECT_FALSE(CancelaVenda(30, 72, "   ", true, true, true));
    // A justification of blanks counts as none: the memo dialog is opened first, and the refusal
    // message comes only after it closes without text.
    EXPECT_EQ(dialogs.Shown().front().Text, "TfrmMemo");
    EXPECT_EQ(dialogs.LastMessage(), "É necessário uma justificativa!");
    EXPECT_EQ(Inteiro("select sit_001 from venda where emp_001=71 and ven_001=30"), 1);
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_empresa=71"), 1);
}

TEST_F(CancelamentoTest, CartoesInformamQuaisTransacoesForamCanceladas) {
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001) values (31, 71, 'P', 1);"
        "insert into encerravenda (enc_001, emp_001, ven_001, for_001) values (2, 71, 31, 1);"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto, autorizacao, compensado) values"
        " (71, 2, 1, 5, 1, null, 1), (71, 2, 2, 100, 2, 'A1', 0), (71, 2, 3, 40, 2, 'A2', 1)");
    EXPECT_TRUE(VendaTemTEF(31));  // the card is not the main form of the closing
    // Sale 30 is not built in this test, so the answer must also be false for a sale that has no
    // closing.
    EXPECT_FALSE(VendaTemTEF(30));

    // One scenario: the authorisations the manager accepts, whether a manager is installed, the
    // outcome expected for each card in payment-line order, and the exact message.
    struct Caso {
        std::vector<std::string> cancela;
        bool instalado;
        std::vector<bool> canceladas;
        const char* mensagem;
    } casos[] = {
        {{"A1", "A2"}, true, {true, true}, "Venda cancelada com sucesso!"},
        {{"A1"}, true, {true, false},
         "Venda cancelada, mas as transações de cartão abaixo não foram canceladas no TEF:\n"
         "R$ 40,00 - Autorização A2 - TRANSACAO NAO ENCONTRADA\nCancele-as no Gerenciador TEF."},
        {{}, false, {false, false},
         "Venda cancelada, mas as transações de cartão abaixo não foram canceladas no TEF:\n"
         "R$ 100,00 - Autorização A1 - TEF não configurado nesta estação\n"
         "R$ 40,00 - Autorização A2 - TEF não configurado nesta estação\nCancele-as no Gerenciador TEF."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Every case cancels the same sale, so its situation and the bank balance are put back
        // first. From 500, the card of 100 less 3 % takes 97 and leaves 403; the card of 40 takes
        // nothing.
        Sql("update venda set sit_001=1 where emp_001=71 and ven_001=31; update contacorrente set saldo=500 "
            "where id_empresa=71");
        // A new manager for each case starts its call count at zero.
        CartaoTeste tef;
        tef.cancela = c.cancela;
        DefinePagamentoCartao(c.instalado ? &tef : nullptr);
        ResultadoCancelamento r;
        // Cards that could not be cancelled do not undo the sale's cancellation: the call still
        // returns true, and the message lists only the cards left for the operator to cancel.
        ASSERT_TRUE(CancelaVenda(31, 72, "cartao", true, true, true, &r));
        // Only the two card payments are reported, not the cash line of 5. This is an ASSERT
        // because the lines below index both entries.
        ASSERT_EQ(r.cartoes.size(), 2u);
        EXPECT_EQ(r.cartoes[0].cancelada, c.canceladas[0]);
        EXPECT_EQ(r.cartoes[1].cancelada, c.canceladas[1]);
        EXPECT_EQ(r.CartoesCancelados(), c.canceladas[0] && c.canceladas[1]);
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        // Both cards go to the manager in a single call.
        EXPECT_EQ(tef.chamadas, c.instalado ? 1 : 0);
        // The settled card of 100 at 3 % leaves the bank account in every case.
        EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_empresa=71 and id_contacorrente=7101"), 403);
    }
}

TEST_F(CancelamentoTest, DesfazEncerramentoMantemOsPagamentosAntecipados) {
    VendaFechada();
    // Two advance payments, 8 and 4, become cash items 2 and 3 beside the closing's own item 1 of
    // 30. Undoing the closing must tell them apart from that item.
    InsereItemCaixa(1, 1, "E", 8, "ANTECIPADO", 30, 1, 3, true, "V", 0, 0, 0);
    InsereItemCaixa(1, 2, "E", 4, "ANTECIPADO", 30, 1, 4, true, "V", 0, 0, 0);
    // Starts the credit at 1 rather than 0, so its return to 1 at the end shows the movement of 5
    // taken back, not a reset to zero.
    Sql("update clientes set em_haver=1 where emp_001=71 and cli_001=1");
    MovimentaContaCliente("H", 71, 1, 71, 5, "S", "HAVER", EncodeDateTime(2026, 12, 15, 20, 0, 0), 30, false, 0, false, 0);

    // A closed sale's closing is final: nothing is undone.
    EXPECT_FALSE(DesfazEncerramentoVenda(30));
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where emp_001=71"), 1);
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_empresa=71"), 3);
    // The closing a run left on a sale still open (cut off before the sale closed) is.
    Sql("update venda set sit_001=8 where emp_001=71 and ven_001=30");
    EXPECT_TRUE(DesfazEncerramentoVenda(30));
    // Item 1 is gone, while the advance payments keep their numbers and values and lose only their
    // link to the closing, whose rows are deleted.
    EXPECT_EQ(Texto("select string_agg(concat_ws('|', item, valor::float8, coalesce(id_encerravenda::text, 'null'), "
                    "coalesce(item_encerravenda::text, 'null')), ';' order by item) from caixaitem where id_empresa=71"),
              "2|8|null|null;3|4|null|null");
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where emp_001=71"), 0);
    EXPECT_EQ(Inteiro("select count(*) from encerravendaitem where emp_001=71"), 0);
    EXPECT_EQ(Inteiro("select count(*) from creceber where id_empresa=71"), 0);
    EXPECT_EQ(Inteiro("select count(*) from creceber_parcela where id_empresa=71"), 0);
    // Unlike a cancellation, which adds reversal movements, undoing a closing deletes its account
    // movements, and the balance goes from -20 back to 0.
    EXPECT_EQ(Inteiro("select count(*) from movimentocontacliente where id_empresa=71"), 0);
    EXPECT_DOUBLE_EQ(Valor("select saldo_atual from clientes where emp_001=71 and cli_001=1"), 0);
    EXPECT_DOUBLE_EQ(Valor("select em_haver from clientes where emp_001=71 and cli_001=1"), 1);
    // Stock stays: a closing moves it only after its fiscal document.
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_empresa=71"), 1);

    // With the closing gone the call reports false, and the advance payments survive a second run
    // as well.
    EXPECT_FALSE(DesfazEncerramentoVenda(30));  // nothing left to undo
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_empresa=71"), 2);
}

TEST_F(CancelamentoTest, PreFechamentoComHoraDoServidorEUsuarioLogado) {
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001) values (32, 71, 'C', 8)");
    // Takes no user or time: the sale goes from 8 to 21 with the server clock's time and the
    // logged-in user 71.
    MarcaPreFechamento(32);
    EXPECT_EQ(Texto("select concat_ws('|', sit_001, dat_001_2, usu_001_2) from venda where emp_001=71 and ven_001=32"),
              "21|2026-12-15 22:00:00|71");
    EXPECT_FALSE(VendaTemReceber(32));
    Sql("insert into creceber (id_empresa, id_venda, valor) values (71, 32, 1)");
    // A single receivable row for the sale is enough, even one with no instalments and no
    // customer.
    EXPECT_TRUE(VendaTemReceber(32));
}

}  // namespace
}  // namespace vantre::test
