#pragma once
// The private cupsd of the tests, with one raw queue "vantre_raw" that writes its jobs to a file.
// scripts/test.sh starts it and exports CUPS_SERVER and VANTRE_CUPSDIR; a test run on its own
// starts one through scripts/cups.sh for the life of the test program.

#include <string>

namespace vantre::test {

class CupsTestServer {
public:
    static CupsTestServer& Instance();
    const std::string& Server() const { return server_; }   // "127.0.0.1:port"
    std::string Queue() const { return "vantre_raw"; }
    std::string OutputFile() const { return dir_ + "/saida.prn"; }
    std::string Output() const;                               // what the queue has printed
    // Waits (bounded) until the output holds at least `size` bytes.
    std::string WaitOutput(size_t size, int timeoutMs = 5000) const;
    ~CupsTestServer();

private:
    CupsTestServer();
    std::string server_;
    std::string dir_;
    bool ours_ = false;
};

}  // namespace vantre::test
