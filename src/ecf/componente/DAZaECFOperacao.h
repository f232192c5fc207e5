#pragma once
// The one frame in which every operation of the fiscal-printer component runs (TDAZaECF::
// Executa). An operation describes itself and the frame runs the steps, in this order:
//   1. the RFD's VerificaParametros when it must come before the label (LeituraX);
//   2. the log label (always, or only when none is waiting: a look-up inside another operation);
//   3. the AAC's reload check; the RFD's VerificaParametros; for a document that opens, the
//      serial-number cache emptied; the grand-total guard;
//   4. Checa: the checks of the arguments and the reads for the memo, before anything is sent;
//   5. Antes: the before-event (and whatever still precedes the printer);
//   6. the label set again when 4 or 5 changed it (a read for the memo, a first table load, the
//      caller's event), so the printer's commands are logged under the operation; then the
//      printer step; with an error event it runs in the error frame: an error reaches the
//      event with Tratado false and goes on to the caller unless the event sets Tratado, in which
//      case the operation goes on as if the printer had done the step;
//   7. Sempre: runs after 5 and 6 whatever happened to them (the Z: echoed and registered even
//      when the printer reported a failure after reducing);
//   8. the after-steps, in the operation's order: the grand-total update, the memo echo (only
//      while the memo is in use), the RFD calls (only while the RFD is in use), the after-event,
//      and Conclui (what the operation resets).
// A step left empty is skipped. The steps run on the caller's thread before the frame returns,
// so they may capture the operation's locals by reference.

#include <functional>
#include <string>

namespace vantre {

class TDAZaRFD;

enum class TDAZaECFVerificaRFD { Nao, DepoisDoRotulo, AntesDoRotulo };

enum class TDAZaECFOrdemApos {
    Padrao,             // grand total, memo, RFD, after-event, Conclui
    ConcluiAntesDoEco,  // grand total, RFD, Conclui, memo, after-event
    RFDPorUltimo        // grand total, memo, after-event, RFD, Conclui
};

using TDAZaECFTratadorDeErro = std::function<void(bool& Tratado)>;

struct TDAZaECFOperacao {
    std::string Rotulo;
    bool RotuloSeVazio = false;
    TDAZaECFVerificaRFD VerificaRFD = TDAZaECFVerificaRFD::Nao;
    bool RecarregaAAC = false;
    bool NovoDocumento = false;  // empties the serial-number cache of the grand-total guard
    bool VerificaGT = false;     // the grand-total guard (DoVerificaValorGT)
    std::function<void()> Checa;
    std::function<void()> Antes;
    std::function<void()> Driver;
    TDAZaECFTratadorDeErro Erro;
    std::function<void()> Sempre;
    bool AtualizaGT = false;     // the grand-total update (DoAtualizarValorGT)
    std::function<void()> Memo;
    std::function<void(TDAZaRFD& rfd)> RFD;
    std::function<void()> Depois;
    std::function<void()> Conclui;
    TDAZaECFOrdemApos Ordem = TDAZaECFOrdemApos::Padrao;
};

// The error step of an operation whose error event is `evento`: none while the event is not
// assigned (the error then goes straight on to the caller).
inline TDAZaECFTratadorDeErro TratadorDoEvento(const std::function<void(bool&)>& evento) {
    if (!evento) return {};
    return [&evento](bool& Tratado) { evento(Tratado); };
}

}  // namespace vantre
