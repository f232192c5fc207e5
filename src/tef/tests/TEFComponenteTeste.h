#pragma once
// A component for the managers' tests: every bridge event answered and recorded (a fiscal
// printer in sale with a balance to pay), the operator's answers scripted, and sleeps that pass
// in a few real milliseconds while the component's clock moves the whole time.

#include "tef/DAZaTEFD.h"

#include "base/Format.h"
#include "support/TempFolder.h"

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace vantre::test {

struct ComponenteTEFTeste {
    TempFolder pasta;
    TDAZaTEFD t;
    std::vector<std::string> mensagens;  // "opmOK: text" ...
    std::vector<std::string> ecf;        // "opeAbreGerencial", "via 1: a|b", "pagamento 01 10,50"
    std::deque<int> respostas;           // answers to opmYesNo (mrNo when none is left)
    std::string estado = "V";
    double subtotal = 100, totalAPagar = 0;
    int falhasImpressao = 0;             // the next prints that fail
    int64_t adiantamento = 0;            // what the sleeps added to the clock beyond the real time

    ComponenteTEFTeste() {
        t.RelogioMs = [this] {
            return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count()) +
                   adiantamento;
        };
        t.Dormir = [this](int ms) {
            const int real = ms < 10 ? ms : 10;
            std::this_thread::sleep_for(std::chrono::milliseconds(real));
            adiantamento += ms - real;
        };
        t.OnExibeMsg = [this](TDAZaTEFDOperacaoMensagem op, const std::string& m, int& r) {
            mensagens.push_back(NomeOperacaoMensagem(op) + ": " + m);
            if (op == TDAZaTEFDOperacaoMensagem::opmYesNo) {
                r = respostas.empty() ? mrNo : respostas.front();
                if (!respostas.empty()) respostas.pop_front();
            }
        };
        t.OnComandaECF = [this](TDAZaTEFDOperacaoECF op, TDAZaTEFDResp&, int& r) {
            ecf.push_back(NomeOperacaoECF(op));
            if (op == TDAZaTEFDOperacaoECF::opeAbreGerencial) estado = "G";
            if (op == TDAZaTEFDOperacaoECF::opeFechaGerencial || op == TDAZaTEFDOperacaoECF::opeCancelaCupom) estado = "L";
            r = 1;
        };
        t.OnComandaECFPagamento = [this](const std::string& indice, double valor, int& r) {
            ecf.push_back("pagamento " + indice + " " + FormatFloat("0.00", valor));
            r = 1;
        };
        t.OnComandaECFAbreVinculado = [this](const std::string&, const std::string&, double, int& r) {
            ecf.push_back("abre vinculado");
            r = 1;
        };
        t.OnComandaECFImprimeVia = [this](TDAZaTEFDTipoRelatorio, int via, const std::vector<std::string>& linhas, int& r) {
            if (falhasImpressao > 0) {
                --falhasImpressao;
                r = 0;
                return;
            }
            std::string texto;
            for (const auto& l : linhas) texto += (texto.empty() ? "" : "|") + l;
            ecf.push_back("via " + std::to_string(via) + ": " + texto);
            r = 1;
        };
        t.OnInfoECF = [this](TDAZaTEFDInfoECF info, std::string& r) {
            if (info == TDAZaTEFDInfoECF::ineEstadoECF) r = estado;
            else if (info == TDAZaTEFDInfoECF::ineSubTotal) r = FormatFloat("0.00", subtotal);
            else r = FormatFloat("0.00", totalAPagar);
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
