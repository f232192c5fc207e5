#pragma once
// The Yanco tests' kit: frames and replies built from the protocol's rules (never from the
// driver or the codec), a script of exchanges on the pseudo-terminal that keeps the sequence
// numbers, and a driver on it with its amount-paid file in a temporary program folder.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ecf/drivers/yanco/DAZaECFYanco.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/TempFolder.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre::test {

// STX, the sequence number in four digits, the text, ETX and the sum of all of them, high byte first.
inline std::string QuadroYanco(int seq, const std::string& texto) {
    std::string s = std::to_string(seq);
    std::string q = "\x02" + std::string(4 - s.size(), '0') + s + texto + "\x03";
    unsigned soma = 0;
    for (unsigned char c : q) soma += c;
    q += char((soma >> 8) & 0xFF);
    q += char(soma & 0xFF);
    return q;
}
// The printer's reply to the command of `seq`: two bytes the driver does not read, then the data.
inline std::string RespostaYanco(int seq, const std::string& dados) { return QuadroYanco(seq, "00" + dados); }

// The status answer of "25": day state (3), drawer (7), paper (9), document (11), fiscal day (45..50).
inline std::string StatusYanco(char dia = '2', char documento = '1', char gaveta = '1', char papel = '0',
                               const std::string& movimento = "010324") {
    std::string s(50, '0');
    s[2] = dia;
    s[6] = gaveta;
    s[8] = papel;
    s[10] = documento;
    s.replace(44, 6, movimento);
    return s;
}

// The exchanges of a script, each with the next sequence number (the first frame carries 0001).
class RoteiroYanco {
public:
    explicit RoteiroYanco(PtyPeer& peer) : peer_(peer) {}

    int Proximo() { return seq_ = seq_ >= 9999 ? 1 : seq_ + 1; }
    // The command acknowledged and answered with `dados` ("00": done).
    RoteiroYanco& Ok(const std::string& cmd, const std::string& dados = "00") {
        const int s = Proximo();
        peer_.Expect(QuadroYanco(s, cmd)).Send("\x14" + RespostaYanco(s, dados));
        return *this;
    }
    RoteiroYanco& Ativacao() { return Ok("1FDAZA", "DAZA"); }

private:
    PtyPeer& peer_;
    int seq_ = 0;
};

// A Yanco driver on a pseudo-terminal; `Ativa` starts the script and activates.
class YancoNoPty : public ::testing::Test {
protected:
    YancoNoPty() { Prepara(); }

    void Prepara() {
        linhas->SetDSR(true);
        linhas->SetCTS(true);
        driver = &dono.Cria<TDAZaECFYanco>();
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver->SetIntervaloAposComando(0);
        driver->SetTimeOut(2);
        driver->SetRetentar(false);
        driver->OnGravarLog = [this](const std::string& linha, bool& tratado) {
            log.push_back(linha);
            tratado = true;
        };
    }

    ~YancoNoPty() override {
        if (!HasFailure()) return;
        std::string fim;
        for (size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i) fim += log[i] + "\n";
        std::cerr << "script: " << peer.Failure() << "\nlog:\n" << fim;
    }

    void Ativa() {
        peer.Start();
        driver->Ativar();
    }
    void Termina() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }

    TempFolder pasta;
    PtyPeer peer;
    RoteiroYanco roteiro{peer};
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFYanco* driver = nullptr;
    std::vector<std::string> log;
};

}  // namespace vantre::test
