#pragma once
// The administration of the NFC-e security code (admCscNFCe) and its answer. Both carry the
// taxpayer's secret codes: nothing here writes them anywhere.

#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"

namespace vantre {

class TAdmCSCNFCe {
public:
    std::string Versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    TpcnIndOperacao indOP = ioConsultaCSC;
    std::string raizCNPJ;
    int idCsc = 0;
    std::string codigoCsc;

    std::string GerarXML() const;
    // The local date and time as yyyymmddhhnnss + "-ped-csc.xml".
    std::string ObterNomeArquivo() const;
};

struct TRetdadosCscCollectionItem {
    int idCsc = 0;
    std::string codigoCsc;
};

class TRetAdmCSCNFCe {
public:
    std::string XmlRetorno;
    std::string versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    TpcnIndOperacao indOP = ioConsultaCSC;
    int cStat = 0;
    std::string xMotivo;
    std::vector<std::unique_ptr<TRetdadosCscCollectionItem>> dadosCsc;

    bool LerXml();
};

}  // namespace vantre
