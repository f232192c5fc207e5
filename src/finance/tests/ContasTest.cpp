// The chart of accounts and the bank accounts: a cash box kept both ways, and a movement written
// while the record is open that its save leaves in place.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "CadastrosTeste.h"
#include "finance/TelasFinance.h"
#include "finance/uDetalheConta.h"
#include "finance/uDetalheContaCorrente.h"
#include "shell/venda/uMovimentos.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Opens the account screens by name on a fresh database, fills them in, saves, and checks both the
// stored row and what the screen shows when the record is opened again. Id 0 starts a new record,
// and another id opens an existing one.
class Contas : public CadastrosTeste {
protected:
    void SetUp() override {
        // The base sets up first; the finance screens are then registered before a test asks Abre
        // for one by its name.
        CadastrosTeste::SetUp();
        RegistraTelasFinance();
    }
    std::unique_ptr<TfrmDetalheContaCorrente> Conta(int id) {
        return Abre<TfrmDetalheContaCorrente>("TfrmDetalheContaCorrente", id);
    }
};

TEST_F(Contas, ANewAccountServesPayablesAndReceivables) {
    auto tela = Abre<TfrmDetalheConta>("TfrmDetalheConta", 0);
    ASSERT_TRUE(tela);
    EXPECT_TRUE(tela->ckPagar->isChecked());
    EXPECT_TRUE(tela->ckReceber->isChecked());
    // Both boxes start ticked, so the description is the only thing that holds back this save.
    EXPECT_FALSE(tela->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O campo obrigatório Descrição não foi preenchido!");
    tela->edDescricao->setText("ALUGUEL");
    // A click toggles the box from its ticked default, which is why b_receber is stored as false
    // while b_pagar stays true.
    tela->ckReceber->click();
    ASSERT_TRUE(tela->btSalvarClick());
    EXPECT_EQ(Texto("select id_conta || ' ' || descricao || ' ' || b_pagar || ' ' || b_receber || ' ' || id_situacao"
                    " from conta"),
              "1 ALUGUEL true false 4");
}

TEST_F(Contas, ACashBoxIsKeptBothWays) {
    auto caixa = Conta(0);
    ASSERT_TRUE(caixa);
    EXPECT_EQ(caixa->cbxTipoBanco->currentText().toStdString(), "BANCO");
    EXPECT_FALSE(caixa->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O campo obrigatório Agência não foi preenchido!");
    // Index 1 is the cash box. The branch, required a moment ago for a bank, is hidden and no
    // longer asked for.
    caixa->cbxTipoBanco->setCurrentIndex(1);
    // isVisibleTo ignores whether the window itself is on screen; isVisible would be false for any
    // field of a window not shown.
    EXPECT_FALSE(caixa->edAgencia->isVisibleTo(caixa.get()));
    caixa->edTitular->setText("JOÃO DO CAIXA");
    caixa->edSaldo->setText("150,00");
    ASSERT_TRUE(caixa->btSalvarClick()) << dialogs.LastMessage();
    // Saving fills in what the operator could not type: branch 000000, account CAIXA LOCAL, and
    // the holder's name as the bank's.
    EXPECT_EQ(Texto("select agencia || '/' || conta || '/' || banco || '/' || titular || '/' || saldo || '/' || id_situacao"
                    " from contacorrente where id_contacorrente = 1"),
              "000000/CAIXA LOCAL/JOÃO DO CAIXA/JOÃO DO CAIXA/150.00/4");
    EXPECT_EQ(Conta(1)->cbxTipoBanco->currentText().toStdString(), "CAIXA");

    // A bank account whose branch is typed as 000000 reopens as a cash box.
    auto banco = Conta(0);
    // The type is left at BANCO here, so on reopening the branch decides and not the choice made
    // when saving. The third account, with branch 1234, is the counterexample.
    banco->edAgencia->setText("000000");
    banco->edConta->setText("12345-6");
    banco->edBanco->setText("BANCO X");
    ASSERT_TRUE(banco->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Conta(2)->cbxTipoBanco->currentText().toStdString(), "CAIXA");
    auto outro = Conta(0);
    outro->edAgencia->setText("1234");
    outro->edConta->setText("9-9");
    outro->edBanco->setText("BANCO Y");
    ASSERT_TRUE(outro->btSalvarClick());
    EXPECT_EQ(Conta(3)->cbxTipoBanco->currentText().toStdString(), "BANCO");
}

TEST_F(Contas, AMovementWrittenWhileTheScreenIsOpenSurvivesItsSave) {
    Sql("insert into contacorrente (id_contacorrente, id_empresa, banco, agencia, conta, saldo) values"
        " (1, 1, 'BANCO X', '1', '1', 100)");
    auto tela = Conta(1);
    ASSERT_TRUE(tela && tela->btEditarClick());
    tela->edObservacao->setText("CONTA DO DIA A DIA");
    // The screen has already read 100.00 when this entry of 50.00 raises the stored balance to
    // 150.00. A save that wrote back its own copy would lose the movement.
    MovimentaContaCorrente(1, 1, 1, 50, "E", "Recebimento", EncodeDateTime(2026, 12, 15, 10, 0, 0), 0, 0, 0);
    ASSERT_TRUE(tela->btSalvarClick());
    EXPECT_EQ(Texto("select saldo || ' ' || observacao from contacorrente where id_contacorrente = 1"),
              "150.00 CONTA DO DIA A DIA");
    // The save also refreshes the field, so the next edit starts from 150,00 and not from the old
    // 100,00.
    EXPECT_EQ(tela->edSaldo->text().toStdString(), "150,00");

    // A balance the operator types is written as typed.
    ASSERT_TRUE(tela->btEditarClick());
    // Now the field differs from what was loaded, so it replaces the balance outright: 90.00,
    // neither added to nor merged with the 150.00.
    tela->edSaldo->setText("90,00");
    ASSERT_TRUE(tela->btSalvarClick());
    EXPECT_EQ(Valor("select saldo from contacorrente where id_contacorrente = 1"), 90);
}

}  // namespace
}  // namespace vantre::test
