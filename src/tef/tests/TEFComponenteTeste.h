#pragma once
// A component for the managers' tests: the scripted printer bridge (a printer in sale with a
// balance of 100.00 to pay), every message recorded with its operation, and sleeps that pass in
// a few real milliseconds while the component's clock moves the whole time.

#include "tef/DAZaTEFD.h"

#include "TEFPonteSimulada.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

namespace vantre::test {

struct ComponenteTEFTeste {
    TempFolder pasta;
    PonteECFSimulada ponte;
    TDAZaTEFD t;
    std::vector<std::string> mensagens;  // every message: "opmOK: text", "opmExibirMsgOperador: text" ...
    int64_t adiantamento = 0;            // what the sleeps added to the clock beyond the real time

    ComponenteTEFTeste() {
        t.RelogioMs = [this, relogio = t.RelogioMs] { return relogio() + adiantamento; };
        t.Dormir = [this, dormir = t.Dormir](int ms) {
            const int real = ms < 10 ? ms : 10;
            dormir(real);
            adiantamento += ms - real;
        };
        ponte.SubTotal = 100;
        ponte.Ligar(t);
        t.OnExibeMsg = [this, exibe = t.OnExibeMsg](TDAZaTEFDOperacaoMensagem op, const std::string& m, int& r) {
            mensagens.push_back(NomeOperacaoMensagem(op) + ": " + m);
            exibe(op, m, r);
        };
        t.SetEsperaSTS(30);  // the status comes in milliseconds; the bound only catches a dead simulator
    }

    bool Mostrou(const std::string& texto) const {
        for (const auto& m : mensagens)
            if (m.find(texto) != std::string::npos) return true;
        return false;
    }
    TDAZaTEFDResp& Pendente(int i) { return static_cast<TDAZaTEFDResp&>(t.RespostasPendentes().Objects(i)); }
};

}  // namespace vantre::test
