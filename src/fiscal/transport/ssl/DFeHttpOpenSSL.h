#pragma once
// The HTTPS back end: libcurl over OpenSSL. The client certificate and its key go to the TLS
// context from memory (no key file is ever written); the server's certificate and host name are
// checked against the facade's CA file (the system's bundle when none is set); TLS 1.2 or newer.

#include <atomic>
#include <string>

#include "fiscal/transport/ssl/DFeSSLHttp.h"

namespace vantre {

class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
public:
    explicit TDFeHttpOpenSSL(TDFeSSL& ssl);
    std::string ClassName() const override { return "TDFeHttpOpenSSL"; }
    std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const override;

    void Execute() override;
    void Abortar() override { abortar_ = true; }
    std::string LastErrorDesc() const override { return lastError_; }

private:
    std::atomic<bool> abortar_{false};
    std::string lastError_;
};

}  // namespace vantre
