/*
 * Runs the real binary as a child process and watches it through two things: its wait status and
 * the file that takes its output. The constructor puts the binary in place, Inicia forks it, and
 * the waiting methods poll both until a deadline. Terminou is where an ended child is normally
 * reaped, and it clears pid_, so later calls use the stored result and no signal goes to a reused
 * process id.
 */
#include "support/ProgramaTeste.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/CaminhosTeste.h"

namespace fs = std::filesystem;

namespace vantre::test {

// saida_ is built from the member pasta_, not from the parameter already moved from, which relies
// on pasta_ being declared first.
ProgramaTeste::ProgramaTeste(std::string pasta) : pasta_(std::move(pasta)), saida_(pasta_ + "/saida_programa.txt") {
    const fs::path destino = fs::path(pasta_) / "vantre";
    std::error_code ec;
    // An existing name would make the link fail, so the old one goes first. The link can also fail
    // across file systems; then the binary is copied, and a failed copy throws.
    fs::remove(destino, ec);
    fs::create_hard_link(VANTRE_PROGRAM_EXE, destino, ec);
    if (ec) fs::copy_file(VANTRE_PROGRAM_EXE, destino, fs::copy_options::overwrite_existing);
}

ProgramaTeste::~ProgramaTeste() { Encerra(); }

void ProgramaTeste::Inicia(int usuario) {
    // Opened before the fork and the change of user, so the child's user needs no right to create
    // it. Each start empties the file.
    const int fd = ::open(saida_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + saida_);
    const std::string programa = pasta_ + "/vantre";
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (chdir(pasta_.c_str()) != 0) _exit(126);
        if (usuario >= 0 && geteuid() == 0) {
            // The order matters: once setuid has given up root, the groups can no longer be
            // changed.
            if (setgroups(0, nullptr) != 0 || setgid(gid_t(usuario)) != 0 || setuid(uid_t(usuario)) != 0) _exit(125);
            setenv("HOME", "/tmp", 1);
        }
        execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fd);
    terminou_ = false;
    status_ = 0;
}

bool ProgramaTeste::Terminou() {
    if (pid_ <= 0) return terminou_;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = st;
        terminou_ = true;
        pid_ = -1;
    }
    return terminou_;
}

bool ProgramaTeste::Espera(const std::string& trecho, double segundos) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    for (;;) {
        if (Saida().find(trecho) != std::string::npos) return true;
        // The output is read once more after the end, since the text may have come between the
        // search above and the exit.
        if (Terminou()) return Saida().find(trecho) != std::string::npos;
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool ProgramaTeste::ContinuaAberto(double segundos) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    while (std::chrono::steady_clock::now() < limite) {
        if (Terminou()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !Terminou();
}

void ProgramaTeste::Encerra() {
    if (Terminou() || pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Up to 100 waits of 20 ms give it about two seconds to end by itself before SIGKILL.
    for (int i = 0; i < 100 && !Terminou(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
    }
}

std::string ProgramaTeste::Saida() const {
    std::ifstream f(saida_, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace vantre::test
