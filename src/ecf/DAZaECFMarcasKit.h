#pragma once
// What several brand drivers do alike and the driver base does not: the consumer's identification
// at the closing of a coupon, the serial-port refusal whose lines end with LF, the end of a reading
// gathered one command at a time, and the item discount field of the older printers.

#include <cstddef>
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

// A reading a driver gathers one command at a time, block after block until the printer says the
// reading ended. A printer that keeps answering with blocks would hold it for ever; each block of
// a real reading is new, so the reading ends as a silent printer's does (EDAZaECFTimeOut "Impressora
// <model> não está respondendo") when no new block came for TDAZaECFClass::kTemposResposta
// time-outs, or when what it gathered passes TDAZaECFClass::kMaiorResposta. Start it when the
// reading's first command answered; hand it every block that follows.
class TLeituraEmBlocosECF {
public:
    explicit TLeituraEmBlocosECF(TDAZaECFClass& driver, const std::string& primeiro = {});
    void Recebeu(const std::string& bloco);

private:
    TDAZaECFClass& fsDriver;
    std::string fsAnterior;
    size_t fsTamanho = 0;
    TDateTime fsPrazo;
};

}  // namespace vantre
