/*
 * Probes a host and port by driving one non-blocking TCP connection in slices of at most 5 ms,
 * calling ProcessMessages between them. Ping opens the attempt with Abre and repeats Verifica,
 * which first waits for the look-up thread, then starts the socket through Conecta, then polls it.
 * Failures inside the class go through Erro, which keeps the code in FErro and closes the socket,
 * so a settled attempt is one with FErro set or conectado_ true. The look-up result crosses
 * threads only under the mutex of the shared Resolucao.
 */
#include "service/delivery/uSocketPing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/Dialogs.h"

namespace vantre {

// A name look-up runs on a thread of its own; the probe may give up on it at its deadline, so the
// thread and the probe share this state and whichever ends last frees it.
struct TSocketPing::Resolucao {
    std::mutex m;
    std::condition_variable fim;
    bool pronta = false;
    bool achou = false;
    sockaddr_storage endereco{};
    socklen_t tamanho = 0;
};

TSocketPing::TSocketPing() = default;

TSocketPing::~TSocketPing() { Fecha(); }

void TSocketPing::Fecha() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    conectado_ = false;
    // Drops only this side's share: a look-up still running keeps its own reference and later
    // writes into a state nobody reads, so it cannot disturb the next Abre.
    resolucao_.reset();
}

void TSocketPing::Erro(int codigo) {
    FErro = codigo == 0 ? 1 : codigo;
    Fecha();
}

void TSocketPing::Abre(const std::string& host, uint16_t porta) {
    Fecha();
    FErro = 0;
    resolucao_ = std::make_shared<Resolucao>();
    if (!host.empty() && host[0] >= '0' && host[0] <= '9') {
        // An address: used as it is, without a look-up.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(porta);
        // Text that starts with a digit but is not a full dotted address, such as "10.0.0", ends
        // here with EINVAL and is not tried as a name.
        if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) {
            Erro(EINVAL);
            return;
        }
        std::memcpy(&resolucao_->endereco, &a, sizeof a);
        resolucao_->tamanho = sizeof a;
        resolucao_->achou = resolucao_->pronta = true;
        // The result can be ignored: a failure stays in FErro and a success in conectado_, and the
        // next Verifica reports either at once.
        Conecta();
        return;
    }
    std::thread([estado = resolucao_, host, porta] {
        addrinfo dicas{};
        dicas.ai_family = AF_UNSPEC;
        dicas.ai_socktype = SOCK_STREAM;
        addrinfo* lista = nullptr;
        const bool achou = getaddrinfo(host.c_str(), nullptr, &dicas, &lista) == 0 && lista;
        // Taken only after getaddrinfo has returned, so a slow look-up never keeps Verifica
        // waiting for the mutex beyond its slice.
        std::lock_guard<std::mutex> l(estado->m);
        if (achou) {
            std::memcpy(&estado->endereco, lista->ai_addr, lista->ai_addrlen);
            estado->tamanho = lista->ai_addrlen;
            // The look-up was made without a service, so the port has to be put into the address
            // here, at the place its family keeps it.
            if (lista->ai_family == AF_INET6)
                reinterpret_cast<sockaddr_in6*>(&estado->endereco)->sin6_port = htons(porta);
            else
                reinterpret_cast<sockaddr_in*>(&estado->endereco)->sin_port = htons(porta);
        }
        if (lista) freeaddrinfo(lista);
        estado->achou = achou;
        estado->pronta = true;
        estado->fim.notify_all();
    }).detach();
}

bool TSocketPing::Conecta() {
    const auto* endereco = reinterpret_cast<const sockaddr*>(&resolucao_->endereco);
    fd_ = ::socket(endereco->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        Erro(errno);
        return true;
    }
    if (::connect(fd_, endereco, resolucao_->tamanho) == 0) {
        conectado_ = true;
        return true;
    }
    // With fd_ now set, the next Verifica skips the look-up branch and polls the socket.
    if (errno == EINPROGRESS) return false;
    Erro(errno);
    return true;
}

bool TSocketPing::Verifica(int esperaMs) {
    if (FErro != 0 || conectado_) return true;
    if (!resolucao_) {
        Erro(EBADF);
        return true;
    }
    if (fd_ < 0) {
        {
            std::unique_lock<std::mutex> l(resolucao_->m);
            if (!resolucao_->fim.wait_for(l, std::chrono::milliseconds(esperaMs), [&] { return resolucao_->pronta; }))
                return false;
            if (!resolucao_->achou) {
                // Erro releases resolucao_, possibly the last reference, so the mutex must be
                // unlocked before the state holding it can go.
                l.unlock();
                Erro(EHOSTUNREACH);
                return true;
            }
        }
        return Conecta();
    }
    pollfd p{fd_, POLLOUT, 0};
    const int n = ::poll(&p, 1, esperaMs);
    if (n < 0) {
        if (errno == EINTR) return false;
        Erro(errno);
        return true;
    }
    if (n == 0) return false;
    // A socket turns writable when the connection is refused as well as when it is made; SO_ERROR
    // tells the two apart.
    int erro = 0;
    socklen_t tamanho = sizeof erro;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &erro, &tamanho) != 0) erro = errno;
    if (erro != 0) {
        Erro(erro);
        return true;
    }
    conectado_ = true;
    return true;
}

int Ping(unsigned timeOut, const std::string& host, uint16_t porta) {
    if (host.empty()) throw Exception("Host inválido");
    if (porta == 0) throw Exception("Porta inválida");
    using Relogio = std::chrono::steady_clock;
    const auto prazo = Relogio::now() + std::chrono::milliseconds(timeOut);
    TSocketPing socket;
    socket.FErro = 0;
    socket.Abre(host, porta);
    for (;;) {
        if (AplicacaoTerminando()) throw EAbort();
        const auto agora = Relogio::now();
        if (agora > prazo) {
            socket.FErro = 10;
            break;
        }
        // With 800 ms left the slice is 5 ms, with 3 ms left it is 3.
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - agora).count();
        if (socket.Verifica(int(std::clamp<long long>(resta, 0, 5)))) break;
        ProcessMessages();
    }
    // Read before Fecha, which clears conectado_ and would turn a success into 1.
    const int resultado = socket.Ativo() ? 0 : (socket.FErro != 0 ? socket.FErro : 1);
    socket.Fecha();
    return resultado;
}

}  // namespace vantre
