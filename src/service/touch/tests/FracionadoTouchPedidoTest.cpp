// The touch order pad with the real touch fractional dialog: "Inserir Fracionado" is offered once
// the dialog is registered, its parts come back priced for the account's kind (a tab's happy hour,
// not a table's) and are written as one fraction group.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "sales/uVendaItemFracionadoTouch.h"
#include "service/mesa/tests/MesaTeste.h"
#include "service/touch/uVendaTouchInsercao.h"
#include "shell/forms/Telas.h"

namespace vantre::test {
namespace {

// Drives the pad and the real dialog together down to the stored lines. The dialog is registered
// before a pad is built and removed afterwards; a registration left behind would make a later
// test's pad offer the button.
class FracionadoTouchPedido : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        // The two booleans are the arguments the pad passes when it opens the dialog, handed on in
        // the same order.
        RegistraTela(kTelaFracionadoTouch, [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
            return std::make_unique<TfrmVendaItemFracionadoTouch>(owner, a[0].AsBoolean(), a[1].AsBoolean());
        });
        // Two flavours; the first has a happy hour for tabs only.
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, mat_021,"
            " hh_ativar, hh_valor, hh_inicial, hh_final, hh_dia_dom, hh_dia_seg, hh_dia_ter, hh_dia_qua, hh_dia_qui,"
            " hh_dia_sex, hh_dia_sab, hh_tipo_comanda) values"
            " (20, 1, 'MUSSARELA', '201', 50.00, 3, 1, 1, 2, true, 30, '00:00', '23:59', true, true, true, true,"
            " true, true, true, true), (21, 1, 'FRANGO', '202', 40.00, 3, 1, 1, 2, false, 0, null, null, false,"
            " false, false, false, false, false, false, false)");
    }
    void TearDown() override {
        RemoveTela(kTelaFracionadoTouch);
        MesaTeste::TearDown();
    }
};

TEST_F(FracionadoTouchPedido, ThePartsComeBackAsOneFractionGroupPricedForTheAccountsKind) {
    // MUSSARELA costs 30 on the tab, by its happy hour, and its normal 50 on the table; FRANGO
    // stays at 40 on both.
    for (const auto& [tipo, numero, mussarela] : {std::tuple<const char*, int, double>{"C", 5, 30}, {"M", 6, 50}}) {
        SCOPED_TRACE(tipo);
        const int v = Conta(tipo, numero, 8);
        // Queued before the click because the dialog runs inside btInserirFracionadoClick.
        dialogs.OnModal(kTelaFracionadoTouch, [](ModalScreen& s) {
            auto& d = TelaDe<TfrmVendaItemFracionadoTouch>(s);
            for (const char* codigo : {"201", "202"}) {
                d.edCodProduto->setText(codigo);
                d.btBuscarClick();
                d.btAdicionarClick();
            }
            d.btConfirmarClick();
            // Tag tells whether the dialog accepted the confirmation. If it did not, 2 is
            // returned, the pad receives no parts and the size check below fails with the last
            // message.
            return d.Tag == 1 ? 1 : 2;
        });
        TfrmVendaTouchInsercao pad(nullptr, v, 4);
        ASSERT_TRUE(pad.btInserirFracionado->isVisibleTo(&pad));
        pad.btInserirFracionadoClick();
        ASSERT_EQ(pad.cdsItensInseridos.size(), 2u) << dialogs.LastMessage();
        EXPECT_DOUBLE_EQ(pad.cdsItensInseridos[0].valor_unitario, mussarela);
        // Two parts make halves: 30 / 2 = 15 on the tab, 50 / 2 = 25 on the table, and 40 / 2 = 20
        // for FRANGO on both.
        EXPECT_DOUBLE_EQ(pad.cdsItensInseridos[0].valor_total, mussarela / 2);
        EXPECT_DOUBLE_EQ(pad.cdsItensInseridos[1].valor_total, 20);
        ASSERT_TRUE(GravaPedidoMesa(ConexaoPadrao(), 1, v, vantre::PedidoTouch(pad), {}, true));
        // Read as product:quantity:group. Both halves share group 1, the first number free in a
        // sale without fractions.
        EXPECT_EQ(Texto("select string_agg(mat_001 || ':' || ite_002::numeric(15,1) || ':' || item_fracionado, ' '"
                        " order by ite_001) from vendaitem where emp_001 = 1 and ven_001 = " + std::to_string(v)),
                  "20:0.5:1 21:0.5:1");
    }
}

}  // namespace
}  // namespace vantre::test
