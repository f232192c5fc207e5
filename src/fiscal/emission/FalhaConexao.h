#pragma once
// Whether a failure of an NFC-e operation is a failure to reach the authority (so the document may
// have been received and its answer lost, or never left the workstation) rather than an answer.
// The one place every NFC-e operation asks it.

#include <string>

namespace vantre {

// True for the transport's own errors (the HTTPS layer's "Erro Interno: <libcurl code>" when that
// code is a failure to resolve, connect, hand-shake TLS, send, receive or a time-out; "Erro HTTP:
// <5xx>"; the send thread's time-out) and for the authority's and the old Windows transport's
// texts of an unreachable service ("12002", "12007", "12029", "12157", "TIMED OUT", "ERRO NAO
// CATALOGADO", "SERVICO PARALISADO", "ERRO INTERNO" outside the transport's own header lines).
bool FalhaDeConexao(const std::string& mensagem);

}  // namespace vantre
