#pragma once
// The online-order platform on loopback: its nine calls on the test HTTPS server (the test CA's
// certificate, no client certificate asked for), answering as the platform does and recording
// every request.
//
//   POST /oauth/token                      the form's credentials must be the scripted ones: 200
//                                          {"access_token":"<Token>",...}; otherwise 401
//   GET  /v1.0/events:polling              the events not yet acknowledged (a JSON array), 404
//                                          when there is none
//   GET  /v1.0/orders/<id>                 the scripted order, 404 for an unknown one
//   POST /v1.0/orders/<id>/statuses/<s>    the scripted status of <s> (202 by default), no body
//   POST /v1.0/events/acknowledgment       removes the listed events; 202
// Every call but the token's needs "Authorization: Bearer <Token>" (401 otherwise). A scripted
// answer of a path (Responde) replaces the platform's own for every later request to it.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/HttpsTestServer.h"

namespace vantre::test {

class PlataformaPedidosPeer {
public:
    PlataformaPedidosPeer();

    std::string Url() const { return servidor_.Url(""); }  // the base address
    const std::string& CaPemFile() const { return servidor_.CaPemFile(); }

    // The token the platform hands out (36 characters).
    void DefineToken(const std::string& token);
    std::string Token() const;
    void Credenciais(const std::string& clientId, const std::string& secret, const std::string& usuario,
                     const std::string& senha);

    // An event waiting at the platform.
    void Evento(const std::string& id, const std::string& code, const std::string& correlationId,
                const std::string& createdAt = "2026-12-15T19:10:05.000Z");
    // The details of an order (a JSON object).
    void Pedido(const std::string& correlationId, const std::string& json);
    // The status answered to a status call ("confirmation", "rejection", "dispatch" ...).
    void Situacao(const std::string& situacao, int status);
    // The answer of every later request to `caminho` (as the request line names it).
    void Responde(const std::string& caminho, HttpsAnswer resposta);
    void Esquece(const std::string& caminho);

    std::vector<HttpsRequest> Requisicoes() const { return servidor_.Requests(); }
    // The requests whose target starts with `prefixo`.
    std::vector<HttpsRequest> Requisicoes(const std::string& prefixo) const;
    // The event ids acknowledged, in the order they came.
    std::vector<std::string> Reconhecidos() const;

private:
    struct EventoPlataforma {
        std::string id, code, correlationId, createdAt;
    };
    HttpsAnswer Atende(const HttpsRequest& r);

    HttpsTestServer servidor_{true, false};
    mutable std::mutex m_;
    std::string token_ = "3f1c9a2e-7b44-4d0e-9c61-5a8b2d7e4f10";
    std::string clientId_, secret_, usuario_, senha_;
    std::vector<EventoPlataforma> eventos_;
    std::map<std::string, std::string> pedidos_;
    std::map<std::string, int> situacoes_;
    std::map<std::string, HttpsAnswer> respostas_;
    std::vector<std::string> reconhecidos_;
};

}  // namespace vantre::test
