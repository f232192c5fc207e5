#pragma once
// The connectivity probe: whether a TCP connection to a host and port can be made within a time,
// waited for on the caller's thread while the screen keeps processing its messages (the
// process-events hook of base), so timers and keys go on meanwhile. Before every call to the
// online-order platform it tells whether the internet can be reached at all.
//
// Result codes of Ping: 0 connected; 10 the time ran out; otherwise the socket's error (errno:
// ECONNREFUSED when the host refused, EHOSTUNREACH when a name does not resolve ...), 1 when the
// reported code was 0. A probe still waiting when the program ends is abandoned silently (EAbort).

#include <cstdint>
#include <memory>
#include <string>

#include "base/Exception.h"

namespace vantre {

class TSocketPing {
public:
    TSocketPing();
    ~TSocketPing();  // closes the socket
    TSocketPing(const TSocketPing&) = delete;
    TSocketPing& operator=(const TSocketPing&) = delete;

    // The error code of the last failure; 0 none.
    int FErro = 0;

    // Starts the connection in the background: `host` is an address when its first character is a
    // digit, otherwise a name, resolved on a thread of its own so the wait stays bounded.
    void Abre(const std::string& host, uint16_t porta);
    // Looks at the connection for at most `esperaMs` milliseconds; true once it is made or failed
    // (FErro set).
    bool Verifica(int esperaMs);
    bool Ativo() const { return conectado_; }
    void Fecha();

private:
    // The socket's error event: keeps the code (1 for 0), closes the socket, raises nothing.
    void Erro(int codigo);
    bool Conecta();

    struct Resolucao;
    std::shared_ptr<Resolucao> resolucao_;
    int fd_ = -1;
    bool conectado_ = false;
};

// 0 when a connection to host:porta was made within `timeOut` milliseconds; 10 when the time ran
// out; otherwise the socket's error code. "Host inválido" for an empty host, "Porta inválida" for
// port 0; EAbort when the program ends while it waits.
int Ping(unsigned timeOut, const std::string& host, uint16_t porta);

}  // namespace vantre
