#pragma once
// The modem lines a pseudo-terminal does not have, for tests of a serial port over PtyPeer: CTS
// and DSR as the test sets them, and every DTR and RTS change recorded in order with the bytes
// the program wrote in between. Put it on the port with TSerialPort::SetLines.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "devices/SerialPort.h"

namespace vantre::test {

class SerialLinesStandIn : public SerialLines {
public:
    void SetCTS(bool on) {
        std::lock_guard<std::mutex> l(mutex_);
        cts_ = on;
    }
    void SetDSR(bool on) {
        std::lock_guard<std::mutex> l(mutex_);
        dsr_ = on;
    }
    bool DTR() const {
        std::lock_guard<std::mutex> l(mutex_);
        return dtr_;
    }
    bool RTS() const {
        std::lock_guard<std::mutex> l(mutex_);
        return rts_;
    }
    // In order: "DTR+", "DTR-", "RTS+", "RTS-" for each change of a line, and the bytes written
    // since the entry before (one entry for consecutive writes).
    std::vector<std::string> Historico() const {
        std::lock_guard<std::mutex> l(mutex_);
        return historico_;
    }
    void LimpaHistorico() {
        std::lock_guard<std::mutex> l(mutex_);
        historico_.clear();
        bytes_ = false;
    }

    void SetDTR(int, bool on) override { Muda(dtr_, on, "DTR"); }
    void SetRTS(int, bool on) override { Muda(rts_, on, "RTS"); }
    bool CTS(int) override {
        std::lock_guard<std::mutex> l(mutex_);
        return cts_;
    }
    bool DSR(int) override {
        std::lock_guard<std::mutex> l(mutex_);
        return dsr_;
    }
    void Sent(int, std::string_view bytes) override {
        std::lock_guard<std::mutex> l(mutex_);
        if (!bytes_) historico_.emplace_back();
        historico_.back().append(bytes);
        bytes_ = true;
    }

private:
    void Muda(bool& linha, bool on, const char* nome) {
        std::lock_guard<std::mutex> l(mutex_);
        if (linha == on) return;
        linha = on;
        historico_.push_back(std::string(nome) + (on ? "+" : "-"));
        bytes_ = false;
    }

    mutable std::mutex mutex_;
    bool cts_ = false, dsr_ = false, dtr_ = false, rts_ = false;
    std::vector<std::string> historico_;
    bool bytes_ = false;  // the last entry holds bytes
};

}  // namespace vantre::test
