#pragma once
// The client of the online-order platform (iFood): its HTTP API as the delivery desk uses it, over
// HTTPS (the fiscal transport's libcurl back end: the server's certificate and name verified, TLS
// 1.2 or newer, no client certificate), one call at a time on the caller's thread.
//
// Before every call the connectivity probe (uSocketPing.h) must reach the workstation's probe host
// within 10 seconds; while it waits the screen processes its messages, and every client then
// reports itself busy (Ocupado), so a timer tick that arrives meanwhile starts nothing.
//
// The calls, their HTTP versions, headers and bodies are those the platform was integrated with:
//   1 token           POST /oauth/token (HTTP/1.0, the form fields client_id, client_secret,
//                     grant_type=password, username, password, in that order)
//   2 event poll      GET  /v1.0/events%3Apolling (HTTP/1.1)
//   3 order details   GET  /v1.0/orders/<id> (HTTP/1.1)
//   4-8 status        POST /v1.0/orders/<id>/statuses/{integration|confirmation|rejection|dispatch|delivery}
//                     (HTTP/1.0; the rejection with its JSON "details")
//   9 acknowledgement POST /v1.0/events/acknowledgment (HTTP/1.0, a JSON array of {"id"})
// each with "Accept: application/json", every one but the token with "Authorization:Bearer " and
// the token, and the user agent "Mozilla/3.0 (compatible; Indy Library)". Answers above 1 MB are
// refused.
//
// The company's platform settings are columns of `empresas` (utiliza_ifood and the credentials);
// the client secret and the merchant's password are stored protected with the business key
// (ProtectedValue.h; an older plain value is read as it is). The base address, the probe's host and
// port and a CA bundle for the platform's certificate are workstation keys of our own. No secret
// or token goes into any log or message: they are masked.

#include <string>
#include <vector>

#include "base/Exception.h"

namespace vantre {

class TConexao;

// A failed platform call. Respondeu: the platform answered (an HTTP error status, or an answer
// that could not be read); Status: the HTTP status of that answer (0 without one); Corpo: the
// answer's text (secrets masked).
class EPlataformaIFood : public Exception {
public:
    EPlataformaIFood(std::string mensagem, bool respondeu, int status, std::string corpo = {})
        : Exception(std::move(mensagem)), respondeu_(respondeu), status_(status), corpo_(std::move(corpo)) {}
    std::string ClassName() const override { return "EPlataformaIFood"; }
    bool Respondeu() const { return respondeu_; }
    int Status() const { return status_; }
    const std::string& Corpo() const { return corpo_; }

private:
    bool respondeu_;
    int status_;
    std::string corpo_;
};

// Workstation keys and their defaults.
inline constexpr const char* kChaveUrlIFood = "EDIFOODURL";                  // the API's base address
inline constexpr const char* kChaveHostPingIFood = "EDIFOODHOSTPING";        // the probe's host
inline constexpr const char* kChavePortaPingIFood = "EDIFOODPORTAPING";      // the probe's port
inline constexpr const char* kChaveCertificadosIFood = "EDIFOODCERTIFICADOS";  // CA bundle; empty: the system's
inline constexpr const char* kUrlPadraoIFood = "https://pos-api.ifood.com.br";
inline constexpr const char* kHostPingPadraoIFood = "www.google.com";
inline constexpr int kPortaPingPadraoIFood = 80;
inline constexpr unsigned kTempoPingIFood = 10000;       // milliseconds
inline constexpr int kTempoChamadaIFood = 30000;         // milliseconds a call may take
inline constexpr size_t kLimiteRespostaIFood = 1u << 20;  // bytes
inline constexpr int kTentativasSituacaoIFood = 3;

// The monitor's message when a dispatch or delivery was never accepted.
inline constexpr const char* kMsgSituacaoNaoInformadaIFood =
    "A plataforma IFood não foi informada da situação do pedido.";

class TPlataformaIFood {
public:
    // Reads the company's switch and credentials (LeEmpresa) and the workstation's settings.
    explicit TPlataformaIFood(int id_empresa);
    TPlataformaIFood(int id_empresa, TConexao& conexao);

