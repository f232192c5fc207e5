// The table closing takes the credit-sale dialog as it stands: a table closed with cash and a
// credit line for its customer opens the dialog (the customer locked), and writes the receivables
// of the instalments confirmed there and the customer's debit.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "service/mesa/tests/FechamentoMesaTeste.h"
#include "InvariantesFinanceiros.h"
#include "finance/TelasFinance.h"
#include "finance/uVendaFiadoCrediario.h"
#include "sales/EncerraVenda.h"

namespace vantre::test {
namespace {

// Runs a table closing with a credit-sale line against a database holding a single payment
// condition, and checks what is left in the receivables, the customer's balance and the sale.
// SetUp registers the finance screens on top of the base fixture, the test answers the dialog from
// a callback while the closing runs, and TearDown checks the financial invariants before it
// removes the rows.
class FiadoMesa : public FechamentoMesaTeste {
protected:
    void SetUp() override {
        FechamentoMesaTeste::SetUp();
        RegistraTelasFinance();
        // Instalment rows go first because they refer to their condition; the one condition left
        // gives a single instalment at 30 days.
        Sql("delete from condicaopagamentoparcela; delete from condicaopagamento;"
            "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao) values (1, 1, '30 DIAS');"
            "insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo)"
            " values (1, 1, 1, 30)");
    }
    void TearDown() override {
        // Must run before the deletes below, while the receivables written by the test still
        // exist.
        ConfereInvariantesFinanceiros();
        DefineDialogoFiado(nullptr);
        Sql("delete from creceber; delete from condicaopagamentoparcela; delete from condicaopagamento");
        FechamentoMesaTeste::TearDown();
    }
};

TEST_F(FiadoMesa, ATableClosedOnCreditTakesTheInstalmentsDialog) {
    const int venda = Conta("M", 1, 8, {{kXBurguer, 2, 20.00}});
    Sql("update venda set cli_001 = 2 where ven_001 = " + std::to_string(venda));
    bool travado = false;
    // Set before Executa, which opens the dialog; travado is captured by reference and read only
    // afterwards.
    dialogs.OnModal("TfrmVendaFiadoCrediario", [&travado](ModalScreen& s) {
        auto& d = TelaDe<TfrmVendaFiadoCrediario>(s);
        travado = !d.edCodCliente->isEnabled();
        d.btGeraParcelasClick();
        return d.btConfirmaClick() ? 1 : 2;
    });
    TelaMesaTeste tela;
    ASSERT_TRUE(tela.Abre(venda));
    // 2 x 20.00 makes 40.00: 10.00 in cash leaves 30.00 on credit.
    tela.Paga(kDinheiro, 10.00);
    tela.Paga(kFiado, 30.00, "Fiado", false, true);
    ASSERT_TRUE(TEncerraVendaMesa(tela).Executa()) << dialogs.LastMessage();
    EXPECT_TRUE(travado);
    const std::string v = std::to_string(venda);
    // One instalment, hence the suffix -1; 14/01/2027 is 15/12/2026 plus 30 days.
    EXPECT_EQ(Texto("select string_agg(documento || ' ' || to_char(data_vencimento, 'DD/MM/YYYY') || ' ' || valor, '|')"
                    " from creceber where id_venda = " + v),
              Texto("select ven_029 from venda where ven_001 = " + v) + "-1 14/01/2027 30.00");
    // Only the credit part becomes debt, as a negative balance.
    EXPECT_DOUBLE_EQ(Valor("select saldo_atual from clientes where cli_001 = 2"), -30.00);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001 = " + v), 1);
}

}  // namespace
}  // namespace vantre::test
