/*
 * Creates the component's services once, runs the send-and-poll flow over two of them and forwards
 * the voiding of numbers to a third. A batch goes through enviar_, and the receipt it yields is
 * handed to retorno_, which fetches the result. Failures go through the owner's GerarException,
 * and a failure already taken over comes back as EDFeErroTratado and ends the flow with false.
 */
#include "fiscal/transport/services/WebServices.h"

#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/services/AdministrarCSCNFCe.h"
#include "fiscal/transport/services/DistribuicaoDFe.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/services/NFeConsultaCadastro.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/NFeEnvioWebService.h"
#include "fiscal/transport/services/NFeInutilizacao.h"
#include "fiscal/transport/services/NFeRecepcao.h"

namespace vantre {

// The services that work on notes or events take them from AOwner here, so the owner must have
// those collections ready before it builds this object.
TWebServices::TWebServices(TDAZaNFe& AOwner)
    : owner_(AOwner),
      statusServico_(std::make_unique<TNFeStatusServico>(AOwner)),
      enviar_(std::make_unique<TNFeRecepcao>(AOwner, AOwner.NotasFiscais())),
      retorno_(std::make_unique<TNFeRetRecepcao>(AOwner, AOwner.NotasFiscais())),
      recibo_(std::make_unique<TNFeRecibo>(AOwner, AOwner.NotasFiscais())),
      consulta_(std::make_unique<TNFeConsulta>(AOwner, AOwner.NotasFiscais())),
      inutilizacao_(std::make_unique<TNFeInutilizacao>(AOwner)),
      consultaCadastro_(std::make_unique<TNFeConsultaCadastro>(AOwner)),
      envEvento_(std::make_unique<TNFeEnvEvento>(AOwner, AOwner.EventoNFe())),
      administrarCSCNFCe_(std::make_unique<TAdministrarCSCNFCe>(AOwner)),
      distribuicaoDFe_(std::make_unique<TDistribuicaoDFe>(AOwner)),
      envioWebService_(std::make_unique<TNFeEnvioWebService>(AOwner)) {}

// Defined here, where the service types are complete: the header only declares them, and
// unique_ptr needs the full type to delete one.
TWebServices::~TWebServices() = default;

bool TWebServices::Envia(const std::string& ALote, bool ASincrono, bool AZipado) {
    // Both services are reused between batches, so they are cleared first. The batch number and
    // the flags are set afterwards, so that clearing cannot undo them.
    enviar_->Clear();
    retorno_->Clear();
    enviar_->SetLote(ALote);
    enviar_->Sincrono = ASincrono;
    enviar_->Zipado = AZipado;
    try {
        // A rejection is never a success: when the log handler takes the failure over, the
        // flow stops with false.
        if (!enviar_->Executar()) owner_.GerarException(enviar_->Msg);
        // A synchronous call that brought no receipt, or a status other than 103, already has its
        // final result. With 103 and a receipt the batch was only queued, and the flow goes on to
        // poll it.
        if (ASincrono && (enviar_->Recibo().empty() || enviar_->cStat != 103)) return true;
        retorno_->SetRecibo(enviar_->Recibo());
        if (!retorno_->Executar()) owner_.GerarException(retorno_->Msg);
        return true;
    } catch (const EDFeErroTratado&) {
        return false;
    }
}

bool TWebServices::Envia(int64_t ALote, bool ASincrono, bool AZipado) {
    // Plain decimal without padding: 15 becomes "15".
    return Envia(std::to_string(ALote), ASincrono, AZipado);
}

void TWebServices::Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal) {
    // The five numbers are all int, so a swapped order would compile unnoticed.
    inutilizacao_->Inutilizar(ACNPJ, AJustificativa, Ano, Modelo, Serie, NumeroInicial, NumeroFinal);
}

}  // namespace vantre
