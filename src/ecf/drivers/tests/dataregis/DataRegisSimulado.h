#pragma once
// The DataRegis driver active on the simulated printer with the DataRegis codec, of a given
// firmware ("01.05" by default; "01.03" and "01.04" for those firmwares' tables). Pauses are
// instant.

#include <memory>
#include <string>

#include "ecf/drivers/DAZaECFDataRegis.h"
#include "support/TempFolder.h"
#include "support/ecf/CodecDataRegis.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/PausasInstantaneas.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre::test {

class DataRegisSimulado {
public:
    explicit DataRegisSimulado(const std::string& versao = "01.05")
        : peer(std::make_unique<CodecDataRegis>(versao)), driver(dono.Cria<TDAZaECFDataRegis>()) {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(2);
        driver.SetRetentar(false);
        peer.Start();
        driver.Ativar();
    }

    CodecDataRegis& Codec() { return static_cast<CodecDataRegis&>(peer.Codec()); }
    // The printer answers the query `letra` with these data from now on.
    void Fixa(char letra, const std::string& dados) {
        peer.Memoria([&](TDAZaECF&, TDAZaECFVirtualClass&) { Codec().DadosFixos(letra, dados); });
    }

    // Whether the printer received the frame of `cmd` (its letter, length and data; any sequence
    // number).
    bool Recebeu(const std::string& cmd) const {
        const std::string corpo = cmd.substr(0, 1) + char(cmd.size() - 1) + cmd.substr(1);
        return peer.TranscricaoTexto().find(HexDosBytes(corpo)) != std::string::npos;
    }

    TempFolder pasta;  // the program's folder, where the coupon's state file goes
    PausasInstantaneas pausas;
    ECFPeer peer;
    TDonoECFTeste dono;
    TDAZaECFDataRegis& driver;
};

}  // namespace vantre::test
