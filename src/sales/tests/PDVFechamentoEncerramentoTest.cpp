// The closing screen running the closing: a cash sale typed and confirmed through the screen is
// closed with its rows and its receipt, a short payment leaves everything as it was, and the
// hidden screen reprints the closed sale's receipt with the change of its closing; a closing in three
// payments prints its receipt and opens the drawer.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <memory>

#include "BalcaoTeste.h"
#include "base/Exception.h"
#include "base/Text.h"
#include "sales/TelasSales.h"
#include "sales/uPDVFechamento.h"
#include "shell/forms/Telas.h"
#include "ui/Edits.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class PDVFechamentoEncerramento : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        RegistraTelasSales();
    }
    // The rows a closing writes, as one text.
    std::string Encerramento(int id_venda) {
        auto q = CriaQuery();
        AbreSQL(*q,
                "select 'E' || to_char(e.enc_003, 'FM990.00') || ' F' || e.for_001 || ' I' || i.ite_001 ||"
                " ' ' || to_char(i.ite_003, 'FM990.00') || ' T' || to_char(i.troco_dinheiro, 'FM990.00') ||"
                " ' C' || (select string_agg(to_char(c.valor, 'FM990.00') || c.tipo_movimento, ',' order by c.item)"
                "          from caixaitem c where c.id_encerravenda = e.enc_001) as r"
                " from encerravenda e join encerravendaitem i on i.enc_001 = e.enc_001 and i.emp_001 = e.emp_001"
                " where e.ven_001 = :v order by i.ite_001",
                {id_venda});
        std::string s;
        for (q->First(); !q->Eof(); q->Next()) s += q->FieldByName("r").AsString() + ";";
        return s;
    }
    // Chooses form `id_formapgto` in slot `slot` and types its amount (and authorisation).
    static void Paga(TfrmPDVFechamento& t, int slot, int id_formapgto, const char* valor, const char* autorizacao = "") {
        const auto& formas = t.FormasSlot(slot);
        int indice = 0;
        for (size_t i = 0; i < formas.size(); ++i)
            if (formas[i].id == id_formapgto) indice = int(i) + 1;  // after the empty entry
        ASSERT_GT(indice, 0) << id_formapgto;
        t.cbFormaPag[size_t(slot - 1)]->setCurrentIndex(indice);
        t.FormaPagamentoExit(slot);
        t.edValorPag[size_t(slot - 1)]->setFocus();
        t.edValorPag[size_t(slot - 1)]->setText(valor);
        t.ValorPagamentoExit(slot);
        if (*autorizacao) t.edAutorizacao[size_t(slot - 1)]->setText(autorizacao);
    }
};

TEST_F(PDVFechamentoEncerramento, ACashSaleTypedAndConfirmedClosesWithItsRowsAndReceipt) {
    GravaLogicoXML("PRE_FECHAMENTOPDVCKIMPCUPOM", true, ArquivoConfiguracao());
    const int id = NovaVenda({{kXBurguer, 2, 20}, {kRefri, 1, 6}});
    std::unique_ptr<QDialog> tela = CriaTela("TfrmPDVFechamento", nullptr, {id, false, 0.0});
    auto& t = dynamic_cast<TfrmPDVFechamento&>(*tela);
    t.show();
    t.edValorPag[0]->setFocus();
    t.edValorPag[0]->setText("50,00");
    t.btConfirma->click();

    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{});
    EXPECT_EQ(t.Tag, 1);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(Encerramento(id), "E46.00 F1 I1 46.00 T4.00 C46.00E;");
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001 = " + std::to_string(id)), 1);
    EXPECT_EQ(t.Dados().numero_cupom, Inteiro("select numero_cupom from venda where ven_001 = " + std::to_string(id)));
    // The receipt lists the cash received and the change.
    const std::string cupom = SaidaImpressora();
    EXPECT_NE(cupom.find("X-BURGUER"), std::string::npos);
    EXPECT_NE(cupom.find("TOTAL EM DINHEIRO"), std::string::npos);
    EXPECT_NE(cupom.find("50,00"), std::string::npos);
    EXPECT_NE(cupom.find("4,00"), std::string::npos);

    // The hidden screen on the closed sale reprints it from its closing.
    std::filesystem::remove(pasta.File("caixa.prn"));
    TfrmPDVFechamento reimpressao(nullptr, id, false, 0);
    reimpressao.ReimpressaoCupom();
    auto& p = reimpressao.cdsParcelasPagamentos;
    ASSERT_EQ(p.RecordCount(), 1);
    p.First();
    EXPECT_EQ(p.FieldByName("desc_formapag").AsString(), "DINHEIRO");
    EXPECT_DOUBLE_EQ(p.FieldByName("valor").AsFloat(), 50);
    EXPECT_DOUBLE_EQ(reimpressao.cdsVenda.FieldByName("valor_troco").AsFloat(), 4);
    const std::string segunda = SaidaImpressora();
    EXPECT_NE(segunda.find("TOTAL EM DINHEIRO"), std::string::npos);
    EXPECT_NE(segunda.find("4,00"), std::string::npos);
}

