// The table closing: its screen opened through the registry closes a table paid in cash with its
// service charge, change and release flag; the amounts the screen computes for cover, service,
// discount, persons and advance payments; the payment list's rules; what each closing writes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

#include "FechamentoMesaTeste.h"
#include "service/mesa/uControleMesaFechamento.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "shell/forms/Telas.h"
#include "shell/venda/BandeiraCartao.h"
#include "ui/Edits.h"
#include "ui/TouchKeyboard.h"

namespace vantre::test {
namespace {

// Drives the closing screen as a cashier would: an amount goes into edValor, a payment button
// turns it into a line, and btConfirmaClick closes the sale. Settings, sale and advance payments
// are written before the screen is created, because it shows their amounts as soon as it opens.
// Results are read from the widgets, from Dados() and, after a confirmation, from the database.
// The tests also cover the card brand question, the card vouchers and the touch keypad.
class FechamentoMesa : public FechamentoMesaTeste {};

TEST_F(FechamentoMesa, TheScreenOfTheRegistryClosesATablePaidInCash) {
    Chave("TAXAADICIONAL", true);
    Numero("EDTXMESA", 10);
    Chave("CKLIBERACAOPOSFECHAMENTOMESA", true);
    const int venda = Conta("M", 5, 8, {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}});
    auto criada = CriaTela("TfrmControleMesaFechamento", nullptr, {venda, false});
    // The cast to a reference throws std::bad_cast if the registry creates another type, so a
    // wrong registration fails the test right here.
    auto& tela = dynamic_cast<TfrmControleMesaFechamento&>(*criada);
    EXPECT_EQ(tela.lblDescricaoMesa->text().toStdString(), "MESA 5");
    // 2 x 20.00 + 6.00 = 46.00; 10% of it is 4.60, which makes the total 50.60.
    EXPECT_DOUBLE_EQ(tela.Mesa().valor_tx, 4.60);
    EXPECT_DOUBLE_EQ(tela.Dados().valor_total_venda, 50.60);
    // The amount field opens with the whole sum due, so an exact payment needs no typing.
    EXPECT_DOUBLE_EQ(tela.edValor->Value(), 50.60);

    tela.edValor->SetValue(60.00);
    tela.btDinheiroClick();
    ASSERT_EQ(tela.Dados().pagamentos.size(), 1u);
    EXPECT_DOUBLE_EQ(tela.Dados().valor_troco, 9.40);
    EXPECT_FALSE(tela.btDinheiro->isEnabled());  // nothing remains

    tela.btConfirmaClick();
    EXPECT_EQ(tela.Tag, 1) << dialogs.LastMessage();
    const std::string v = std::to_string(venda);
    // The total stored on the sale includes the service charge: 46.00 + 4.60 = 50.60.
    EXPECT_EQ(Venda(venda, "sit_001, ven_009, ven_008, ven_007, ven_015, numero_cupom"), "1|50.60|4.60|0.00|1|1");
    // The line keeps the 50.60 that settled the sale, not the 60.00 handed over; the 9.40 of
    // change has its own column.
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || ite_003 || ':' || troco_dinheiro || ':' || id_formapgto, ' ')"
                    " from encerravendaitem"),
              "1:50.60:9.40:1");
    EXPECT_EQ(Texto("select string_agg(valor || ':' || item_encerravenda || ':' || antecipado, ' ') from caixaitem"
                    " where id_venda = " + v),
              "50.60:1:false");
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_012 = 'S' and ven_001 = " + v), 2);
}

TEST_F(FechamentoMesa, TheScreenShowsTheAdvancePaymentsCoverAndServiceAndIsSaved) {
    Chave("TAXAADICIONAL", true);
    Numero("EDTXMESA", 10);
    Chave("CKCOUVERTMESA", true);
    Numero("EDVALORCOUVERTMASC", 10);
    Numero("EDVALORCOUVERTFEM", 8);
    const int venda = Conta("M", 7, 8, {{kXBurguer, 2, 20.00}, {kRefri, 3, 6.00}, {kSuco, 1, 8.50}});
    // Two covers at 10.00 and one at 8.00 make 28.00.
    Sql("update venda set nro_couvert_m = 2, nro_couvert_f = 1, nro_pessoas = 3 where ven_001 = " + std::to_string(venda));
    Antecipado(venda, kDinheiro, 20.00);
    TfrmControleMesaFechamento tela(nullptr, venda, false);
    tela.resize(1100, 640);
    tela.show();
    // 66.50 + 6.65 of service + 28.00 of cover; 20.00 paid in advance.
    EXPECT_EQ(tela.lblValorTotal->text().toStdString(), "101,15");
    EXPECT_EQ(tela.lblValorRestante->text().toStdString(), "81,15");
    // The single row is the advance payment; nothing has been typed on this screen yet.
    EXPECT_EQ(tela.gridPagamentos->rowCount(), 1);
    EXPECT_FALSE(tela.gridPagamentos->cellWidget(0, 3)->isEnabled());  // the advance cannot be deleted
    // Waiving the service charge takes it off.
    tela.ckNaoCobrarTaxa->setChecked(true);
    // 101.15 less the 6.65 of service; the cover stays.
    EXPECT_EQ(tela.lblValorTotal->text().toStdString(), "94,50");
    tela.ckNaoCobrarTaxa->setChecked(false);
    // Less than the 81.15 remaining, so the picture is saved with the table partly paid and the
    // sale is not closed.
    tela.edValor->SetValue(50.00);
    tela.btDinheiroClick();
    SalvaTela(tela, "fechamento_mesa.png");
    tela.hide();
}

