#pragma once
// The scripted ESC/ECF printer of the document tests: a driver of one brand, activated on the
// pty, its program folder (where the reply memory goes) a temporary one, and the exchange of any
// command written from the protocol rules.

#include <string>
#include <vector>

#include "EscECFTeste.h"
#include "support/TempFolder.h"

namespace vantre::test {

inline std::string EscBytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(c);
    return s;
}

struct EscECFDocumentos : EscECFRoteiro {
    explicit EscECFDocumentos(const std::string& marca) { Ativacao(EscRegistro15(marca)); }
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
    // Command `cmd` with `params`, acknowledged and answered with `dados` (or refused with the
    // category and reason).
    EscECFDocumentos& Comando(int cmd, const std::vector<std::string>& params, const std::string& dados = "",
                              int cat = 0, int motivo = 0) {
        peer.Respond(CodecEscECF::Quadro(seq, cmd, 0, params), kEscACK);
        peer.Respond(EscEnq(0), CodecEscECF::Bloco(seq, cmd, 0, cat, EscRet(cat ? motivo : 1), cat ? "" : dados));
        seq = (seq + 1) & 0xFF;
        return *this;
    }

    TempFolder pasta;  // the program folder while the test runs
};

}  // namespace vantre::test
