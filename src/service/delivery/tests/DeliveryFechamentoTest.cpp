// The delivery closing on the real database: saving stores the announced payments (replacing the
// earlier ones, in one transaction, with the lines sent to production); finishing concludes the order
// through the hidden closing with its change, the courier's change and the delivery times; the
// refusals (change from a card, an order being changed elsewhere) leave everything as it was.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "PedidoDeliveryTeste.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "service/delivery/uControleDeliveryFinaliza.h"
#include "shell/forms/Telas.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Adds one helper to the shared order fixture. The tests store announced payments, either through
// the closing screen or with Anuncia, and then conclude the order through the finishing screen and
// read the result back from the tables.
class DeliveryFechamento : public PedidoDeliveryTeste {
protected:
    // Finishes the order with the courier (0: none), answering Yes to every question.
    bool Finaliza(int venda, int entregador, int sins = 1) {
        // The screen is local to the call, so each finishing starts from a newly built one and it
        // is gone before the caller reads the database.
        TfrmControleDeliveryFinaliza fin(nullptr, venda);
        fin.DefineEntregador(entregador);
        // The answers are queued before the click because the questions are asked inside
        // btConfirmaClick. The count must match the questions expected: one in the plain case, two
        // when the change is also offered to the courier.
        for (int i = 0; i < sins; ++i) dialogs.Answer(DialogResult::Yes);
        // Both signs of success must agree: the click returns true and the screen carries Tag 1. A
        // refusal gives false, and Tag is then not looked at.
        return fin.btConfirmaClick() && fin.Tag == 1;
    }
};

TEST_F(DeliveryFechamento, SavingStoresTheAnnouncedPaymentsWithoutCashAndSendsTheLinesToProduction) {
    const int v = Pedido(2, 0, 8.00, {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}});  // 46.00 + 8.00
    {
        TfrmControleDeliveryFechamento tela(nullptr, v, false);
        EXPECT_EQ(tela.windowTitle().toStdString(), "Delivery - Fechamento");
        EXPECT_DOUBLE_EQ(tela.Dados().valor_total_venda, 54.00);
        EXPECT_TRUE(tela.ckImprimirCupom->isVisibleTo(&tela));
        tela.ckImprimirCupom->setChecked(false);
        tela.edValor->SetValue(100.00);
        tela.btDinheiroClick();
        // 100.00 handed over for 54.00 due leaves 46.00 of change, which the label must later show
        // with a decimal comma.
        EXPECT_DOUBLE_EQ(tela.Dados().valor_troco, 46.00);
        tela.resize(640, 560);
        tela.show();
        SalvaTela(tela, "delivery_fechamento.png");
        EXPECT_EQ(tela.lblTroco->text().toStdString(), "46,00");
        tela.btConfirmaClick();
        EXPECT_EQ(tela.Tag, 1) << dialogs.LastMessage();
    }
    const std::string s = std::to_string(v);
    // The first two fields are the payment form and its amount. The row holds the 100.00 handed
    // over, not the 54.00 due, so that the change can still be worked out when the order is
    // finished.
    EXPECT_EQ(Antecipados(v), "1:100.00:4:true");
    // The order stays in status 0 after the save. The total of 54.00 includes the fee of 8.00 in
    // ven_008, and ven_007 holds the discount, here none.
    EXPECT_EQ(Venda(v, "sit_001, ven_009, ven_008, ven_007, cpf_cliente"), "0|54.00|8.00|0.00|52998224725");
    EXPECT_EQ(Caixa(v), "");
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where ven_001 = " + s), 0);
    // This counts order lines, not units: two burgers and one drink are two rows, and both must be
    // marked 'S'.
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_011 = 'S' and ven_001 = " + s), 2);

    // Saved again: only the second list stays. With the kitchen switched off the lines stay as they are.
    Sql("update vendaitem set ite_011 = 'N' where ven_001 = " + s);
    // The marks were put back to 'N' just above, so the count of 0 at the end shows that this
    // second save did not set them again.
    Chave("CKNAOIMPRIMIRCOZINHADELIVERY", true);
    {
        TfrmControleDeliveryFechamento tela(nullptr, v, false);
        // The screen reads the stored payment back when it opens. ASSERT stops the test here,
        // because the next line indexes the list.
        ASSERT_EQ(tela.Dados().pagamentos.size(), 1u);
        EXPECT_EQ(tela.Dados().pagamentos[0].desc_formapag, "DINHEIRO");
        dialogs.Answer(DialogResult::Yes);
        tela.ExcluiParcela(0);
        tela.edValor->SetValue(30.00);
        tela.btDinheiroClick();
        // No amount is typed for this payment, so it takes what is still open: 54.00 less 30.00 in
        // cash gives the 24.00 expected below.
        tela.PopupItemClick(kPix, "", "PIX");
        ASSERT_EQ(tela.Dados().pagamentos.size(), 2u);
        tela.btConfirmaClick();
        EXPECT_EQ(tela.Tag, 1) << dialogs.LastMessage();
    }
    EXPECT_EQ(Antecipados(v), "1:30.00:4:true 5:24.00:4:true");
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_011 = 'S' and ven_001 = " + s), 0);
}

