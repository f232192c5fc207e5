/*
 * Plays the online-order platform for tests out of a few tables in memory, which the test fills
 * and the request handler reads. Requests go through Atende, which tries a scripted answer first,
 * then the token call, then the bearer check, and last the event and order calls; what matches
 * none of them gets 404. Polling repeats the event list unchanged until an acknowledgment takes
 * entries out of it. One mutex guards the tables, so a test can change them while the server is
 * answering.
 */
#include "PlataformaPedidosPeer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <strings.h>

namespace vantre::test {

namespace {

using Json = nlohmann::json;

HttpsAnswer Json200(const std::string& corpo, int status = 200) {
    HttpsAnswer a;
    a.Status = status;
    a.Body = corpo;
    a.ContentType = "application/json;charset=UTF-8";
    return a;
}

HttpsAnswer Vazia(int status) {
    HttpsAnswer a;
    a.Status = status;
    a.ContentType = "text/plain";
    return a;
}

// The fields of an URL-encoded form, decoded, in their order.
std::vector<std::pair<std::string, std::string>> Formulario(const std::string& corpo) {
    auto decodifica = [](const std::string& s) {
        std::string r;
        // A plus becomes a space and %XX becomes one byte, so "a%3Ab+c" gives "a:b c". A percent
        // sign with fewer than two characters after it is kept as it stands.
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                r += ' ';
            } else if (s[i] == '%' && i + 2 < s.size()) {
                r += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                r += s[i];
            }
        }
        return r;
    };
    std::vector<std::pair<std::string, std::string>> campos;
    size_t inicio = 0;
    // The <= keeps an empty last field: "a=1&" gives ("a", "1") and then a pair of empty strings,
    // and an empty body gives one such pair. The token check compares the whole list, so a stray
    // separator counts there.
    while (inicio <= corpo.size()) {
        size_t fim = corpo.find('&', inicio);
        if (fim == std::string::npos) fim = corpo.size();
        const std::string par = corpo.substr(inicio, fim - inicio);
        const size_t igual = par.find('=');
        campos.emplace_back(decodifica(par.substr(0, igual)),
                            igual == std::string::npos ? std::string() : decodifica(par.substr(igual + 1)));
        inicio = fim + 1;
    }
    return campos;
}

}  // namespace

PlataformaPedidosPeer::PlataformaPedidosPeer() {
    servidor_.Handle([this](const HttpsRequest& r) { return Atende(r); });
}

void PlataformaPedidosPeer::DefineToken(const std::string& token) {
    std::lock_guard<std::mutex> l(m_);
    token_ = token;
}

std::string PlataformaPedidosPeer::Token() const {
    std::lock_guard<std::mutex> l(m_);
    return token_;
}

void PlataformaPedidosPeer::Credenciais(const std::string& clientId, const std::string& secret,
                                        const std::string& usuario, const std::string& senha) {
    std::lock_guard<std::mutex> l(m_);
    clientId_ = clientId;
    secret_ = secret;
    usuario_ = usuario;
    senha_ = senha;
}

void PlataformaPedidosPeer::Evento(const std::string& id, const std::string& code, const std::string& correlationId,
                                   const std::string& createdAt) {
    std::lock_guard<std::mutex> l(m_);
    // Ids are not checked for duplicates: two events with one id are both polled, and a single
    // acknowledgment removes both.
    eventos_.push_back({id, code, correlationId, createdAt});
}

void PlataformaPedidosPeer::Pedido(const std::string& correlationId, const std::string& json) {
    std::lock_guard<std::mutex> l(m_);
    pedidos_[correlationId] = json;
}

void PlataformaPedidosPeer::Situacao(const std::string& situacao, int status) {
    std::lock_guard<std::mutex> l(m_);
    situacoes_[situacao] = status;
}

void PlataformaPedidosPeer::Responde(const std::string& caminho, HttpsAnswer resposta) {
    std::lock_guard<std::mutex> l(m_);
    // The key is compared with the whole request target, escapes included, so the polling call is
    // scripted as "/v1.0/events%3Apolling".
    respostas_[caminho] = std::move(resposta);
}

void PlataformaPedidosPeer::Esquece(const std::string& caminho) {
    std::lock_guard<std::mutex> l(m_);
    respostas_.erase(caminho);
}

