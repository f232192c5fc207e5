#pragma once
// A fiscal-printer component on the simulated printer: the model's row for the driver under test,
// the peer with a brand's codec and an 18% rate in its memory, the component on the peer's line.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre::test {

class NoSimulador : public ::testing::Test {
protected:
    NoSimulador(TDAZaECFModelo modelo, TDAZaECFConstrutor construtor, std::unique_ptr<ECFPeerCodec> codec)
        : linha(modelo, construtor), peer(std::move(codec)) {
        peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { e.ProgramaAliquota(18, 'T'); });
        ecf.SetModelo(modelo);
        ecf.SetPorta(peer.Path());
        ecf.Device()->Serial().SetLines(peer.Linhas());
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(2);
        ecf.SetReTentar(false);
        ecf.SetExibeMensagem(false);
    }
    void Ativa() {
        peer.Start();
        ecf.Ativar();
    }

    LinhaModeloECF linha;
    // A clock that moves only when the driver pauses, for drivers with long print waits.
    std::optional<TempoECFManual> tempo;
    ECFPeer peer;
    TDAZaECF ecf;
};

}  // namespace vantre::test