TEST_F(PDVFechamentoEncerramento, AShortPaymentIsRefusedAndTheScreenStaysOpen) {
    const int id = NovaVenda({{kXBurguer, 1, 20}});
    TfrmPDVFechamento t(nullptr, id, false, 0);
    t.show();
    t.edValorPag[0]->setText("19,00");
    t.btConfirma->click();
    EXPECT_EQ(dialogs.LastMessage(), "O valor recebido é inferior ao valor da venda!");
    EXPECT_EQ(t.Tag, 0);
    EXPECT_TRUE(t.isVisible());
    EXPECT_TRUE(t.btConfirma->isEnabled());
    EXPECT_EQ(Encerramento(id), "");
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001 = " + std::to_string(id)), 0);
    t.hide();
}

TEST_F(PDVFechamentoEncerramento, AClosingInThreePaymentsGivesTheChangeFromCashPrintsItsReceiptAndOpensTheDrawer) {
    const std::string cfg = ArquivoConfiguracao();
    GravaLogicoXML("PRE_FECHAMENTOPDVCKIMPCUPOM", true, cfg);
    GravaLogicoXML("CKUTILIZAGAVETA", true, cfg);
    GravaNumeroXML("CBMODELOIMPGAVETA", int(ppEscPosEpson), cfg);
    GravaTextoXML("CBPORTAIMPGAVETA", pasta.File("gaveta.prn"), cfg);
    const int id = NovaVenda({{kXBurguer, 2, 20}, {kRefri, 1, 6}});
    Sql("update venda set dat_001_1 = '2026-12-15 19:05', ven_004 = '2026-12-15 19:05'");
    TfrmPDVFechamento t(nullptr, id, false, 0);
    t.show();
    Paga(t, 1, kCartaoPos, "20,00", "POS777");
    Paga(t, 2, kPix, "10,00");
    Paga(t, 3, kDinheiro, "30,00");
    EXPECT_DOUBLE_EQ(t.Dados().valor_troco, 14.00);
    t.btConfirma->click();

    ASSERT_EQ(t.Tag, 1) << dialogs.LastMessage();
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{});
    // One closing of 46.00 on the card form; the change comes out of the cash line, which keeps 16.00.
    EXPECT_EQ(Encerramento(id), "E46.00 F3 I1 20.00 T0.00 C20.00E,10.00E,16.00E;"
                                "E46.00 F3 I2 10.00 T0.00 C20.00E,10.00E,16.00E;"
                                "E46.00 F3 I3 16.00 T14.00 C20.00E,10.00E,16.00E;");
    EXPECT_EQ(Texto("select string_agg(coalesce(nullif(autorizacao, ''), '-'), ' ' order by ite_001) from encerravendaitem"),
              "POS777 - -");
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_venda = " + std::to_string(id)), 2);

    // The receipt as the printer received it, and the drawer's pulse.
    if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
    const std::string cupom = SaidaImpressora();
    if (std::getenv("VANTRE_GRAVA_GOLDEN"))
        std::ofstream(std::filesystem::path(__FILE__).parent_path() / "golden" / "fechamento_tres_pagamentos.prn",
                      std::ios::binary)
            << cupom;
    EXPECT_EQ(cupom, Golden("fechamento_tres_pagamentos.prn"));
    TDAZaPosPrinter referencia;
    referencia.SetModelo(ppEscPosEpson);
    EXPECT_NE(pasta.Read("gaveta.prn").find(referencia.PosPrinter().ComandoGaveta(1)), std::string::npos);
}

}  // namespace
