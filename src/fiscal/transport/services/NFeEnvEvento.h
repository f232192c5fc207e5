#pragma once
// TNFeEnvEvento: sends a batch of events (cancellations, correction letters, manifestations, EPEC
// and the other event types of the NF-e) to the authority. The batch is copied from the given event
// list, each evento signed on its own, the batch and every event detail validated against their
// schemas before anything is sent; every registered event gets its result and its procEventoNFe
// (saved when the settings say so). An answer is paired with its event by key, type and sequence.

#include <cstdint>
#include <string>

#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/RetEventoNFe.h"
#include "fiscal/transport/services/NFeWebService.h"

namespace vantre {

class TNFeEnvEvento : public TNFeWebService {
public:
    TNFeEnvEvento(TDAZaNFe& AOwner, TEventoNFe& AEvento);
    std::string ClassName() const override { return "TNFeEnvEvento"; }

    int64_t idLote = 0;
    int cStat = 0;
    std::string xMotivo;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    TRetEventoNFe& EventoRetorno() { return *retorno_; }

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParametrosIntegrador() override;
    bool TratarResposta() override;
    std::string MontarMsgLogRetorno() override;
    std::string ObterPrefixoArquivo() override { return std::to_string(idLote); }

private:
    TEventoNFe& evento_;
    std::unique_ptr<TRetEventoNFe> retorno_;
    std::string cnpj_, ie_;
};

}  // namespace vantre
