#pragma once
// TProcDFe: one authorisation protocol (protNFe) and the wrapper of an authorised document
// (nfeProc) composed from the document and its protocol, given as texts or as saved files.

#include <string>

#include "base/DateTime.h"
#include "fiscal/model/messages/DAZaXmlBase.h"

namespace vantre {

class TProcDFe {
public:
    // AVersao "4.00"; ANameSpace the namespace attribute text; AtagGrupo the document's element,
    // "NFe".
    TProcDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupo);

    std::string PathDFe;
    std::string PathRetConsReciDFe;
    std::string PathRetConsSitDFe;
    std::string Id;
    TDAZaTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string chDFe;
    TDateTime dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    int cMsg = 0;
    std::string xMsg;
    std::string XML_DFe;
    std::string XML_prot;

    // The wrapper (nfeProc) as text, "" when the document or its protocol is missing. Raises
    // DOVAzIRaRezavodad "Arquivo não encontrado" for a file that does not exist and when neither an
    // answer file nor the key and protocol number are given, and "Numero da chave da DFe:Nenhum
    // valor informado" when the document has no key.
    std::string GerarXML();
    // Copies the protocol, the paths and the texts (not the construction values).
    void Assign(const TProcDFe& Source);

    const std::string& Versao() const { return versao_; }

private:
    std::string versao_, nameSpace_, tagGrupo_;
};

}  // namespace vantre
