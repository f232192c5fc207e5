// The search of the printer: the current model on the serial ports, or every model available,
// inside the driver's wait form (the C key aborts it).
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

namespace {

// Two nested searches share one port test: AcharECF walks the models and calls AcharPorta for
// each, AcharPorta runs ExecutaBuscaPorta in the wait form, and that tries ports through
// TestaPortaAtual until one activates. The result travels in Porta(), left empty when nothing
// answered. fsProcurandoECF and fsProcurandoPorta refuse a second entry, and fsBuscaAbortada
// carries the user's abort outwards. Local guard objects put the settings back on the way out,
// exceptions included.
constexpr uint16_t kTeclaCancelaBusca = 67;  // C

}  // namespace

// Swallows errors because the guards' destructors call it, and an exception leaving a destructor
// ends the program.
void TDAZaECF::DesativaParaBusca() {
    try {
        Desativar();
    } catch (...) {
    }
    // A failed attempt may leave the port open.
    try {
        fsDevice.Desativar();
    } catch (...) {
    }
}

bool TDAZaECF::AcharECF(bool ProcuraModelo, bool ProcuraPorta, int ATimeOut) {
    if (fsProcurandoECF || (!ProcuraModelo && !ProcuraPorta)) return false;
    if (ProcuraPorta) {
        DesativaParaBusca();
        // The word "procurar" in place of a port makes ExecutaBuscaPorta list the serial ports;
        // with a real name, such as COM1, it tests that one alone.
        SetPorta("procurar");
    }
    fsECF->GravaLog(std::string("AcharECF: ") + (ProcuraModelo ? " ProcuraModelo" : "") +
                    (ProcuraPorta ? " ProcuraPorta" : ""));
    fsProcurandoECF = true;
    bool achou = false;
    struct Fim {
        TDAZaECF& ecf;
        bool porModelo;
        bool& achou;
        // Leaves the printer inactive even when found; the model and port found stay set. achou is
        // a reference, so its final value decides whether the model is dropped.
        ~Fim() {
            ecf.fsProcurandoECF = false;
            ecf.DesativaParaBusca();
            if (porModelo && !achou) {
                try {
                    ecf.SetModelo(ecfNenhum);
                } catch (...) {
                }
            }
        }
    } fim{*this, ProcuraModelo, achou};
    if (!ProcuraModelo) {
        achou = AcharPorta(ATimeOut);
        return achou;
    }
    for (int m = ecfBematech; m <= ecfECFVirtual; ++m) {
        // AcharPorta clears this flag on an abort, which ends the walk through the models.
        if (!fsProcurandoECF) break;  // aborted
        const auto modelo = TDAZaECFModelo(m);
        if (!ConstrutorECF(modelo)) continue;  // not available in this build
        try {
            SetModelo(modelo);
            if (AcharPorta(ATimeOut)) {
                achou = true;
                break;
            }
        } catch (...) {
            // The next model.
        }
    }
    return achou;
}

bool TDAZaECF::AcharPorta(int ATimeOut) {
    if (fsProcurandoPorta) return false;
    fsECF->GravaLog("AcharPorta( " + IntToStr(ATimeOut) + " )");
    if (fsModelo == ecfNenhum) throw EDAZaECFErro("Modelo não definido");
    if (fsModelo == ecfNaoFiscal)
        throw EDAZaECFErro(Format("Modelo: %s não consegue efetuar busca automática de Porta\r\n"
                                  "Favor definir a Porta Ex: (COM1, LPT1, /dev/lp0, etc)",
                                  {ModeloStr()}));
    // Saved before the guard exists. After a plain failure the port returns to this value, so with
    // "procurar" the next model lists the ports again.
    const std::string porta = Porta();
    const int tempo = TimeOut();
    const bool retentar = ReTentar();
    fsProcurandoPorta = true;
    fsBuscaAbortada = false;
    bool achou = false;
    struct Fim {
        TDAZaECF& ecf;
        const std::string& porta;
        int tempo;
        bool retentar;
        bool& achou;
        ~Fim() {
            ecf.fsECF->SetFormMsgControla(true);
            ecf.fsProcurandoPorta = false;
            ecf.SetTimeOut(tempo);
            ecf.SetReTentar(retentar);
            if (achou) return;
            ecf.DesativaParaBusca();
            // An aborted search leaves no port: the user gave up on it.
            if (!ecf.fsBuscaAbortada) {
                try {
                    ecf.SetPorta(porta);
                } catch (...) {
                }
            }
        }
    } fim{*this, porta, tempo, retentar, achou};
    SetReTentar(false);
    if (ATimeOut != 0) SetTimeOut(ATimeOut);
    fsECF->SetFormMsgControla(false);
    fsECF->FormMsgDoProcedure([this] { ExecutaBuscaPorta(); }, kTeclaCancelaBusca);
    if (fsBuscaAbortada) {
        fsProcurandoECF = false;  // an enclosing search of the model stops too
        return false;
    }
    // ExecutaBuscaPorta empties the port on failure, so a port still set is the one that
    // activated.
    achou = !Porta().empty();
    return achou;
}

void TDAZaECF::ExecutaBuscaPorta() {
    bool achou = false;
    const std::string porta = Porta();
    if (!porta.empty() && LowerCase(porta) != "procurar") {
        achou = TestaPortaAtual();
    } else {
        std::vector<std::string> portas;
        fsDevice.AcharPortasSeriais(portas);
        for (const std::string& p : portas) {
            if (achou || fsECF->FormMsgEstado() != fmsProcessando) break;
            DesativaParaBusca();
            SetPorta(p);
            achou = TestaPortaAtual();
        }
    }
    if (achou) return;
    TempoECF().Dorme(200);
    // Must be read before the port is emptied and the form's procedure ends: AcharPorta decides by
    // it whether to restore the old port.
    fsBuscaAbortada = fsECF->FormMsgEstado() == fmsAbortado;
    DesativaParaBusca();
    SetPorta("");
}

// An exception from Ativar means only that this model does not answer on this port. On success the
// printer stays active.
bool TDAZaECF::TestaPortaAtual() {
    DesativaParaBusca();
    try {
        fsDevice.Limpar();
    } catch (...) {
    }
    std::string mensagem = Format("Procurando por ECF: %s na porta: %s ", {ModeloStr(), Porta()});
    if (ExibeMensagem() || BloqueiaMouseTeclado()) mensagem += " Pressione <C> para cancelar";
    fsECF->FormMsgPinta(mensagem);
    if (fsECF->FormMsgEstado() != fmsProcessando) return false;
    try {
        Ativar();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vantre