    // The company sells through the platform.
    bool Utiliza() const { return utiliza_; }
    // Reads the company row again (the online-order screen does before each token request).
    void LeEmpresa();
    // False when a protected credential does not decrypt with this installation's business key.
    bool CredenciaisLegiveis() const { return credenciaisLegiveis_; }
    // The operator's text for credentials that cannot be read.
    static std::string MensagemCredenciaisIlegiveis();
    // The operator's text for a base address (EDIFOODURL) that is not HTTPS.
    std::string MensagemEnderecoSemHttps() const;

    // The probe of the workstation's host and port: true when it connected. A host or port that is
    // no valid setting raises the probe's message ("Host inválido", "Porta inválida").
    bool Conectado();

    // The calls. Each raises EPlataformaIFood when the call fails (no answer, an HTTP error status,
    // an answer that cannot be read; a base address that is not HTTPS, or an order id outside the
    // platform's alphabet, with nothing sent); none retries. The probe is the caller's.
    std::string PedeToken();  // the token: the 36 characters from the answer's 18th
    // The poll's answer text; `formaTela`: the online-order screen's header lines.
    std::string ConsultaEventos(const std::string& token, bool formaTela);
    std::string DetalhePedido(const std::string& token, const std::string& correlationId);
    // The status calls: the HTTP status of an answer without error (202 accepted).
    int Integracao(const std::string& token, const std::string& correlationId);
    int Confirmacao(const std::string& token, const std::string& correlationId);
    int Rejeicao(const std::string& token, const std::string& correlationId);
    int Despacho(const std::string& token, const std::string& correlationId);
    int Entrega(const std::string& token, const std::string& correlationId);
    void Reconhecimento(const std::string& token, const std::vector<std::string>& idsEventos);

    // The delivery monitor's uses:
    // A new token: without a connection nothing changes; a failure empties the token and is told
    // ("Atenção! ocorreu um erro na autenticação do IFood: ") only when the platform answered; a
    // base address that is not HTTPS is told and nothing is called.
    void SolicitaTokenMonitor(std::string& token);
    // The 60-second watch with the held token: 1 a "PLACED" event waits, 0 none, -1 the poll failed
    // or was skipped (no connection, a call already waiting). 404, 401 and no answer are silent;
    // any other failure is told.
    int ConsultaEventosMonitor(const std::string& token);
    // Dispatch (true) or delivery (false) of an order: a new token and the call, up to 3 attempts
    // until the platform accepts it (202); a refused or skipped attempt counts as one; when all
    // fail the operator is told kMsgSituacaoNaoInformadaIFood. True when accepted.
    bool InformaSituacaoMonitor(std::string& token, const std::string& correlationId, bool despacho);

    // A platform call (or its probe) of any client is waiting.
    bool Ocupado() const { return EmUso(); }
    static bool EmUso();

    // `texto` with the token and the credentials replaced by a mask, for logs and messages.
    std::string Mascara(const std::string& texto, const std::string& token = {}) const;

    // The identifier of an order as it may go into a path: the platform's alphabet (letters, digits
    // and "-"; never "." or "/"), at most 100 characters.
    static bool IdentificadorValido(const std::string& id);

    // Marks every client busy while it lives (a call and its probe).
    class Uso {
    public:
        Uso();
        ~Uso();
        Uso(const Uso&) = delete;
        Uso& operator=(const Uso&) = delete;
    };

private:
    struct Resposta {
        int Status = 0;
        std::string Corpo;
    };
    Resposta Executa(const std::string& metodo, const std::string& caminho, int versao, const std::string& corpo,
                     const std::vector<std::string>& cabecalhos, const std::string& token);
    int Situacao(const std::string& token, const std::string& correlationId, const std::string& situacao,
                 const std::string& corpo, const std::vector<std::string>& cabecalhos);
    static std::vector<std::string> Cabecalhos(const std::string& token);
    void LeConfiguracao();

    int id_empresa_;
    TConexao* conexao_;
    bool utiliza_ = false;
    bool credenciaisLegiveis_ = true;
    std::string clienteId_, clienteSecret_, usuario_, senha_;
    std::string url_, hostPing_, certificados_;
    int portaPing_ = kPortaPingPadraoIFood;
};

}  // namespace vantre
