/*
 * A background thread owns the listening socket and serves one client at a time, while the test
 * thread registers answers and reads the record. Both sides meet only in the answer table and the
 * received bytes, which share one mutex, and in two atomics, the stop flag and the connection
 * count. The destructor raises the flag, and the thread notices it at its next poll.
 */
#include "support/TcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vantre::test {

TcpPeer::TcpPeer() : TcpPeer(0) {}

TcpPeer::TcpPeer(int port) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Allows binding a given port again while old connections on it are still in TIME_WAIT.
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0)
        throw std::runtime_error("TcpPeer: bind/listen failed");
    // Port 0 lets the kernel choose, so the real number has to be read back from the socket.
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, because Run uses the listening socket at once.
    thread_ = std::thread([this] { Run(); });
}

TcpPeer::~TcpPeer() {
    // The flag comes before the join, or Run would never return; the socket is closed only once no
    // thread polls it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
}

void TcpPeer::Answer(const std::string& request, const std::string& answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[request] = answer;
}

std::string TcpPeer::Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

// Looks every 5 ms and counts bytes over every connection. On timeout it returns what has arrived,
// possibly fewer than `count`, so the caller must check the result.
std::string TcpPeer::WaitFor(size_t count, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (received_.size() >= count) return received_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Received();
}

void TcpPeer::Run() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        ++connections_;
        // Kept per connection, so a request split over several reads still matches, and bytes from
        // an earlier client cannot complete it.
        std::string conn;
        while (!stop_) {
            pollfd q{c, POLLIN, 0};
            if (poll(&q, 1, 50) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            // Zero means the client closed its side and a negative value is an error; either one
            // ends this connection.
            if (n <= 0) break;
            conn.append(buf, size_t(n));
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buf, size_t(n));
                // The last match in key order wins: with "AB" and "B" registered, bytes ending in
                // "AB" get the answer of "B".
                for (const auto& [req, ans] : answers_)
                    if (conn.size() >= req.size() && conn.compare(conn.size() - req.size(), req.size(), req) == 0) reply = ans;
            }
            // Sent after the lock is released; MSG_NOSIGNAL turns a vanished client into an error
            // return instead of a SIGPIPE that would end the test program.
            if (!reply.empty()) ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        ::close(c);
    }
}

}  // namespace vantre::test
