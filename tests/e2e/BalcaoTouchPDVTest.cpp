// Under the real windows (offscreen), the sale screens that cross into the table service: the touch
// counter closes its sale on the table closing screen in touch mode and its lines join the
// production queue; the checkout takes over a tab typed into the tab picker and a table typed into
// the table picker, and its closing deletes both accounts.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "MesaTeste.h"
#include "sales/TelasSales.h"
#include "sales/uPDV.h"
#include "sales/uPDVFechamento.h"
#include "sales/uVendaBalcaoTouch.h"
#include "service/mesa/ImportacaoConta.h"
#include "service/mesa/uControleMesaFechamento.h"
#include "ui/Edits.h"
#include "ui/GradeBotoes.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

class BalcaoTouchPDV : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        RegistraTelasSales();
        const std::string cfg = ArquivoConfiguracao();
        GravaLogicoXML("CKBALCAOMODOTOUCH", true, cfg);
        GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, cfg);
        GravaLogicoXML("PRE_FECHAMENTOMESACKIMPCUPOM", false, cfg);
        GravaLogicoXML("PRE_FECHAMENTOPDVCKIMPCUPOM", false, cfg);
        Sql("update usuarios set b_acesso_venda_pdv = true where usu_001 = 1");
    }
};

TEST_F(BalcaoTouchPDV, TheTouchCounterClosesOnTheTableClosingAndQueuesItsLines) {
    TfrmVendaBalcaoTouch tela(nullptr);
    ASSERT_TRUE(ShowActive(tela));
    tela.grdCategorias->Toca(0);  // LANCHES, the category with most products
    QApplication::processEvents();
    ASSERT_GT(tela.grdProdutos->Count(), 0);
    tela.grdProdutos->Toca(2);  // X-BURGUER
    QTest::mouseClick(tela.btInserir, Qt::LeftButton);
    const int id = tela.IdVenda();
    ASSERT_EQ(Linha(id, 1, "mat_001, ite_011"), "1|N") << dialogs.LastMessage();
    bool touch = false;
    dialogs.OnModal("TfrmControleMesaFechamento", [&touch](ModalScreen& s) {
        auto& f = TelaDe<TfrmControleMesaFechamento>(s);
        touch = f.modo_touch;
        f.edValor->SetValue(20);
        f.btDinheiroClick();
        f.btConfirmaClick();
        return f.Tag == 1 ? 1 : 2;
    });
    QTest::mouseClick(tela.btFecharVenda, Qt::LeftButton);
    EXPECT_TRUE(touch);
    EXPECT_EQ(Venda(id, "sit_001, ven_009"), "1|20.00") << dialogs.LastMessage();
    EXPECT_EQ(Linha(id, 1, "ite_011, ite_012"), "S|S");
    // A new sale follows at once.
    EXPECT_TRUE(tela.VendaAberta());
    EXPECT_NE(tela.IdVenda(), id);
    tela.close();
}

TEST_F(BalcaoTouchPDV, TheCheckoutTakesOverATabAndATableTypedIntoThePickers) {
    const int comanda = Conta("C", 7, 21, {{kXBurguer, 1, 20.00}});
    const int mesa = Conta("M", 4, 8, {{kRefri, 2, 6.00}});
    auto digita = [this](const char* classe, const char* numero) {
        dialogs.OnModal(classe, [numero](ModalScreen& s) {
            auto& p = TelaDe<TfrmImportacaoConta>(s);
            p.edNumero->setText(numero);
            return p.edNumeroEnter() ? 1 : 2;
        });
    };
    TfrmPDV pdv(nullptr);
    digita("TfrmImportarcomanda", "7");
    dialogs.OnModal("TfrmImportarcomanda", [](ModalScreen&) { return 2; });
    pdv.acImportaComandaExecute();
    digita("TfrmImportamesa", "4");
    pdv.acImportarmesaExecute();
    const int id = pdv.IdVenda();
    ASSERT_GT(id, 0) << dialogs.LastMessage();
    EXPECT_EQ(pdv.cdscomanda.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(pdv.VendaAtual().total_venda, 32);
    dialogs.OnModal("TfrmPDVFechamento", [](ModalScreen& s) {
        auto& f = TelaDe<TfrmPDVFechamento>(s);
        f.cbFormaPag[0]->setCurrentIndex(f.cbFormaPag[0]->findText("DINHEIRO"));
        f.FormaPagamentoExit(1);
        f.edValorPag[0]->SetValue(32);
        f.ValorPagamentoExit(1);
        f.btConfirmaClick();
        return f.Tag == 1 ? 1 : 2;
    });
    pdv.acFecharVendaExecute();
    EXPECT_EQ(Venda(id, "sit_001"), "1") << dialogs.LastMessage();
    EXPECT_EQ(Venda(comanda, "sit_001"), "");
    EXPECT_EQ(Venda(mesa, "sit_001"), "");
}

}  // namespace
}  // namespace vantre::test
