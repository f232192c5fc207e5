// The TEF dialogs bound to the component: every manager that asks through events of its own gets
// past its event check and starts (or fails for its own reason, never for a missing dialog).

#include "TEFDialogosTeste.h"

#include "tef/DAZaTEFDPayGoWeb.h"
#include "tef/tests/TEFPGWebTeste.h"

#include <string>

using namespace vantre;
using namespace vantre::test;

namespace {

TEST(DialogosTEF, EveryManagerThatAsksTheOperatorGetsPastItsEventCheck) {
    AppTEF();
    struct Caso {
        TDAZaTEFDTipo tipo;
        const char* nome;
    };
    for (const Caso& c : {Caso{TDAZaTEFDTipo::gpCliSiTef, "CliSiTef"}, Caso{TDAZaTEFDTipo::gpVeSPague, "V&SPague"},
                          Caso{TDAZaTEFDTipo::gpCliDTEF, "D-TEF"}}) {
        ComponenteTEFTeste sem, com;
        for (auto* t : {&sem.t, &com.t}) t->OnAguardaResp = [](const std::string&, int, bool&) {};  // the closing's own
        VinculaDialogosTEF(com.t);
        std::string semDialogos, comDialogos;
        try {
            sem.t.Inicializar(c.tipo);
        } catch (const std::exception& e) {
            semDialogos = e.what();
        }
        try {
            com.t.Inicializar(c.tipo);
        } catch (const std::exception& e) {
            comDialogos = e.what();
        }
        EXPECT_NE(semDialogos.find("não programado"), std::string::npos) << c.nome << ": " << semDialogos;
        EXPECT_EQ(comDialogos.find("não programado"), std::string::npos) << c.nome << ": " << comDialogos;
    }

    AmbientePGWebLimpo ambiente;
    ComponenteTEFTeste c;
    VinculaDialogosTEF(c.t);
    auto& pw = c.t.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb);
    pw.SetPathDLL(PastaPGWebLibSimulada());
    pw.PGWebAPI().Dormir = [](int) {};
    c.t.Identificacao.SetNomeAplicacao("Vantre");
    ASSERT_NO_THROW(c.t.Inicializar(TDAZaTEFDTipo::gpPayGoWeb));
    EXPECT_TRUE(c.t.Inicializado(TDAZaTEFDTipo::gpPayGoWeb));
}

}  // namespace
