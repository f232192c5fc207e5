/*
 * Runs a small SMTP server on the loopback address that keeps the mail a client hands it and the
 * commands it was sent. The constructor loads a certificate, binds a port and starts one thread;
 * that thread accepts connections and carries each dialogue to its end before taking the next. A
 * session goes from greeting through optional TLS and authentication to sender, recipients and
 * data. Finished messages and recorded lines are shared with the test's thread under one mutex,
 * and the readers return copies.
 */
#include "support/SmtpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/TestPki.h"

namespace vantre::test {

namespace {

constexpr int kTempoLimiteMs = 5000;  // per read: a stalled client ends its session

// Yields an empty string for text that does not decode. EVP_DecodeBlock counts padding as zero
// bytes, so one byte is dropped per trailing '=': "YWI=" decodes to 3 bytes and leaves the 2 of
// "ab".
std::string DecodificaBase64(const std::string& texto) {
    std::string saida(texto.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), int(texto.size()));
    if (n < 0) return {};
    saida.resize(size_t(n));
    size_t pad = 0;
    for (auto it = texto.rbegin(); it != texto.rend() && *it == '='; ++it) ++pad;
    saida.resize(saida.size() - std::min(pad, saida.size()));
    return saida;
}

// Takes what lies between the first '<' and the first '>', so parameters after the address are
// ignored. Both "<>" and a line without brackets give an empty string.
std::string Endereco(const std::string& linha) {
    const auto a = linha.find('<'), b = linha.find('>');
    return a == std::string::npos || b == std::string::npos || b < a ? std::string() : linha.substr(a + 1, b - a - 1);
}

// Only the line is upper-cased, so comando must be given in capitals; "auth plain" then matches
// "AUTH".
bool Comeca(const std::string& linha, const char* comando) {
    const size_t n = std::char_traits<char>::length(comando);
    if (linha.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(linha[i])) != comando[i]) return false;
    return true;
}

}  // namespace

// One connection, in clear text while ssl is null and over TLS afterwards. It owns the descriptor
// and the SSL object, and ends TLS before closing the socket.
struct SmtpTestServer::Sessao {
    int fd;
    SSL* ssl = nullptr;
    std::string buffer;

    ~Sessao() {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        ::close(fd);
    }
    bool Espera() {
        pollfd p{fd, POLLIN, 0};
        // Bytes OpenSSL has already decrypted no longer show on the socket, so poll alone could
        // wait out the time limit with data at hand.
        if (ssl && SSL_pending(ssl) > 0) return true;
        return ::poll(&p, 1, kTempoLimiteMs) > 0;
    }
    // Returns one line without its CRLF and leaves the rest in buffer, so several lines arriving
    // in one read come out one by one. False means a timeout, a closed connection, a read error or
    // more than 32 MiB held without a line end.
    bool LeLinha(std::string& linha) {
        for (;;) {
            const auto fim = buffer.find("\r\n");
            if (fim != std::string::npos) {
                linha = buffer.substr(0, fim);
                buffer.erase(0, fim + 2);
                return true;
            }
            if (buffer.size() > (32u << 20) || !Espera()) return false;
            char bloco[4096];
            const int n = ssl ? SSL_read(ssl, bloco, sizeof bloco) : int(::recv(fd, bloco, sizeof bloco, 0));
            if (n <= 0) return false;
            buffer.append(bloco, size_t(n));
        }
    }
    void Escreve(const std::string& texto) {
        const std::string s = texto + "\r\n";
        if (ssl) SSL_write(ssl, s.data(), int(s.size()));
        else ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    }
    bool IniciaTls(SSL_CTX* ctx) {
        ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) return true;
        SSL_free(ssl);
        // Back to null so that the destructor does not free the object a second time.
        ssl = nullptr;
        return false;
    }
};

SmtpTestServer::SmtpTestServer(Modo modo, std::string usuario, std::string senha, bool trusted)
    : modo_(modo), usuario_(std::move(usuario)), senha_(std::move(senha)), trusted_(trusted) {
    TestPki& pki = TestPki::Instance();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    const std::string& cert = trusted ? pki.ServerCertPemFile() : pki.UntrustedServerCertPemFile();
    const std::string& key = trusted ? pki.ServerKeyPemFile() : pki.UntrustedServerKeyPemFile();
    if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        throw std::runtime_error("SmtpTestServer: certificate not loaded");
    }
    ctx_ = ctx;
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int um = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    // The port stays 0, which lets the system pick a free one; getsockname below reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0)
        throw std::runtime_error("SmtpTestServer: bind failed");
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, since the thread uses the socket and TLS context set up above.
    thread_ = std::thread([this] { Roda(); });
}

