/*
 * Carries HTTP requests for the facade, either directly or on a worker thread. Enviar fills the
 * request fields, HTTPMethod sets method and address and calls the virtual Execute, and the
 * response fields then decide between returning the body and throwing. TDFeSendThread runs one
 * Enviar on its own HTTP object; a mutex shared between senders lets one request through at a
 * time, while a second mutex guards the state that waiting callers read.
 */
#include "fiscal/transport/ssl/DFeSSLHttp.h"

#include <cctype>
#include <cstdio>

#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"

namespace vantre {

bool EnderecoHttps(const std::string& url) {
    static constexpr char kHttps[] = "https://";
    if (url.size() <= sizeof kHttps - 1) return false;
    for (size_t i = 0; i < sizeof kHttps - 1; ++i)
        if (char(std::tolower(static_cast<unsigned char>(url[i]))) != kHttps[i]) return false;
    return true;
}

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& ssl) : FpDFeSSL(ssl) { Clear(); }

// Gives a fresh object on the same facade, with request and response fields of its own. A back end
// overrides it to get its own type instead of the base.
std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NovaInstancia() const {
    return std::make_unique<TDFeSSLHttpClass>(FpDFeSSL);
}

// Resets the response side only; the request fields were set just before Execute and must survive.
// Without it, a failed request could show the codes and body of the previous one.
void TDFeSSLHttpClass::PrepararConexao() {
    DataResp.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
}

// Sends nothing, so the result code stays 0: Enviar on the base class throws when validarCodigo is
// true and returns an empty text when it is false.
void TDFeSSLHttpClass::Execute() { PrepararConexao(); }

// A limit of this object wins when above zero; otherwise the facade's TimeOut applies, read at
// each call.
int TDFeSSLHttpClass::TimeOutEmUso() const { return TimeOutProprio > 0 ? TimeOutProprio : FpDFeSSL.TimeOut; }

void TDFeSSLHttpClass::Clear() {
    DataResp.clear();
    DataReq.clear();
    HeaderReq.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    URL.clear();
    Method.clear();
    SoapAction.clear();
    MimeType.clear();
}

void TDFeSSLHttpClass::HTTPMethod(const std::string& metodo, const std::string& url) {
    Method = metodo;
    URL = url;
    Execute();
}

// Empty content makes a GET, anything else a POST. With validarCodigo only 200 to 202 succeed;
// without it a 500 comes back as an ordinary body, but a nonzero InternalErrorCode still fails.
std::string TDFeSSLHttpClass::Enviar(const std::string& conteudoXML, const std::string& url,
                                     const std::string& soapAction, const std::string& mimeType,
                                     const std::string& authorizationHeader, bool validarCodigo) {
    DataReq.clear();
    std::string metodo = "GET";
    if (!conteudoXML.empty()) {
        metodo = "POST";
        DataReq = conteudoXML;
    }
    HeaderReq.clear();
    if (!authorizationHeader.empty()) HeaderReq.push_back("Authorization: " + authorizationHeader);
    SoapAction = soapAction;
    MimeType = mimeType;
    std::string result;
    bool falhou = false;
    std::string detalhe;
    try {
        HTTPMethod(metodo, url);
        result = DataResp;
        falhou = InternalErrorCode != 0 || (validarCodigo && (HTTPResultCode < 200 || HTTPResultCode > 202));
    } catch (const Exception& e) {
        falhou = true;
        detalhe = e.Message();
    }
    if (falhou) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Erro Interno: %d\r\nErro HTTP: %d\r\n", InternalErrorCode, HTTPResultCode);
        std::string erro = LastErrorDesc();
        if (!detalhe.empty()) erro = erro.empty() ? detalhe : erro + " " + detalhe;
        // The response body closes the message, so the server's own explanation reaches the
        // caller.
        throw DOVAzIRaRezavodad(buf + ("URL: " + url) + "\r\n" + erro + "\r\n" + DataResp);
    }
    return result;
}

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpWinHttp::NovaInstancia() const {
    return std::make_unique<TDFeHttpWinHttp>(FpDFeSSL);
}

