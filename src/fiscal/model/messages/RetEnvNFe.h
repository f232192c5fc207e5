#pragma once
// The answer to an authorisation batch received for later processing (retEnviNFe with infRec),
// read by the field reader.

#include <string>

#include "base/DateTime.h"
#include "fiscal/model/pcnLeitor.h"

namespace vantre {

struct TInfREC {
    std::string nRec;  // the receipt number
    TDateTime dhRecbto;
    int tMed = 0;  // mean processing time, seconds
};

class TretEnvNFe {
public:
    TLeitor Leitor;  // the caller puts the answer text in Leitor.Arquivo
    std::string versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TInfREC infRec;

    // The text is parsed (the one safe parse) and read; false when it holds no retEnviNFe or is
    // refused, never raises.
    bool LerXml();
};

}  // namespace vantre
