#pragma once
// The ESC/ECF driver on a pseudo-terminal whose far end is scripted byte by byte from the
// protocol (frames built by the simulated printer's codec, never by the driver). Pauses are
// instant; deadlines run on the real clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/CodecEscECF.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/PausasInstantaneas.h"

namespace vantre::test {

inline const std::string kEscSYN = "\x16";
inline const std::string kEscACK = "\x06";
inline std::string EscEnq(int spr) { return std::string{'\x05', char(spr)}; }
inline std::string EscRet(int ecf, int fabricante = 0) { return std::string{char(ecf), 0, 0, char(fabricante)}; }

// Register "15|0": brand, model, -, -, number 7, ..., price decimals (11), quantity decimals (12),
// version (13), ..., ESC/ECF version (19).
inline std::string EscRegistro15(const std::string& marca, const std::string& decPreco = "2",
                                 const std::string& decQtd = "3", const std::string& versao = "01.00.00") {
    return marca + "|MODELO|a|b|7|c|d|e|f|g|h|" + decPreco + "|" + decQtd + "|" + versao + "|i|j|k|l|m|01.00|";
}

struct EscECFRoteiro {
    EscECFRoteiro() : driver(dono.Cria<TDAZaECFEscECF>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(2);
        driver.SetRetentar(false);
    }
    // Synchronisation: the printer's last sequence number is `ultimo`, the next frame `ultimo` + 1.
    EscECFRoteiro& Sincronismo(int ultimo = 0x20) {
        peer.Respond(kEscSYN, std::string{'\x16', char(ultimo)});
        seq = (ultimo + 1) & 0xFF;
        return *this;
    }
    // Synchronisation and the identification register with `dados`.
    EscECFRoteiro& Ativacao(const std::string& dados) {
        Sincronismo();
        return Registro("15|0", dados);
    }
    // The register `reg` ("n|i", or "n" sent as "n|0") answered with `dados`.
    EscECFRoteiro& Registro(const std::string& reg, const std::string& dados, int fabricante = 0) {
        const size_t barra = reg.find('|');
        const std::vector<std::string> params =
            barra == std::string::npos ? std::vector<std::string>{reg, "0"}
                                       : std::vector<std::string>{reg.substr(0, barra), reg.substr(barra + 1)};
        peer.Respond(CodecEscECF::Quadro(seq, 26, 0, params), kEscACK);
        peer.Respond(EscEnq(0), CodecEscECF::Bloco(seq, 26, 0, 0, EscRet(1, fabricante), dados));
        seq = (seq + 1) & 0xFF;
        return *this;
    }
    ::testing::AssertionResult Conclui() {
        return peer.Finish() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << peer.Failure();
    }

    PausasInstantaneas pausas;
    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFEscECF& driver;
    int seq = 0x21;
};

}  // namespace vantre::test
