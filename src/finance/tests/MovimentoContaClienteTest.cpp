// The customer account entry: prepaid credit put in or taken out with its cash movement, both or
// neither; the refused values and reasons; opened from the customer register's buttons.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

#include "CadastrosTeste.h"
#include "InvariantesFinanceiros.h"
#include "finance/TelasFinance.h"
#include "finance/uDetalheCliente.h"
#include "finance/uDetalheClienteMovimentoConta.h"
#include "shell/venda/uMovimentos.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Exercises the dialog that adds or takes customer credit, and checks that the customer's balance,
// the account movement and the cash item agree after each attempt. The fixture gives customer 7 no
// credit and puts open shift 3 in the login record, which the dialog's cash movement uses. Tests
// build the dialog with Tela and call its confirm handler directly, or let the customer register
// open it as a modal. Movimentos and Caixa then flatten the two tables into one line each, so a
// single comparison covers rows, order and values.
class MovimentoConta : public CadastrosTeste {
protected:
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasFinance();
        // Two cash forms, 5 and 9, beside a card form with a lower number, 2: the choice of 5
        // shows that the form is picked by its kind first and then by order. Situation 4 is an
        // open shift.
        Sql("insert into clientes (cli_001, emp_001, cli_002, em_haver, saldo_atual) values (7, 1, 'MARIA', 0, 0);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (2, 1, 'CARTAO', 3),"
            " (5, 1, 'DINHEIRO GAVETA', 1), (9, 1, 'DINHEIRO COFRE', 1);"
            "insert into caixa (id_caixa, id_empresa, id_usuario, id_situacao) values (3, 1, 1, 4)");
        ProjetoAtual().iIDCaixa = 3;
    }
    void TearDown() override {
        // Dropped here too, in case the test ends before its own drop: a trigger left behind would
        // make cash inserts fail in later tests. "if exists" covers the tests that never create
        // it.
        Sql("drop trigger if exists caixaitem_falha on caixaitem; drop function if exists caixaitem_falha()");
        CadastrosTeste::TearDown();
    }
    // The dialog of a credit ("C") or a debit ("D") for the customer, typed in.
    std::unique_ptr<TfrmDetalheClienteMovimentoConta> Tela(const char* tipo, const std::string& valor,
                                                           const std::string& motivo) {
        auto t = std::make_unique<TfrmDetalheClienteMovimentoConta>(nullptr, tipo, 7);
        t->edValor->setText(QString::fromStdString(valor));
        t->edObservacao->setText(QString::fromStdString(motivo));
        return t;
    }
    // One null would turn a whole concatenated row into null and string_agg would skip it, hence
    // the coalesce on the sale, which a manual entry lacks. With no rows the result reads as an
    // empty text.
    std::string Movimentos() {
        return Texto("select string_agg(tipo || tipo_movimento || ' ' || valor || ' ' || haver_atual || ' ' ||"
                     " lancamento_manual || ' ' || coalesce(id_venda::text, '-') || ' ' || observacao, '; '"
                     " order by id_movimentocontacliente) from movimentocontacliente where id_cliente = 7");
    }
    std::string Caixa() {
        return Texto("select string_agg(item || ' ' || tipo_movimento || ' ' || valor || ' ' || id_formapgto || ' ' ||"
                     " classificacao || ' ' || observacao || ' ' || antecipado || ' ' ||"
                     " coalesce(id_venda::text, '-'), '; ' order by item) from caixaitem where id_caixa = 3");
    }
};

TEST_F(MovimentoConta, ACreditEntersTheCashAndADebitLeavesItBeyondTheCredit) {
    // The type is given in lower case and the reason with spaces around it: the dialog still marks
    // the credit, and the reason is stored trimmed.
    auto credito = Tela("c", "50,00", "  DEPOSITO ANTECIPADO ");
    EXPECT_EQ(credito->windowTitle().toStdString(), "Cliente - Movimento de Conta");
    EXPECT_TRUE(credito->rbCredito->isChecked());
    EXPECT_FALSE(credito->rbCredito->isEnabled());
    ASSERT_TRUE(credito->btConfirmaClick());
    EXPECT_EQ(credito->Tag, 1);
    // A debit beyond the prepaid credit is taken and leaves it negative.
    auto debito = Tela("D", "80,00", "TROCO DEVOLVIDO");
    EXPECT_TRUE(debito->rbDebito->isChecked());
    ASSERT_TRUE(debito->btConfirmaClick());
    // 50 put in less 80 taken out. The movements below keep the running credit after each entry,
    // 50.00 and then -30.00.
    EXPECT_EQ(Valor("select em_haver from clientes where cli_001 = 7"), -30);
    EXPECT_EQ(Movimentos(), "HE 50.00 50.00 true - DEPOSITO ANTECIPADO; HS 80.00 -30.00 true - TROCO DEVOLVIDO");
    // The company's first cash payment form.
    EXPECT_EQ(Caixa(), "1 E 50.00 5 C HAVER (CREDITO) - MARIA - DEPOSITO ANTECIPADO false -;"
                       " 2 S 80.00 5 D HAVER (DEBITO) - MARIA - TROCO DEVOLVIDO false -");
    ConfereInvariantesFinanceiros();
}