void TDFeHttpWinHttp::Execute() {
    PrepararConexao();
    throw DOVAzIRaRezavodad("\"Execute\" não suportado em: " + ClassName());
}

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpIndy::NovaInstancia() const { return std::make_unique<TDFeHttpIndy>(FpDFeSSL); }

void TDFeHttpIndy::Execute() {
    PrepararConexao();
    throw DOVAzIRaRezavodad("\"Execute\" não suportado em: " + ClassName());
}

// --- send thread ---------------------------------------------------------------------------------

TDFeSendThread::TDFeSendThread(std::unique_ptr<TDFeSSLHttpClass> http, std::shared_ptr<std::mutex> travaEnvio,
                               const std::string& conteudoXML, const std::string& url,
                               const std::string& soapAction, const std::string& mimeType)
    : http_(std::move(http)), travaEnvio_(std::move(travaEnvio)), conteudoXML_(conteudoXML), url_(url),
      soapAction_(soapAction), mimeType_(mimeType) {
    // Checked before the thread starts, since a constructor that throws does not run the
    // destructor that would join it.
    if (!http_ || !travaEnvio_ || conteudoXML_.empty() || url_.empty())
        throw DOVAzIRaRezavodad("TDFeSendThread, parâmetros inválidos");
    thread_ = std::thread([this] { Execute(); });
}

// The join waits until the worker has left Enviar, because the worker uses this object's members;
// destroying a joinable std::thread would end the program.
TDFeSendThread::~TDFeSendThread() {
    Abort();
    if (thread_.joinable()) thread_.join();
}

void TDFeSendThread::Execute() {
    {
        // abandonada_ is not reset here: Abort may have run before the worker got this far, and
        // the request must still be skipped.
        std::lock_guard<std::mutex> l(estado_);
        httpDone_ = false;
        response_.clear();
        exceptMessage_.clear();
    }
    std::string resposta, erro;
    try {
        // Held for the whole send. estado_ is taken only briefly inside it, so Abort and the
        // getters do not block while a request is running.
        std::lock_guard<std::mutex> trava(*travaEnvio_);
        bool abandonada;
        {
            std::lock_guard<std::mutex> l(estado_);
            abandonada = abandonada_;
        }
        // A request abandoned while it waited for the lock is not sent any more.
        if (!abandonada) resposta = http_->Enviar(conteudoXML_, url_, soapAction_, mimeType_, "", true);
    } catch (const std::exception& e) {
        // An exception leaving the thread function would call std::terminate, so its text is kept
        // for ExceptMessage.
        erro = e.what();
    }
    std::lock_guard<std::mutex> l(estado_);
    response_ = resposta;
    exceptMessage_ = erro;
    httpDone_ = true;
    terminated_ = true;
    fim_.notify_all();
}

// Returns false only when the deadline passes first. The predicate covers a worker that finished
// before the wait began, and terminated_ ends the wait even when response and error are both
// empty.
bool TDFeSendThread::EsperarAte(std::chrono::steady_clock::time_point prazo) {
    std::unique_lock<std::mutex> l(estado_);
    fim_.wait_until(l, prazo, [this] { return terminated_ || !response_.empty() || !exceptMessage_.empty(); });
    return terminated_ || !response_.empty() || !exceptMessage_.empty();
}

bool TDFeSendThread::Done() const {
    std::lock_guard<std::mutex> l(estado_);
    return terminated_ || !response_.empty() || !exceptMessage_.empty();
}

bool TDFeSendThread::Terminated() const {
    std::lock_guard<std::mutex> l(estado_);
    return terminated_;
}

std::string TDFeSendThread::Response() const {
    std::lock_guard<std::mutex> l(estado_);
    return response_;
}

std::string TDFeSendThread::ExceptMessage() const {
    std::lock_guard<std::mutex> l(estado_);
    return exceptMessage_;
}

// Once the worker has finished, httpDone_ is true and the HTTP object is left alone. Abortar is
// called after estado_ is released, so a slow abort does not hold up the worker or the getters.
void TDFeSendThread::Abort() {
    bool abortarHttp = false;
    {
        std::lock_guard<std::mutex> l(estado_);
        abandonada_ = true;
        if (!httpDone_) {
            httpDone_ = true;
            abortarHttp = true;
        }
    }
    if (abortarHttp) http_->Abortar();
}

}  // namespace vantre
