#include "support/PgRecusaSenha.h"

#include <string>

#include "support/TcpPeer.h"

namespace vantre::test {

namespace {

std::string Int32(uint32_t v) {
    return {char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
}

// An ErrorResponse message: severity, SQLSTATE and text, as the server sends them.
std::string ErrorResponse(const std::string& sqlState, const std::string& texto) {
    std::string campos;
    for (const auto& [tipo, valor] :
         {std::pair<char, std::string>{'S', "FATAL"}, {'V', "FATAL"}, {'C', sqlState}, {'M', texto}})
        campos += tipo + valor + '\0';
    campos += '\0';
    return "E" + Int32(uint32_t(campos.size() + 4)) + campos;
}

}  // namespace

PgRecusaSenha::PgRecusaSenha() : peer_(std::make_unique<TcpPeer>()) {
    const std::string ssl = Int32(8) + Int32(80877103), gss = Int32(8) + Int32(80877104);
    peer_->Answer(ssl, "N");
    peer_->Answer(gss, "N");
    // The start-up message ends its list of parameters with an empty name.
    peer_->Answer(std::string("\0\0", 2), ErrorResponse("28P01", "password authentication failed for user \"vantre\""));
}

PgRecusaSenha::~PgRecusaSenha() = default;

int PgRecusaSenha::Port() const { return peer_->Port(); }

}  // namespace vantre::test
