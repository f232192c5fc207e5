#include "fiscal/emission/FalhaConexao.h"

#include <gtest/gtest.h>

namespace vantre {
namespace {

std::string Transporte(int interno, int http, const std::string& texto) {
    return "Erro Interno: " + std::to_string(interno) + "\r\nErro HTTP: " + std::to_string(http) +
           "\r\nURL: https://127.0.0.1:4443/nfce.sefaz.sp.gov.br/ws/NFeAutorizacao4.asmx\r\n" + texto + "\r\n";
}

TEST(FalhaConexao, TransportFailuresAndTheAuthoritysOutageTextsAreConnectionFailures) {
    const struct {
        std::string mensagem;
        bool falha;
    } casos[] = {
        {Transporte(7, 0, "Failed to connect to 127.0.0.1 port 1: Connection refused"), true},
        {Transporte(6, 0, "Could not resolve host: nfce.sefaz.xx.gov.br"), true},
        {Transporte(5, 0, "Could not resolve proxy: proxy.local"), true},
        {Transporte(28, 0, "Operation timed out after 3000 milliseconds"), true},
        {Transporte(35, 0, "OpenSSL SSL_connect: Connection reset by peer"), true},
        {Transporte(60, 0, "SSL certificate problem: unable to get local issuer certificate"), true},
        {Transporte(56, 0, "Recv failure: Connection reset by peer"), true},
        {Transporte(52, 0, "Empty reply from server"), true},
        {Transporte(18, 200, "transfer closed with 120 bytes remaining to read"), true},
        {Transporte(0, 500, "<soap:Fault/>"), true},
        {Transporte(0, 503, "Service Unavailable"), true},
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
        {Transporte(0, 404, "Not Found"), false},
        {Transporte(0, 403, "Forbidden"), false},
        {Transporte(58, 0, "unable to set private key file"), false},
        {Transporte(3, 0, "URL using bad/illegal format"), false},
        {"Rejeição: Duplicidade de NF-e [nRec:351000000000001]", false},
        {"Erro ao obter resposta do webservice.", false},
        {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(FalhaDeConexao(c.mensagem), c.falha) << c.mensagem;
}

}  // namespace
}  // namespace vantre
