#pragma once
// The taxpayer lookup (ConsCad) and its answer (retConsCad) with the registrations found.

#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

class TConsCad {
public:
    std::string UF;
    std::string IE;
    std::string CNPJ;
    std::string CPF;
    std::string Versao;

    // One identification: IE when given, else CNPJ when given, else CPF.
    std::string GerarXML() const;
};

struct TInfCadCollectionItem {
    std::string IE, CNPJ, CPF, UF;
    int cSit = 0, indCredNFe = 0, indCredCTe = 0;
    std::string xNome, xFant, xRegApur;
    int CNAE = 0;
    TDateTime dIniAtiv, dUltSit, dBaixa;
    std::string IEUnica, IEAtual;
    std::string xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    std::string xMun;
    int CEP = 0;
};

class TRetConsCad {
public:
    std::string XmlRetorno;
    std::string versao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string UF;
    std::string IE;
    std::string CNPJ;
    std::string CPF;
    TDateTime dhCons;
    int cUF = 0;
    std::vector<std::unique_ptr<TInfCadCollectionItem>> InfCad;

    bool LerXML();
};

}  // namespace vantre