std::vector<HttpsRequest> PlataformaPedidosPeer::Requisicoes(const std::string& prefixo) const {
    std::vector<HttpsRequest> r;
    // m_ is not needed here, because only the server's own record is read. rfind from position 0
    // tests the start of the target alone, and an empty prefix matches every request.
    for (const HttpsRequest& q : servidor_.Requests())
        if (q.Target.rfind(prefixo, 0) == 0) r.push_back(q);
    return r;
}

std::vector<std::string> PlataformaPedidosPeer::Reconhecidos() const {
    std::lock_guard<std::mutex> l(m_);
    return reconhecidos_;
}

HttpsAnswer PlataformaPedidosPeer::Atende(const HttpsRequest& r) {
    std::lock_guard<std::mutex> l(m_);
    const std::string alvo = r.Target.empty() ? r.Path : r.Target;
    // This comes before the method and token checks, so a scripted answer goes out for any method
    // and even without a valid token.
    if (auto it = respostas_.find(alvo); it != respostas_.end()) return it->second;

    if (r.Method == "POST" && alvo == "/oauth/token") {
        const auto campos = Formulario(r.Body);
        const std::vector<std::pair<std::string, std::string>> esperados = {
            {"client_id", clientId_}, {"client_secret", secret_}, {"grant_type", "password"},
            {"username", usuario_},   {"password", senha_}};
        // Comparing the vectors makes the order and number of fields count as well as their
        // values: the same five fields in another order, or one extra field, get 401.
        if (campos != esperados) return Json200("{\"error\":\"invalid_grant\"}", 401);
        return Json200("{\"access_token\":\"" + token_ + "\",\"token_type\":\"bearer\",\"expires_in\":21600}");
    }

    const std::string autorizacao = r.Header("Authorization");
    // The scheme matches in any letter case, the token only exactly. The length test comes first
    // so that substr(7) starts within the string.
    if (autorizacao.size() < 7 || strncasecmp(autorizacao.c_str(), "Bearer ", 7) != 0 ||
        autorizacao.substr(7) != token_)
        return Json200("{\"message\":\"Unauthorized\"}", 401);

    // The target is compared undecoded, so the colon has to arrive as %3A; a plain colon falls
    // through to the 404 at the end.
    if (r.Method == "GET" && alvo == "/v1.0/events%3Apolling") {
        if (eventos_.empty()) return Vazia(404);
        Json lista = Json::array();
        for (const EventoPlataforma& e : eventos_)
            lista.push_back({{"id", e.id}, {"code", e.code}, {"correlationId", e.correlationId},
                             {"createdAt", e.createdAt}});
        return Json200(lista.dump());
    }
    const std::string pedidos = "/v1.0/orders/";
    if (alvo.rfind(pedidos, 0) == 0) {
        const std::string resto = alvo.substr(pedidos.size());
        const size_t barra = resto.find('/');
        const std::string id = resto.substr(0, barra);
        if (r.Method == "GET" && barra == std::string::npos) {
            auto it = pedidos_.find(id);
            return it == pedidos_.end() ? Vazia(404) : Json200(it->second);
        }
        const std::string situacoes = "/statuses/";
        // For "abc/statuses/dispatch" barra is 3, the ten characters of "/statuses/" match there,
        // and the status name starts at 13: "dispatch". The order id is not looked up, so a status
        // call on an unknown order is answered the same way.
        if (r.Method == "POST" && barra != std::string::npos && resto.compare(barra, situacoes.size(), situacoes) == 0) {
            const std::string situacao = resto.substr(barra + situacoes.size());
            auto it = situacoes_.find(situacao);
            return Vazia(it == situacoes_.end() ? 202 : it->second);
        }
    }
    if (r.Method == "POST" && alvo == "/v1.0/events/acknowledgment") {
        Json lista;
        try {
            lista = Json::parse(r.Body);
        } catch (const Json::exception&) {
            return Vazia(400);
        }
        if (!lista.is_array()) return Vazia(400);
        for (const Json& e : lista) {
            if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) return Vazia(400);
            const std::string id = e["id"].get<std::string>();
            // The id is recorded even when no event carries it, and again each time it is
            // repeated, so Reconhecidos() shows what the client sent and not what was removed.
            reconhecidos_.push_back(id);
            eventos_.erase(std::remove_if(eventos_.begin(), eventos_.end(),
                                          [&](const EventoPlataforma& ev) { return ev.id == id; }),
                           eventos_.end());
        }
        return Vazia(202);
    }
    return Vazia(404);
}

}  // namespace vantre::test
