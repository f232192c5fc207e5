// The "CAIXA ATUAL" tab of the real main window: its five entries open the cash register's screens
// as the sales registrations register them.

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaixaTeste.h"
#include "sales/TelasSales.h"
#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "shell/forms/Telas.h"
#include "ui/Ribbon.h"

using namespace vantre;
using namespace vantre::test;

// Clicks the cash entries of the ribbon on the real main window, notes the class and title of the
// screen each one opens, and compares the whole list at the end. One helper arms the handler of
// the expected modal screen, checks that the entry is visible and clicks it. The order counts: the
// opening is really confirmed and leaves a current shift in ProjetoAtual(), which the closing and
// the movements then find.
TEST_F(CaixaTeste, TheFiveEntriesOfTheCashTabOpenTheCashRegisterScreens) {
    dialogs.Clear();  // what the fixture's connection of the main window said
    RegistraTelasSales();
    menu->show();
    menu->AtualizaRibbon();
    TRibbon& r = *menu->dxRibbon1;
    ASSERT_TRUE(r.IsTabVisible("CAIXA ATUAL"));

    std::vector<std::string> abertas;
    const auto abre = [&](const char* entrada, const char* classe, bool supervisor,
                          std::function<int(QDialog&)> conduz = {}) {
        // The supervisor's login and the modal handler have to be ready before the click, because
        // the click itself runs the screen.
        if (supervisor) Supervisor("ana", "a1");
        dialogs.OnModal(classe, [&abertas, classe, conduz](ModalScreen& s) {
            QDialog& tela = TelaDe<QDialog>(s);
            abertas.push_back(std::string(classe) + " " + tela.windowTitle().toStdString());
            // Without a `conduz` the screen is answered with 2, the result the opening gives when
            // it is not confirmed, so the later screens are just opened and left.
            return conduz ? conduz(tela) : 2;
        });
        EXPECT_TRUE(r.IsEntryVisible(QString::fromUtf8(entrada))) << entrada;
        ASSERT_TRUE(r.Click(QString::fromUtf8(entrada))) << entrada;
    };
    // The opening is confirmed, so the closing and the movements find the shift.
    abre("CAIXA ATUAL/ABERTURA DE CAIXA", "TfrmCaixaAberturaFechamento", true, [](QDialog& d) {
        auto& t = dynamic_cast<TfrmCaixaAberturaFechamento&>(d);
        t.edValorDinheiro->setText("100,00");
        return t.btnConfirmaClick() ? 1 : 2;
    });
    EXPECT_GT(ProjetoAtual().iIDCaixa, 0);
    abre("CAIXA ATUAL/CAIXA ATUAL", "TfrmCaixaStatus", false);
    abre("CAIXA ATUAL/ENTRADA  (SUPRIMENTO)", "TfrmCaixaLancaMovimento", true);
    abre("CAIXA ATUAL/SANGRIA  (SAÍDA)", "TfrmCaixaLancaMovimento", true);
    abre("CAIXA ATUAL/FECHAMENTO DE CAIXA", "TfrmCaixaAberturaFechamento", true);

    EXPECT_EQ(abertas, (std::vector<std::string>{
                           "TfrmCaixaAberturaFechamento ABERTURA DE CAIXA", "TfrmCaixaStatus Caixa - Status",
                           "TfrmCaixaLancaMovimento MOVIMENTO DE CAIXA - SUPRIMENTO",
                           "TfrmCaixaLancaMovimento MOVIMENTO DE CAIXA - RETIRADA",
                           "TfrmCaixaAberturaFechamento FECHAMENTO DE CAIXA"}));
    // Thanks to the Clear at the start, an empty list means that none of the entries showed a
    // message.
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{});
}
