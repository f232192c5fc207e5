#pragma once
// A loopback TCP listener (127.0.0.1, a free port) that records every byte it receives and
// answers status requests: whenever the bytes received on a connection end with a registered
// request, the registered answer is sent back. Connections are served one after the other.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vantre::test {

class TcpPeer {
public:
    TcpPeer();
    // On a given port of 127.0.0.1 (a printer that comes back where it was).
    explicit TcpPeer(int port);
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    int Port() const { return port_; }
    void Answer(const std::string& request, const std::string& answer);
    std::string Received();
    // Waits until at least `count` bytes were received (bounded); the bytes received.
    std::string WaitFor(size_t count, int timeoutMs = 3000);
    int Connections() const { return connections_.load(); }

private:
    void Run();

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::string received_;
    std::map<std::string, std::string> answers_;
};

}  // namespace vantre::test