TEST_F(DeliveryFechamento, ASaveThatFailsHalfwayKeepsTheEarlierPaymentsWhole) {
    // The order is worth 2 x 20.00 + 8.00 = 48.00. The discount of 1.00 typed later brings it to
    // 47.00, which 33.87 + 13.13 cover exactly, so the save gets as far as writing the rows and
    // fails only at the trigger.
    const int v = Pedido(2, 8, 8.00, {{kXBurguer, 2, 20.00}});
    Anuncia(v, kDinheiro, 50.00);
    // The server refuses the second payment's row.
    Sql("create function teste_recusa_pagamento() returns trigger language plpgsql as $$ begin"
        " if new.valor = 13.13 then raise exception 'recusado'; end if; return new; end $$;"
        "create trigger recusa before insert on venda_pag_antecipado for each row execute function teste_recusa_pagamento()");
    {
        TfrmControleDeliveryFechamento tela(nullptr, v, false);
        tela.ckImprimirCupom->setChecked(false);
        dialogs.Answer(DialogResult::Yes);
        tela.ExcluiParcela(0);
        tela.edDesconto->SetValue(1.00);
        // The exit handler is called directly, since no focus leaves the field in this test.
        tela.edDescontoExit();
        tela.edValor->SetValue(33.87);
        tela.btDinheiroClick();
        tela.edValor->SetValue(13.13);
        tela.PopupItemClick(kPix, "", "PIX");
        tela.btConfirmaClick();
        // Tag stays 0, so a caller does not take the failed save for a finished one, and the text
        // raised by the server reaches the user.
        EXPECT_EQ(tela.Tag, 0);
        EXPECT_NE(dialogs.LastMessage().find("recusado"), std::string::npos) << dialogs.LastMessage();
    }
    // The trigger goes first because PostgreSQL does not drop a function that a trigger still
    // depends on.
    Sql("drop trigger recusa on venda_pag_antecipado; drop function teste_recusa_pagamento()");
    EXPECT_EQ(Antecipados(v), "1:50.00:4:true");
    // The discount belongs to the same transaction as the payments. Had it been kept, this would
    // read 1.00 and 47.00.
    EXPECT_EQ(Venda(v, "ven_007, ven_009"), "0.00|48.00");
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_011 = 'S' and ven_001 = " + std::to_string(v)), 0);
}

