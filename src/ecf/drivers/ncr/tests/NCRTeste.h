#pragma once
// The NCR driver on a pseudo-terminal whose far end is scripted exchange by exchange: the command
// frame the printer must receive (built here from the protocol: SOH, sequence, command, length,
// block, sum), its acknowledgement, the ENQ and the reply. Pauses are instant and counted.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../fiscnet/tests/FiscNETTeste.h"
#include "ecf/drivers/ncr/DAZaECFNCR.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/CodecNCR.h"
#include "support/ecf/DonoECFTeste.h"

namespace vantre::test {

// SOH SEQ CMD LEN block CHK, each parameter followed by "\".
inline std::string QuadroNCR(int seq, int cmd, const std::vector<std::string>& params = {}) {
    std::string bloco;
    for (const std::string& p : params) bloco += p + "\\";
    std::string corpo;
    corpo += char(seq);
    corpo += char(cmd);
    corpo += char(bloco.size());
    corpo += bloco;
    unsigned soma = 0;
    for (unsigned char c : corpo) soma += c;
    return "\x01" + corpo + char(soma & 0xFF);
}

inline const std::string kACKNCR = "\x06", kENQNCR = "\x05", kDC1NCR = "\x11";

class NCRPty : public ::testing::Test {
protected:
    NCRPty() : driver(dono.Cria<TDAZaECFNCR>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(1);
        driver.SetRetentar(false);
    }

    // The next command's sequence byte (1..255, then 1).
    int Proximo() { return seq_ = seq_ >= 255 ? 1 : seq_ + 1; }
    // One exchange: the frame, its ACK, the ENQ and the reply with `dados`.
    void Ok(int cmd, const std::vector<std::string>& params = {}, const std::string& dados = "") {
        const int s = Proximo();
        peer.Respond(QuadroNCR(s, cmd, params), kACKNCR);
        peer.Respond(kENQNCR, CodecNCR::Resposta(s, cmd, dados));
    }
    // The synchronisation (the printer's sequence 4) and the activation's 63 and 187.
    void Ativacao(const std::string& campos187 = "000" "01001000" "000" "0" "40" "0000") {
        peer.Respond("\x16", std::string("\x16\x04", 2));
        seq_ = 4;
        Ok(63, {}, "0");
        Ok(187, {}, campos187);
    }
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
    void Conclui() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }

    PausasInstantaneas pausas;
    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFNCR& driver;
    int seq_ = 0;
};

}  // namespace vantre::test
