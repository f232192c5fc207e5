// The persons dialog of a table or tab: persons, cover counts, customer and CPF saved in one write
// of the sale while it is in service; more than 99 persons refused; a customer not found is none.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "MesaTeste.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/uControleMesaPessoas.h"
#include "shell/venda/BloqueioVenda.h"

namespace vantre::test {
namespace {

// Runs the persons dialog against sales stored in the test database: Conta makes a sale, the
// dialog's fields are set directly, btSalvarClick is called and the row is read back with Venda.
// The first test reaches the dialog through TAcoesMesa and a modal handler, the others build it
// themselves. A handler has to be registered before the action that opens the dialog, because it
// runs inside that call.
class PessoasMesa : public MesaTeste {};

TEST_F(PessoasMesa, TheTableActionsOpenItAndTheCustomerBringsHisCPF) {
    const int v = Conta("M", 2, 8, {{kXBurguer, 1, 20.00}});
    Sql("update venda set nro_pessoas = 2, nro_couvert_m = 1 where ven_001 = " + std::to_string(v));
    TAcoesMesa acoes(nullptr);
    bool aberta = false;
    dialogs.OnModal("TfrmControleMesaPessoas", [&](ModalScreen& s) {
        auto& p = TelaDe<TfrmControleMesaPessoas>(s);
        aberta = true;
        EXPECT_EQ(p.id_venda, v);
        EXPECT_EQ(p.edPessoas->value(), 2);
        EXPECT_EQ(p.edCouvertMasculino->value(), 1);
        EXPECT_EQ(p.lbNomeCliente->text().toStdString(), "CONSUMIDOR FINAL");
        p.edPessoas->setValue(4);
        p.edCouvertFeminino->setValue(3);
        p.edCodCliente->setText("2");
        // setText moves no focus, so the exit handler is called by hand to look up customer 2 and
        // fill in the name and CPF.
        p.edCodClienteExit();
        EXPECT_EQ(p.lbNomeCliente->text().toStdString(), "MARIA DA SILVA");
        EXPECT_EQ(p.edCPF->text().toStdString(), "52998224725");
        return p.btSalvarClick() ? 1 : 2;
    });
    acoes.Pessoas(v);
    ASSERT_TRUE(aberta);
    EXPECT_EQ(Venda(v, "nro_pessoas, nro_couvert_m, nro_couvert_f, cpf_cliente, cli_001"), "4|1|3|52998224725|2");
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(PessoasMesa, BadInputIsToldAndNothingIsWritten) {
    struct Caso {
        int pessoas;
        const char* cpf;
        const char* cliente;
        bool salva;
        const char* mensagem;
        const char* gravado;  // persons, CPF, customer
    } casos[] = {
        {100, "", "", false, "Número máximo de pessoas é 99!", "1||1"},
        {99, "", "", true, "", "99||"},
        {3, "11144477735", "2", true, "", "3|11144477735|2"},  // a CPF typed stays
        {3, "", "77", true, "Cliente não encontrada(o)!", "3||"},
    };
    for (const Caso& c : casos) {
        Sql("delete from vendaitem; delete from venda");
        const int v = Conta("C", 5, 21, {{kRefri, 1, 6.00}});
        Sql("update venda set nro_pessoas = 1 where ven_001 = " + std::to_string(v));
        dialogs.Clear();
        // Saving is called without the exit handler, so btSalvarClick itself has to resolve the
        // customer code: 77 gives the message, yet the sale is saved with no customer.
        TfrmControleMesaPessoas p(nullptr, v, 1);
        p.edPessoas->setValue(c.pessoas);
        p.edCPF->setText(c.cpf);
        p.edCodCliente->setText(c.cliente);
        EXPECT_EQ(p.btSalvarClick(), c.salva) << c.pessoas;
        // The refused 100 is brought down to 99 in the field, while the row keeps its 1 person.
        if (!c.salva) { EXPECT_EQ(p.edPessoas->value(), 99); }
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem) << c.pessoas << c.cliente;
        EXPECT_EQ(Venda(v, "nro_pessoas, coalesce(cpf_cliente, ''), coalesce(cli_001::text, '')"), c.gravado);
    }
}

TEST_F(PessoasMesa, ASaleClosedMeanwhileIsNotWritten) {
    const int v = Conta("M", 3, 8, {{kXBurguer, 1, 20.00}});
    TfrmControleMesaPessoas p(nullptr, v, 1);
    p.edPessoas->setValue(6);
    // Closed after the dialog was built on the open sale, so the save must check the state again;
    // the 6 persons do not reach the row.
    Sql("update venda set sit_001 = 1 where ven_001 = " + std::to_string(v));
    EXPECT_FALSE(p.btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaJaEncerrada);
    EXPECT_EQ(Venda(v, "coalesce(nro_pessoas, 0)"), "0");
}

}  // namespace
}  // namespace vantre::test
