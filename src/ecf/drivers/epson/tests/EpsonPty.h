#pragma once
// The Epson driver on a pseudo-terminal whose far end runs a scripted printer (RoteiroEpson):
// DSR and CTS up, short time-outs, no pause after a command, and the retry question answered
// from a list (no, once the list is used up), each question kept.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "RoteiroEpson.h"
#include "devices/DAZaDevice.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre::test {

using Campos = std::vector<std::string>;

class EpsonPty : public ::testing::Test {
protected:
    EpsonPty() : driver(dono.Cria<TDAZaECFEpson>()), roteiro(peer) {
        linhas->SetDSR(true);
        linhas->SetCTS(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(1);
        if (getenv("EPSON_LOG")) driver.SetArqLOG(getenv("EPSON_LOG"));
        driver.OnMsgRetentar = [this](const std::string& m, const std::string& s, bool& r) {
            perguntas.push_back(s + ": " + m);
            r = !respostas.empty() && respostas.front();
            if (!respostas.empty()) respostas.pop_front();
        };
    }
    ~EpsonPty() override {
        driver.OnMsgRetentar = nullptr;
        EXPECT_TRUE(peer.Finish(3000)) << peer.Failure();
    }

    // Starts the script and activates the driver (the activation's queries scripted first).
    void Ativa(const std::string& subModelo = "TM-T81FBIII") {
        AtivaSemIniciar(subModelo);
        peer.Start();
        driver.Ativar();
    }
    void AtivaSemIniciar(const std::string& subModelo = "TM-T81FBIII") { roteiro.Ativacao(subModelo); }
    void Inicia() { peer.Start(); }

    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFEpson& driver;
    RoteiroEpson roteiro;
    std::vector<std::string> perguntas;
    std::deque<bool> respostas;
};

}  // namespace vantre::test
