#pragma once
// What several brand drivers do alike and the driver base does not: the consumer's identification
// at the closing of a coupon, the serial-port refusal whose lines end with LF, the total deadline
// of a reply that a printer keeps feeding, and the item discount field of the older printers.

#include <functional>
#include <string>

#include "base/DateTime.h"

namespace vantre {

class TDAZaECFClass;

// The consumer's identification sent by `envia` at the closing, when not yet sent. The printer
// may refuse it (it printed the consumer already, or takes none now): the refusal is logged and
// the coupon closes without it; only an accepted identification marks the consumer as sent.
void IdentificaConsumidorNoFechamento(TDAZaECFClass& driver, const std::function<void()>& envia);

// The item's discount or surcharge in a field of `digitos` digits, in cents: for a percentage
// (`percentual`) unit price x quantity x the percentage, rounded halves to even; else the value.
// One that does not fit is refused (DAZaECFKit.h).
std::string CampoDescontoItemCentavos(double ValorUnitario, double Qtd, double ValorDescontoAcrescimo,
                                      bool percentual, int digitos);

// "A impressora: <model> requer" LF "Porta Serial:  (COM1, COM2, COM3, ...)" (EDAZaECFErro) when
// the driver's device is not a serial port.
void ExigePortaSerialLF(TDAZaECFClass& driver);

// The whole wait for one reply: a printer that keeps sending bytes pushes the base's deadline out
// at every byte, so the reply's end is also bounded by a few time-outs from its start. Start it
// when the frame goes out; the driver's VerificaFimLeitura calls Limita, which pulls the base's
// deadline back to the total one once that passed (the base then asks again or raises its
// "não está respondendo"), and gives the wait a new total should the operator ask to go on. When
// it pulls the deadline back it answers true: the driver then asks nothing more of the printer
// (no poll, no acknowledgement), so no answer is left on the line for the next command.
class TPrazoRespostaECF {
public:
    static constexpr int kTempos = 3;  // time-outs a reply may take in all

    void Inicia(int TimeOutSegundos);
    bool Limita(TDateTime& TempoLimite);

private:
    int fsSegundos = 0;
    TDateTime fsLimite;
};

}  // namespace vantre
