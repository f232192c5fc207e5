#pragma once
// The voiding of a range of numbers that will not be used (inutNFe), its answer (retInutNFe) and
// the reading of a saved request or procInutNFe file.

#include <memory>
#include <string>

#include "base/DateTime.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnSignature.h"

namespace vantre {

class TRetInutNFe {
public:
    std::string XmlRetorno;
    std::string versao;
    std::string Id;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string xJust;
    int cUF = 0;
    int ano = 0;
    std::string CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    TDateTime dhRecbto;
    std::string nProt;

    // An answer (retInutNFe) or a saved procInutNFe; false for an empty or refused text.
    bool LerXml();
};

class TinutNFe {
public:
    TinutNFe();

    TpcnTipoAmbiente tpAmb = taProducao;
    int cUF = 0;
    int ano = 0;
    std::string CNPJ;  // the issuer's CNPJ, or a CPF in state 51
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    std::string xJust;
    std::string ID;
    std::string Versao;
    TRetInutNFe& RetInutNFe() { return *retInutNFe_; }
    TSignature signature;
    std::string XML;  // the whole text last read

    // Builds ID (and makes ano two digits) and returns the request text, with the signature read
    // back from a signed file when there is one.
    std::string GerarXML();
    // The digits of ID + "-ped-inu.xml".
    std::string ObterNomeArquivo() const;
    // A saved inutNFe or procInutNFe file; a file that cannot be read raises.
    bool LerXML(const std::string& CaminhoArquivo);
    bool LerXMLFromString(const std::string& AXML);

private:
    std::unique_ptr<TRetInutNFe> retInutNFe_;
};

}  // namespace vantre