TEST_F(DeliveryFechamento, FinishingConcludesTheStoredPaymentsWithTheirChange) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, double>> anunciados;
        bool fecha;
        // For 50 + 40 against 80.00 the change is 10.00. It comes off the first cash line, 50.00 -
        // 10.00 = 40.00, and the second line keeps its 40.00 with no change.
        const char* linhas;  // line:form:amount:change
        const char* caixa;
        const char* mensagem;
    };
    // Lines of 70.00 + 5.00 of fee = 75.00; 72.00 + 8.00 = 80.00.
    const Caso casos[] = {
        {"one note of 100 for 75", {{kDinheiro, 100.00}}, true, "1:1:75.00:25.00", "1:75.00:", nullptr},
        {"50 + 40 for 80: the change off the first cash line", {{kDinheiro, 50.00}, {kDinheiro, 40.00}}, true,
         "1:1:40.00:10.00 2:1:40.00:0.00", "1:40.00: 1:40.00:", nullptr},
        {"change from a debit card is refused", {{kDebitoPos, 85.00}}, false, "", "",
         "O valor recebido é superior ao valor da venda!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cleared for each case, so that the message compared below is the one of this case.
        dialogs.Clear();
        // Picks the order that fits the case. Only a single cash payment gets the order of 75.00.
        // Two payments, or one by debit card, get the order of 80.00, where 85.00 on the card
        // would need 5.00 of change.
        const bool oitenta = c.anunciados.size() != 1 || c.anunciados[0].first != kDinheiro;
        const int v = oitenta ? Pedido(2, 6, 8.00, {{kXBurguer, 3, 20.00}, {kRefri, 2, 6.00}})
                              : Pedido(7, 8, 5.00, {{kXBurguer, 3, 20.00}, {kSuco, 1, 10.00}});
        // Only orders in status 6 get a courier and an exit time here. The order of 75.00 is in
        // status 8, so its courier comes from the finishing screen alone.
        Sql("update venda set id_entregador = 5, data_saida = '2026-12-15 19:20:00' where ven_024 = 'D' and sit_001 = 6");
        for (const auto& [forma, valor] : c.anunciados) Anuncia(v, forma, valor);
        const std::string antes = Antecipados(v);
        EXPECT_EQ(Finaliza(v, kEntregador), c.fecha) << dialogs.LastMessage();
        EXPECT_EQ(LinhasPagamento(v), c.linhas);
        EXPECT_EQ(Caixa(v), c.caixa);
        EXPECT_EQ(Antecipados(v), antes);  // the stored payments stay as they were
        if (c.mensagem) { EXPECT_EQ(dialogs.LastMessage(), c.mensagem); }
        if (c.fecha) {
            EXPECT_EQ(Venda(v, "sit_001, id_entregador, data_entrega is not null, numero_cupom > 0"), "1|5|t|t");
            EXPECT_EQ(Texto("select cli_001 from encerravenda where ven_001 = " + std::to_string(v)), oitenta ? "2" : "7");
        } else {
            // The refused order keeps its status and gets no delivery time, and the checks above
            // found neither payment lines nor cash entries for it.
            EXPECT_EQ(Venda(v, "sit_001, data_entrega is null"), "6|t");
        }
    }
}

