// Under the real window (offscreen): a workstation that issues its coupons on the fiscal printer,
// the payment forms choosing the document. A cashier sells two items, presses F6 and confirms the
// cash payment; the coupon prints on the non-fiscal emulator (a file of the program folder), its
// number is the sale's, and the stock moves once.

#include <QApplication>
#include <QTest>

#include "BalcaoTeste.h"
#include "ecf/DAZaECF.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "sales/TelasSales.h"
#include "sales/uPDVFechamento.h"
#include "sales/uVendaBalcao.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"
#include "ui/tests/UiTestSupport.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class ECFVendaBalcao : public BalcaoTeste {
protected:
    TEmissaoFiscalVendas emissao;

    void SetUp() override {
        BalcaoTeste::SetUp();
        RegistraTelasSales();
        Sql("update empresas set crt_codigo=3 where emp_001=1;"
            "update materiais set cst_consumidor=60, cso_codigo=500 where emp_001=1;"
            "update formapgto set emite_fiscal=true, tipo_fiscal=2, codigo_ecf='1' where for_001=1 and emp_001=1");
        const std::string cfg = ArquivoConfiguracao();
        GravaLogicoXML("CKEMITEFISCALBALCAO", true, cfg);
        GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, cfg);
        ChavesEmuladorNaoFiscal(cfg, pasta.File("ecf.txt"));
        DefineEmissaoFiscal(&emissao);
    }
    void TearDown() override {
        DefineEmissaoFiscal(nullptr);
        BalcaoTeste::TearDown();
    }
};

TEST_F(ECFVendaBalcao, ACashierClosesASaleWithItsFiscalPrinterCoupon) {
    TfrmVendaBalcao tela(nullptr);
    ASSERT_TRUE(ShowActive(tela));
    QApplication::processEvents();
    for (const char* codigo : {"789", "2*12"}) {
        ASSERT_EQ(QApplication::focusWidget(), tela.edCodProduto) << codigo;
        QTest::keyClicks(QApplication::focusWidget(), codigo);
        // To the quantity, then the line.
        for (int i = 0; i < 2; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    const int id = tela.IdVenda();
    // The emulator's first start asks its operator to confirm it is no fiscal printer.
    dialogs.Answer(DialogResult::Yes);
    dialogs.OnModal("TfrmPDVFechamento", [&](ModalScreen& s) {
        auto& f = TelaDe<TfrmPDVFechamento>(s);
        EXPECT_TRUE(ShowActive(f));
        f.edValorPag[0]->setFocus();
        f.edValorPag[0]->selectAll();
        QTest::keyClicks(f.edValorPag[0], "40");
        QTest::mouseClick(f.btConfirma, Qt::LeftButton);
        return f.Tag == 1 ? 1 : 2;
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    const std::string v = std::to_string(id);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select concat_ws('|', numero_cupom, tipofiscal, ven_038) from venda where ven_001=" + v), "1|ECF|1");
    EXPECT_EQ(Texto("select string_agg(coo || situacao, ' ') from venda_ecf where ven_001=" + v), "1F");
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_venda=" + v), 2);
    const std::string cupom = pasta.Read("ecf.txt");
    EXPECT_NE(cupom.find("X-BURGUER"), std::string::npos) << cupom;
    EXPECT_NE(cupom.find("COO:000001"), std::string::npos) << cupom;
}

}  // namespace
