#pragma once
// TNotaFiscal: carries out one SAT operation described by a JSON request (issue a CF-e, cancel
// one, consult a session) and answers with a JSON reply (the message formats are the requests'
// contract, RequisicoesSAT.h). Transmitir is the only entry: it builds a fresh executor for the
// call, which creates its own SAT component configured from the workstation's SAT settings
// (untConstSAT.h), initialises the device, reads its status to learn the device's date, refuses
// every operation while the workstation's date differs from the device's, and keeps the returned
// XML in the month folders of the device's clock. Every request and reply goes to the daily
// ServerSAT_ log. No database, no window.
//
// One SAT operation at a time in the process: Transmitir holds a lock for the whole device
// conversation. The session the request carries ("numeroSessao") is the one the sale is sent
// under; the status and consultation commands draw their own. An answer for another session is
// never taken as this operation's: the component checks the session of every answer and asks
// the device once for the right one.

#include <functional>
#include <memory>
#include <string>

#include "base/DateTime.h"
#include "fiscal/emission/untConstSAT.h"

namespace vantre {

class TDAZaSAT;
class TDAZaIntegrador;

enum Enum_Operacao { opAutorizar = 0, opCancelar = 1, opConsultar = 2 };

class TNotaFiscal {
public:
    // The reply to the request (both JSON texts). Errors while the component is created,
    // configured, initialised or asked for its status, and the month folders created, leave as
    // exceptions; everything after that is a reply (answered or refused).
    static std::string Transmitir(Enum_Operacao operacao, const std::string& dadosNota);

    // Tests: called with the component right after it is configured and before it is
    // initialised (scenarios of the stand-in device, hooks).
    static void DefineAjusteTeste(std::function<void(TDAZaSAT&)> ajuste);

    TNotaFiscal();
    ~TNotaFiscal();
    TNotaFiscal(const TNotaFiscal&) = delete;
    TNotaFiscal& operator=(const TNotaFiscal&) = delete;

    std::string autorizarSAT(const std::string& dadosNota);
    std::string cancelarSAT(const std::string& dadosNota);
    std::string consultarSessaoSAT(const std::string& dadosNota);

    TDAZaSAT& SAT() { return *FDAZaSat; }
    TDateTime dataSAT() const { return FdataSAT; }

private:
    std::string RespostaRecusada(const std::string& mensagem) const;
    std::string RespostaRespondida();
    std::string RespostaDataDiferente() const;
    std::string TextoResposta() const;
    // The sale's authorised XML for a cancellation: the key's month folder, then any month.
    std::string XMLAutorizado(const std::string& chCanc) const;
    void Log(const std::string& mensagem) const;

    TConfiguracaoSAT cfg;
    std::unique_ptr<TDAZaIntegrador> FIntegrador;
    std::unique_ptr<TDAZaSAT> FDAZaSat;
    std::string mensagemErro;
    std::string caminhoAut;
    std::string caminhoCanc;
    TDateTime FdataSAT;
    int FSessaoVenda = 0;  // given to the component once, for the sale's command
};

}  // namespace vantre
