#pragma once
// What the operator reads of a database failure: one Portuguese text per kind of failure, chosen by
// the server's SQLSTATE (a statement) or by the kind of libpq's failure (a connection), never the
// server's or the library's own words, which go to the SQL error log.

#include <string>

namespace vantre {

// What the server names of a refused statement: schema names of our own, never values.
struct NomesErroServidor {
    std::string Tabela, Coluna, Restricao;
};

// The operator's text of a statement the server refused with `sqlState`. `mensagem` is the
// server's own (primary) text: names it quotes ("relation \"x\" does not exist") are the
// program's or the report's own and may be named; a text our own database functions raise
// (P0001, or a state of our own class VT) is ours and passes as it is. A broken rule names its
// constraint, a missing value its column; no value ever appears.
std::string MensagemErroServidor(const std::string& sqlState, const std::string& mensagem,
                                 const NomesErroServidor& nomes = {});

// The operator's text of a connection that failed or was lost, from libpq's message.
std::string MensagemErroConexao(const std::string& mensagemLibpq);

// A statement whose connection was lost while it ran: inside a transaction (`emTransacao`) the
// server undid all of it; a statement on its own may or may not have been kept. Either way the
// operator is told what to do, and that the next action connects again.
std::string MensagemConexaoPerdida(bool emTransacao);
// The server did not take the connection again at the next action (libpq's message gives the
// kind): what to check, and that the action after that tries again.
std::string MensagemServidorSemResposta(const std::string& mensagemLibpq);

}  // namespace vantre
