#pragma once
// The TCP client socket of the TCP driver: connect with a time-out, reads with time-outs through
// poll(), a send-rate limit. Every failure raises ESocketError (ESocketTimeout for time-outs).

#include <string>

namespace vantre {

class TTCPBlockSocket {
public:
    TTCPBlockSocket() = default;
    ~TTCPBlockSocket();
    TTCPBlockSocket(const TTCPBlockSocket&) = delete;
    TTCPBlockSocket& operator=(const TTCPBlockSocket&) = delete;

    int ConnectionTimeout = 3000;  // ms
    int MaxSendBandwidth = 0;      // bytes per second, 0 = unlimited
    bool RaiseExcept = true;

    void Connect(const std::string& host, const std::string& port);
    void CloseSocket();
    bool Connected() const { return fd_ >= 0; }

    int WaitingData();             // bytes held plus bytes in the socket's queue
    void SendString(const std::string& bytes);
    void SendByte(unsigned char b) { SendString(std::string(1, char(b))); }
    std::string RecvBufferStr(int length, int timeoutMs);  // exactly length bytes
    std::string RecvTerminated(int timeoutMs, const std::string& terminator);
    std::string RecvPacket(int timeoutMs);
    unsigned char RecvByte(int timeoutMs);
    void Purge();                  // discards what is waiting

private:
    bool Fill(int timeoutMs);
    [[noreturn]] void Fail(const std::string& message, bool timeout = false);

    int fd_ = -1;
    std::string peer_;
    std::string buffer_;
};

}  // namespace vantre
