#pragma once
// The PayGo Web tests' side of the library's dialogs: scripted answers to the menus, the typed
// fields and the PIN-pad waits, every message, QR code and log line recorded; the environment
// values of the library cleared before and after each test.

#include "tef/DAZaTEFPGWebAPI.h"

#include "support/tef/PGWebSimulada.h"

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace vantre::test {

struct AmbientePGWebLimpo {
    static void Limpar() {
        for (const char* v : {"PontoDeCaptura", "CPFCNPJ", "PathPGWebLib", "PGWebLibPermiteAtualiza", "PGWebLibAtualiza"})
            ::unsetenv(v);
    }
    AmbientePGWebLimpo() { Limpar(); }
    ~AmbientePGWebLimpo() { Limpar(); }
};

inline std::string Ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? v : "<ausente>";
}

struct DialogosPGWeb {
    struct Menu {
        std::string titulo;
        std::vector<std::string> opcoes;
        int preselecionado;
    };
    std::deque<int> escolhas;          // menu answers: the index, or -1 to cancel
    std::vector<Menu> menus;
    std::deque<std::string> respostas;  // typed answers; "<cancela>" cancels, "<valida>" accepts as typed
    std::vector<TDAZaTEFPGWebAPIDefinicaoCampo> campos;
    std::vector<std::string> mensagens;  // "tmOperador 5000: text"
    std::vector<std::string> qrcodes;
    std::vector<std::string> esperas;    // the PIN-pad operations waited on
    int cancelarEspera = -1;             // the wait (from 0) that cancels
    std::vector<std::string> log;

    void Ligar(TDAZaTEFPGWebAPI& api, bool comLog = true) {
        api.OnExibeMenu = [this](const std::string& t, const std::vector<std::string>& o, int& item, bool& cancelado) {
            menus.push_back({t, o, item});
            const int e = escolhas.empty() ? -1 : escolhas.front();
            if (!escolhas.empty()) escolhas.pop_front();
            if (e < 0)
                cancelado = true;
            else
                item = e;
        };
        api.OnObtemCampo = [this](const TDAZaTEFPGWebAPIDefinicaoCampo& d, std::string& r, bool& validado,
                                  bool& cancelado) {
            campos.push_back(d);
            std::string s = respostas.empty() ? "<cancela>" : respostas.front();
            if (!respostas.empty()) respostas.pop_front();
            if (s == "<cancela>")
                cancelado = true;
            else if (s.rfind("<valida>", 0) == 0)
                r = s.substr(8), validado = true;
            else
                r = s;
        };
        api.OnExibeMensagem = [this](const std::string& m, TDAZaTEFPGWebAPITerminalMensagem t, int ms) {
            mensagens.push_back(NomeTerminalMensagem(t) + " " + std::to_string(ms) + ": " + m);
        };
        api.OnAguardaPinPad = [this](TDAZaTEFPGWebAPIOperacaoPinPad op, bool& cancelar) {
            esperas.push_back(NomeOperacaoPinPad(op));
            if (int(esperas.size()) - 1 == cancelarEspera) cancelar = true;
        };
        if (comLog)
            api.OnGravarLog = [this](const std::string& l, bool& tratado) {
                log.push_back(l);
                tratado = true;
            };
    }
    void LigarQRCode(TDAZaTEFPGWebAPI& api) {
        api.OnExibeQRCode = [this](const std::string& d) { qrcodes.push_back(d); };
    }

    bool Mostrou(const std::string& texto) const {
        for (const auto& m : mensagens)
            if (m.find(texto) != std::string::npos) return true;
        return false;
    }
    std::string Log() const {
        std::string t;
        for (const auto& l : log) t += l + "\n";
        return t;
    }
};

}  // namespace vantre::test
