#pragma once
// The ICash tests' kit: frames and replies built from the protocol's rules (never from the driver
// or the codec), a script of exchanges on the pseudo-terminal, and a driver on it.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ecf/drivers/icash/DAZaECFICash.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre::test {

// STX, the text, ETX and the sum of all of them, high byte first.
inline std::string QuadroICash(const std::string& texto) {
    std::string q = "\x02" + texto + "\x03";
    unsigned soma = 0;
    for (unsigned char c : q) soma += c;
    q += char((soma >> 8) & 0xFF);
    q += char(soma & 0xFF);
    return q;
}
// A framed reply: ST1, ST2 and the block of two characters and the data.
inline std::string BlocoICash(char st1, char st2, const std::string& dados) {
    return std::string{st1, st2} + QuadroICash("00" + dados);
}

// The exchanges of a script.
class RoteiroICash {
public:
    explicit RoteiroICash(PtyPeer& peer) : peer_(peer) {}

    // The command acknowledged and answered with the status bytes alone.
    RoteiroICash& Ok(const std::string& cmd, char st1 = '0', char st2 = ' ') {
        peer_.Expect(QuadroICash(cmd)).Send(std::string("\x06") + st1 + st2);
        return *this;
    }
    // The command acknowledged and answered with data; the host acknowledges the block.
    RoteiroICash& Dados(const std::string& cmd, const std::string& dados, char st1 = '0') {
        peer_.Expect(QuadroICash(cmd)).Send("\x06" + BlocoICash(st1, ' ', dados)).Expect("\x06");
        return *this;
    }
    RoteiroICash& Registro(int n, const std::string& dados) {
        std::string r = std::to_string(n);
        return Dados("67" + std::string(3 - r.size(), '0') + r, dados);
    }
    RoteiroICash& Ativacao(const std::string& versao = "01.00.00") { return Registro(89, versao); }

private:
    PtyPeer& peer_;
};

// An ICash driver on a pseudo-terminal; `Ativa` starts the script and activates.
class ICashNoPty : public ::testing::Test {
protected:
    ICashNoPty() : driver(dono.Cria<TDAZaECFICash>()) {
        linhas->SetDSR(true);
        linhas->SetCTS(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(2);
        driver.SetRetentar(false);
        driver.OnGravarLog = [this](const std::string& linha, bool& tratado) {
            log.push_back(linha);
            tratado = true;
        };
    }

    ~ICashNoPty() override {
        if (!HasFailure()) return;
        std::string fim;
        for (size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i) fim += log[i] + "\n";
        std::cerr << "script: " << peer.Failure() << "\nlog:\n" << fim;
    }

    void Ativa() {
        peer.Start();
        driver.Ativar();
    }
    void Termina() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }

    PtyPeer peer;
    RoteiroICash roteiro{peer};
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFICash& driver;
    std::vector<std::string> log;
};

}  // namespace vantre::test
