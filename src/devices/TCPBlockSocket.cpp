/*
 * Talks to a TCP peer through one non-blocking socket, with poll doing the waiting against a
 * deadline set at the start of each call. Connect must succeed before sending or waiting for data.
 * Incoming bytes pass from Fill into buffer_, from which the Recv methods take their share and
 * leave the rest. Failures leave through Fail, which throws; RaiseExcept only decides whether an
 * error while closing is reported.
 */
#include "devices/TCPBlockSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "devices/Deadline.h"
#include "devices/ReceiveBuffer.h"
#include "devices/DeviceTypes.h"

namespace vantre {


TTCPBlockSocket::~TTCPBlockSocket() {
    // Closes directly, since CloseSocket may throw and a destructor must not.
    if (fd_ >= 0) ::close(fd_);
}

void TTCPBlockSocket::Fail(const std::string& message, bool timeout) {
    if (timeout) throw ESocketTimeout(message);
    throw ESocketError(message);
}

void TTCPBlockSocket::Connect(const std::string& host, const std::string& port) {
    CloseSocket();
    peer_ = host + ":" + port;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &res);
    if (rc != 0) Fail("Endereço " + peer_ + " inválido: " + gai_strerror(rc));
    std::string lastError = "sem endereço";
    // One deadline for all addresses of the host: if the first uses up 2 of 3 seconds, the others
    // share the last one. Zero or less means 3000 ms.
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(ConnectionTimeout > 0 ? ConnectionTimeout : 3000);
    for (addrinfo* a = res; a; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // A non-blocking connect normally reports EINPROGRESS; the outcome comes later through
        // poll.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int pr = poll(&p, 1, MsLeft(deadline));
            int err = 0;
            socklen_t len = sizeof err;
            // A refused connection also makes the socket writable, so SO_ERROR has to tell success
            // from failure.
            if (pr > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
                fd_ = fd;
                break;
            }
            lastError = pr == 0 ? "tempo esgotado" : std::strerror(err ? err : errno);
        } else {
            lastError = std::strerror(errno);
        }
        ::close(fd);
    }
    // Freed before Fail, whose throw would skip it.
    freeaddrinfo(res);
    // The last address tried decides the message and whether the error counts as a time-out.
    if (fd_ < 0) Fail("Erro ao conectar em " + peer_ + ": " + lastError, lastError == "tempo esgotado");
    buffer_.clear();
}

void TTCPBlockSocket::CloseSocket() {
    if (fd_ < 0) return;
    int rc = ::close(fd_);
    // Cleared before the throw, so the object counts as closed even when close fails.
    fd_ = -1;
    buffer_.clear();
    if (rc != 0 && RaiseExcept) Fail(std::string("Erro ao fechar a conexão: ") + std::strerror(errno));
}

int TTCPBlockSocket::WaitingData() {
    int n = 0;
    if (fd_ >= 0) ioctl(fd_, FIONREAD, &n);
    return int(buffer_.size()) + n;
}

void TTCPBlockSocket::SendString(const std::string& bytes) {
    if (fd_ < 0) Fail("Conexão TCP não está aberta");
    size_t sent = 0;
    // ConnectionTimeout also limits the whole send. After a time-out, part of the bytes may
    // already have gone out.
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(ConnectionTimeout > 0 ? ConnectionTimeout : 3000);
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a broken connection into an error; without it SIGPIPE could end the
        // process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) Fail("Erro ao enviar para " + peer_ + ": " + std::strerror(errno));
        int left = MsLeft(deadline);
        if (left == 0) Fail("Tempo esgotado ao enviar para " + peer_, true);
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, left);
    }
    if (MaxSendBandwidth > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(bytes.size()) * 1000 / MaxSendBandwidth));
}

bool TTCPBlockSocket::Fill(int timeoutMs) {
    if (fd_ < 0) Fail("Conexão TCP não está aberta");
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return false;
    char chunk[4096];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
        buffer_.append(chunk, size_t(n));
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    // Zero bytes after a ready poll means the peer closed the connection. Fail does not return, so
    // no value is needed here; bytes already held stay in buffer_.
    Fail(n == 0 ? "Conexão encerrada por " + peer_ : "Erro ao ler de " + peer_ + ": " + std::strerror(errno));
}

std::string TTCPBlockSocket::RecvBufferStr(int length, int timeoutMs) {
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // Fill may return false early, after a signal for instance, so the clock is read again before
    // giving up. On a time-out the bytes received so far stay held for the next read.
    while (int(buffer_.size()) < length)
        if (!Fill(MsLeft(deadline)) && MsLeft(deadline) == 0) Fail("Tempo esgotado aguardando " + peer_, true);
    return TakeFirst(buffer_, size_t(length));
}

std::string TTCPBlockSocket::RecvTerminated(int timeoutMs, const std::string& terminator) {
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (std::string out; TakeUntil(buffer_, terminator, out)) return out;
        if (!Fill(MsLeft(deadline)) && MsLeft(deadline) == 0) Fail("Tempo esgotado aguardando " + peer_, true);
    }
}

std::string TTCPBlockSocket::RecvPacket(int timeoutMs) {
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // Returns with the first bytes that arrive and does not drain the queue, so one call reads at
    // most 4096 new bytes and a longer message takes several.
    while (buffer_.empty())
        if (!Fill(MsLeft(deadline)) && MsLeft(deadline) == 0) Fail("Tempo esgotado aguardando " + peer_, true);
    std::string out;
    out.swap(buffer_);
    return out;
}

// Index 0 is valid because RecvBufferStr gives the full length or throws.
unsigned char TTCPBlockSocket::RecvByte(int timeoutMs) { return static_cast<unsigned char>(RecvBufferStr(1, timeoutMs)[0]); }

void TTCPBlockSocket::Purge() {
    buffer_.clear();
    if (fd_ < 0) return;
    char chunk[4096];
    // Stops at an empty queue, an error or a closed peer and reports none of them; a close shows
    // up at the next Fill.
    while (::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace vantre
