#pragma once
// The answer to a consultation (retConsSitNFe): the document's status, its protocol, an old-style
// cancellation block and the events registered for it. The synchronous authorisation reads its
// answer (retEnviNFe with the protNFe of its one document) with it too.

#include <memory>
#include <string>

#include "base/DateTime.h"
#include "fiscal/model/messages/ProcDFe.h"
#include "fiscal/model/messages/RetEventoNFe.h"

namespace vantre {

struct TRetCancNFe {
    std::string versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    std::string chNFE;
    TDateTime dhRecbto;
    std::string nProt;
};

class TRetConsSitNFe {
public:
    explicit TRetConsSitNFe(std::string Versao);

    std::string XmlRetorno;
    std::string versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string xMotivo;
    std::string nRec;
    int cStat = 0;
    int cUF = 0;
    TDateTime dhRecbto;
    std::string chNfe;
    TProcDFe& protNFe() { return *protNFe_; }
    std::string XMLprotNFe;  // the protNFe element as text
    TRetCancNFe& retCancNFe() { return *retCancNFe_; }
    // Absent until the first read; replaced by every read.
    TRetEventoNFeCollection* procEventoNFe() { return procEventoNFe_.get(); }

    // A retConsSitNFe, or the retEnviNFe (retConsReciNFe) of a synchronous authorisation; false for
    // an empty or refused text or another root, never raises.
    bool LerXml();

private:
    std::unique_ptr<TProcDFe> protNFe_;
    std::unique_ptr<TRetCancNFe> retCancNFe_;
    std::unique_ptr<TRetEventoNFeCollection> procEventoNFe_;
};

}  // namespace vantre
