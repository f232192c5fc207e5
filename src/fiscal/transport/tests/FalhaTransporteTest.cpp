// The kinds of a transport failure as the HTTPS layer raises them, the operator's Portuguese text of
// each, and the library's words kept for the log only.

#include <gtest/gtest.h>

#include "fiscal/transport/tests/AutoridadeTeste.h"

#include "base/LogPrograma.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "support/HttpsTestServer.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre {
namespace {

using T = TipoFalhaTransporte;

using test::FalhaDoTransporte;

TEST(FalhaTransporte, EachFailureHasItsKindAndAPortugueseTextWithoutTheLibrarysWords) {
    // Each row is a raw message with the reading expected of it. FalhaDoTransporte takes the
    // internal code, the HTTP status and the library's words, so rows with code 0 are classified
    // by status and the others by code.
    const struct {
        std::string mensagem;
        T tipo;
        // The kind does not settle this flag: codes 60 and 58 are both CertificadoRecusado, yet
        // the chain problem gives true and the private key problem false. HTTP 403 shares that
        // kind too and gives false.
        bool semContato;
        // The wording can differ within one kind: codes 7 and 56 are both SemResposta, but one
        // text says "não respondeu" and the other "interrompida".
        const char* trecho;  // of the operator's text
    } casos[] = {
        {FalhaDoTransporte(7, 0, "Failed to connect to 127.0.0.1 port 1: Connection refused"), T::SemResposta, true,
         "não respondeu"},
        {FalhaDoTransporte(52, 0, "Empty reply from server"), T::SemResposta, true, "não respondeu"},
        {FalhaDoTransporte(56, 0, "Recv failure: Connection reset by peer"), T::SemResposta, true, "interrompida"},
        {FalhaDoTransporte(6, 0, "Could not resolve host: nfce.sefaz.xx.gov.br"), T::NomeNaoEncontrado, true,
         "não foi encontrado"},
        {FalhaDoTransporte(5, 0, "Could not resolve proxy: proxy.local"), T::NomeNaoEncontrado, true, "DNS"},
        {FalhaDoTransporte(28, 0, "Operation timed out after 3000 milliseconds"), T::TempoEsgotado, true, "tempo de espera"},
        {"Timeout - Não foi possível obter a resposta do servidor", T::TempoEsgotado, true, "tempo de espera"},
        {FalhaDoTransporte(60, 0, "SSL certificate problem: unable to get local issuer certificate"),
         T::CertificadoRecusado, true, "recusou o certificado"},
        {FalhaDoTransporte(58, 0, "unable to set private key file"), T::CertificadoRecusado, false, "certificado digital"},
        {FalhaDoTransporte(0, 403, "Forbidden"), T::CertificadoRecusado, false, "recusou o certificado"},
        {FalhaDoTransporte(0, 503, "Service Unavailable"), T::ServicoIndisponivel, true, "erro HTTP 503"},
        {"Erro na thread de envio: " + FalhaDoTransporte(0, 500, "<soap:Fault/>"), T::ServicoIndisponivel, true,
         "indisponível"},
        {FalhaDoTransporte(0, 404, "Not Found"), T::Outra, false, "erro HTTP 404"},
        {FalhaDoTransporte(3, 0, "URL using bad/illegal format"), T::Outra, false, "código 3"},
        // Not the transport's: passed as they are.
        {"Rejeição: Duplicidade de NF-e", T::Nenhuma, false, "Rejeição: Duplicidade de NF-e"},
        {"Rejeição: Erro interno do servidor", T::Nenhuma, false, "Rejeição: Erro interno do servidor"},
        {"", T::Nenhuma, false, ""},
    };
    // Must exist before the loop, because MensagemParaOperador writes the log as it runs and the
    // log file is read back from this folder afterwards.
    test::TempFolder pasta;
    for (const auto& c : casos) {
        const FalhaTransporte f = LerFalhaTransporte(c.mensagem);
        EXPECT_EQ(f.tipo, c.tipo) << c.mensagem;
        EXPECT_EQ(f.semContato, c.semContato) << c.mensagem;
        const std::string texto = MensagemParaOperador(c.mensagem);
        EXPECT_NE(texto.find(c.trecho), std::string::npos) << texto;
        // A message that is not the transport's must come back unchanged, so the check for
        // forbidden words does not apply to it.
        if (c.tipo == T::Nenhuma) {
            EXPECT_EQ(texto, c.mensagem);
            continue;
        }
        // The search is case-sensitive: "erro HTTP 503" is allowed in the operator's text, while
        // the raw "Erro Interno" label is not.
        for (const char* palavra : {"Erro Interno", "URL", "https://", "Connection", "resolve", "Forbidden"})
            EXPECT_EQ(texto.find(palavra), std::string::npos) << palavra << " in " << texto;
    }
    // The library's words and the URL went to the log, one line per failure.
    const std::string log = pasta.Read(ArquivoLogPrograma().substr(pasta.Path().size() + 1));
    // The message's line breaks become " | " and its empty line disappears, which keeps a failure
    // on one log line. The URL is the one FalhaDoTransporte puts in, so its host differs from the
    // host in the library's words.
    EXPECT_NE(log.find("SEFAZ: Erro Interno: 6 | Erro HTTP: 0 | URL: https://nfce.sefaz.sp.gov.br/ws/"
                       "NFeAutorizacao4.asmx | Could not resolve host: nfce.sefaz.xx.gov.br"),
              std::string::npos)
        << log;
    // The rejections in the table have kind Nenhuma and must leave no trace in the log.
    EXPECT_EQ(log.find("Duplicidade"), std::string::npos);
}

// The real transport's failures read as the kinds the operator is told.
TEST(FalhaTransporte, TheTransportsOwnFailuresReadAsTheirKinds) {
    test::TempFolder pasta;
    const test::TestPkcs12 cert = test::TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl.SetDadosPFX(cert.Aes);
    ssl.SetSenha(cert.Senha);
    ssl.ArquivoCertificadosCA = test::TestPki::Instance().CaPemFile();
    ssl.TimeOut = 3000;
    // Sends to the address and classifies whatever is raised. If nothing is raised it returns a
    // default FalhaTransporte, leaving the kind comparison at the call to judge it.
    auto falha = [&](const std::string& url) {
        std::string envelope = "<soap12:Envelope/>";
        try {
            ssl.Enviar(envelope, url, "");
        } catch (const DOVAzIRaRezavodad& e) {
            return LerFalhaTransporte(e.Message());
        }
        return FalhaTransporte{};
    };
    std::string fechado;
    {
        // The server lives only inside this block. Its address is kept, so the send below goes to
        // a port where nothing listens any more.
        test::HttpsTestServer servidor;
        fechado = servidor.Url("/ws");
    }
    EXPECT_EQ(falha(fechado).tipo, T::SemResposta);
    // This server's certificate is not vouched for by the CA file set above, so the handshake
    // fails and no HTTP status exists; the kind has to come from the internal code.
    test::HttpsTestServer naoConfiavel(false);
    EXPECT_EQ(falha(naoConfiavel.Url("/ws")).tipo, T::CertificadoRecusado);
    test::HttpsTestServer fora;
    // Here the TLS exchange and the request both succeed, so the kind comes from the status alone.
    fora.Answer({503, "fora do ar"});
    EXPECT_EQ(falha(fora.Url("/ws")).tipo, T::ServicoIndisponivel);
}

}  // namespace
}  // namespace vantre
