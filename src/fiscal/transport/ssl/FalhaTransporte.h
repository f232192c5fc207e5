#pragma once
// What a failure of the HTTPS transport to the tax authority was, read from the text the transport
// raises ("Erro Interno: <libcurl code>", "Erro HTTP: <status>", "URL: …", the library's words;
// or the send thread's time-out), and the words an operator reads of it: one Portuguese text per
// kind. The transport's own lines and the library's words go to the program's log.

#include <string>

namespace vantre {

enum class TipoFalhaTransporte {
    Nenhuma,              // not a transport failure: an answer of the authority, a rule of ours
    SemResposta,          // refused, unreachable, cut or empty connection
    NomeNaoEncontrado,    // the service's (or the proxy's) name did not resolve
    CertificadoRecusado,  // the secure connection refused a certificate (ours or the server's)
    TempoEsgotado,        // no answer within the waiting time
    ServicoIndisponivel,  // the service answered with an HTTP 5xx
    Outra,                // any other failure of the transport
};

struct FalhaTransporte {
    TipoFalhaTransporte tipo = TipoFalhaTransporte::Nenhuma;
    int codigoInterno = 0;  // libcurl's code
    int codigoHttp = 0;
    // The service was not reached or stopped answering: a document sent may or may not have
    // arrived. False for a settings fault of this workstation or an answer to mend.
    bool semContato = false;
};

FalhaTransporte LerFalhaTransporte(const std::string& mensagem);

// The operator's text of a kind (the HTTP status or the internal code named where it helps).
std::string TextoFalhaTransporte(const FalhaTransporte& falha);

// What an operator reads of a failed fiscal operation's message: for a transport failure its
// kind's text, the message itself logged; any other message unchanged.
std::string MensagemParaOperador(const std::string& mensagem);

}  // namespace vantre