// The flag and the shutdown make the thread leave its loop, and the join must come before the
// socket and context it uses are released. A session waiting on a silent client delays the join
// until its read times out.
SmtpTestServer::~SmtpTestServer() {
    parar_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

const std::string& SmtpTestServer::CaPemFile() const {
    return trusted_ ? TestPki::Instance().CaPemFile() : TestPki::Instance().OtherCaPemFile();
}

std::vector<SmtpMessage> SmtpTestServer::Messages() const {
    std::lock_guard<std::mutex> l(mutex_);
    return messages_;
}

std::vector<std::string> SmtpTestServer::Dialogue() const {
    std::lock_guard<std::mutex> l(mutex_);
    return dialogue_;
}

void SmtpTestServer::Roda() {
    while (!parar_) {
        pollfd p{listen_, POLLIN, 0};
        // The 200 ms limit makes the loop look at parar_ again even when nobody connects.
        if (::poll(&p, 1, 200) <= 0) continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Atende(fd);
    }
}

void SmtpTestServer::Atende(int fd) {
    Sessao s{fd};
    SSL_CTX* ctx = static_cast<SSL_CTX*>(ctx_);
    // In this mode the handshake comes before the greeting.
    if (modo_ == Modo::Smtps && !s.IniciaTls(ctx)) return;
    s.Escreve("220 vantre-teste ESMTP");
    std::string usuario;
    SmtpMessage atual;
    auto registra = [&](const std::string& linha) {
        std::lock_guard<std::mutex> l(mutex_);
        dialogue_.push_back(linha);
    };
    // Shared by both AUTH forms. Success sets the session's usuario, which MAIL FROM checks; after
    // a refusal the client may try again.
    auto autentica = [&](const std::string& u, const std::string& p) {
        if (u == usuario_ && p == senha_) {
            usuario = u;
            s.Escreve("235 2.7.0 Authentication successful");
        } else {
            s.Escreve("535 5.7.8 Authentication credentials invalid");
        }
    };
    std::string linha;
    while (!parar_ && s.LeLinha(linha)) {
        // AUTH lines are cut to 10 characters, "AUTH PLAIN" or "AUTH LOGIN", which keeps
        // credentials out of the dialogue. Lines read further down, such as login replies and
        // message text, are not recorded.
        registra(Comeca(linha, "AUTH") ? linha.substr(0, std::min<size_t>(linha.size(), 10)) : linha);
        if (Comeca(linha, "EHLO") || Comeca(linha, "HELO")) {
            s.Escreve("250-vantre-teste");
            if (modo_ == Modo::StartTls && !s.ssl) s.Escreve("250-STARTTLS");
            if (s.ssl) s.Escreve("250-AUTH PLAIN LOGIN");
            s.Escreve("250 8BITMIME");
        } else if (Comeca(linha, "STARTTLS")) {
            if (s.ssl || modo_ != Modo::StartTls) {
                s.Escreve("503 5.5.1 TLS already active");
                continue;
            }
            s.Escreve("220 2.0.0 Ready to start TLS");
            // Clear-text bytes sent ahead of the handshake must not be taken for commands received
            // over TLS.
            s.buffer.clear();
            if (!s.IniciaTls(ctx)) return;
        } else if (Comeca(linha, "AUTH PLAIN")) {
            // The response starts at index 11, after "AUTH PLAIN" and a space. Without one, an
            // empty challenge asks for it on the next line.
            std::string resposta = linha.size() > 11 ? linha.substr(11) : std::string();
            if (resposta.empty()) {
                s.Escreve("334 ");
                if (!s.LeLinha(resposta)) return;
            }
            // The decoded text is three fields split by NUL, the first ignored. "AGEAYg==" gives
            // NUL a NUL b, so the marks are at 0 and 2, the user is "a" and the password "b".
            const std::string d = DecodificaBase64(resposta);
            const auto a = d.find('\0'), b = d.find('\0', a + 1);
            if (a == std::string::npos || b == std::string::npos) s.Escreve("501 5.5.2 Bad AUTH PLAIN");
            else autentica(d.substr(a + 1, b - a - 1), d.substr(b + 1));
        } else if (Comeca(linha, "AUTH LOGIN")) {
            std::string u, p;
            s.Escreve("334 VXNlcm5hbWU6");
            if (!s.LeLinha(u)) return;
            s.Escreve("334 UGFzc3dvcmQ6");
            if (!s.LeLinha(p)) return;
            autentica(DecodificaBase64(u), DecodificaBase64(p));
        } else if (Comeca(linha, "MAIL FROM:")) {
            // An empty usuario_ means mail is accepted without a login.
            if (!usuario_.empty() && usuario.empty()) {
                s.Escreve("530 5.7.0 Authentication required");
                continue;
            }
            // A new sender drops the recipients and data of the message before.
            atual = SmtpMessage{};
            atual.From = Endereco(linha);
            atual.User = usuario;
            s.Escreve("250 2.1.0 Ok");
        } else if (Comeca(linha, "RCPT TO:")) {
            atual.To.push_back(Endereco(linha));
            s.Escreve("250 2.1.5 Ok");
        } else if (Comeca(linha, "DATA")) {
            if (atual.To.empty()) {
                s.Escreve("554 5.5.1 No valid recipients");
                continue;
            }
            s.Escreve("354 End data with <CR><LF>.<CR><LF>");
            // A lone dot ends the text. Clients double a leading dot, so one is removed again:
            // "..a" is stored as ".a".
            std::string l;
            while (s.LeLinha(l) && l != ".") atual.Data += (l.rfind("..", 0) == 0 ? l.substr(1) : l) + "\r\n";
            atual.Tls = s.ssl != nullptr;
            {
                // Stored before the 250 goes out, so a client that has its reply already finds the
                // message in Messages().
                std::lock_guard<std::mutex> g(mutex_);
                messages_.push_back(atual);
            }
            s.Escreve("250 2.0.0 Ok: queued");
        } else if (Comeca(linha, "RSET") || Comeca(linha, "NOOP")) {
            s.Escreve("250 2.0.0 Ok");
        } else if (Comeca(linha, "QUIT")) {
            s.Escreve("221 2.0.0 Bye");
            return;
        } else {
            s.Escreve("502 5.5.2 Command not recognized");
        }
    }
}

}  // namespace vantre::test
