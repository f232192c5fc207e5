#pragma once
// The Bematech driver on a pseudo-terminal whose far end is scripted frame by frame. The frames
// and replies are built here from the protocol's rules (STX, length and sum low byte first; ACK,
// data, ST1, ST2 and, on the FS protocol, ST3), independently of the driver.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devices/DAZaDevice.h"
#include "ecf/drivers/bematech/DAZaECFBematech.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre::test {

inline std::string QuadroBema(char prefixo, const std::string& cmd) {
    const std::string d = std::string(1, prefixo) + cmd;
    unsigned soma = 0;
    for (unsigned char c : d) soma += c;
    std::string q = "\x02";
    q += char((d.size() + 2) % 256);
    q += char((d.size() + 2) / 256);
    return q + d + char(soma % 256) + char(soma / 256 % 256);
}
inline std::string QFS(const std::string& cmd) { return QuadroBema('\x1C', cmd); }
inline std::string QESC(const std::string& cmd) { return QuadroBema('\x1B', cmd); }
// The register request "#" + number.
inline std::string Reg(int n) { return std::string("#") + char(n); }

// Acknowledgement, data and status bytes.
inline std::string RFS(const std::string& dados, int st1 = 0, int st2 = 0, int st3 = 0) {
    return std::string("\x06") + dados + char(st1) + char(st2) + char(st3 % 256) + char(st3 / 256);
}
inline std::string RESC(const std::string& dados, int st1 = 0, int st2 = 0) {
    return std::string("\x06") + dados + char(st1) + char(st2);
}
// Decimal digits packed two to a byte.
inline std::string BCD(const std::string& digitos) {
    std::string b;
    for (size_t i = 0; i + 1 < digitos.size(); i += 2) b += char(((digitos[i] - '0') << 4) | (digitos[i + 1] - '0'));
    return b;
}
inline std::string Campo(const std::string& texto, size_t largura) {
    std::string t = texto.substr(0, largura);
    return t + std::string(largura - t.size(), ' ');
}

class ImpressoraBematech : public ::testing::Test {
protected:
    ImpressoraBematech() : d(dono.Cria<TDAZaECFBematech>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.ModeloAtual = ecfBematech;
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        d.SetIntervaloAposComando(0);
        d.SetTimeOut(1);
        d.SetRetentar(false);
        d.OnMsgPoucoPapel = [](TDAZaECFClass&) {};
    }

    // An FS printer: status, version (register 41), model (60), user (11), serial number (40).
    void AtivacaoFS(bool termica = true, const std::string& serie = "BE0912345678") {
        peer.Expect(QFS("\x13")).Send(RFS(""));
        peer.Expect(QFS(Reg(41))).Send(RFS(BCD("010100")));
        const std::string modelo = termica ? "BEMATECH       MP-4000 TH FI" : "BEMATECH       MP-2100 FI";
        peer.Expect(QFS(Reg(60))).Send(RFS(Campo(modelo, 42)));
        peer.Expect(QFS(Reg(11))).Send(RFS(BCD("0001")));
        peer.Expect(QFS(Reg(40))).Send(RFS(Campo(serie, 20)));
    }

    // An ESC printer: the FS status refused three times, then status, no register 41, version
    // from register 01, user, serial number from register 00.
    void AtivacaoESC(const std::string& versao = "0310") {
        for (int i = 0; i < 3; ++i) peer.Expect(QFS("\x13")).Send("\x15");
        peer.Expect(QESC("\x13")).Send(RESC(""));
        peer.Expect(QESC(Reg(41))).Send(RESC(std::string(3, '\0'), 0x04));
        peer.Expect(QESC(Reg(1))).Send(RESC(BCD(versao)));
        peer.Expect(QESC(Reg(11))).Send(RESC(BCD("0001")));
        peer.Expect(QESC(Reg(0))).Send(RESC(Campo("4708123456", 15)));
    }

    void Inicia() {
        peer.Start();
        d.Ativar();
        inicio_ = peer.Received().size();
    }

    // What the driver wrote since the activation.
    std::string Enviado() { return peer.Received().substr(inicio_); }

    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFBematech& d;
    size_t inicio_ = 0;
};

}  // namespace vantre::test
