#pragma once
// A queue of the report tests' own on the private cupsd (beside the shared one), so that jobs
// of other test programs running at the same time never mix with ours. Its device appends the
// jobs to a file of its own.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "report/tests/ReportTools.h"
#include "support/CupsTestServer.h"

namespace vantre::test {

class ReportTestQueue {
public:
    explicit ReportTestQueue(const std::string& tag) {
        server_ = CupsTestServer::Instance().Server();
        const char* dir = std::getenv("VANTRE_CUPSDIR");
        if (!dir || !*dir) throw std::runtime_error("ReportTestQueue: no private cupsd");
        name_ = "vantre_" + tag + "_" + std::to_string(getpid());
        file_ = std::string(dir) + "/" + name_ + ".prn";
        std::ofstream(file_, std::ios::trunc).close();
        chmod(file_.c_str(), 0666);  // the backend runs as the spooler's user
        if (std::system(("lpadmin -h '" + server_ + "' -p '" + name_ + "' -v 'vantrefile:" + file_ + "' -E").c_str()) != 0)
            throw std::runtime_error("ReportTestQueue: lpadmin failed");
    }
    ~ReportTestQueue() {
        if (std::system(("lpadmin -h '" + server_ + "' -x '" + name_ + "' 2>/dev/null").c_str()) != 0) {
        }
        unlink(file_.c_str());
    }
    ReportTestQueue(const ReportTestQueue&) = delete;
    ReportTestQueue& operator=(const ReportTestQueue&) = delete;

    const std::string& Name() const { return name_; }
    std::string Output() const { return ReadFile(file_); }
    // Waits (at most timeoutMs) until the queue has printed at least `size` bytes.
    std::string WaitOutput(size_t size, int timeoutMs = 5000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string out = Output();
        while (out.size() < size && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            out = Output();
        }
        return out;
    }

private:
    std::string server_, name_, file_;
};

}  // namespace vantre::test
