#pragma once
// The Daruma driver on a pseudo-terminal whose far end follows a script of frames: frames built by
// the rules of the printer's protocol (written here, apart from the driver), the printer's
// answers, and golden exchanges read from the folder's golden files.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/DAZaDevice.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "support/CaminhosTeste.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/DonoECFTeste.h"

namespace vantre::test {

inline constexpr char kESC = 0x1B, kFS = 0x1C, kGS = 0x1D, kCR = 0x0D, kFF = char(0xFF);
// The head of every error text the printer's answers give.
inline const std::string kPrefixo = "Erro retornado pela Impressora: Daruma\r\n\r\n";

inline uint8_t Xor(const std::string& b) {
    uint8_t x = 0;
    for (unsigned char c : b) x ^= c;
    return x;
}

// A command as it goes on the wire: FS commands with their XOR (and a NUL after 1Bh-1Dh), GS 06h
// with its XOR, everything else with CR.
inline std::string Quadro(const std::string& cmd) {
    if (!cmd.empty() && cmd[0] == kFS) {
        const char x = char(Xor(cmd));
        std::string q = cmd + x;
        if (x == kESC || x == kFS || x == kGS) q += '\0';
        return q;
    }
    if (cmd.size() >= 2 && cmd[0] == kGS && cmd[1] == 0x06) return cmd + char(Xor(cmd));
    return cmd + kCR;
}

inline std::string FS(char letra, unsigned char codigo, const std::string& resto = "") {
    return std::string{kFS, letra, char(codigo)} + resto;
}
inline std::string ESC(unsigned char codigo, const std::string& resto = "") {
    return std::string{kESC, char(codigo)} + resto;
}
// The register n read and its answer.
inline std::string Registro(int n) {
    char d[4];
    std::snprintf(d, sizeof d, "%03d", n);
    return Quadro(FS('R', 0xC8, d));
}
inline std::string RespostaRegistro(int n, const std::string& valor) {
    char d[4];
    std::snprintf(d, sizeof d, "%03d", n);
    return std::string(":") + char(0xC8) + d + valor + kCR;
}
// An MFD answer without error: colon, error 00, extended 000, notice 00, one filler, the data.
inline std::string OkMFD(const std::string& dados = "") { return ":00000000" + dados + kCR; }

inline std::string Hexa(const std::string& b) {
    std::string s;
    char d[4];
    for (unsigned char c : b) {
        std::snprintf(d, sizeof d, "%s%02x", s.empty() ? "" : " ", c);
        s += d;
    }
    return s;
}

inline std::string DeHexa(const std::string& texto) {
    std::istringstream in(texto);
    std::string b, par;
    while (in >> par) b += char(std::stoi(par, nullptr, 16));
    return b;
}

// A golden exchange: the frames the host sends ("> ") and the answers ("< "), in order.
struct TrocaGolden {
    std::vector<std::pair<char, std::string>> Passos;
    std::string Enviado() const {
        std::string s;
        for (const auto& p : Passos)
            if (p.first == '>') s += p.second;
        return s;
    }
};

inline TrocaGolden LeTrocaGolden(const std::string& nome) {
    std::ifstream f(NasFontes("src/ecf/drivers/daruma/tests/golden/" + nome));
    EXPECT_TRUE(f.good()) << nome;
    TrocaGolden t;
    std::string linha;
    while (std::getline(f, linha))
        if (linha.size() > 2 && (linha[0] == '>' || linha[0] == '<')) t.Passos.emplace_back(linha[0], DeHexa(linha.substr(2)));
    return t;
}

class DarumaPty : public ::testing::Test {
protected:
    DarumaPty() : ecf(dono.Cria<TDAZaECFDaruma>()) {
        linhas->SetCTS(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        dono.ModeloAtual = ecfDaruma;
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(1);
        ecf.SetRetentar(false);
        ecf.SetExibeMensagem(false);
        ecf.SetBloqueiaMouseTeclado(false);
        ecf.OnMsgPoucoPapel = [this](TDAZaECFClass&) { ++avisosPoucoPapel; };
    }
    ~DarumaPty() override { peer.Finish(1000); }

    void Segue(const TrocaGolden& t) {
        for (const auto& p : t.Passos) p.first == '>' ? (void)peer.Expect(p.second) : (void)peer.Send(p.second);
    }
    // Request, answer.
    DarumaPty& Troca(const std::string& quadro, const std::string& resposta) {
        peer.Expect(quadro).Send(resposta);
        return *this;
    }
    // The activation of an FS-700H (or of `modelo`), firmware `versao`, decimals "32".
    void AtivacaoMFD(const std::string& modelo = "010060", const std::string& versao = "010200") {
        Troca(Quadro(ESC(0xEF)), std::string(":") + kCR);
        Troca(Quadro(std::string{kGS, char(0xFF)}), ":00000000\r");
        Troca(Registro(82), RespostaRegistro(82, modelo));
        Troca(Registro(83), RespostaRegistro(83, versao));
        Troca(Registro(139), RespostaRegistro(139, "32"));
        Troca(Quadro(std::string{kGS, 0x08}), ":\r");
    }
    // The activation of an older printer: the model register unanswered, then ESC C3h.
    void AtivacaoAntiga(const std::string& respostaC3, const std::string& estado, const std::string& status) {
        const bool fs2000 = respostaC3.rfind(":10004", 0) == 0;
        (void)fs2000;
        Troca(Quadro(ESC(0xEF)), estado);
        if (!status.empty()) Troca(Quadro(std::string{kGS, char(0xFF)}), status);
        peer.Expect(Registro(82));
        Troca(Quadro(ESC(0xC3)), respostaC3);
    }
    void Ativa() {
        peer.Start();
        ecf.Ativar();
    }
    void Conclui() {
        EXPECT_TRUE(peer.Finish(3000)) << peer.Failure();
    }
    std::string PollMFD() const { return Quadro(std::string{kGS, 0x06}); }

    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFDaruma& ecf;
    int avisosPoucoPapel = 0;
};

}  // namespace vantre::test
