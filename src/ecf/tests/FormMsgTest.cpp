// The wait form's states on scripted windows: a step run inside it, its errors, its keys, and the
// printing of a report or a linked voucher in copies with the pause between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "support/ecf/DAZaECFGravador.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/HostFormMsgRoteirizado.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre {
namespace {

using test::HostFormMsgRoteirizado;
using Textos = std::vector<std::string>;

class ECFFormMsg : public ::testing::Test {
protected:
    ECFFormMsg() : driver(dono.Cria<test::TDAZaECFGravador>()) {}

    // The painted texts that start with `inicio`.
    Textos Pintados(const std::string& inicio) const {
        Textos t;
        // rfind with position 0 can match only at the start, which makes it a prefix test that
        // does not search the rest of the text.
        for (const auto& p : host.Pintados)
            if (p.rfind(inicio, 0) == 0) t.push_back(p);
        return t;
    }

    // The clock and the windows are declared before dono, so they exist before the driver is
    // created and outlast it. The driver reference comes last because it is taken from dono.
    test::TempoECFManual tempo;
    HostFormMsgRoteirizado host;
    test::TDonoECFTeste dono{false};
    test::TDAZaECFGravador& driver;
};

TEST_F(ECFFormMsg, AReportInTwoCopiesWithAPauseBetween) {
    // Both copies go into one opened report. A report that may still be open is closed first, and
    // the paper is fed only between the copies, not after the last one.
    driver.RelatorioGerencial({"linha 1", "linha 2"}, 2, 3);
    const std::string texto = "linha 1\r\nlinha 2\r\n";
    EXPECT_EQ(driver.Chamadas, (Textos{"FechaRelatorio", "AbreRelatorioGerencial(3)", "LinhaRelatorioGerencial:" + texto,
                                       "LinhaRelatorioGerencial:" + std::string(7, '\n'),
                                       "LinhaRelatorioGerencial:\n\n\n", "LinhaRelatorioGerencial:" + texto,
                                       "FechaRelatorio"}));
    EXPECT_EQ(host.Pintados,
              (Textos{"Imprimindo Relatório Gerencial  1ª Via ", "Destaque a 1ª via, <ENTER> proxima, 5 seg.",
                      "Destaque a 1ª via, <ENTER> proxima, 4 seg.", "Destaque a 1ª via, <ENTER> proxima, 3 seg.",
                      "Destaque a 1ª via, <ENTER> proxima, 2 seg.", "Destaque a 1ª via, <ENTER> proxima, 1 seg.",
                      "Destaque a 1ª via, <ENTER> proxima, 0 seg.", "Imprimindo Relatório Gerencial  2ª Via ",
                      "Fechando Relatório Gerencial"}));
    // Six texts, from 5 down to 0, fit into five seconds because the first gives way to 4 almost
    // at once. The upper bound leaves room only for the small steps of the manual clock.
    EXPECT_GE(tempo.Decorrido(), 5000);
    EXPECT_LT(tempo.Decorrido(), 5100);
    EXPECT_EQ(host.Eventos.front(), "Cria");
    EXPECT_EQ(host.Eventos[1], "ExecutaModal");
    EXPECT_EQ(host.Eventos.back(), "Fecha");
    // The form never tried to close while a step still held it.
    EXPECT_EQ(std::count(host.Eventos.begin(), host.Eventos.end(), "Fecha recusado"), 0);
    EXPECT_EQ(driver.FormMsgEstado(), fmsConcluido);
    // Retentar and FormMsgControla are back on once the report is done; printing a copy turns
    // Retentar off for a while.
    EXPECT_TRUE(driver.Retentar());
    EXPECT_TRUE(driver.FormMsgControla());
}

TEST_F(ECFFormMsg, EnterEndsThePauseButNotACopy) {
    // The key is pressed from inside the painting of a given text, which fixes the exact moment
    // without real input or waiting.
    host.AoPintar = [](const std::string& texto, HostFormMsgRoteirizado::Janela& janela) {
        if (texto == "Imprimindo Relatório Gerencial  1ª Via ") janela.Tecla(13);  // while printing: nothing
        if (texto == "Destaque a 1ª via, <ENTER> proxima, 3 seg.") janela.Tecla(13);
    };
    driver.RelatorioGerencial({"x"}, 2, 1);
    EXPECT_EQ(Pintados("Destaque").size(), 3u);
    EXPECT_EQ(Pintados("Imprimindo").size(), 2u);
    EXPECT_GE(tempo.Decorrido(), 1000);  // "5" shows at once, "4" and "3" a second each
    // The 4 appears just after the start and the 3 just after one second, where Enter ends the
    // pause, so the remaining time is not waited out.
    EXPECT_LT(tempo.Decorrido(), 2000);
    EXPECT_EQ(driver.FormMsgEstado(), fmsConcluido);  // the pause borrowed the key; the step ended normally
}

TEST_F(ECFFormMsg, ALinkedVoucherInCopiesAndNoCopies) {
    // With a single copy there is no feed and no pause, and unlike the report nothing is closed
    // before the opening.
    driver.CupomVinculado("004567", "01", "", 10, {"TEF"}, 1);
    EXPECT_EQ(driver.Chamadas, (Textos{"AbreCupomVinculado(004567)", "LinhaCupomVinculado:TEF\r\n", "FechaRelatorio"}));
    EXPECT_EQ(host.Pintados, (Textos{"Imprimindo Cupom Vinculado  1ª Via ", "Fechando Cupom Vinculado"}));

    driver.Chamadas.clear();
    // With zero copies the report is still opened and closed, but no line is sent and no copy is
    // announced.
    driver.RelatorioGerencial({"x"}, 0, 1);
    EXPECT_EQ(driver.Chamadas, (Textos{"FechaRelatorio", "AbreRelatorioGerencial(1)", "FechaRelatorio"}));
}

TEST_F(ECFFormMsg, FailuresWhileOpeningOrPrintingRestoreTheSettings) {
    driver.SetMsgAguarde("Espere %d");
    std::string aguardeAoAbrir;
    // Reads the waiting text at the moment of opening, because it is replaced only for that call
    // and would be back to normal afterwards.
    driver.AoChamar = [&](const std::string& chamada) {
        if (chamada.rfind("AbreRelatorioGerencial", 0) == 0) aguardeAoAbrir = driver.MsgAguarde();
    };
    driver.Falhas = {{"AbreRelatorioGerencial", "não abriu"}};
    // Opening runs outside the form, so the driver's own error class reaches the caller, and the
    // caller's waiting text is restored all the same.
    EXPECT_THROW(driver.RelatorioGerencial({"x"}, 2, 1), EDAZaECFSemResposta);
    EXPECT_EQ(aguardeAoAbrir, "Abrindo Relatório Gerencial, aguarde %d seg");
    EXPECT_EQ(driver.MsgAguarde(), "Espere %d");
    EXPECT_TRUE(host.Pintados.empty());  // nothing printed

    // Replaces the whole map, so opening works again and the failure now falls in the middle of a
    // copy.
    driver.Falhas = {{"LinhaRelatorioGerencial", "papel preso"}};
    // Starts as true, so the check below passes only if the hook really saw it off during the
    // copy.
    bool retentarDuranteCopia = true;
    driver.AoChamar = [&](const std::string& chamada) {
        if (chamada.rfind("LinhaRelatorioGerencial", 0) == 0) retentarDuranteCopia = driver.Retentar();
    };
    try {
        driver.RelatorioGerencial({"x"}, 2, 1);
        ADD_FAILURE() << "no error";
    } catch (const EDAZaECFSemResposta&) {
        ADD_FAILURE() << "the step's own class came through";
    } catch (const EDAZaECFErro& e) {
        EXPECT_EQ(e.Message(), "papel preso");
    }
    EXPECT_FALSE(retentarDuranteCopia);
    // The settings come back after a failure too, not only after a normal end.
    EXPECT_TRUE(driver.Retentar());
    EXPECT_TRUE(driver.FormMsgControla());
    EXPECT_EQ(host.Eventos.back(), "Fecha");  // the form is gone before the error reaches the caller
}

TEST_F(ECFFormMsg, AStepRunsOnceInsideTheForm) {
    int vezes = 0;
    std::vector<std::string> aguarde;
    driver.OnMsgAguarde = [&](const std::string& t) { aguarde.push_back(t); };
    EXPECT_TRUE(driver.FormMsgDoProcedure(
        [&] {
            ++vezes;
            EXPECT_EQ(driver.FormMsgEstado(), fmsProcessando);
            // The form cannot be closed while its step is running.
            EXPECT_FALSE(driver.FormMsgPodeFechar());
            // The window shows the line break as a space, while the event gets the text unchanged.
            driver.FormMsgPinta("duas\nlinhas");
            // A second form while this one runs is refused.
            EXPECT_EQ(
                [&] {
                    try {
                        driver.FormMsgDoProcedure([] {}, 0);
                    } catch (const EDAZaECFErro& e) {
                        return e.Message();
                    }
                    return std::string("aceito");
                }(),
                "Erro. Chamada recurssiva de FormMsgDoProcedure");
        },
        0));
    EXPECT_EQ(vezes, 1);
    EXPECT_EQ(host.Pintados, Textos{"duas linhas"});
    // The empty text at the end is sent when the step is over, so that a listener can clear its
    // display.
    EXPECT_EQ(aguarde, (std::vector<std::string>{"duas\nlinhas", ""}));
    EXPECT_EQ(driver.FormMsgEstado(), fmsConcluido);

    // An abort key, pressed in any case, marks the step aborted; the form then may close.
    host.AoPintar = [](const std::string&, HostFormMsgRoteirizado::Janela& j) { j.Tecla('x'); };
    driver.FormMsgDoProcedure([&] { driver.FormMsgPinta("tecle X"); }, 'X');
    EXPECT_EQ(driver.FormMsgEstado(), fmsAbortado);

    // Without keyboard and mouse held the form is shown beside the program.
    host.Eventos.clear();
    driver.SetBloqueiaMouseTeclado(false);
    driver.FormMsgDoProcedure([] {}, 0);
    // Mostra takes the place of ExecutaModal; creating and closing the form stay the same.
    EXPECT_EQ(host.Eventos, (Textos{"Cria", "Mostra", "Fecha"}));

    // Without a message the text goes only to the event.
    host.Pintados.clear();
    driver.SetExibeMensagem(false);
    driver.FormMsgDoProcedure([&] { driver.FormMsgPinta("só no evento"); }, 0);
    EXPECT_TRUE(host.Pintados.empty());
    // The last entry is the empty text sent at the end of the step, so the message is the one
    // before it.
    EXPECT_EQ(aguarde[aguarde.size() - 2], "só no evento");
}

// No scripted windows are set up here, so the copies and the pause between them have to work
// without any form.
TEST(ECFFormMsgSemJanelas, WithoutWindowsTheStepsRunDirectly) {
    test::TempoECFManual tempo;
    test::TDonoECFTeste dono(false);
    auto& d = dono.Cria<test::TDAZaECFGravador>();
    d.RelatorioGerencial({"x"}, 2, 1);
    EXPECT_EQ(std::count(d.Chamadas.begin(), d.Chamadas.end(), "LinhaRelatorioGerencial:x\r\n"), 2);
    EXPECT_GE(tempo.Decorrido(), 5000);  // the pause still holds
    EXPECT_EQ(d.FormMsgEstado(), fmsConcluido);
    // An error in the step still reaches the caller. EXPECT_THROW also accepts classes derived
    // from the one named.
    EXPECT_THROW(d.FormMsgDoProcedure([] { throw EDAZaECFSemResposta(""); }, 0), EDAZaECFErro);
}

}  // namespace
}  // namespace vantre
