#pragma once
// The request that polls a batch receipt (consReciNFe for the NF-e), written by the field writer.

#include <string>

#include "fiscal/model/pcnGerador.h"

namespace vantre {

class TConsReciDFe {
public:
    // AVersao "4.00"; ANameSpace the namespace attribute text; AtagGrupoMsg "NFe" (consReciNFe).
    TConsReciDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg);

    TpcnTipoAmbiente tpAmb = taProducao;
    std::string nRec;
    TGerador Gerador;

    // Writes into Gerador.ArquivoFormatoXML; true when the writer raised no alert (a receipt that is
    // not 15 digits is an alert).
    bool GerarXML();
    // The digits of nRec + "-ped-rec.xml".
    std::string ObterNomeArquivo() const;

private:
    std::string versao_, nameSpace_, tagGrupoMsg_;
};

}  // namespace vantre
