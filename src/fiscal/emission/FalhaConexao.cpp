/*
 * Tells an unreachable service from a real answer, by transport codes first and then by known
 * numbers and phrases in the remaining text.
 */
#include "fiscal/emission/FalhaConexao.h"

#include <sstream>

#include "base/Text.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"

namespace vantre {

bool FalhaDeConexao(const std::string& mensagem) {
    // The HTTPS layer's failures are decided by their codes, never by their words.
    if (LerFalhaTransporte(mensagem).semContato) return true;
    std::istringstream in(mensagem);
    std::string linha, resto;
    while (std::getline(in, linha)) {
        const std::string t = Trim(linha);
        // These header lines are dropped before the words are searched: an "Erro Interno:" line
        // whose code was not a lost contact would otherwise match "ERRO INTERNO" below.
        if (t.rfind("Erro Interno:", 0) == 0 || t.rfind("Erro HTTP:", 0) == 0) continue;
        resto += t;
        resto += '\n';
    }
    for (const char* c : {"12007", "12002", "12029", "12157"})
        if (resto.find(c) != std::string::npos) return true;
    const std::string u = UpperCase(resto);
    for (const char* t : {"TIMED OUT", "ERRO NAO CATALOGADO", "SERVICO PARALISADO", "ERRO INTERNO"})
        if (u.find(t) != std::string::npos) return true;
    return false;
}

}  // namespace vantre