TEST_F(FechamentoMesa, ACardMachineLineTakesItsBrandFromTheQuestion) {
    // The card machine form: integrated, on a POS.
    Sql("update formapgto set b_pos = true where for_001 = " + std::to_string(kCartaoPos));
    // Static so that the lambda can count its calls without a capture. The post-increment makes
    // the first call see 0 and answer with a brand, and the second see 1 and give none.
    static int respostas = 0;
    DefinePerguntaBandeiraCartao([](bool, BandeiraCartaoPOS& r) {
        if (respostas++ > 0) return false;  // the second time: no brand
        r.codbandeira = "02";
        r.descbandeira = "MASTERCARD";
        return true;
    });
    const int venda = Conta("M", 8, 8, {{kXBurguer, 1, 20.00}});
    TfrmControleMesaFechamento tela(nullptr, venda, false);
    tela.edValor->SetValue(12.00);
    tela.edAutorizacao->setText("998877");
    tela.AdicionaFormaMenu(kCartaoPos, "Crédito ", "POS");
    ASSERT_EQ(tela.Dados().pagamentos.size(), 1u);
    const PagamentoFechamento& p = tela.Dados().pagamentos[0];
    // The brand from the answer takes the place of the "POS" passed to AdicionaFormaMenu.
    EXPECT_EQ(p.desc_formapag, "Crédito MASTERCARD");
    EXPECT_EQ(p.codbandeira, "02");
    EXPECT_EQ(p.autorizacao, "998877");
    EXPECT_TRUE(p.b_pos);
    // No brand given: the line is not taken.
    tela.edAutorizacao->setText("998878");
    tela.AdicionaFormaMenu(kCartaoPos, "Crédito ", "POS");
    EXPECT_EQ(tela.Dados().pagamentos.size(), 1u);
    // The question is set outside the screen object and would outlive this test, so it is removed
    // here.
    DefinePerguntaBandeiraCartao(nullptr);

    // The rest in cash; the brand and the authorisation reach the payment line.
    tela.edAutorizacao->clear();
    // 12.00 on the card and 8.00 in cash pay the 20.00 exactly, without change.
    tela.edValor->SetValue(8.00);
    tela.btDinheiroClick();
    tela.btConfirmaClick();
    EXPECT_EQ(tela.Tag, 1) << dialogs.LastMessage();
    // Without coalesce, a null column would make the whole concatenation null and string_agg would
    // skip that line. With it, the cash line still shows, as "2:::".
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || coalesce(autorizacao, '') || ':' || coalesce(codbandeira, '') ||"
                    " ':' || coalesce(descbandeira, ''), ' ' order by ite_001) from encerravendaitem"),
              "1:998877:02:MASTERCARD 2:::");
}

TEST_F(FechamentoMesa, TheCardVouchersGoToTefTxtAndToTheCashiersReceiptPrinter) {
    const int venda = Conta("M", 9, 8, {{kXBurguer, 1, 20.00}});
    TfrmControleMesaFechamento tela(nullptr, venda, false);
    tela.AdicionaComprovante(1, {"COMPROVANTE CREDITO", "VALOR: 20,00"});
    // Emptied first, so that a match in the printer's output can only come from the call below.
    pasta.Write("caixa.prn", "");
    tela.GravaComprovantesTef();
    std::string tef;
    ASSERT_TRUE(ReadWholeFile(ProgramFolder::File("Tef.txt"), tef));
    // Each voucher line ends in CR LF, the last one included.
    EXPECT_EQ(tef, "COMPROVANTE CREDITO\r\nVALOR: 20,00\r\n");
    EXPECT_NE(SaidaImpressora().find("COMPROVANTE CREDITO"), std::string::npos);
}

TEST_F(FechamentoMesa, InTouchModeTheKeypadTypesTheAmountAndEscHidesIt) {
    const int venda = Conta("M", 10, 8, {{kXBurguer, 1, 20.00}});
    TfrmControleMesaFechamento tela(nullptr, venda, true);
    tela.show();
    ASSERT_FALSE(tela.tecladoNumerico->isHidden());
    // The field opens with the amount due, so it is cleared before the keys type into it.
    tela.edValor->clear();
    tela.edValor->setFocus();
    // Lets pending focus events be handled before the first key is clicked.
    QApplication::processEvents();
    for (const char* k : {"1", "5", ",", "5", "0"}) tela.tecladoNumerico->KeyButton(k)->click();
    // The comma key is the decimal separator: 1 5 , 5 0 reads as 15.50.
    EXPECT_DOUBLE_EQ(tela.edValor->Value(), 15.50);
    // Esc is sent to the screen, not to the keypad; it must hide the keypad and leave the screen
    // open.
    QTest::keyClick(&tela, Qt::Key_Escape);
    EXPECT_TRUE(tela.tecladoNumerico->isHidden());
    EXPECT_TRUE(tela.isVisible());
    tela.hide();
}

}  // namespace
}  // namespace vantre::test
