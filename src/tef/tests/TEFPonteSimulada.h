#pragma once
// A scripted fiscal-printer bridge for the component's tests: a printer state, the sale's amounts,
// every command received in order, the receipt copies printed, the operator's messages and the
// answers to its questions.

#include "tef/DAZaTEFD.h"

#include "base/Format.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vantre::test {

// The message of what `f` raises; empty when it raises nothing.
inline std::string ErroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

struct PonteECFSimulada {
    std::string Estado = "V";
    double SubTotal = 50;
    double Pago = 0;                       // answered for ineTotalAPagar
    std::vector<std::string> Comandos;     // "opeAbreGerencial", "Pagamento 01 30,00", "Vinculado 01 50,00", "Via trVinculado 1"
    std::vector<std::vector<std::string>> Vias;
    std::vector<std::string> Mensagens;    // texts of opmOK, opmYesNo and opmDestaqueVia
    std::deque<int> Respostas;             // answers to opmYesNo, then mrNo
    int FalharImprimeVia = 0;              // the next N copies fail
    bool ComPagamento = true;              // handle OnComandaECFPagamento
    bool Preso = false;                    // no command changes the state (a printer that never gets free)

    void Ligar(TDAZaTEFD& t) {
        t.OnInfoECF = [this](TDAZaTEFDInfoECF op, std::string& r) {
            if (op == TDAZaTEFDInfoECF::ineEstadoECF)
                r = Estado;
            else
                r = FormatFloat("0.00", op == TDAZaTEFDInfoECF::ineSubTotal ? SubTotal : Pago);
        };
        t.OnComandaECF = [this](TDAZaTEFDOperacaoECF op, TDAZaTEFDResp&, int& r) {
            Comandos.push_back(NomeOperacaoECF(op));
            r = 1;
            if (Preso) return;
            switch (op) {
                case TDAZaTEFDOperacaoECF::opeAbreGerencial: Estado = "G"; break;
                case TDAZaTEFDOperacaoECF::opeSubTotalizaCupom: Estado = "P"; break;
                case TDAZaTEFDOperacaoECF::opeImprimePagamentos: SubTotal = SubTotal - Pago > 0 ? SubTotal - Pago : 0; break;
                case TDAZaTEFDOperacaoECF::opePulaLinhas: break;
                default: Estado = "L"; break;
            }
            r = 1;
        };
        if (ComPagamento)
            t.OnComandaECFPagamento = [this](const std::string& i, double v, int& r) {
                Comandos.push_back("Pagamento " + i + " " + FormatFloat("0.00", v));
                Pago += v;
                r = 1;
            };
        t.OnComandaECFAbreVinculado = [this](const std::string&, const std::string& i, double v, int& r) {
            Comandos.push_back("Vinculado " + i + " " + FormatFloat("0.00", v));
            Estado = "C";
            r = 1;
        };
        t.OnComandaECFImprimeVia = [this](TDAZaTEFDTipoRelatorio tr, int via, const std::vector<std::string>& l, int& r) {
            if (FalharImprimeVia > 0) {
                --FalharImprimeVia;
                r = 0;
                return;
            }
            Comandos.push_back("Via " + NomeTipoRelatorio(tr) + " " + std::to_string(via));
            Vias.push_back(l);
            r = 1;
        };
        t.OnExibeMsg = [this](TDAZaTEFDOperacaoMensagem op, const std::string& m, int& r) {
            using M = TDAZaTEFDOperacaoMensagem;
            if (op == M::opmOK || op == M::opmYesNo || op == M::opmDestaqueVia) Mensagens.push_back(m);
            if (op == M::opmYesNo) {
                r = Respostas.empty() ? mrNo : Respostas.front();
                if (!Respostas.empty()) Respostas.pop_front();
            }
        };
    }

    bool Mostrou(const std::string& trecho) const {
        for (const std::string& m : Mensagens)
            if (m.find(trecho) != std::string::npos) return true;
        return false;
    }
    int Contar(const std::string& comando) const {
        int n = 0;
        for (const std::string& c : Comandos) n += c == comando;
        return n;
    }
};

}  // namespace vantre::test
