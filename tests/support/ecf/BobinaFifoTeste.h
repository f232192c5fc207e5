#pragma once
// A printer's paper roll behind a FIFO: the printer's port is the FIFO, and a thread of the test
// reads whatever reaches it into the roll, and into a file beside it for a child process to look
// at. The roll outlives any writer: the read side stays open from start to end, so a program killed
// midway leaves on it what it had sent, and the next one finds the port as a real one.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/Text.h"

namespace vantre::test {

class BobinaFifo {
public:
    // The FIFO "<pasta>/<nome>.fifo" and the roll's file "<pasta>/<nome>.txt".
    explicit BobinaFifo(const std::string& pasta, const std::string& nome = "ecf")
        : porta_(pasta + "/" + nome + ".fifo"), arquivo_(pasta + "/" + nome + ".txt") {
        if (::mkfifo(porta_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + porta_);
        fd_ = ::open(porta_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("open " + porta_);
        leitor_ = std::thread([this] { Le(); });
    }
    ~BobinaFifo() {
        fim_ = true;
        leitor_.join();
        ::close(fd_);
    }
    BobinaFifo(const BobinaFifo&) = delete;
    BobinaFifo& operator=(const BobinaFifo&) = delete;

    const std::string& Porta() const { return porta_; }
    const std::string& Arquivo() const { return arquivo_; }

    // The whole roll as text (the printer's code page decoded), once everything sent is read.
    std::string Texto() { return FromCodePage(Bytes(), "CP1252"); }
    // What reached the roll since the last call.
    std::string Novo() {
        const std::string t = Texto();
        const std::string n = t.substr(std::min(visto_, t.size()));
        visto_ = t.size();
        return n;
    }

private:
    std::string Bytes() {
        for (;;) {
            {
                std::lock_guard<std::mutex> l(m_);
                int pendente = 0;
                if (::ioctl(fd_, FIONREAD, &pendente) == 0 && pendente == 0) return bytes_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Le() {
        char buf[4096];
        while (!fim_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            std::lock_guard<std::mutex> l(m_);
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) continue;
            bytes_.append(buf, size_t(n));
            std::ofstream(arquivo_, std::ios::binary | std::ios::app).write(buf, n);
        }
    }

    const std::string porta_, arquivo_;
    int fd_ = -1;
    std::atomic<bool> fim_{false};
    std::mutex m_;
    std::string bytes_;
    size_t visto_ = 0;
    std::thread leitor_;
};

}  // namespace vantre::test