TEST_F(DeliveryFechamento, AnOrderCollectedAtTheCounterNeedsNoCourierAndGetsBothTimes) {
    // The clock is fixed so that both times written by the finishing can be compared to the
    // second.
    Clock::SetFixed(EncodeDateTime(2026, 12, 15, 20, 10, 0));
    const int v = Pedido(2, 8, 0.00, {{kPizza, 1, 40.00}});
    // An order without the delivery fee flag is one collected at the counter, which is why courier
    // 0 is accepted below.
    Sql("update venda set b_taxa_entrega = false where ven_001 = " + std::to_string(v));
    Anuncia(v, kDinheiro, 40.00);
    EXPECT_TRUE(Finaliza(v, 0)) << dialogs.LastMessage();
    EXPECT_EQ(Venda(v, "sit_001, id_entregador is null, data_saida, data_entrega"),
              "1|t|2026-12-15 20:10:00|2026-12-15 20:10:00");

    // A delivered order without a courier is refused before anything is asked.
    const int w = Pedido(2, 6, 8.00, {{kPizza, 1, 40.00}});
    Anuncia(w, kDinheiro, 48.00);
    // Built here and not through Finaliza, which would queue a Yes. The refusal has to come with
    // no answer waiting.
    TfrmControleDeliveryFinaliza fin(nullptr, w);
    EXPECT_FALSE(fin.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não foi informado o entregador!");
    EXPECT_EQ(Venda(w, "sit_001"), "6");
}

TEST_F(DeliveryFechamento, TheChangeCanBeHandedToTheCourier) {
    Chave("CKCEDERTROCOENTREGADORDELIVERY", true);
    const int v = Pedido(2, 6, 8.00, {{kXBurguer, 2, 20.00}});
    Anuncia(v, kDinheiro, 50.00);
    // Two answers are needed: one for the finishing and one for the change, 50.00 - 48.00 = 2.00.
    // The change question comes last, as the next check shows.
    EXPECT_TRUE(Finaliza(v, kEntregador, 2)) << dialogs.LastMessage();
    EXPECT_EQ(dialogs.LastMessage(), "Deseja ceder o troco de RS 2,00 ao entregador PEDRO?");
    EXPECT_EQ(Texto("select id_usuario || ':' || valor || ':' || id_caixa from trocogarcom where id_venda = " +
                    std::to_string(v)),
              "5:2.00:1");
}

TEST_F(DeliveryFechamento, FinishingIsRefusedWhileAnotherWorkstationChangesTheOrderAndOnlyOneFinishingCloses) {
    const int v = Pedido(2, 6, 8.00, {{kXBurguer, 2, 20.00}});
    Anuncia(v, kDinheiro, 50.00);
    // A second connection plays the other workstation, so the edit lock is held by a different
    // database session from the one that finishes.
    TConexao outra;
    ConectaTeste(outra);
    {
        // The lock lives as long as this block. The finishing that follows it succeeds only
        // because the lock has been given up by then.
        TBloqueioEdicaoPedido edicao(1, v, outra);
        ASSERT_TRUE(edicao.Bloqueia());
        EXPECT_FALSE(Finaliza(v, kEntregador));
        EXPECT_EQ(dialogs.LastMessage(), kMsgPedidoEmEdicao);
        EXPECT_EQ(Venda(v, "sit_001"), "6");
        EXPECT_EQ(LinhasPagamento(v), "");
    }
    // Two finishing screens of one order: the second finds it closed.
    TfrmControleDeliveryFinaliza primeira(nullptr, v), segunda(nullptr, v);
    primeira.DefineEntregador(kEntregador);
    segunda.DefineEntregador(kEntregador);
    dialogs.Answer(DialogResult::Yes);
    // Both screens were built while the order was still open, so the second cannot rely on what it
    // loaded and has to find the closing when it confirms.
    EXPECT_TRUE(primeira.btConfirmaClick()) << dialogs.LastMessage();
    dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(segunda.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada!");
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where ven_001 = " + std::to_string(v)), 1);
}

TEST_F(DeliveryFechamento, ACreditSalesInterestRaisesTheFeeAndIsTakenBackWhenItsDialogIsCancelled) {
    // With 2 percent on form 4, a credit sale of 100.00 grows by 2.00 to 102.00.
    Sql("update formapgto set juros = 2 where for_001 = 4");
    const int v = Pedido(2, 6, 0.00, {{kXBurguer, 5, 20.00}});  // 100.00
    Anuncia(v, kFiado, 100.00);
    // Static, so the lambda can read it without a capture. The test switches it between the two
    // attempts.
    static bool confirma = false;
    // Takes the place of the credit dialog. False means cancelled. Otherwise it names the customer
    // and returns one instalment for the whole value, which already includes the interest, as the
    // 102.00 receivable shows.
    DefineDialogoFiado([](int, int cliente, double valor, ResultadoFiado& r) {
        if (!confirma) return false;
        r.id_cliente = cliente;
        r.parcelas.push_back({"1/1", EncodeDateTime(2027, 1, 15, 0, 0, 0), valor, false});
        return true;
    });
    TfrmControleDeliveryFinaliza fin(nullptr, v);
    fin.DefineEntregador(kEntregador);
    dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(fin.btConfirmaClick());
    // The interest was added before the dialog opened. After the cancel both the surcharge and the
    // payment must be back, or the second attempt would charge interest on 102.00.
    EXPECT_DOUBLE_EQ(fin.Fechamento().Dados().acrescimo, 0.00);
    EXPECT_DOUBLE_EQ(fin.Fechamento().Dados().pagamentos[0].valor, 100.00);
    confirma = true;
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(fin.btConfirmaClick()) << dialogs.LastMessage();
    // The replacement dialog is set outside the fixture's objects, so it is removed here by hand.
    DefineDialogoFiado(nullptr);
    EXPECT_EQ(Venda(v, "sit_001, ven_008, ven_009"), "1|2.00|102.00");
    EXPECT_EQ(LinhasPagamento(v), "1:4:102.00:0.00");
    EXPECT_EQ(Texto("select to_char(valor, 'FM99990.00') from creceber where id_venda = " + std::to_string(v)), "102.00");
}

}  // namespace
}  // namespace vantre::test
