#pragma once
// TWebServices: the component's web services, each created once and reused: the service status,
// the authorisation of a batch, the polling of its result and the plain receipt query; Envia is
// the flow that sends a batch and, when the authority answers with a receipt, polls it.

#include <cstdint>
#include <memory>
#include <string>

namespace vantre {

class TDAZaNFe;
class TNFeRecepcao;
class TNFeRecibo;
class TNFeRetRecepcao;
class TNFeStatusServico;

class TWebServices {
public:
    explicit TWebServices(TDAZaNFe& AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TNFeStatusServico& StatusServico() { return *statusServico_; }
    TNFeRecepcao& Enviar() { return *enviar_; }
    TNFeRetRecepcao& Retorno() { return *retorno_; }
    TNFeRecibo& Recibo() { return *recibo_; }

    // Sends the component's notes as one batch: true when authorised (synchronously) or when the
    // polled result confirmed a note. A rejection raises the authority's reason through the
    // component's error route; when its log handler takes it over the result is false, never true.
    bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(int64_t ALote, bool ASincrono = false, bool AZipado = false);

private:
    TDAZaNFe& owner_;
    std::unique_ptr<TNFeStatusServico> statusServico_;
    std::unique_ptr<TNFeRecepcao> enviar_;
    std::unique_ptr<TNFeRetRecepcao> retorno_;
    std::unique_ptr<TNFeRecibo> recibo_;
};

}  // namespace vantre
