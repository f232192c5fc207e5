/*
 * Gathers steps that several brand drivers share; each works on the driver or the values it is
 * handed and keeps no state between calls, except the block reader, which lives as long as one
 * reading. Refusals leave as exceptions, save that of the consumer's identification, which ends in
 * the log.
 */
#include "ecf/DAZaECFMarcasKit.h"

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre {

std::string CampoDescontoItemCentavos(double ValorUnitario, double Qtd, double ValorDescontoAcrescimo,
                                      bool percentual, int digitos) {
    if (!percentual) return CampoValor(ValorDescontoAcrescimo, 2, digitos, kCampoDescontoAcrescimoItem);
    // The percentage's division by 100 and the conversion to cents cancel out: 10.00 x 2 x 5 %
    // gives 100, that is 1.00, and goes out as "00100" in five digits.
    const double centavos = ValorUnitario * Qtd * ValorDescontoAcrescimo;  // x 100 %
    return CampoUnidades(ValorInteiro(centavos, 0, kCampoDescontoAcrescimoItem), 2, digitos, kCampoDescontoAcrescimoItem);
}

void IdentificaConsumidorNoFechamento(TDAZaECFClass& driver, const std::function<void()>& envia) {
    if (driver.Consumidor().Enviado()) return;
    try {
        envia();
        // Reached only when envia did not throw, so a refused consumer stays unsent.
        driver.Consumidor().SetEnviado(true);
    } catch (const EDAZaECFErro& e) {
        driver.GravaLog(ToCodePage("   FechaCupom: identificação do consumidor recusada: " + e.Message(), "CP1252"));
    }
}

void ExigePortaSerialLF(TDAZaECFClass& driver) {
    if (!driver.Device() || !driver.Device()->IsSerialPort())
        throw EDAZaECFErro("A impressora: " + driver.ModeloStr() + " requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
}

TLeituraEmBlocosECF::TLeituraEmBlocosECF(TDAZaECFClass& driver, const std::string& primeiro)
    : fsDriver(driver),
      fsAnterior(primeiro),
      fsTamanho(primeiro.size()),
      fsPrazo(SomaSegundos(TempoECF().Agora(), TDAZaECFClass::kTemposResposta * driver.TimeOut())) {}

void TLeituraEmBlocosECF::Recebeu(const std::string& bloco) {
    const TDateTime agora = TempoECF().Agora();
    // Renewed before the check below, so a new block that arrives late is still accepted. A repeat
    // of the previous block leaves the deadline alone but still adds to the size.
    if (bloco != fsAnterior) fsPrazo = SomaSegundos(agora, TDAZaECFClass::kTemposResposta * fsDriver.TimeOut());
    fsAnterior = bloco;
    fsTamanho += bloco.size();
    if (agora > fsPrazo || fsTamanho > TDAZaECFClass::kMaiorResposta)
        throw EDAZaECFTimeOut(Format("Impressora %s não está respondendo", {fsDriver.ModeloStr()}));
}

}  // namespace vantre
