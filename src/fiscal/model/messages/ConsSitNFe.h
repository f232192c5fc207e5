#pragma once
// The consultation of one document by its access key (consSitNFe).

#include <string>

#include "fiscal/model/pcnConversao.h"

namespace vantre {

class TConsSitNFe {
public:
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string chNFe;
    std::string Versao;

    std::string GerarXML() const;
    // The digits of chNFe + "-ped-sit.xml".
    std::string ObterNomeArquivo() const;
};

}  // namespace vantre
