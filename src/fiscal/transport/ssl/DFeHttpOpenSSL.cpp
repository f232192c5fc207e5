/*
 * Performs one HTTPS request with libcurl, using the client certificate held in memory. Execute
 * settles the TLS version and the certificate, refuses addresses that are not HTTPS, fills a fresh
 * curl handle from the request fields and runs it. Callbacks append the body and the header lines
 * to the response fields while the transfer runs and watch the abort flag. The outcome is left in
 * HTTPResultCode, InternalErrorCode and the error text for the caller to read.
 */
#include "fiscal/transport/ssl/DFeHttpOpenSSL.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeOpenSSL.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/OpenSSLCertificado.h"

namespace vantre {

namespace {

// curl_global_init must run once per process before other use, and instances may be created from
// several threads.
void InicializarCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets Execute tell a transfer cut by the size limit from other write errors.
struct DestinoCorpo {
    std::string* corpo;
    size_t limite;  // 0: none
    bool excedeu = false;
};

size_t GravaCorpo(char* p, size_t size, size_t n, void* ud) {
    auto* d = static_cast<DestinoCorpo*>(ud);
    // The block that would cross the limit is refused whole: with a limit of 1000 and 900 bytes
    // stored, a block of 200 ends the transfer and 900 bytes remain.
    if (d->limite > 0 && d->corpo->size() + size * n > d->limite) {
        d->excedeu = true;
        return 0;  // ends the transfer (CURLE_WRITE_ERROR)
    }
    d->corpo->append(p, size * n);
    return size * n;
}

size_t GravaCabecalho(char* p, size_t size, size_t n, void* ud) {
    std::string linha = Trim(std::string_view(p, size * n));
    // The blank line that closes the headers is dropped, yet the full size is still returned,
    // because another count would make libcurl abort.
    if (!linha.empty()) static_cast<std::vector<std::string>*>(ud)->push_back(linha);
    return size * n;
}

// Called by libcurl during the transfer; a nonzero result cancels it. The flag is atomic because
// Abortar may come from another thread.
int Progresso(void* ud, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(ud)->load() ? 1 : 0;
}

CURLcode ConfiguraContexto(CURL*, void* sslctx, void* ud) {
    auto* cert = static_cast<TCertificadoOpenSSL*>(ud);
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    // The certificate goes in before the key, so that a key that does not belong to it is refused
    // here.
    if (SSL_CTX_use_certificate(ctx, cert->Cert) != 1 || SSL_CTX_use_PrivateKey(ctx, cert->Chave) != 1)
        return CURLE_SSL_CERTPROBLEM;
    // The intermediate certificates are sent along so that the server can build the path to its
    // root. The add1 form takes its own reference, and cert keeps its own.
    if (cert->Cadeia)
        for (int i = 0; i < sk_X509_num(cert->Cadeia); ++i) SSL_CTX_add1_chain_cert(ctx, sk_X509_value(cert->Cadeia, i));
    return CURLE_OK;
}

// Frees the handle and the header list on every way out of Execute. libcurl does not copy the
// list, so it has to live until the transfer ends.
struct CurlHandle {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    ~CurlHandle() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(h);
    }
};

}  // namespace

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& ssl) : TDFeSSLHttpClass(ssl) { InicializarCurl(); }

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpOpenSSL::NovaInstancia() const {
    return std::make_unique<TDFeHttpOpenSSL>(FpDFeSSL);
}

