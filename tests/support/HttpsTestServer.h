#pragma once
// A loopback HTTPS server for the web-service tests: TLS with the test PKI's server certificate
// (or an untrusted one), a client certificate required and checked against the test CA (or none
// asked for), every request recorded (method, path, HTTP version, headers, body, the client's
// subject), canned answers with an
// HTTP status, a content type and a delay, or the answer a request handler makes for each request;
// an answer may be cut part-way (the connection closed after some bytes of a longer body). Binds
// 127.0.0.1 on a free port. It can be stopped (every connection refused, the port kept) and started
// again on the same port, with what it recorded and the answers it was given.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace vantre::test {

struct HttpsRequest {
    std::string Method;
    std::string Path;    // decoded
    std::string Target;  // as the request line sent it ("%3A" stays)
    std::string Version;  // "HTTP/1.0", "HTTP/1.1"
    std::multimap<std::string, std::string> Headers;
    std::string Body;
    std::string ClientSubject;  // one line, "CN=..., O=..., C=..."
    std::string Header(const std::string& name) const;  // first value, "" when absent
};

struct HttpsAnswer {
    int Status = 200;
    std::string Body;
    std::string ContentType = "application/soap+xml; charset=utf-8";
    int DelayMs = 0;
    std::vector<std::pair<std::string, std::string>> Headers;  // more headers of the answer
    // When below the body's size: the length of the whole body is announced, this many bytes are
    // sent and the connection is closed.
    size_t CutAfter = size_t(-1);
};

// Makes the answer of one request (called on the server's thread, one request at a time).
using HttpsHandler = std::function<HttpsAnswer(const HttpsRequest&)>;

class HttpsTestServer {
public:
    // trusted: the certificate our test CA issued; otherwise one of an unknown authority.
    // requireClientCertificate: the TLS handshake fails without a client certificate of the test CA.
    explicit HttpsTestServer(bool trusted = true, bool requireClientCertificate = true);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const;  // https://127.0.0.1:<port><path>
    const std::string& CaPemFile() const;                   // what the client must trust

    // The answer of every later request (one answer per path when `path` is given).
    void Answer(HttpsAnswer answer, const std::string& path = "");
    // Every later request is answered by `handler` (the canned answers are then not used).
    void Handle(HttpsHandler handler);
    std::vector<HttpsRequest> Requests() const;

    // Stops listening: a connection is refused until Resume. The port stays held, so no other
    // server takes it in between.
    void Stop();
    void Resume();

private:
    void Listen(int port);  // a new TLS server on `port` (0: a free one)

    bool trusted_, requireClientCertificate_;
    int held_ = -1;  // the socket that holds the port while stopped
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    HttpsAnswer default_;
    std::map<std::string, HttpsAnswer> byPath_;
    HttpsHandler handler_;
    std::mutex handlerMutex_;
    std::vector<HttpsRequest> requests_;
};

// The bytes on the wire: a loopback TLS listener (the test CA's server certificate, no client
// certificate) that keeps each request exactly as it came (request line, header lines as written,
// body) and answers every one with the same bytes, closing the connection after it. For the
// checks that a parsed request cannot show: a header line's exact spelling, the order of lines.
class HttpsRawServer {
public:
    explicit HttpsRawServer(std::string answer);  // the whole HTTP answer, status line first
    ~HttpsRawServer();
    HttpsRawServer(const HttpsRawServer&) = delete;
    HttpsRawServer& operator=(const HttpsRawServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path = "") const;
    std::vector<std::string> Requests() const;

private:
    void Serve();
    std::string answer_;
    void* ctx_ = nullptr;  // SSL_CTX
    int listen_ = -1;
    int port_ = 0;
    bool stop_ = false;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace vantre::test
