// Payables: a supplier's bill entered in instalments (the split, the due dates, edited rows, the
// refusals, a failing insert that writes nothing), and the payment and its reversal from the cash
// register shift or a bank account, with the links that let a reversal undo exactly the movement
// that paid.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "PagarTeste.h"
#include "finance/uContasPagarInclusao.h"
#include "finance/uContasPagarPagamento.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre::test {
namespace {

// Drives the bill entry and payment screens through their click handlers and calls the reversal
// and cancellation functions directly, then checks the outcome by reading the tables back as text
// lines. A payable goes from situation 4 (open) to 7 (paid) and back to 4 on reversal, or from 4
// to 2 on cancellation; while paid it carries the link to the cash item or bank movement that paid
// it. The answer to a confirmation box has to be queued in `dialogs` before the click that opens
// it, and a cash payment needs a shift opened first with AbreCaixa.
class ContasPagar : public PagarTeste {
protected:
    // Fills the entry for user 2 with supplier 1 and account 1 but generates nothing, so a test
    // can still change a field before "Gerar". The Exit handlers are called by hand because
    // setText moves no focus; they look up the typed code, as supplier 99 further down shows by
    // ending with cod_fornecedor 0.
    std::unique_ptr<TfrmContasPagarInclusao> Inclusao(double valor, int parcelas, TDateTime emissao) {
        auto t = std::make_unique<TfrmContasPagarInclusao>(nullptr, 2);
        t->dtDataDocumento->SetDate(emissao);
        t->edCodFornecedor->setText("1");
        t->edCodFornecedorExit();
        t->edCodConta->setText("1");
        t->edCodContaExit();
        t->edNota->setText("4521");
        t->edHistorico->setText("MERCADORIAS");
        t->edValor->SetValue(valor);
        t->edQtdParcelas->setValue(parcelas);
        return t;
    }
    // Ordering by parcela_nota keeps the lines in the generated order even when a test edits a due
    // date or a document. No column here is guarded by coalesce, so a null in one of them would
    // turn its whole line into null.
    std::vector<std::string> Parcelas() {
        return Linhas("select to_char(data_vencimento, 'DD/MM/YYYY') || ' ' || documento || ' ' || valor || ' ' ||"
                      " parcela_nota || ' ' || valor_nota || ' ' || id_situacao || ' ' || valor_pago || ' ' ||"
                      " id_usuario || ' ' || especie || ' ' || conta_fixa from cpagar order by parcela_nota");
    }
    // The payment screen over `ids`, paid by the bank account or the cash.
    std::unique_ptr<TfrmContasPagarPagamento> Pagamento(const std::vector<int>& ids) {
        return std::make_unique<TfrmContasPagarPagamento>(nullptr, 2, ids);
    }
    // `ajusta` edits the rows before the radio is clicked, because rbContaCorrenteClick copies the
    // current total into the amount to pay. Rows changed later would leave the two apart and the
    // confirmation would be refused: with two payables of 100 changed to 90 and 105, the click has
    // to see 195.
    bool PagaBanco(const std::vector<int>& ids, const std::function<void(TfrmContasPagarPagamento&)>& ajusta = {}) {
        auto t = Pagamento(ids);
        if (ajusta) ajusta(*t);
        t->edCodContaCorrente->setText("20");
        t->rbContaCorrenteClick();
        dialogs.Answer(DialogResult::Yes);
        return t->btConfirmaClick();
    }
    // Needs an open shift: without one btConfirmaClick raises an exception instead of returning
    // false.
    bool PagaCaixa(const std::vector<int>& ids) {
        auto t = Pagamento(ids);
        t->rbCaixaClick();
        dialogs.Answer(DialogResult::Yes);
        return t->btConfirmaClick();
    }
    // The payable as one line: situation, paid value, discount, surcharge, cash link as
    // shift/item, bank movement. Concatenating a null gives null in SQL, hence the coalesce calls;
    // the cash link shows '-' when either half is missing. Paid by item 1 of shift 1 reads "7
    // 30.00 0.00 0.00 1/1 -", and once reversed "4 0.00 0.00 0.00 - -".
    std::string Pagar(int id) {
        return Texto("select id_situacao || ' ' || valor_pago || ' ' || cast(coalesce(valor_desconto, 0) as numeric(15,2))"
                     " || ' ' || cast(coalesce(valor_acrescimo, 0) as numeric(15,2)) || ' ' || coalesce(id_caixa || '/' || itemcaixaitem, '-') || ' ' ||"
                     " coalesce(id_movimentocc::text, '-') from cpagar where id_cpagar = " + std::to_string(id));
    }
    // Type S is money paid out and E money put back. A null observation becomes an empty text,
    // which is why the expected payment lines end in a space after the payable's id.
    std::vector<std::string> ItensCaixa() {
        return Linhas("select id_caixa || ' ' || item || ' ' || tipo_movimento || ' ' || valor || ' ' ||"
                      " coalesce(classificacao, '-') || ' ' || coalesce(id_cpagar::text, '-') || ' ' ||"
                      " coalesce(observacao, '') from caixaitem order by id_caixa, item");
    }
};

TEST_F(ContasPagar, ABillIsSplitIntoMonthlyInstalmentsWrittenAsGeneratedOrEdited) {
    struct Caso {
        const char* nome;
        double valor;
        int parcelas;
        TDateTime emissao;
        std::function<void(TfrmContasPagarInclusao&)> edita;
        std::vector<std::string> esperado;  // empty: refused, nothing written
        std::string mensagem;
    };
    // Shares are rounded to the cent and the last one takes the remainder: 100 in 3 gives 33.33,
    // 33.33 and 33.34. Half of 0.25 is 0.125, which goes to the even cent 0.12 and leaves 0.13 for
    // the last. Due dates count months from the emission, not from the previous instalment: from
    // 31/01/2028 the second falls on 31/03, where stepping on from 29/02 would give 29/03.
    const std::vector<Caso> casos = {
        {"100.00 em 3 a partir de 31 de janeiro", 100, 3, EncodeDate(2028, 1, 31), {},
         {"29/02/2028 4521/1 33.33 1 100.00 4 0.00 2 0 false", "31/03/2028 4521/2 33.33 2 100.00 4 0.00 2 0 false",
          "30/04/2028 4521/3 33.34 3 100.00 4 0.00 2 0 false"}},
        {"10.00 em 4", 10, 4, EncodeDate(2027, 3, 10), {},
         {"10/04/2027 4521/1 2.50 1 10.00 4 0.00 2 0 false", "10/05/2027 4521/2 2.50 2 10.00 4 0.00 2 0 false",
          "10/06/2027 4521/3 2.50 3 10.00 4 0.00 2 0 false", "10/07/2027 4521/4 2.50 4 10.00 4 0.00 2 0 false"}},
        {"0.25 em 2: meio centavo para o par", 0.25, 2, EncodeDate(2027, 3, 10), {},
         {"10/04/2027 4521/1 0.12 1 0.25 4 0.00 2 0 false", "10/05/2027 4521/2 0.13 2 0.25 4 0.00 2 0 false"}},
        {"linhas editadas com a soma mantida, espécie e conta fixa", 100, 2, EncodeDate(2027, 3, 10),
         [](TfrmContasPagarInclusao& t) {
             // Column 4 is the value, 0 the due date and 1 the document; values are typed with a
             // decimal comma. After this edit the rows add up to 90, which is tolerated because
             // the sum is judged at "Confirma", and the next edit brings it back to 100.
             t.AlteraParcela(0, 4, "40,00");
             t.AlteraParcela(1, 4, "60,00");
             t.AlteraParcela(1, 0, "20/05/2027");
             t.AlteraParcela(1, 1, "X-2");
             // The combo's index is what gets stored as especie, 5 for this row alone. The account
             // type set next belongs to the whole bill and reaches both rows.
             dynamic_cast<QComboBox*>(t.grParcelas->cellWidget(1, 2))->setCurrentIndex(5);
             t.cbTipoConta->setCurrentIndex(1);
         },
         {"10/04/2027 4521/1 40.00 1 100.00 4 0.00 2 0 true", "20/05/2027 X-2 60.00 2 100.00 4 0.00 2 5 true"}},
        {"valor alterado depois de gerar", 100, 2, EncodeDate(2027, 3, 10),
         [](TfrmContasPagarInclusao& t) { t.edValor->SetValue(120); },
         {},
         "O valor informado é diferente do total das parcelas!"},
        {"linha editada que muda a soma", 100, 2, EncodeDate(2027, 3, 10),
         [](TfrmContasPagarInclusao& t) { t.AlteraParcela(0, 4, "49,99"); },
         {},
         "O valor informado é diferente do total das parcelas!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Parcelas reads the whole table, so the rows written by the previous case have to go
        // first.
        Sql(LimpezaPagar());
        dialogs.Clear();
        auto t = Inclusao(c.valor, c.parcelas, c.emissao);
        ASSERT_TRUE(t->btGerarParcelasClick());
        if (c.edita) c.edita(*t);
        // An empty `esperado` serves twice: as the sign that the confirmation must fail and as the
        // expected empty table.
        EXPECT_EQ(t->btConfirmaClick(), !c.esperado.empty()) << dialogs.LastMessage();
        EXPECT_EQ(Parcelas(), c.esperado);
        if (!c.mensagem.empty()) {
            EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
            EXPECT_EQ(t->cdsParcelas.size(), size_t(c.parcelas)) << "the instalments stay on the screen";
        }
    }
}

TEST_F(ContasPagar, TheEntryRefusesBadInputAndWritesNothing) {
    struct Caso {
        const char* nome;
        std::function<void(TfrmContasPagarInclusao&)> prepara;
        bool gera;  // the refusal comes from "Gerar"
        std::string mensagem;
    };
    const std::vector<Caso> casos = {
        {"valor zero", [](auto& t) { t.edValor->SetValue(0); }, true, "Valor inválido!"},
        {"nada gerado", [](auto&) {}, false, "Não foi gerada nenhuma parcela!"},
        {"fornecedor inexistente", [](auto& t) { t.edCodFornecedor->setText("99"); }, false,
         "Não foi informado o fornecedor!"},
        {"conta que não é de pagar", [](auto& t) { t.edCodConta->setText("3"); }, false, "Não foi informada a conta!"},
        {"sem nota", [](auto& t) { t.edNota->clear(); }, false, "Não foi informado o número da nota!"},
        {"nota grande demais", [](auto& t) { t.edNota->setText("99999999999"); }, false, "O número da nota é inválido!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.Clear();
        auto t = Inclusao(100, 2, EncodeDate(2027, 3, 10));
        // A value that "Gerar" must refuse goes in before generating. The other changes go in
        // afterwards, so that there are instalments to confirm and the refusal is about the field
        // under test. Their Exit handlers are not called, so "Confirma" has to notice supplier 99
        // or account 3 by itself, although code 1 was looked up earlier.
        if (c.gera) {
            c.prepara(*t);
            EXPECT_FALSE(t->btGerarParcelasClick());
        } else {
            // The conversion to std::string makes this compare the text; two const char* would be
            // compared by address.
            if (std::string(c.nome) != "nada gerado") {
                ASSERT_TRUE(t->btGerarParcelasClick());
            }
            c.prepara(*t);
            EXPECT_FALSE(t->btConfirmaClick());
        }
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(Inteiro("select count(*) from cpagar"), 0);
    }
    // A supplier code that does not exist is told and cleared; an instalment edited to nothing or to
    // a day before the emission keeps its value.
    auto t = Inclusao(100, 2, EncodeDate(2027, 3, 10));
    t->edCodFornecedor->setText("99");
    t->edCodFornecedorExit();
    EXPECT_EQ(dialogs.LastMessage(), "Fornecedor não encontrada(o)!");
    EXPECT_TRUE(t->edCodFornecedor->text().isEmpty());
    EXPECT_EQ(t->cod_fornecedor, 0);
    // The supplier has just been cleared and generating still works: a missing supplier is a
    // matter for "Confirma".
    ASSERT_TRUE(t->btGerarParcelasClick());
    t->AlteraParcela(0, 4, "0");
    EXPECT_EQ(dialogs.LastMessage(), "Valor inválido!");
    t->AlteraParcela(0, 0, "09/03/2027");
    EXPECT_EQ(dialogs.LastMessage(), "A data de vencimento não pode ser inferior à data do lançamento da conta!");
    EXPECT_DOUBLE_EQ(t->cdsParcelas[0].valor, 50);
    EXPECT_EQ(t->cdsParcelas[0].data_vencimento, EncodeDate(2027, 4, 10));
}

TEST_F(ContasPagar, AFailingInstalmentWritesNoneAndClosingAsksFirst) {
    auto t = Inclusao(90, 3, EncodeDate(2027, 3, 10));
    ASSERT_TRUE(t->btGerarParcelasClick());
    // The failure hits the last of three inserts, when the first two have already run, so a count
    // of zero shows that they were undone with it.
    Falha("cpagar", "new.parcela_nota = 3");
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(Inteiro("select count(*) from cpagar"), 0);
    // A failed confirmation keeps the rows, which lets the same screen be confirmed again below
    // once the failure is lifted; the successful one empties them.
    EXPECT_EQ(t->cdsParcelas.size(), 3u);
    // Leaving with instalments not written asks; "Não" keeps the screen and its rows.
    dialogs.Answer(DialogResult::No);
    t->reject();
    EXPECT_EQ(dialogs.LastMessage(), "As informações geradas ainda não foram lançadas. Gostaria de sair sem salvar?");
    EXPECT_EQ(t->result(), 0);
    SemFalha("cpagar");
    EXPECT_TRUE(t->btConfirmaClick());
    EXPECT_EQ(Inteiro("select count(*) from cpagar"), 3);
    EXPECT_TRUE(t->cdsParcelas.empty());
}

TEST_F(ContasPagar, APaymentByBankStoresTheDifferenceAsDiscountOrSurchargeAndLinksItsMovement) {
    const int a = NovaConta(100, "A1"), b = NovaConta(100, "B1");
    // Both payables are worth 100, so paying 90 is stored with a discount of 10 and paying 105
    // with a surcharge of 5.
    EXPECT_TRUE(PagaBanco({a, b}, [](TfrmContasPagarPagamento& t) {
        EXPECT_TRUE(t.AlteraValorPago(0, 90));
        EXPECT_TRUE(t.AlteraValorPago(1, 105));
    })) << dialogs.LastMessage();
    const int64_t ma = Inteiro("select id_movimentocc from cpagar where id_cpagar = " + std::to_string(a));
    EXPECT_EQ(Pagar(a), "7 90.00 10.00 0.00 - " + std::to_string(ma));
    // The 21 characters end just before the bank movement's id, which is not compared here.
    EXPECT_EQ(Pagar(b).substr(0, 21), "7 105.00 0.00 5.00 - ");
    EXPECT_EQ(Linhas("select tipo_movimento || ' ' || valor || ' ' || id_cpagar || ' ' || id_usuario from"
                     " movimentocontacorrente order by id_movimentocc"),
              (std::vector<std::string>{"S 90.00 " + std::to_string(a) + " 2", "S 105.00 " + std::to_string(b) + " 2"}));
    // The account starts at 1000 and loses 90 and 105.
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 805);
    EXPECT_EQ(Texto("select id_usuario_pagamento from cpagar where id_cpagar = " + std::to_string(a)), "2");

    // The reversal puts the money back into the account and opens the payable again.
    EstornaContasPagar({a}, 2, 0);
    EXPECT_EQ(Pagar(a), "4 0.00 0.00 0.00 - -");
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 895);
    EXPECT_EQ(Texto("select tipo_movimento || ' ' || valor || ' ' || observacao from movimentocontacorrente"
                    " order by id_movimentocc desc limit 1"),
              "E 90.00 Estorno de conta a pagar A1");
}

TEST_F(ContasPagar, ThePaymentScreenRefusesWhatDoesNotAddUp) {
    const int a = NovaConta(100);
    auto t = Pagamento({a});
    // A discount may not exceed the row's 100, and a surcharge or paid value may not be negative.
    // A refused edit leaves the row alone, so the total stays 100 until the accepted ones make it
    // 100 - 10 + 2.5 = 92.5.
    EXPECT_FALSE(t->AlteraDesconto(0, 100.01));
    EXPECT_EQ(dialogs.LastMessage(), "Valor inválido!");
    EXPECT_FALSE(t->AlteraAcrescimo(0, -1));
    EXPECT_FALSE(t->AlteraValorPago(0, -1));
    EXPECT_DOUBLE_EQ(t->TotalPago(), 100);
    EXPECT_TRUE(t->AlteraDesconto(0, 10));
    EXPECT_TRUE(t->AlteraAcrescimo(0, 2.5));
    EXPECT_DOUBLE_EQ(t->TotalPago(), 92.5);
    EXPECT_FALSE(t->AlteraConta(0, ""));
    EXPECT_EQ(dialogs.LastMessage(), "É necessário informar uma conta!");
    EXPECT_FALSE(t->AlteraConta(0, "3"));
    EXPECT_EQ(dialogs.LastMessage(), "Conta não encontrada(o)!");
    EXPECT_TRUE(t->AlteraConta(0, "2"));

    // The radios fill their own value with the total and empty the other.
    t->rbCaixaClick();
    EXPECT_DOUBLE_EQ(t->edValorPagamentoCaixa->Value(), 92.5);
    EXPECT_DOUBLE_EQ(t->edValorPagamentoConta->Value(), 0);
    EXPECT_TRUE(t->cbFormaPagamento->isEnabled());
    t->rbContaCorrenteClick();
    EXPECT_DOUBLE_EQ(t->edValorPagamentoConta->Value(), 92.5);
    EXPECT_DOUBLE_EQ(t->edValorPagamentoCaixa->Value(), 0);

    // The refusals come in order: first the missing bank account, then an amount that differs from
    // the total, even by the one cent of 92.49, and last the question. Each cause is removed
    // before the next click so that the following check is reached.
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não foi informada a conta corrente!");
    t->edCodContaCorrente->setText("20");
    t->edValorPagamentoConta->SetValue(92.49);
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "O valor informado para pagamento é diferente do total informado nas contas a pagar!");
    t->edValorPagamentoConta->SetValue(92.5);
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Confirma o pagamento das contas?");
    // From the cash without an open shift.
    t->rbCaixaClick();
    // Choosing the cash works without a shift; it is the confirmation that raises the exception,
    // which RunGuarded turns into a message and a false result.
    EXPECT_FALSE(RunGuarded([&] { t->btConfirmaClick(); }));
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário ANA!");
    EXPECT_EQ(Pagar(a), "4 0.00 0.00 0.00 - -");
    EXPECT_EQ(Inteiro("select count(*) from movimentocontacorrente") + Inteiro("select count(*) from caixaitem"), 0);

