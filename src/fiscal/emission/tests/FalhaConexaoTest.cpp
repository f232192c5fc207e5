/*
 * Checks how an error message is sorted into a connection failure or an answer that has to be
 * dealt with, using the message text alone. Transport messages are built by the same helper the
 * transport tests use, from a transport code, an HTTP status and a detail text; the others are
 * literal strings. Each row is passed to FalhaDeConexao and compared with the expected flag.
 */
#include "fiscal/emission/FalhaConexao.h"

#include <gtest/gtest.h>

#include "fiscal/transport/tests/AutoridadeTeste.h"

namespace vantre {
namespace {

using test::FalhaDoTransporte;

TEST(FalhaConexao, TransportFailuresAndTheAuthoritysOutageTextsAreConnectionFailures) {
    // The pairs that look alike mark the boundary. Status 500 and 503 count as failures while 403
    // and 404 do not; code 60, an unverified server certificate, counts while code 58, a local key
    // file, does not. Code 18 counts in spite of its status 200, because the reply was cut short.
    // An empty message is no failure.
    const struct {
        std::string mensagem;
        bool falha;
    } casos[] = {
        {FalhaDoTransporte(7, 0, "Failed to connect to 127.0.0.1 port 1: Connection refused"), true},
        {FalhaDoTransporte(6, 0, "Could not resolve host: nfce.sefaz.xx.gov.br"), true},
        {FalhaDoTransporte(5, 0, "Could not resolve proxy: proxy.local"), true},
        {FalhaDoTransporte(28, 0, "Operation timed out after 3000 milliseconds"), true},
        {FalhaDoTransporte(35, 0, "OpenSSL SSL_connect: Connection reset by peer"), true},
        {FalhaDoTransporte(60, 0, "SSL certificate problem: unable to get local issuer certificate"), true},
        {FalhaDoTransporte(56, 0, "Recv failure: Connection reset by peer"), true},
        {FalhaDoTransporte(52, 0, "Empty reply from server"), true},
        {FalhaDoTransporte(18, 200, "transfer closed with 120 bytes remaining to read"), true},
        {FalhaDoTransporte(0, 500, "<soap:Fault/>"), true},
        {FalhaDoTransporte(0, 503, "Service Unavailable"), true},
        {"Timeout - Não foi possível obter a resposta do servidor", true},
        // The old Windows transport's codes and the authority's outage texts, as they come.
        {"Erro 12002 ao conectar", true},
        {"WinINet: 12029", true},
        {"Request timed out", true},
        {"Rejeicao: Erro nao catalogado", true},
        {"Servico Paralisado Momentaneamente", true},
        {"Rejeição: Erro interno do servidor", true},
        // The transport header alone is no outage: a 404, a refused client certificate, a local
        // settings fault are answers to mend, not documents to record as sent.
        {FalhaDoTransporte(0, 404, "Not Found"), false},
        {FalhaDoTransporte(0, 403, "Forbidden"), false},
        {FalhaDoTransporte(58, 0, "unable to set private key file"), false},
        {FalhaDoTransporte(3, 0, "URL using bad/illegal format"), false},
        {"Rejeição: Duplicidade de NF-e [nRec:351000000000001]", false},
        {"Erro ao obter resposta do webservice.", false},
        {"", false},
    };
    // The message is printed with a mismatch, since the rows have no other name, and EXPECT lets
    // the remaining rows run.
    for (const auto& c : casos) EXPECT_EQ(FalhaDeConexao(c.mensagem), c.falha) << c.mensagem;
}

}  // namespace
}  // namespace vantre
