#pragma once
// The service status request (consStatServ) and its answer (retConsStatServ).

#include <string>

#include "base/DateTime.h"
#include "fiscal/model/messages/DAZaXmlBase.h"

namespace vantre {

class TConsStatServ {
public:
    // AVersao "4.00"; ANameSpace the namespace attribute text (xmlns="..."); AtagGrupoMsg the suffix
    // of the root's name ("" for the NF-e); AGerarcUF whether cUF is written.
    TConsStatServ(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, bool AGerarcUF);

    TpcnTipoAmbiente tpAmb = taProducao;
    int cUF = 0;

    std::string GerarXML() const;
    // The local date and time as yyyymmddhhnnss + "-ped-sta.xml".
    std::string ObterNomeArquivo() const;

private:
    std::string versao_, nameSpace_, tagGrupoMsg_;
    bool gerarcUF_;
};

class TRetConsStatServ {
public:
    explicit TRetConsStatServ(std::string AtagGrupoMsg = "") : tagGrupoMsg_(std::move(AtagGrupoMsg)) {}

    std::string XmlRetorno;
    std::string versao;
    TDAZaTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int tMed = 0;
    TDateTime dhRetorno;
    std::string xObs;

    // False for an empty text, a text the parse refuses or another answer than retConsStatServ.
    bool LerXml();

private:
    std::string tagGrupoMsg_;
};

}  // namespace vantre
