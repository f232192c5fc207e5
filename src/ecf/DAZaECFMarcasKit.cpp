#include "ecf/DAZaECFMarcasKit.h"

#include <algorithm>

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
    const double centavos = ValorUnitario * Qtd * ValorDescontoAcrescimo;  // x 100 %
    return CampoUnidades(ValorInteiro(centavos, 0, kCampoDescontoAcrescimoItem), 2, digitos, kCampoDescontoAcrescimoItem);
}

void IdentificaConsumidorNoFechamento(TDAZaECFClass& driver, const std::function<void()>& envia) {
    if (driver.Consumidor().Enviado()) return;
    try {
        envia();
        driver.Consumidor().SetEnviado(true);
    } catch (const EDAZaECFErro& e) {
        driver.GravaLog(ToCodePage("   FechaCupom: identificação do consumidor recusada: " + e.Message(), "CP1252"));
    }
}

void ExigePortaSerialLF(TDAZaECFClass& driver) {
    if (!driver.Device() || !driver.Device()->IsSerialPort())
        throw EDAZaECFErro("A impressora: " + driver.ModeloStr() + " requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
}

void TPrazoRespostaECF::Inicia(int TimeOutSegundos) {
    fsSegundos = kTempos * std::max(TimeOutSegundos, 1);
    fsLimite = SomaSegundos(TempoECF().Agora(), fsSegundos);
}

bool TPrazoRespostaECF::Limita(TDateTime& TempoLimite) {
    const TDateTime agora = TempoECF().Agora();
    if (!(agora > fsLimite)) return false;
    if (TempoLimite > fsLimite) TempoLimite = fsLimite;
    fsLimite = SomaSegundos(agora, fsSegundos);
    return true;
}

}  // namespace vantre
