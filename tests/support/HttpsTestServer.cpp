/*
 * Runs two loopback TLS servers that record what a client sends and give back prepared answers.
 * The first is built on httplib: its handler runs on the library's threads, stores the parsed
 * request, picks an answer under a mutex and can delay it or cut it short. The second speaks
 * through OpenSSL directly on one thread of its own and keeps the undecoded text of each request.
 * Both take their certificates from the test PKI, bind before their thread starts so that the port
 * is known to the caller, and join that thread before freeing what it uses.
 */
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "HttpsTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "TestPki.h"

namespace vantre::test {

namespace {

// The caller owns the result and frees it. A file that cannot be opened throws; one that opens but
// does not parse gives null.
X509* ReadCert(const std::string& file) {
    FILE* f = fopen(file.c_str(), "r");
    if (!f) throw std::runtime_error("HttpsTestServer: " + file);
    X509* x = PEM_read_X509(f, nullptr, nullptr, nullptr);
    fclose(f);
    return x;
}

EVP_PKEY* ReadKey(const std::string& file) {
    FILE* f = fopen(file.c_str(), "r");
    if (!f) throw std::runtime_error("HttpsTestServer: " + file);
    EVP_PKEY* k = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    fclose(f);
    return k;
}

std::string Subject(const SSL* ssl) {
    if (!ssl) return "";
    // This call adds a reference to the certificate, hence the X509_free below. Without a client
    // certificate it gives null and the subject stays empty.
    X509* peer = SSL_get1_peer_certificate(ssl);
    if (!peer) return "";
    BIO* b = BIO_new(BIO_s_mem());
    // RFC 2253 form with two changes: bytes above 127 are left unescaped, so accented names stay
    // readable, and the parts are joined by ", " instead of ",".
    X509_NAME_print_ex(b, X509_get_subject_name(peer), 0,
                       (XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB & ~XN_FLAG_SEP_MASK) | XN_FLAG_SEP_CPLUS_SPC);
    char* p = nullptr;
    long n = BIO_get_mem_data(b, &p);
    // p points into the BIO's own memory, so the text is copied before BIO_free.
    std::string s(p, size_t(n));
    BIO_free(b);
    X509_free(peer);
    return s;
}

}  // namespace

// The map's keys compare by case, so a lookup by key would miss "content-type" when asked for
// "Content-Type"; the scan ignores case as HTTP does.
std::string HttpsRequest::Header(const std::string& name) const {
    for (const auto& [k, v] : Headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return "";
}

HttpsTestServer::HttpsTestServer(bool trusted, bool requireClientCertificate)
    : trusted_(trusted), requireClientCertificate_(requireClientCertificate) {
    Listen(0);
}

// Builds a whole new server each time, for the constructor with port 0 and for Resume with the
// port kept. The recorded requests and the answers live in this object and not in server_, which
// is why they outlast a stop.
void HttpsTestServer::Listen(int port) {
    const bool trusted = trusted_, requireClientCertificate = requireClientCertificate_;
    TestPki& pki = TestPki::Instance();
    X509* cert = ReadCert(trusted ? pki.ServerCertPemFile() : pki.UntrustedServerCertPemFile());
    EVP_PKEY* key = ReadKey(trusted ? pki.ServerKeyPemFile() : pki.UntrustedServerKeyPemFile());
    // A null store means that no client certificate is asked for.
    X509_STORE* store = nullptr;
    if (requireClientCertificate) {
        store = X509_STORE_new();
        X509* ca = ReadCert(pki.CaPemFile());
        X509_STORE_add_cert(store, ca);
        X509_free(ca);
    }
    server_ = std::make_unique<httplib::SSLServer>(cert, key, store);  // takes the store
    // The server's TLS context holds references of its own to both, so ours are dropped here.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!server_->is_valid()) throw std::runtime_error("HttpsTestServer: TLS set-up failed");

    // May run on several library threads at once, so shared members are touched only under a lock;
    // answer and r are local to the call.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        HttpsAnswer answer;
        HttpsRequest r;
        r.Method = req.method;
        r.Path = req.path;
        r.Target = req.target;
        r.Version = req.version;
        for (const auto& h : req.headers) r.Headers.emplace(h.first, h.second);
        r.Body = req.body;
        r.ClientSubject = Subject(req.ssl);
        HttpsHandler handler;
        {
            std::lock_guard<std::mutex> l(mutex_);
            // Recorded before anything is answered: a client that has its answer will find its
            // request in Requests().
            requests_.push_back(r);
            // Looked up by the decoded path without the query, so "/a?x=1" finds the answer set
            // for "/a".
            auto it = byPath_.find(req.path);
            answer = it != byPath_.end() ? it->second : default_;
            // Copied so that it can be called after mutex_ is released; a handler may then call
            // Requests() or Answer() without deadlock.
            handler = handler_;
        }
        if (handler) {
            // A second mutex keeps handler calls one at a time while recording goes on under the
            // first.
            std::lock_guard<std::mutex> l(handlerMutex_);
            answer = handler(r);
        }
        // Slept with no lock held, so a slow answer does not hold up requests on other threads.
        if (answer.DelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.DelayMs));
        res.status = answer.Status;
        for (const auto& [nome, valor] : answer.Headers) res.set_header(nome, valor);
        // The default CutAfter is the largest size_t, which no body size exceeds, so an answer is
        // whole unless a cut was asked for.
        if (answer.CutAfter < answer.Body.size()) {
            // The provider runs after this handler has returned and `answer` is gone; the shared
            // pointer keeps the body alive until then.
            auto body = std::make_shared<std::string>(answer.Body);
            const size_t cut = answer.CutAfter;
            res.set_content_provider(body->size(), answer.ContentType.c_str(),
                                     [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                         // With a body of 100 bytes and a cut at 40, the first
                                         // call has offset 0 and writes 40 bytes; the next has
                                         // offset 40 and gives up, 60 bytes short of the announced
                                         // 100.
                                         if (offset < cut) {
                                             sink.write(body->data() + offset, cut - offset);
                                             return true;
                                         }
                                         return false;  // closes the connection short of the length
                                     });
        } else {
            res.set_content(answer.Body, answer.ContentType.c_str());
        }
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    // One request per connection: the client has to connect anew for each.
    server_->set_keep_alive_max_count(1);

    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else if (server_->bind_to_port("127.0.0.1", port)) {
        port_ = port;
    } else {
        port_ = -1;
    }
    if (port_ <= 0) throw std::runtime_error("HttpsTestServer: bind failed");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits up to 1 s (200 times 5 ms) for the accept loop to run, so that a caller can normally
    // connect, or call Stop, at once.
    for (int i = 0; i < 200 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Copes with both states: running, with server_ set, or stopped, with only the held socket left.
HttpsTestServer::~HttpsTestServer() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    if (held_ >= 0) close(held_);
}

void HttpsTestServer::Stop() {
    if (!server_) return;
    server_->stop();
    // The thread works through server_, so it has to end before the reset; the reset in turn comes
    // before the port is bound again below.
    if (thread_.joinable()) thread_.join();
    server_.reset();
    // Bound and not listening: the kernel refuses every connection to the port.
    held_ = socket(AF_INET, SOCK_STREAM, 0);
    const int sim = 1;
    if (held_ >= 0) setsockopt(held_, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);  // the closed connections' TIME_WAIT
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (held_ < 0 || bind(held_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("HttpsTestServer: the port could not be held");
}

void HttpsTestServer::Resume() {
    if (server_) return;
    // The holding socket gives up the port before Listen binds it, and -1 keeps the destructor
    // from closing a descriptor number that may since belong to something else.
    close(held_);
    held_ = -1;
    Listen(port_);
}

std::string HttpsTestServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

const std::string& HttpsTestServer::CaPemFile() const { return TestPki::Instance().CaPemFile(); }

// An answer set for a path wins over the default one, and setting it again replaces it. Neither is
// used while a handler is set.
void HttpsTestServer::Answer(HttpsAnswer answer, const std::string& path) {
    std::lock_guard<std::mutex> l(mutex_);
    if (path.empty())
        default_ = std::move(answer);
    else
        byPath_[path] = std::move(answer);
}

// An empty handler brings the canned answers back, as the request code tests it before the call.
void HttpsTestServer::Handle(HttpsHandler handler) {
    std::lock_guard<std::mutex> l(mutex_);
    handler_ = std::move(handler);
}

std::vector<HttpsRequest> HttpsTestServer::Requests() const {
    std::lock_guard<std::mutex> l(mutex_);
    return requests_;
}

// --- the raw recorder ---------------------------------------------------------------------------

HttpsRawServer::HttpsRawServer(std::string answer) : answer_(std::move(answer)) {
    TestPki& pki = TestPki::Instance();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_file(ctx, pki.ServerCertPemFile().c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, pki.ServerKeyPemFile().c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("HttpsRawServer: TLS set-up failed");
    ctx_ = ctx;
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // sin_port is still zero, so the kernel picks a free port; getsockname then writes the chosen
    // one back into `a`.
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("HttpsRawServer: bind failed");
    port_ = ntohs(a.sin_port);
    // Started last, since Serve reads the socket and the TLS context without a lock.
    thread_ = std::thread([this] { Serve(); });
}

HttpsRawServer::~HttpsRawServer() {
    {
        std::lock_guard<std::mutex> l(mutex_);
        stop_ = true;
    }
    // Serve sees stop_ between connections, within about 50 ms when idle. Only after the join may
    // the socket and the context go.
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string HttpsRawServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HttpsRawServer::Requests() const {
    std::lock_guard<std::mutex> l(mutex_);
    return requests_;
}

// Handles one connection at a time, from handshake to close. A failed handshake leaves no record
// and the loop goes on.
void HttpsRawServer::Serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (stop_) return;
        }
        pollfd p{listen_, POLLIN, 0};
        // The 50 ms limit brings the loop back to check stop_; a plain accept would block until a
        // client came.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        timeval espera{5, 0};
        // A client that stalls makes a read fail after 5 s instead of holding the thread, and with
        // it the destructor's join, for ever.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            // The head, then as many body bytes as its Content-Length announces (at most 1 MB).
            std::string pedido;
            char buf[4096];
            size_t fimCabecalho = std::string::npos, total = std::string::npos;
            while (pedido.size() < (1u << 20) && (total == std::string::npos || pedido.size() < total)) {
                const int lidos = SSL_read(ssl, buf, sizeof buf);
                if (lidos <= 0) break;
                pedido.append(buf, size_t(lidos));
                // The blank line may arrive split over two reads, so the search covers all the
                // text so far and not just the last piece.
                if (fimCabecalho == std::string::npos && (fimCabecalho = pedido.find("\r\n\r\n")) != std::string::npos) {
                    size_t corpo = 0;
                    for (size_t i = 0; i < fimCabecalho;) {
                        const size_t fim = pedido.find("\r\n", i);
                        const std::string linha = pedido.substr(i, fim - i);
                        if (strncasecmp(linha.c_str(), "content-length:", 15) == 0) corpo = std::stoul(linha.substr(15));
                        i = fim + 2;
                    }
                    // For "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n" the head ends at 34, so
                    // total is 34 + 4 + 5 = 43. Without the header corpo stays 0 and reading ends
                    // with the head.
                    total = fimCabecalho + 4 + corpo;
                }
            }
            {
                std::lock_guard<std::mutex> l(mutex_);
                // A request broken off by a timeout or a close is kept too, as far as it came.
                requests_.push_back(pedido);
            }
            SSL_write(ssl, answer_.data(), int(answer_.size()));
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ::close(fd);
    }
}

}  // namespace vantre::test
