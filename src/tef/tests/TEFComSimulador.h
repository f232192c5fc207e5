#pragma once
// The fixture of the tests that run the component against the simulated manager program: a
// temporary program folder, the simulator serving the TEF_DIAL files, the scripted printer bridge
// and a component with short waits.

#include "tef/DAZaTEFD.h"

#include "TEFPonteSimulada.h"
#include "support/TempFolder.h"
#include "support/tef/GerenciadorTEFSimulado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace vantre::test {

// A component on the scripted bridge with short waits, that starts no program by itself.
inline std::unique_ptr<TDAZaTEFD> ComponenteDeTeste(PonteECFSimulada& ecf) {
    auto c = std::make_unique<TDAZaTEFD>();
    ecf.Ligar(*c);
    c->SetEsperaSleep(10);
    c->SetEsperaSTS(1);
    c->SetAutoAtivarGP(false);
    c->SetAutoFinalizarCupom(false);
    c->EsperaMinimaMensagemFinal = 0;
    return c;
}

class TEFContraSimulador : public ::testing::Test {
protected:
    TempFolder pasta;
    GerenciadorTEFSimulado gp{ConjuntoTEF::Dial};
    PonteECFSimulada ecf;
    std::unique_ptr<TDAZaTEFD> t;
    int64_t FAvanco = 0;

    void SetUp() override { t = NovoComponente(); }

    std::unique_ptr<TDAZaTEFD> NovoComponente() {
        auto c = ComponenteDeTeste(ecf);
        // Real time for the waits on the manager; the long pauses (starting a program, the
        // minimum time of a message) pass at once.
        c->RelogioMs = [this, r = c->RelogioMs] { return r() + FAvanco; };
        c->Dormir = [this, d = c->Dormir](int ms) {
            d(ms < 10 ? ms : 10);
            if (ms > 10) FAvanco += ms - 10;
        };
        c->SetGPAtual(TDAZaTEFDTipo::gpTefDial);
        return c;
    }
    // The program stops between the approval and its confirmation: only the files survive.
    void Queda() {
        t.reset();
        t = NovoComponente();
    }
    std::string Backup(int n) const { return pasta.File("TEF/DAZa_TEF_DIAL_00" + std::to_string(n) + ".tef"); }
    static bool Existe(const std::string& a) { return std::filesystem::exists(a); }
    std::vector<std::string> Cabecalhos() const {
        std::vector<std::string> h;
        for (const RequisicaoTEF& r : gp.Recebidas()) h.push_back(r.Header());
        return h;
    }
};

}  // namespace vantre::test