void TDFeHttpOpenSSL::Execute() {
    PrepararConexao();
    lastError_.clear();
    abortar_ = false;

    long versao = 0;
    switch (FpDFeSSL.SSLType) {
        case TSSLType::LT_TLSv1_3: versao = CURL_SSLVERSION_TLSv1_3; break;
        case TSSLType::LT_SSHv2:
            InternalErrorCode = CURLE_UNSUPPORTED_PROTOCOL;
            lastError_ = "O protocolo SSHv2 não serve para HTTPS: use TLS 1.2 ou mais novo (LT_TLSv1_2, LT_TLSv1_3 ou LT_all)";
            return;
        default: versao = CURL_SSLVERSION_TLSv1_2; break;  // older protocols are never offered
    }

    // What the request needs of the certificate is taken now, so a request on another thread keeps
    // using it even when the facade unloads its certificate meanwhile.
    std::shared_ptr<TCertificadoOpenSSL> cert;
    if (FpDFeSSL.UseCertificateHTTP) {
        // An OpenSSL crypt back end lends the certificate it has loaded. Otherwise, or when that
        // one has no key, the PFX bytes are parsed again.
        if (auto* openssl = dynamic_cast<TDFeOpenSSL*>(&FpDFeSSL.SSLCryptClass())) cert = openssl->Certificado();
        if ((!cert || !cert->Chave) && !FpDFeSSL.SSLCryptClass().CertPFXData().empty())
            cert = LerPKCS12(FpDFeSSL.SSLCryptClass().CertPFXData(), FpDFeSSL.Senha());
        // A certificate without its key cannot identify the client, so the request then goes out
        // without one.
        if (cert && !cert->Chave) cert.reset();
    }

    // The bearer token, the client's credentials and the signed documents travel over TLS only.
    if (!EnderecoHttps(URL)) {
        InternalErrorCode = CURLE_UNSUPPORTED_PROTOCOL;
        lastError_ = "O endereço \"" + URL + "\" não usa HTTPS e não foi chamado: o sistema só se comunica por HTTPS. "
                     "Corrija-o em " + ConfiguracaoURL + ".";
        return;
    }

    CurlHandle c;
    if (!c.h) {
        InternalErrorCode = CURLE_FAILED_INIT;
        lastError_ = "Não foi possível iniciar a biblioteca HTTP";
        return;
    }
    char erro[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c.h, CURLOPT_URL, URL.c_str());
    // Keeps libcurl from using signals for timeouts, which is unsafe in a program with several
    // threads.
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // A redirect is not followed; its 3xx status is handed back as the result.
    curl_easy_setopt(c.h, CURLOPT_FOLLOWLOCATION, 0L);
    if (Method == "POST") {
        curl_easy_setopt(c.h, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so DataReq must not change until the transfer ends. The
        // explicit size allows zero bytes in the body.
        curl_easy_setopt(c.h, CURLOPT_POSTFIELDS, DataReq.data());
        curl_easy_setopt(c.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(DataReq.size()));
    } else if (Method == "GET") {
        curl_easy_setopt(c.h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c.h, CURLOPT_CUSTOMREQUEST, Method.c_str());
        if (!DataReq.empty()) {
            curl_easy_setopt(c.h, CURLOPT_POSTFIELDS, DataReq.data());
            curl_easy_setopt(c.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(DataReq.size()));
        }
    }
    if (!MimeType.empty()) c.headers = curl_slist_append(c.headers, ("Content-Type: " + MimeType).c_str());
    if (!SoapAction.empty()) c.headers = curl_slist_append(c.headers, ("SOAPAction: \"" + SoapAction + "\"").c_str());
    for (const auto& h : HeaderReq) c.headers = curl_slist_append(c.headers, h.c_str());
    // An empty Expect removes the header libcurl may add to larger bodies, which would make it
    // wait for a 100 answer before sending.
    c.headers = curl_slist_append(c.headers, "Expect:");
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);

    const long timeout = long(TimeOutEmUso());
    // Zero or less leaves libcurl's own limits in force.
    if (timeout > 0) {
        curl_easy_setopt(c.h, CURLOPT_TIMEOUT_MS, timeout);
        curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    }

    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The chosen version is the floor and the other half sets the ceiling: LT_TLSv1_2 allows 1.2
    // up to the newest the library offers.
    curl_easy_setopt(c.h, CURLOPT_SSLVERSION, versao | CURL_SSLVERSION_MAX_DEFAULT);
    if (!FpDFeSSL.ArquivoCertificadosCA.empty()) curl_easy_setopt(c.h, CURLOPT_CAINFO, FpDFeSSL.ArquivoCertificadosCA.c_str());
    curl_easy_setopt(c.h, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    if (cert) {
        curl_easy_setopt(c.h, CURLOPT_SSL_CTX_FUNCTION, ConfiguraContexto);
        curl_easy_setopt(c.h, CURLOPT_SSL_CTX_DATA, cert.get());
    }

    if (!FpDFeSSL.ProxyHost.empty()) {
        curl_easy_setopt(c.h, CURLOPT_PROXY, FpDFeSSL.ProxyHost.c_str());
        if (!FpDFeSSL.ProxyPort.empty()) {
            const std::string& porta = FpDFeSSL.ProxyPort;
            // Five digits at most keep stol from overflowing, and the test order keeps it from
            // seeing letters: "80a" stops at numero, "70000" at the range.
            const bool numero = porta.size() <= 5 && porta.find_first_not_of("0123456789") == std::string::npos;
            if (!numero || std::stol(porta) < 1 || std::stol(porta) > 65535) {
                InternalErrorCode = CURLE_URL_MALFORMAT;
                lastError_ = "Porta do proxy inválida: \"" + porta + "\"";
                return;
            }
            curl_easy_setopt(c.h, CURLOPT_PROXYPORT, std::stol(porta));
        }
        if (!FpDFeSSL.ProxyUser.empty()) {
            curl_easy_setopt(c.h, CURLOPT_PROXYUSERNAME, FpDFeSSL.ProxyUser.c_str());
            curl_easy_setopt(c.h, CURLOPT_PROXYPASSWORD, FpDFeSSL.ProxyPass.c_str());
        }
    }

    // Other values leave the HTTP version to libcurl.
    if (VersaoHTTP == 10) curl_easy_setopt(c.h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    if (VersaoHTTP == 11) curl_easy_setopt(c.h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    if (!UserAgent.empty()) curl_easy_setopt(c.h, CURLOPT_USERAGENT, UserAgent.c_str());

    DestinoCorpo destino{&DataResp, LimiteResposta};
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, GravaCorpo);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &destino);
    curl_easy_setopt(c.h, CURLOPT_HEADERFUNCTION, GravaCabecalho);
    curl_easy_setopt(c.h, CURLOPT_HEADERDATA, &HeaderResp);
    curl_easy_setopt(c.h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c.h, CURLOPT_XFERINFOFUNCTION, Progresso);
    curl_easy_setopt(c.h, CURLOPT_XFERINFODATA, &abortar_);

    const CURLcode rc = curl_easy_perform(c.h);
    long status = 0;
    curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &status);
    HTTPResultCode = int(status);
    InternalErrorCode = int(rc);
    // The buffer holds the details of this failure; the general text serves when libcurl wrote
    // none.
    if (rc != CURLE_OK) lastError_ = erro[0] ? erro : curl_easy_strerror(rc);
    // Replaces libcurl's message, which would speak only of a failed write.
    if (destino.excedeu)
        lastError_ = "A resposta do servidor excede o tamanho máximo de " + std::to_string(LimiteResposta) + " bytes";
}

}  // namespace vantre
