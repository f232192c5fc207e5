/*
 * Finds or starts the print server the tests use, gives this process a queue on it and reads back
 * what that queue printed. The singleton sets everything up in its constructor: it adopts the
 * server named by the environment or launches one, then tries to add a queue whose jobs land in a
 * file of the server's folder. Tests print to that queue and read the file at once or through the
 * two polling waits. The destructor undoes only what this process made, as the two flags record.
 */
#include "support/CupsTestServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace vantre::test {

CupsTestServer& CupsTestServer::Instance() {
    static CupsTestServer server;
    return server;
}

CupsTestServer::CupsTestServer() {
    const char* s = std::getenv("CUPS_SERVER");
    const char* d = std::getenv("VANTRE_CUPSDIR");
    // The address alone is not enough, since the output file lives in the folder: unless both are
    // set and non-empty, a new server is started.
    if (s && *s && d && *d) {
        server_ = s;
        dir_ = d;
    } else {
        Start();
    }
    output_ = dir_ + "/saida.prn";
    // A queue of this program's own, when the server takes it.
    const std::string pid = std::to_string(getpid());
    const std::string file = dir_ + "/saida_" + pid + ".prn";
    std::ofstream(file, std::ios::binary | std::ios::trunc).close();
    // Set apart from the creation, whose mode the umask narrows, so that a writer running as
    // another user can open the file.
    chmod(file.c_str(), 0666);
    const std::string queue = "vantre_raw_" + pid;
    // A non-zero status leaves the default queue and saida.prn in force, and the destructor then
    // has no queue to remove.
    if (std::system(("lpadmin -h '" + server_ + "' -p '" + queue + "' -v 'vantrefile:" + file + "' -E >/dev/null 2>&1")
                        .c_str()) == 0) {
        queue_ = queue;
        output_ = file;
        ownQueue_ = true;
    }
}

void CupsTestServer::Start() {
    const char* src = std::getenv("VANTRE_SOURCE_DIR");
    std::string root = src ? src : ".";
    char tmpl[] = "/tmp/vantre-cups-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("CupsTestServer: mkdtemp failed");
    dir_ = tmpl;
    // A port chosen free may be taken before cupsd binds it: cups.sh then fails and another is tried.
    std::string cmd = "for i in 1 2 3; do port=$(bash '" + root + "/scripts/freeport.sh') && bash '" + root +
                      "/scripts/cups.sh' start '" + dir_ + "' $port && break; done";
    const std::string out = CommandOutput(cmd);
    auto eq = out.find("CUPS_SERVER=");
    if (eq == std::string::npos) throw std::runtime_error("CupsTestServer: cupsd did not start: " + out);
    server_ = out.substr(eq + 12);
    while (!server_.empty() && (server_.back() == '\n' || server_.back() == '\r')) server_.pop_back();
    setenv("CUPS_SERVER", server_.c_str(), 1);
    setenv("VANTRE_CUPSDIR", dir_.c_str(), 1);
    ours_ = true;
}

CupsTestServer::~CupsTestServer() {
    // The queue goes first, while the server that must carry out the removal still runs.
    if (ownQueue_) {
        if (std::system(("lpadmin -h '" + server_ + "' -x '" + queue_ + "' >/dev/null 2>&1").c_str()) != 0) {
        }
        std::remove(output_.c_str());
    }
    if (!ours_) return;
    const char* src = std::getenv("VANTRE_SOURCE_DIR");
    std::string root = src ? src : ".";
    std::string cmd = "bash '" + root + "/scripts/cups.sh' stop '" + dir_ + "' && rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
}

std::string CupsTestServer::Output() const {
    std::ifstream in(OutputFile(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string CupsTestServer::WaitOutput(size_t size, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out = Output();
    // On a timeout the shorter output is returned without an error, so the caller has to check
    // what it got.
    while (out.size() < size && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        out = Output();
    }
    return out;
}

std::string CupsTestServer::WaitDocument(size_t from, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out = Output();
    // Searching from `from` skips the end marks of earlier jobs: after a first job of 900 bytes,
    // from = 900 waits for the second one's.
    while ((out.size() <= from || out.find("%%EOF", from) == std::string::npos) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        out = Output();
    }
    return out;
}

std::string CommandOutput(const std::string& command) {
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
    return text;
}

std::string PdfText(const std::string& pdf, const std::string& mode) {
    return CommandOutput("pdftotext " + mode + " '" + pdf + "' - 2>/dev/null");
}

}  // namespace vantre::test
