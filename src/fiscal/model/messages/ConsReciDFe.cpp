/*
 * Writes the consReci request through Gerador, which gathers both the text and the alerts, so
 * tpAmb and nRec are set before GerarXML.
 */
#include "fiscal/model/messages/ConsReciDFe.h"

#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

TConsReciDFe::TConsReciDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg)
    : versao_(std::move(AVersao)), nameSpace_(std::move(ANameSpace)), tagGrupoMsg_(std::move(AtagGrupoMsg)) {}

bool TConsReciDFe::GerarXML() {
    // Gerador outlives the call; without clearing both, old alerts would make a later valid
    // request return false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("consReci" + tagGrupoMsg_ + " " + nameSpace_ + " versao=\"" + versao_ + "\"");
    Gerador.wCampo(tcStr, "BP03", "tpAmb", 1, 1, 1, TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcEsp, "BP04", "nRec", 15, 15, 1, nRec, "Numero do recibo");
    Gerador.wGrupo("/consReci" + tagGrupoMsg_);
    return Gerador.ListaDeAlertas.empty();
}

std::string TConsReciDFe::ObterNomeArquivo() const { return SomenteDigitos(nRec) + "-ped-rec.xml"; }

}  // namespace vantre
