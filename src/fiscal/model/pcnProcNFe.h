#pragma once
// TProcNFe: the authorisation protocol of one NF-e/NFC-e (the protNFe values) and the inputs of
// the authorised-document wrapper nfeProc. Each document model owns one; the writer puts its
// protNFe after the signed NFe when nProt is filled.

#include <string>

#include "base/DateTime.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnGerador.h"

namespace vantre {

class TProcNFe {
public:
    TProcNFe() = default;
    TProcNFe(const TProcNFe& o) { Assign(o); }
    TProcNFe& operator=(const TProcNFe& o) {
        Assign(o);
        return *this;
    }

    TGerador Gerador;
    std::string PathNFe;
    std::string PathRetConsReciNFe;
    std::string PathRetConsSitNFe;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string chNFe;
    TDateTime dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string Versao;
    int cMsg = 0;
    std::string xMsg;
    std::string XML_NFe;
    std::string XML_prot;
    // The UTC offset written after dhRecbto when the protocol is built from the fields ("-03:00"),
    // as the fiscal time-zone setting gives it. Empty: the offset of the state of the key (of
    // Brasília when verAplic begins with "SV", the virtual authorities) at that moment.
    std::string FusoHorario;

    // Builds the nfeProc envelope into Gerador.ArquivoFormatoXML from XML_NFe and XML_prot, or,
    // when both are empty, from the files (PathNFe with a receipt or a situation answer) or from
    // the protocol fields. True when it was written with no alert; a missing input is an alert.
    // The NF-e goes in as its file holds it (the signed bytes); its key and the answers are read
    // through the parse of the readers, and an answer the parse refuses is an alert.
    bool GerarXML();

    // Copies every field (not the writer).
    void Assign(const TProcNFe& Source) {
        if (&Source == this) return;
        PathNFe = Source.PathNFe;
        PathRetConsReciNFe = Source.PathRetConsReciNFe;
        PathRetConsSitNFe = Source.PathRetConsSitNFe;
        tpAmb = Source.tpAmb;
        verAplic = Source.verAplic;
        chNFe = Source.chNFe;
        dhRecbto = Source.dhRecbto;
        nProt = Source.nProt;
        digVal = Source.digVal;
        cStat = Source.cStat;
        xMotivo = Source.xMotivo;
        Versao = Source.Versao;
        cMsg = Source.cMsg;
        xMsg = Source.xMsg;
        XML_NFe = Source.XML_NFe;
        XML_prot = Source.XML_prot;
        FusoHorario = Source.FusoHorario;
    }
};

}  // namespace vantre
