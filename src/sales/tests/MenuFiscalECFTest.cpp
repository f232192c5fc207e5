// The fiscal printer menu on the non-fiscal emulator printing to a file of the program folder: the
// X reading; the fiscal-memory readings by dates and by counter range, which the emulator does not
// print, shown with the procedure's message; the Z with its question, skipped when the printer
// requires it; the printer inactive after every button; and the screen set from the keys, line
// settings included.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "base/Clock.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "ecf/DAZaECF.h"
#include "fiscal/emission/uGeradorECF.h"
#include "sales/uPDVMenuFiscal.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre {
namespace {

class MenuFiscalECF : public ::testing::Test {
protected:
    test::TempFolder pasta;
    test::ScriptedDialogs dialogs;
    std::string cfg;

    void SetUp() override {
        Clock::SetFixed(EncodeDateTime(2024, 9, 9, 12, 30, 0));
        cfg = test::EstacaoComEmuladorNaoFiscal(pasta.File("ecf.txt"));
        GravaTextoXML("CBECFBAUD", "19200", cfg);
        GravaNumeroXML("CBECFPARITY", 2, cfg);
        GravaLogicoXML("ckECFBloqueiaMouseTeclado", true, cfg);
        test::NoEmuladorNaoFiscal(dialogs, pasta.File("ecf.txt"));
        dialogs.Clear();
    }
    void TearDown() override { Clock::Reset(); }
    std::string Impresso() { return pasta.Exists("ecf.txt") ? pasta.Read("ecf.txt") : std::string(); }
};

TEST_F(MenuFiscalECF, MontadoPelasChaves) {
    TfrmPDVMenuFiscalECF t;
    EXPECT_EQ(t.windowTitle().toStdString(), "Menu Fiscal - ECF");
    EXPECT_EQ(t.DAZaECF1.Modelo(), ecfNaoFiscal);
    EXPECT_EQ(t.DAZaECF1.Device()->Baud(), 19200);
    EXPECT_EQ(t.DAZaECF1.Device()->Parity(), pEven);
    EXPECT_TRUE(t.DAZaECF1.BloqueiaMouseTeclado());
    EXPECT_FALSE(t.DAZaECF1.Ativo());
    EXPECT_TRUE(t.rbData->isChecked());
    EXPECT_EQ(t.edDataInicial->Date(), EncodeDate(2024, 9, 1));
    EXPECT_EQ(t.edDataFinal->Date(), EncodeDate(2024, 9, 9));
    EXPECT_EQ(t.edCRZInicial->text().toStdString(), "1");
    EXPECT_EQ(t.DAZaTEFD1->tipo_tef, TDAZaTEFDTipo::gpTefDial);
}

TEST_F(MenuFiscalECF, LeiturasEReducaoZ) {
    TfrmPDVMenuFiscalECF t;
    t.btLeituraXClick();
    EXPECT_FALSE(t.DAZaECF1.Ativo());
    EXPECT_NE(Impresso().find("LEITURA X"), std::string::npos) << Impresso();
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();

    // The emulator keeps no fiscal memory to read: the error is the procedure's, the screen stays.
    for (bool porCOO : {false, true}) {
        for (auto botao : {&TfrmPDVMenuFiscalECF::btLeituraMFClick, &TfrmPDVMenuFiscalECF::btLeituraMFSClick}) {
            dialogs.Clear();
            (porCOO ? t.rbCOO : t.rbData)->setChecked(true);
            (t.*botao)();
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].Title, "Atenção");
            EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao completar o procedimento:\r\n", 0), 0u) << dialogs.LastMessage();
            EXPECT_GT(dialogs.LastMessage().size(), std::string("Erro ao completar o procedimento:\r\n").size());
            EXPECT_FALSE(t.DAZaECF1.Ativo());
        }
    }

    // The Z asked, refused: nothing; confirmed: done.
    dialogs.Clear();
    dialogs.Answer(DialogResult::No);
    const size_t antes = Impresso().size();
    t.btReducaoZClick();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage(),
              "A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da Redução Z?");
    EXPECT_FALSE(t.DAZaECF1.Ativo());
    dialogs.Answer(DialogResult::Yes);
    t.btReducaoZClick();
    EXPECT_NE(Impresso().find("REDUCAO Z"), std::string::npos) << Impresso().substr(antes);
    EXPECT_FALSE(t.DAZaECF1.Ativo());
}

TEST_F(MenuFiscalECF, ReducaoZExigidaSemPergunta) {
    // A coupon yesterday: today the printer requires its Z.
    test::NoEmuladorNaoFiscal(dialogs, pasta.File("ecf.txt"), [](TDAZaECF& ecf) {
        ecf.AbreCupom();
        ecf.VendeItem("1", "ITEM", "FF", 1, 1.00);
        ecf.SubtotalizaCupom();
        ecf.EfetuaPagamento("01", 1.00);
        ecf.FechaCupom();
    });
    Clock::SetFixed(EncodeDateTime(2024, 9, 10, 8, 0, 0));
    TfrmPDVMenuFiscalECF t;
    t.DAZaECF1.Ativar();
    ASSERT_EQ(t.DAZaECF1.Estado(), estRequerZ);
    t.DAZaECF1.Desativar();
    dialogs.Clear();
    t.btReducaoZClick();
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();
    t.DAZaECF1.Ativar();
    EXPECT_NE(t.DAZaECF1.Estado(), estRequerZ);
    t.DAZaECF1.Desativar();
}

TEST_F(MenuFiscalECF, ConfiguracaoRuimDitaAoUsar) {
    GravaTextoXML("CBECFBAUD", "rapido", cfg);
    TfrmPDVMenuFiscalECF t;
    t.btLeituraXClick();
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao completar o procedimento:\r\nVelocidade (baud) do ECF inválida", 0), 0u)
        << dialogs.LastMessage();
}

}  // namespace
}  // namespace vantre
