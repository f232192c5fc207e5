#include "fiscal/emission/FalhaConexao.h"

#include <cstdlib>
#include <sstream>

#include "base/Text.h"

namespace vantre {

namespace {

// libcurl's codes of a service that could not be reached or stopped answering.
bool CodigoTransporte(int codigo) {
    switch (codigo) {
        case 5:   // proxy name not resolved
        case 6:   // host name not resolved
        case 7:   // connection refused or unreachable
        case 18:  // answer cut before its end
        case 28:  // time-out
        case 35:  // TLS hand-shake failed
        case 52:  // nothing came back
        case 55:  // send failed
        case 56:  // receive failed (connection reset)
        case 60:  // the server's certificate could not be verified
            return true;
        default:
            return false;
    }
}

bool ValorDepois(const std::string& linha, const std::string& prefixo, int& valor) {
    if (linha.compare(0, prefixo.size(), prefixo) != 0) return false;
    const char* p = linha.c_str() + prefixo.size();
    char* fim = nullptr;
    const long v = std::strtol(p, &fim, 10);
    if (fim == p) return false;
    valor = int(v);
    return true;
}

}  // namespace

bool FalhaDeConexao(const std::string& mensagem) {
    std::istringstream in(mensagem);
    std::string linha, resto;
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const std::string t = Trim(linha);
        int codigo = 0;
        // The HTTPS layer's header lines: decided by their codes, never by their words.
        if (ValorDepois(t, "Erro Interno:", codigo)) {
            if (CodigoTransporte(codigo)) return true;
            continue;
        }
        if (ValorDepois(t, "Erro HTTP:", codigo)) {
            if (codigo >= 500 && codigo <= 599) return true;
            continue;
        }
        resto += t;
        resto += '\n';
    }
    if (resto.find("Timeout - Não foi possível obter a resposta do servidor") != std::string::npos) return true;
    for (const char* c : {"12007", "12002", "12029", "12157"})
        if (resto.find(c) != std::string::npos) return true;
    const std::string u = UpperCase(resto);
    for (const char* t : {"TIMED OUT", "ERRO NAO CATALOGADO", "SERVICO PARALISADO", "ERRO INTERNO"})
        if (u.find(t) != std::string::npos) return true;
    return false;
}

}  // namespace vantre
