#pragma once
// A brand's driver in a fiscal-printer component against the simulated printer speaking that
// brand's protocol: the model's row set for the test, the memory's day fixed before the memory is
// made (so the printer's clock and the sale's day agree), one 18 % ICMS rate in the memory, the
// amount files in a temporary program folder, short time-outs and no questions.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "base/Clock.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/TempFolder.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"

namespace vantre::test {

struct RelogioFixoECF {
    RelogioFixoECF() { Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 0, 0)); }
    ~RelogioFixoECF() { Clock::Reset(); }
};

// The component on the model's driver, on the simulated printer's line: no pause after a command,
// a short time-out and no questions.
inline void LigaAoSimulador(TDAZaECF& ecf, ECFPeer& peer, TDAZaECFModelo modelo, int timeOut) {
    ecf.SetModelo(modelo);
    ecf.SetPorta(peer.Path());
    ecf.Device()->Serial().SetLines(peer.Linhas());
    ecf.SetIntervaloAposComando(0);
    ecf.SetTimeOut(timeOut);
    ecf.SetReTentar(false);
    ecf.SetExibeMensagem(false);
}

template <class Codec>
class SimuladorDaMarca : public ::testing::Test {
protected:
    SimuladorDaMarca(TDAZaECFModelo modelo, TDAZaECFConstrutor construtor)
        : linha(modelo, construtor), peer(std::make_unique<Codec>()) {
        peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { e.ProgramaAliquota(18, 'T'); });
        LigaAoSimulador(ecf, peer, modelo, 2);
    }
    ~SimuladorDaMarca() override {
        if (this->HasFailure()) std::cerr << "peer: " << peer.Falha() << "\n" << peer.TranscricaoTexto();
    }
    void Ativa() {
        peer.Start();
        ecf.Ativar();
    }
    Codec& CodecDaMarca() { return static_cast<Codec&>(peer.Codec()); }

    RelogioFixoECF relogio;
    TempFolder pasta;
    LinhaModeloECF linha;
    ECFPeer peer;
    TDAZaECF ecf;
};

}  // namespace vantre::test
