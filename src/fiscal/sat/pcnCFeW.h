#pragma once
// TCFeW: the XML writer of one CF-e. It writes two forms of the same layout: the application's
// form (ApenasTagsAplicacao), the fields the application sends to the SAT device for a sale, and
// the full form, every field the model holds, as the authorised document looks. Every field
// goes through the field writer (TGerador), which formats it by its kind, checks its size and
// presence and collects alert lines; nothing stops the writer, and GerarXml is true only when no
// alert was collected. The text has no XML declaration (TCFe::GerarXML adds it).
//
// The optional fields follow the input layout version, infCFe.versaoDadosEnt. The writer
// changes the model in one place: each item's indRegra is set from EhCombustivel.

#include <string>

#include "fiscal/model/pcnGerador.h"
#include "fiscal/sat/CFeComum.h"
#include "fiscal/sat/pcnCFe.h"

namespace vantre {

class TCFeW {
public:
    explicit TCFeW(TCFe& AOwner);
    TCFeW(const TCFeW&) = delete;
    TCFeW& operator=(const TCFeW&) = delete;

    TGerador Gerador;
    TCFe& CFe;
    pcnCFeW::TGeradorOpcoes Opcoes;

    // Empties the field writer's text and layout (not its alerts) and writes the document into
    // Gerador.ArquivoFormatoXML; true when Gerador.ListaDeAlertas is empty.
    bool GerarXml(bool ApenasTagsAplicacao);
    // The digits of infCFe.ID + "-cfe.xml".
    std::string ObterNomeArquivo() const;

private:
    bool FApenasTagsAplicacao = false;

    bool Completo() const { return !FApenasTagsAplicacao; }
    bool VersaoDesde(double versao) const;
    void GerarInfCFe();
    void GerarIde();
    void GerarEmit();
    void GerarDest();
    void GerarEntrega();
    void GerarDet();
    void GerarProd(pcnCFe::TDetCollectionItem& det);
    void GerarImposto(const pcnCFe::TDetCollectionItem& det);
    void GerarICMS(const pcnCFe::TICMS& icms);
    void GerarPIS(const pcnCFe::TPIS& pis);
    void GerarPISST(const pcnCFe::TPISST& pisst);
    void GerarCOFINS(const pcnCFe::TCOFINS& cofins);
    void GerarCOFINSST(const pcnCFe::TCOFINSST& cofinsst);
    void GerarISSQN(const pcnCFe::TISSQN& issqn);
    void GerarTotal();
    void GerarPagto();
    void GerarInfAdic();
    void GerarObsFisco();
};

}  // namespace vantre
