/*
 * Builds the consSitNFe request from tpAmb, chNFe and Versao, set beforehand. The key enters the
 * message as given, while the file name takes just its digits.
 */
#include "fiscal/model/messages/ConsSitNFe.h"

#include "fiscal/model/messages/DAZaXmlBase.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

std::string TConsSitNFe::GerarXML() const {
    TDAZaXmlDocument d;
    TDAZaXmlNode raiz = CriarRaizMensagem(d, "consSitNFe", kAtributoNameSpaceNFe, Versao);
    AdicionarElemento(d, raiz, "tpAmb", TipoAmbienteToStr(tpAmb));
    AdicionarElemento(d, raiz, "xServ", "CONSULTAR");
    AdicionarElemento(d, raiz, "chNFe", chNFe);
    return d.Xml();
}

std::string TConsSitNFe::ObterNomeArquivo() const { return SomenteDigitos(chNFe) + "-ped-sit.xml"; }

}  // namespace vantre