    // With no payables the constructor itself shows the message and aborts, so a caller never gets
    // a screen and must be ready for EAbort.
    EXPECT_THROW(TfrmContasPagarPagamento(nullptr, 2, {}), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Nenhum item selecionado!");
}

TEST_F(ContasPagar, PayingFromTheCashWritesOneItemPerPayableAndAReversalUndoesTheLastPayment) {
    AbreCaixa(1);
    const int a = NovaConta(30, "A1"), b = NovaConta(20, "B1");
    ASSERT_TRUE(PagaCaixa({a, b})) << dialogs.LastMessage();
    EXPECT_EQ(ItensCaixa(), (std::vector<std::string>{"1 1 S 30.00 D " + std::to_string(a) + " ",
                                                       "1 2 S 20.00 D " + std::to_string(b) + " "}));
    EXPECT_EQ(Pagar(a), "7 30.00 0.00 0.00 1/1 -");
    EXPECT_EQ(Pagar(b), "7 20.00 0.00 0.00 1/2 -");

    // Pay, reverse, pay and reverse again in the same shift: the last reversal undoes the third item.
    EstornaContasPagar({a}, 2, 1);
    ASSERT_TRUE(PagaCaixa({a}));
    // Item 3 is the reversal, so the new payment is item 4 and the payable must point there. With
    // the old link 1/1 the next reversal would cite movement 1 again instead of 4.
    EXPECT_EQ(Pagar(a), "7 30.00 0.00 0.00 1/4 -");
    EstornaContasPagar({a}, 2, 1);
    EXPECT_EQ(Pagar(a), "4 0.00 0.00 0.00 - -");
    const auto itens = ItensCaixa();
    ASSERT_EQ(itens.size(), 5u);
    EXPECT_EQ(itens[2], "1 3 E 30.00 C " + std::to_string(a) + " Estorno do movimento 1");
    EXPECT_EQ(itens[4], "1 5 E 30.00 C " + std::to_string(a) + " Estorno do movimento 4");

    // A cash payment of an earlier shift is reversed into the current one.
    FechaCaixa(1);
    AbreCaixa(2);
    EstornaContasPagar({b}, 2, 2);
    EXPECT_EQ(ItensCaixa().back(), "2 1 E 20.00 C " + std::to_string(b) + " Estorno de conta a pagar B1");
    EXPECT_EQ(Pagar(b), "4 0.00 0.00 0.00 - -");
}

TEST_F(ContasPagar, AReversalIsRefusedWithoutAShiftAndAFailureUndoesTheWholeSelection) {
    AbreCaixa(1);
    const int a = NovaConta(30, "A1"), b = NovaConta(20, "B1"), c = NovaConta(10, "C1");
    ASSERT_TRUE(PagaCaixa({a}));
    ASSERT_TRUE(PagaBanco({b, c}));
    FechaCaixa(1);
    try {
        // `b` was paid by bank and needs no shift; it stands first so that a refusal caused by the
        // cash payable `a` must also leave the row before it untouched.
        EstornaContasPagar({b, a}, 2, 0);
        ADD_FAILURE() << "reversed without a shift";
    } catch (const EContaPagarRecusada& e) {
        EXPECT_NE(std::string(e.Message()).find("não existe caixa aberto para receber o estorno"), std::string::npos);
    }
    EXPECT_EQ(Pagar(b).substr(0, 1), "7") << "the bank row before the cash row stays paid";
    // The second row's bank movement fails: the first one's reversal is undone with it.
    Falha("movimentocontacorrente", "new.tipo_movimento = 'E' and new.id_cpagar = " + std::to_string(c));
    EXPECT_ANY_THROW(EstornaContasPagar({b, c}, 2, 0));
    EXPECT_EQ(Pagar(b).substr(0, 1), "7");
    EXPECT_EQ(Pagar(c).substr(0, 1), "7");
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 970);
    SemFalha("movimentocontacorrente");
    // A payment whose second row fails writes no movement at all.
    const int d = NovaConta(5, "D1"), e = NovaConta(6, "E1");
    // Situation 7 in the condition makes the failure strike when `e` is being marked as paid; `d`
    // and the bank balance must then look as if nothing had been tried.
    Falha("cpagar", "new.id_cpagar = " + std::to_string(e) + " and new.id_situacao = 7");
    EXPECT_FALSE(PagaBanco({d, e}));
    EXPECT_EQ(Pagar(d), "4 0.00 0.00 0.00 - -");
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 970);
}