TEST_F(MovimentoConta, ARefusedEntryOrAFailedCashMovementWritesNothing) {
    struct Caso {
        const char* valor;
        const char* motivo;
        const char* mensagem;
    } casos[] = {
        {"0,00", "DEPOSITO", "Valor inválido!"},
        {"-5,00", "DEPOSITO", "Valor inválido!"},
        {"", "DEPOSITO", "Valor inválido!"},
        {"10,00", "   ", "Informe o motivo do lançamento!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + "/" + c.motivo);
        auto t = Tela("C", c.valor, c.motivo);
        EXPECT_FALSE(t->btConfirmaClick());
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");
        // Tag stays 0 unless the entry was saved, so a refused dialog cannot be taken for a
        // confirmed one.
        EXPECT_EQ(t->Tag, 0);
    }
    // The cash movement fails after the account movement: neither stays.
    Sql("create function caixaitem_falha() returns trigger language plpgsql as $$ begin"
        " raise exception 'gaveta indisponível'; end $$;"
        "create trigger caixaitem_falha before insert on caixaitem for each row execute function caixaitem_falha()");
    auto t = Tela("C", "25,00", "DEPOSITO");
    EXPECT_THROW(t->btConfirmaClick(), std::exception);
    EXPECT_EQ(t->Tag, 0);
    // Removed before the next case, so that the refusal of the closed shift cannot come from the
    // trigger.
    Sql("drop trigger caixaitem_falha on caixaitem; drop function caixaitem_falha()");
    // The shift closed at another workstation meanwhile.
    Sql("update caixa set id_situacao = 1 where id_caixa = 3");
    auto fechado = Tela("C", "25,00", "DEPOSITO");
    EXPECT_FALSE(fechado->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), kMsgCaixaFechado);
    // Covers all the attempts so far, the four refused values, the failed insert and the closed
    // shift: no movement, no cash item and the credit still at 0.
    EXPECT_EQ(Movimentos(), "");
    EXPECT_EQ(Caixa(), "");
    EXPECT_EQ(Valor("select em_haver from clientes where cli_001 = 7"), 0);
    ConfereInvariantesFinanceiros();
    // With no cash payment form the cash movement takes form 0.
    Sql("update caixa set id_situacao = 4 where id_caixa = 3; delete from formapgto where sfi_codigo = 1");
    ASSERT_TRUE(Tela("C", "1,00", "X")->btConfirmaClick());
    // Deleting the forms of kind 1 removes both 5 and 9 and leaves the card form, which must not
    // be taken in their place.
    EXPECT_EQ(Inteiro("select id_formapgto from caixaitem where id_caixa = 3"), 0);
}

TEST_F(MovimentoConta, TheCustomerRegistersButtonsOpenItAndShowTheNewCredit) {
    std::unique_ptr<QDialog> d = CriaTela("TfrmDetalheCliente", nullptr, {7});
    auto& cliente = dynamic_cast<TfrmDetalheCliente&>(*d);
    // The register is never shown, so visibility is asked relative to it; plain isVisible would be
    // false for both buttons.
    ASSERT_TRUE(cliente.btLancarCreditoCC->isVisibleTo(&cliente));
    ASSERT_TRUE(cliente.btLancarDebitoCC->isVisibleTo(&cliente));
    // Registered before the click, since the dialog opens and closes within it. Returning 1 just
    // when the confirmation succeeds keeps the modal's result true to what was saved.
    dialogs.OnModal("TfrmDetalheClienteMovimentoConta", [](ModalScreen& s) {
        auto& t = TelaDe<TfrmDetalheClienteMovimentoConta>(s);
        EXPECT_TRUE(t.rbCredito->isChecked());
        t.edValor->setText("12,50");
        t.edObservacao->setText("PIX");
        return t.btConfirmaClick() ? 1 : 2;
    });
    cliente.btLancarCreditoCCClick();
    // The label shows the new credit right after the dialog closes, without the register being
    // opened again: 0 plus 12,50.
    EXPECT_EQ(cliente.lblEmHaver->text().toStdString(), "12,50");
    // Without an open shift the register says so and opens nothing.
    ProjetoAtual().iIDCaixa = 0;
    // Forgets the credit dialog opened above. Otherwise the loop below would find its name and
    // fail although the debit button opened nothing.
    dialogs.Clear();
    EXPECT_THROW(cliente.btLancarDebitoCCClick(), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário ANA!");
    for (const auto& s : dialogs.Shown()) EXPECT_NE(s.Text, "TfrmDetalheClienteMovimentoConta");
}

}  // namespace
}  // namespace vantre::test
