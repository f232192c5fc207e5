// HTTPS sending against the loopback server: the client certificate, the server's certificate
// checked against the CA setting, HTTP errors and time-outs on the direct path and on the send
// thread, the protocol setting, and the certificate download with its file cache.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "support/HttpsTestServer.h"
#include "support/TcpPeer.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre {
namespace {

using Relogio = std::chrono::steady_clock;

// The function-local static builds the PKCS#12 once and every later call shares it. Aes and Legacy
// open with the same Senha, which is why the first test can swap containers without setting the
// password again. The digits after the colon in the name are the CNPJ that CertCNPJ returns in the
// download test.
const test::TestPkcs12& Empresa() {
    static const test::TestPkcs12 p = test::TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    return p;
}

// Puts the certificate in memory and makes the test CA the trust anchor. Tests change single
// settings after this call, because it assigns the CA file and TimeOut itself and would overwrite
// earlier values. timeOut is in milliseconds.
void Configura(TDFeSSL& ssl, int timeOut = 3000) {
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl.SetDadosPFX(Empresa().Aes);
    ssl.SetSenha(Empresa().Senha);
    ssl.ArquivoCertificadosCA = test::TestPki::Instance().CaPemFile();
    ssl.TimeOut = timeOut;
}

// Turns a raised failure into its message so that it can be compared as text. Only
// DOVAzIRaRezavodad is caught; an exception of another type escapes and fails the test. A call
// that succeeds gives the marker "(sem falha)", which no expected message equals.
std::string Falha(const std::function<void()>& f) {
    try {
        f();
    } catch (const DOVAzIRaRezavodad& e) {
        return e.Message();
    }
    return "(sem falha)";
}

// The sending tests pass a local, mutable copy, so the body the server received is compared with
// an untouched original.
const std::string kEnvelope = "<soap12:Envelope><soap12:Body><nfeDadosMsg>x</nfeDadosMsg></soap12:Body></soap12:Envelope>";

TEST(Envio, PostaComOCertificadoDoCliente) {
    test::HttpsTestServer servidor;
    servidor.Answer({200, "<retorno>ok</retorno>"});
    TDFeSSL ssl;
    Configura(ssl);
    std::string envelope = kEnvelope;
    // No content type is passed here, so the header check below pins the default,
    // application/soap+xml. The action is given bare and must arrive inside double quotes.
    EXPECT_EQ(ssl.Enviar(envelope, servidor.Url("/ws/NFeAutorizacao4.asmx"), "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4"),
              "<retorno>ok</retorno>");
    EXPECT_EQ(ssl.HTTPResultCode(), 200);
    const auto pedidos = servidor.Requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Method, "POST");
    EXPECT_EQ(pedidos[0].Path, "/ws/NFeAutorizacao4.asmx");
    EXPECT_EQ(pedidos[0].Body, kEnvelope);
    EXPECT_EQ(pedidos[0].Header("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_EQ(pedidos[0].Header("SOAPAction"), "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"");
    // The subject is what the server saw of the client's certificate, so it proves that the
    // certificate was really presented and not merely loaded.
    EXPECT_NE(pedidos[0].ClientSubject.find("CN=EMPRESA TESTE LTDA:11222333000181"), std::string::npos)
        << pedidos[0].ClientSubject;
    EXPECT_EQ(pedidos[0].Header("Authorization"), "");

    // The legacy PKCS#12 form serves as client certificate as well; 201 and 202 are success.
    ssl.SetDadosPFX(Empresa().Legacy);
    for (int status : {201, 202}) {
        servidor.Answer({status, "aceito"});
        // The fourth and fifth arguments are the content type and the whole Authorization value,
        // sent as given. The empty action must leave SOAPAction reading as "".
        EXPECT_EQ(ssl.Enviar(envelope, servidor.Url("/"), "", "text/xml", "Bearer abc"), "aceito");
    }
    EXPECT_EQ(servidor.Requests().back().Header("Content-Type"), "text/xml");
    EXPECT_EQ(servidor.Requests().back().Header("Authorization"), "Bearer abc");
    EXPECT_EQ(servidor.Requests().back().Header("SOAPAction"), "");
}

TEST(Envio, ServidorNaoConfiavelERecusado) {
    // With false the server presents a certificate that the configured test CA does not vouch for;
    // the default, used further down, presents one it does.
    test::HttpsTestServer servidor(false);
    servidor.Answer({200, "nunca"});
    TDFeSSL ssl;
    Configura(ssl);
    std::string envelope = kEnvelope;
    const std::string msg = Falha([&] { ssl.Enviar(envelope, servidor.Url("/"), ""); });
    // rfind(prefix, 0) == 0 is a "starts with" test: code, HTTP status and URL are fixed, while
    // the library's own words after them may vary. The HTTP status is 0 because no response was
    // ever received.
    EXPECT_EQ(msg.rfind("Erro Interno: 60\r\nErro HTTP: 0\r\nURL: " + servidor.Url("/") + "\r\n", 0), 0u) << msg;
    // Verification fails during the handshake, before the POST is written, so the envelope never
    // leaves the client.
    EXPECT_TRUE(servidor.Requests().empty());

    // The system's bundle does not know the test CA either.
    test::HttpsTestServer confiavel;
    ssl.ArquivoCertificadosCA.clear();
    EXPECT_NE(Falha([&] { ssl.Enviar(envelope, confiavel.Url("/"), ""); }), "(sem falha)");
    EXPECT_TRUE(confiavel.Requests().empty());
}

TEST(Envio, SemCertificadoDoClienteOServidorRecusa) {
    test::HttpsTestServer servidor;
    TDFeSSL ssl;
    Configura(ssl);
    // The certificate stays loaded but is not offered, which separates this case from one where no
    // certificate was configured.
    ssl.UseCertificateHTTP = false;
    std::string envelope = kEnvelope;
    // The code after the prefix is left open: under TLS 1.3 a client can finish its side of the
    // handshake before the server's refusal arrives, so the same refusal may surface at different
    // steps.
    EXPECT_EQ(Falha([&] { ssl.Enviar(envelope, servidor.Url("/"), ""); }).rfind("Erro Interno: ", 0), 0u);
    EXPECT_TRUE(servidor.Requests().empty());
}

// One way of sending. nome becomes the suffix of the test's name, so it may hold only letters,
// digits and underscores; porThread goes into TimeOutPorThread.
struct Caminho {
    const char* nome;
    bool porThread;
};

class EnvioComFalha : public ::testing::TestWithParam<Caminho> {};

TEST_P(EnvioComFalha, Http500) {
    test::HttpsTestServer servidor;
    servidor.Answer({500, "<soap:Fault>falhou</soap:Fault>"});
    TDFeSSL ssl;
    Configura(ssl);
    ssl.TimeOutPorThread = GetParam().porThread;
    std::string envelope = kEnvelope;
    // The internal code is 0 because the exchange itself worked; the status carries the error. The
    // server's body follows the URL after an empty line, unaltered.
    const std::string esperado = "Erro Interno: 0\r\nErro HTTP: 500\r\nURL: " + servidor.Url("/nfe") + "\r\n\r\n<soap:Fault>falhou</soap:Fault>";
    EXPECT_EQ(Falha([&] { ssl.Enviar(envelope, servidor.Url("/nfe"), ""); }),
              GetParam().porThread ? "Erro na thread de envio: " + esperado : esperado);
    if (!GetParam().porThread) {
        // The last argument, false, turns off raising on an HTTP error: the same answer comes back
        // as the return value and the status is read from HTTPResultCode.
        EXPECT_EQ(ssl.Enviar(envelope, servidor.Url("/nfe"), "", "", "", false), "<soap:Fault>falhou</soap:Fault>");
        EXPECT_EQ(ssl.HTTPResultCode(), 500);
    }
}

TEST_P(EnvioComFalha, TempoEsgotado) {
    test::HttpsTestServer servidor;
    // The answer is held back for 1800 ms against a time-out of 1000 ms. The second path has its
    // own immediate answer, so the later send does not depend on the slow one.
    servidor.Answer({200, "tarde demais", "text/xml", 1800}, "/lento");
    servidor.Answer({200, "rapido"}, "/rapido");
    TDFeSSL ssl;
    Configura(ssl, 1000);
    ssl.TimeOutPorThread = GetParam().porThread;
    std::string envelope = kEnvelope;
    const auto inicio = Relogio::now();
    const std::string msg = Falha([&] { ssl.Enviar(envelope, servidor.Url("/lento"), ""); });
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
    // The two paths report differently: the send thread gives one fixed sentence with neither code
    // nor URL, while the direct path gives the usual layout with code 28.
    if (GetParam().porThread)
        EXPECT_EQ(msg, "Timeout - Não foi possível obter a resposta do servidor");
    else
        EXPECT_EQ(msg.rfind("Erro Interno: 28\r\nErro HTTP: 0\r\nURL: " + servidor.Url("/lento") + "\r\n", 0), 0u) << msg;
    // The lower bound sits 50 ms under the time-out to allow for timer rounding; the upper one
    // sits 50 ms under the delayed answer, so passing it shows the call did not wait for that
    // answer.
    EXPECT_GE(ms, 950);
    EXPECT_LT(ms, 1750);  // the answer would have come at 1800 ms
    // The facade sends again at once (a new request waits for an abandoned one to let go).
    ssl.TimeOut = 4000;
    // On the thread path the abandoned request can live until the server answers at 1800 ms, some
    // 800 ms after the time-out, so the 4000 ms set above leaves room for that wait.
    EXPECT_EQ(ssl.Enviar(envelope, servidor.Url("/rapido"), ""), "rapido");
}

// Each TEST_P runs once per value, under names such as Caminhos/EnvioComFalha.Http500/direto.
INSTANTIATE_TEST_SUITE_P(Caminhos, EnvioComFalha,
                         ::testing::Values(Caminho{"direto", false}, Caminho{"porThread", true}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST(Envio, ThreadMandaSemAuthorization) {
    test::HttpsTestServer servidor;
    servidor.Answer({200, "ok"});
    TDFeSSL ssl;
    Configura(ssl);
    ssl.TimeOutPorThread = true;
    std::string envelope = kEnvelope;
    // The token that the direct path sends as given is dropped on the thread path, and the send
    // still succeeds.
    EXPECT_EQ(ssl.Enviar(envelope, servidor.Url("/"), "", "", "Bearer abc"), "ok");
    EXPECT_EQ(servidor.Requests().at(0).Header("Authorization"), "");
    std::string vazio;
    // An empty envelope is refused by the parameter check, and its message comes without the "Erro
    // na thread de envio: " prefix.
    EXPECT_EQ(Falha([&] { ssl.Enviar(vazio, servidor.Url("/"), ""); }), "TDFeSendThread, parâmetros inválidos");
}

TEST(Envio, Protocolos) {
    test::HttpsTestServer servidor;
    servidor.Answer({200, "ok"});
    TDFeSSL ssl;
    Configura(ssl);
    std::string envelope = kEnvelope;
    // One facade is reused while SSLType changes between sends, so a new value must take effect on
    // the next request and not only on a fresh object.
    for (TSSLType t : {TSSLType::LT_all, TSSLType::LT_TLSv1, TSSLType::LT_TLSv1_2, TSSLType::LT_TLSv1_3}) {
        ssl.SSLType = t;
        EXPECT_EQ(ssl.Enviar(envelope, servidor.Url("/"), ""), "ok") << int(t);
    }
    ssl.SSLType = TSSLType::LT_SSHv2;
    const std::string msg = Falha([&] { ssl.Enviar(envelope, servidor.Url("/"), ""); });
    EXPECT_NE(msg.find("O protocolo SSHv2 não serve para HTTPS"), std::string::npos) << msg;
    // Four requests are the four accepted protocols of the loop; the SSHv2 attempt added none.
    EXPECT_EQ(servidor.Requests().size(), 4u);
}

// Only HTTPS is ever called: an address of another scheme (or of none, which the library would take
// for HTTP) is refused before any connection, with the message naming where the address comes
// from; a plain listener on the address receives nothing. The scheme's case does not matter.
TEST(Envio, SoEnderecosHttpsSaoChamados) {
    test::TcpPeer ouvinte;
    const std::string hostPorta = "127.0.0.1:" + std::to_string(ouvinte.Port());
    TDFeSSL ssl;
    Configura(ssl);
    for (const std::string& url : {"http://" + hostPorta + "/ws/NFeAutorizacao4.asmx", "HTTP://" + hostPorta + "/",
                                   hostPorta + "/ws", "ftp://" + hostPorta + "/", "https:/" + hostPorta + "/",
                                   std::string("file:///etc/hostname"), std::string("https://")}) {
        SCOPED_TRACE(url);
        std::string envelope = kEnvelope;
        const std::string msg = Falha([&] { ssl.Enviar(envelope, url, ""); });
        EXPECT_NE(msg.find("não usa HTTPS e não foi chamado"), std::string::npos) << msg;
        EXPECT_NE(msg.find(kConfiguracaoURLServicos), std::string::npos) << msg;
    }
    // Another setting is named by the caller that gives the address.
    TDFeSSLHttpClass& http = ssl.SSLHttpClass();
    http.ConfiguracaoURL = "a configuração X";
    // Called directly, HTTPMethod does not raise: the refusal is read from LastErrorDesc and a
    // non-zero InternalErrorCode. ConfiguracaoURL, set just before, supplies the words that name
    // the setting.
    http.HTTPMethod("GET", "http://" + hostPorta + "/");
    EXPECT_NE(http.LastErrorDesc().find("Corrija-o em a configuração X."), std::string::npos) << http.LastErrorDesc();
    EXPECT_NE(http.InternalErrorCode, 0);
    // Checked after the loop and the direct GET, so it covers every refused address at once.
    EXPECT_EQ(ouvinte.Connections(), 0);
    EXPECT_EQ(ouvinte.Received(), "");

    test::HttpsTestServer servidor;
    servidor.Answer({200, "ok"});
    std::string url = servidor.Url("/");
    url.replace(0, 5, "HTTPS");
    std::string envelope = kEnvelope;
    EXPECT_EQ(ssl.Enviar(envelope, url, ""), "ok");
}

TEST(Envio, PortaDoProxyInvalida) {
    TDFeSSL ssl;
    Configura(ssl);
    ssl.ProxyHost = "127.0.0.1";
    // The letter sits after valid digits, so a conversion that stops at the first non-digit would
    // read 31 and go on; the whole text has to be numeric.
    ssl.ProxyPort = "31a8";
    std::string envelope = kEnvelope;
    const std::string msg = Falha([&] { ssl.Enviar(envelope, "https://127.0.0.1:1/", ""); });
    EXPECT_NE(msg.find("Porta do proxy inválida: \"31a8\""), std::string::npos) << msg;
}

TEST(Envio, BackEndsQueNaoExistemAqui) {
    TDFeSSL ssl;
    // Configura is not used: no certificate is set and UseCertificateHTTP is off, so the failure
    // that surfaces is the back end's own.
    ssl.SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
    ssl.UseCertificateHTTP = false;
    std::string envelope = kEnvelope;
    EXPECT_NE(Falha([&] { ssl.Enviar(envelope, "https://127.0.0.1:1/", ""); }).find("\"Execute\" não suportado em: TDFeHttpWinHttp"),
              std::string::npos);
}

TEST(CertificadoPorURL, BaixaGuardaEUsaOCache) {
    // The second argument lets clients connect without a certificate, which a download needs,
    // since the certificate is the very thing being fetched.
    test::HttpsTestServer servidor(true, false);
    servidor.Answer({200, Empresa().Aes, "application/x-pkcs12"}, "/cert.pfx");
    servidor.Answer({404, "não há"}, "/falta.pfx");
    test::TempFolder pasta(false);
    const std::string cache = pasta.File("certs/empresa.pfx");
    {
        TDFeSSL ssl;
        Configura(ssl);
        ssl.SetURLPFX(servidor.Url("/cert.pfx"));
        ssl.SetArquivoPFX(cache);
        // The CNPJ alone would not prove a download, because Configura already supplied the same
        // bytes in memory; the cache file and the request count do.
        EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
        EXPECT_TRUE(std::filesystem::exists(cache));
        ASSERT_EQ(servidor.Requests().size(), 1u);
        EXPECT_EQ(servidor.Requests()[0].ClientSubject, "");  // the download goes without the certificate
    }
    {
        // A new facade shares nothing in memory with the first, so only the file on disk can spare
        // the second request.
        TDFeSSL ssl;
        Configura(ssl);
        ssl.SetURLPFX(servidor.Url("/cert.pfx"));
        ssl.SetArquivoPFX(cache);
        EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
        EXPECT_EQ(servidor.Requests().size(), 1u);  // valid for more than 15 days: the cache serves
    }
    TDFeSSL ssl;
    Configura(ssl);
    ssl.SetURLPFX(servidor.Url("/falta.pfx"));
    // No ArquivoPFX is set here, so the file cached above plays no part and the 404 reaches the
    // caller.
    EXPECT_EQ(Falha([&] { ssl.CarregarCertificado(); }), "Http erro 404, baixando Certificado de " + servidor.Url("/falta.pfx"));
}

}  // namespace
}  // namespace vantre
