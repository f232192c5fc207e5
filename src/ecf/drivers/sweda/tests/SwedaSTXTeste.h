#pragma once
// The Sweda STX tests' kit: frames and reply blocks built from the protocol's rules (never from
// the driver), a script of exchanges on the pseudo-terminal that keeps the sequence numbers, and
// a driver activated on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "ecf/drivers/sweda/DAZaECFSwedaSTX.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/TempoECFManual.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre::test {

// STX SEQ text ETX and the byte sum of them all.
inline std::string QuadroSTX(uint8_t seq, const std::string& texto) {
    std::string q = "\x02";
    q += char(seq);
    q += texto;
    q += '\x03';
    uint8_t soma = 0;
    for (unsigned char c : q) soma = uint8_t(soma + c);
    q += char(soma);
    return q;
}

// A reply block: task, type, four-digit code and data.
inline std::string BlocoSTX(uint8_t seq, const std::string& tarefa, char tipo, const std::string& codigo,
                            const std::string& dados = "") {
    return QuadroSTX(seq, tarefa + std::string(1, tipo) + codigo + dados);
}

// The bare status's data: printer state, document state and five status bytes.
inline std::string StatusSTX(char impressora, char documento, uint8_t b12 = 0, uint8_t b13 = 0) {
    std::string s{impressora, documento};
    s += char(b12);
    s += char(b13);
    s += std::string(3, '\0');
    return s;
}

// Registers of a printer of protocol version `versao`, 2 price and 3 quantity decimals, 56 columns.
inline std::string RegistroI1(char versao = 'F', const std::string& serie = "SW031300000000000001") {
    std::string i1 = std::string("SWEDA").append(16, ' ') + std::string("ST120").append(16, ' ') + std::string(8, ' ');
    std::string s = serie;
    s.resize(22, ' ');
    i1 += s + "01.00.05 ";
    i1 += versao;
    return i1;
}

// The exchanges of a script, each with the next sequence number (the first frame carries 43).
class RoteiroSTX {
public:
    explicit RoteiroSTX(PtyPeer& peer) : peer_(peer) {}

    uint8_t Proximo() { return seq_ = seq_ >= 254 ? 43 : uint8_t(seq_ + 1); }
    uint8_t Atual() const { return seq_; }

    // The command, acknowledged, answered with a "+" block (task: the command's number) and
    // acknowledged by the host.
    RoteiroSTX& Ok(const std::string& cmd, const std::string& dados = "") {
        return RespostaUnica(cmd, BlocoSTX(Proximo(), cmd.substr(0, 2), '+', "0000", dados));
    }
    RoteiroSTX& Registro(const std::string& secao, const std::string& dados) { return Ok("34|" + secao, dados); }
    // A command refused with a "-" block.
    RoteiroSTX& Erro(const std::string& cmd, const std::string& codigo) {
        return RespostaUnica(cmd, BlocoSTX(Proximo(), cmd.substr(0, 2), '-', codigo));
    }
    // The command and the blocks `blocos` makes for its sequence number, each acknowledged.
    template <class F>
    RoteiroSTX& Resposta(const std::string& cmd, F&& blocos) {
        const uint8_t s = Proximo();
        peer_.Expect(QuadroSTX(s, cmd)).Send("\x06");
        for (const std::string& b : blocos(s)) peer_.Send(b).Expect("\x06");
        return *this;
    }
    // A printing command, then the print-end poll that finds the printer done.
    RoteiroSTX& Imprime(const std::string& cmd, char documento = 'A') {
        Ok(cmd);
        return Ok("34", StatusSTX('A', documento));
    }
    RoteiroSTX& Ativacao(char versao = 'F', const std::string& r2 = ColunasR2(56)) {
        Registro("I1", RegistroI1(versao));
        Registro("H2", "00001" "0001" "SN" "N" "S");
        Registro("U2", "3");
        return Registro("R2", r2);
    }
    static std::string ColunasR2(int colunas) {
        return std::string(35, ' ') + "A12" + std::string(6, ' ') + CampoNumerico(colunas * 12, 4);
    }
    static std::string CampoNumerico(int v, int n) {
        std::string s = std::to_string(v);
        return std::string(size_t(n) - std::min(s.size(), size_t(n)), '0') + s;
    }

private:
    RoteiroSTX& RespostaUnica(const std::string& cmd, const std::string& bloco) {
        peer_.Expect(QuadroSTX(seq_, cmd)).Send("\x06" + bloco).Expect("\x06");
        return *this;
    }

    PtyPeer& peer_;
    uint8_t seq_ = 42;
};

// A driver on a pseudo-terminal with DSR and CTS up, its log kept; `Ativa` starts the script
// (every step written before) and activates. A clock that moves only when the driver pauses can
// be installed in `tempo`.
template <class Driver>
class DriverNoPty : public ::testing::Test {
protected:
    DriverNoPty() : driver(dono.Cria<Driver>()) {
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

    // A failed test shows where the script stopped and the last lines of the log.
    ~DriverNoPty() override {
        if (!this->HasFailure()) return;
        std::string fim;
        for (size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i) fim += log[i] + "\n";
        std::cerr << "script: " << peer.Failure() << "\nlog:\n" << fim;
    }

    void Inicia() { peer.Start(); }
    void Ativa() {
        peer.Start();
        driver.Ativar();
    }
    bool NoLog(const std::string& trecho) const {
        for (const std::string& l : log)
            if (l.find(trecho) != std::string::npos) return true;
        return false;
    }
    void Termina() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }

    std::optional<TempoECFManual> tempo;
    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    Driver& driver;
    std::vector<std::string> log;
};

// A Sweda STX driver on the pseudo-terminal, with its script's sequence numbers.
class SwedaSTXNoPty : public DriverNoPty<TDAZaECFSwedaSTX> {
protected:
    RoteiroSTX roteiro{peer};
};

}  // namespace vantre::test