TEST_F(ContasPagar, APaymentOfRowsChangedAtAnotherWorkstationIsRefusedWhole) {
    const int a = NovaConta(40), b = NovaConta(50);
    auto t = Pagamento({a, b});
    t->edCodContaCorrente->setText("20");
    t->rbContaCorrenteClick();
    // Another workstation pays `b` (or changes its amount) while this screen shows it open.
    {
        TConexao outra;
        ConectaTeste(outra);
        // The change arrives after the screen has read its rows and filled in a total of 90, so
        // the confirmation has to compare them with the database again. Without that, `b` would be
        // settled with 50 while 55 is owed.
        outra.Executa("update cpagar set valor = 55 where id_cpagar = " + std::to_string(b));
    }
    dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), kMsgContaPagarAlterada);
    EXPECT_EQ(Pagar(a), "4 0.00 0.00 0.00 - -");
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 1000);
    // Cancelling rows one of which is no longer open cancels none.
    ASSERT_TRUE(PagaBanco({b}));
    EXPECT_THROW(CancelaContasPagar({a, b}, 2), EContaPagarAlterada);
    EXPECT_EQ(Pagar(a).substr(0, 1), "4");
    CancelaContasPagar({a}, 2);
    EXPECT_EQ(Texto("select id_situacao || ' ' || id_usuario_cancelamento || ' ' || (data_cancelamento is not null)"
                    " from cpagar where id_cpagar = " + std::to_string(a)),
              "2 2 true");
    // Only a paid payable can be reversed; `a` is now cancelled and gets the same exception as a
    // row changed elsewhere.
    EXPECT_THROW(EstornaContasPagar({a}, 2, 0), EContaPagarAlterada);
}

}  // namespace
}  // namespace vantre::test
