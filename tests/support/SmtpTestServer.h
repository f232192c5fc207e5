#pragma once
// A loopback SMTP server for the e-mail tests: implicit TLS (SMTPS) or STARTTLS, with the test
// PKI's server certificate (or one of an unknown authority), AUTH PLAIN and LOGIN against one
// user and password, and every message recorded (envelope, the whole DATA, the client's
// commands). Binds 127.0.0.1 on a free port; one connection at a time, each bounded in time.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantre::test {

struct SmtpMessage {
    std::string From;             // the MAIL FROM address, without brackets
    std::vector<std::string> To;  // the RCPT TO addresses
    std::string User;             // who authenticated
    std::string Data;             // the message as sent, dot-stuffing undone
    bool Tls = false;             // DATA arrived over TLS
};

class SmtpTestServer {
public:
    enum class Modo { Smtps, StartTls };

    SmtpTestServer(Modo modo, std::string usuario, std::string senha, bool trusted = true);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int Port() const { return port_; }
    const std::string& CaPemFile() const;  // what the client must trust
    std::vector<SmtpMessage> Messages() const;
    // The client's command lines, in order, over every connection (AUTH answers masked).
    std::vector<std::string> Dialogue() const;

private:
    struct Sessao;
    void Roda();
    void Atende(int fd);

    Modo modo_;
    std::string usuario_, senha_;
    bool trusted_;
    void* ctx_ = nullptr;  // SSL_CTX
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> parar_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<SmtpMessage> messages_;
    std::vector<std::string> dialogue_;
};

}  // namespace vantre::test
