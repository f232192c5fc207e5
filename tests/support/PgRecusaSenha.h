#pragma once
// A stand-in PostgreSQL server on a loopback port that refuses every login the way a real server
// refuses a wrong password: it declines SSL and GSS encryption, reads the start-up message and
// answers with the server's error 28P01 "password authentication failed for user ...". The test
// clusters trust every connection, so a wrong password cannot be had from them.

#include <memory>

namespace vantre::test {

class TcpPeer;

class PgRecusaSenha {
public:
    PgRecusaSenha();
    ~PgRecusaSenha();
    int Port() const;

private:
    std::unique_ptr<TcpPeer> peer_;
};

}  // namespace vantre::test
