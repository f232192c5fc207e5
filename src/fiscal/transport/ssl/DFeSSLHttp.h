#pragma once
// The HTTP back end of the SSL facade (one request at a time) and the send thread that lets a
// caller give up at a deadline while the request goes on.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantre {

class TDFeSSL;

// The setting the tax authority's addresses come from (the built-in table, or the file it names).
inline constexpr const char* kConfiguracaoURLServicos =
    "o arquivo de endereços dos serviços fiscais (IniServicos; a configuração EDNFCEARQUIVOSERVICOS da estação)";

// True for an address of the scheme https (in any case): the only one the back ends call.
bool EnderecoHttps(const std::string& url);

class TDFeSSLHttpClass {
public:
    explicit TDFeSSLHttpClass(TDFeSSL& ssl);
    virtual ~TDFeSSLHttpClass() = default;
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    virtual std::string ClassName() const { return "TDFeSSLHttpClass"; }
    // A new object of the same class for the same facade (the send thread's own back end).
    virtual std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const;

    virtual void PrepararConexao();
    virtual std::string LastErrorDesc() const { return ""; }
    // Performs Method on URL with DataReq; leaves DataResp, HeaderResp and both codes.
    virtual void Execute();
    // Makes an Execute running on another thread return soon.
    virtual void Abortar() {}

    void Clear();
    void HTTPMethod(const std::string& metodo, const std::string& url);
    // POST of the text (GET when it is empty); the answer body. DOVAzIRaRezavodad with the internal
    // and HTTP codes, the URL, the back end's error and the body when the request failed or, with
    // validarCodigo, when the status is outside 200..202.
    std::string Enviar(const std::string& conteudoXML, const std::string& url, const std::string& soapAction,
                       const std::string& mimeType, const std::string& authorizationHeader, bool validarCodigo);

    std::string DataResp;
    std::string DataReq;
    std::vector<std::string> HeaderReq;   // "Name: value"
    std::vector<std::string> HeaderResp;  // "Name: value"
    std::string URL;
    std::string Method;
    std::string MimeType;
    std::string SoapAction;
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;
    // Milliseconds this object waits for connecting, sending and receiving; 0 takes the facade's.
    int TimeOutProprio = 0;
    // The HTTP version of the request: 10 (HTTP/1.0), 11 (HTTP/1.1); 0 the back end's own choice.
    int VersaoHTTP = 0;
    // The User-Agent line's text; empty sends none.
    std::string UserAgent;
    // The largest answer body taken, in bytes; a longer one ends the request as failed. 0: no limit.
    size_t LimiteResposta = 0;
    // Where the address comes from, named when a back end refuses it (only HTTPS is ever called).
    std::string ConfiguracaoURL = kConfiguracaoURLServicos;

protected:
    int TimeOutEmUso() const;
    TDFeSSL& FpDFeSSL;
};

// The Windows HTTP libraries and Indy do not exist here: these back ends refuse to send.
class TDFeHttpWinHttp : public TDFeSSLHttpClass {
public:
    using TDFeSSLHttpClass::TDFeSSLHttpClass;
    std::string ClassName() const override { return "TDFeHttpWinHttp"; }
    std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const override;
    void Execute() override;
};

class TDFeHttpIndy : public TDFeSSLHttpClass {
public:
    using TDFeSSLHttpClass::TDFeSSLHttpClass;
    std::string ClassName() const override { return "TDFeHttpIndy"; }
    std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const override;
    void Execute() override;
};

// One request on its own thread, holding the facade's send lock for the whole request. The
// caller waits up to its deadline; an abandoned thread is aborted and finishes on its own (the
// facade keeps it until it has ended).
class TDFeSendThread {
public:
    TDFeSendThread(std::unique_ptr<TDFeSSLHttpClass> http, std::shared_ptr<std::mutex> travaEnvio,
                   const std::string& conteudoXML, const std::string& url, const std::string& soapAction,
                   const std::string& mimeType);
    ~TDFeSendThread();  // waits for the thread to end
    TDFeSendThread(const TDFeSendThread&) = delete;
    TDFeSendThread& operator=(const TDFeSendThread&) = delete;

    // Waits until Done or the deadline; Done.
    bool EsperarAte(std::chrono::steady_clock::time_point prazo);
    bool Done() const;
    bool Terminated() const;
    std::string Response() const;
    std::string ExceptMessage() const;
    void Abort();

private:
    void Execute();

    std::unique_ptr<TDFeSSLHttpClass> http_;
    std::shared_ptr<std::mutex> travaEnvio_;
    std::string conteudoXML_, url_, soapAction_, mimeType_;
    mutable std::mutex estado_;
    std::condition_variable fim_;
    std::string response_;
    std::string exceptMessage_;
    bool terminated_ = false;
    bool httpDone_ = true;
    bool abandonada_ = false;
    std::thread thread_;
};

}  // namespace vantre
