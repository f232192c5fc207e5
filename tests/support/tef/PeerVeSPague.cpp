/*
 * Starts, watches and kills the simulated client, and talks to it through files in one folder.
 * Iniciar clears what an earlier run left, spawns the program and polls the port file until a
 * number appears. Razao, Respostas and Frames read the folder afresh, so they also work after
 * Matar.
 */
#include "support/tef/PeerVeSPague.h"
#include "support/CaminhosTeste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vantre::test {

namespace {

// A missing file reads as an empty string, which the callers take as "not written yet".
std::string LerTudo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> LinhasDe(const std::string& texto) {
    std::vector<std::string> l;
    std::istringstream s(texto);
    std::string linha;
    while (std::getline(s, linha))
        if (!linha.empty()) l.push_back(linha);
    return l;
}

}  // namespace

PeerVeSPague::PeerVeSPague(std::string pasta) : FPasta(std::move(pasta)) { ::mkdir(FPasta.c_str(), 0755); }

PeerVeSPague::~PeerVeSPague() { Matar(); }

std::string PeerVeSPague::Executavel() { return VANTRE_VESPAGUE_SIM_EXE; }

// The port stays 0 in the bind, so the kernel picks one, and getsockname tells which. The socket
// is closed before the return, so the number is not reserved.
int PeerVeSPague::PortaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

void PeerVeSPague::Iniciar(int porta) {
    // The old process and its port file must go first, or EsperarPorta could read the earlier
    // run's port and return before the new program listens.
    Matar();
    ::unlink((FPasta + "/porta.txt").c_str());
    std::string exe = Executavel(), p = std::to_string(porta), pasta = FPasta;
    char* argv[] = {exe.data(), p.data(), pasta.data(), nullptr};
    if (::posix_spawn(&FPid, exe.c_str(), nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error("não foi possível iniciar " + exe);
    if (!EsperarPorta()) throw std::runtime_error("o simulador V&SPague não abriu a porta");
}

// Polls every 5 ms. FPorta changes only on success; a timeout returns false and leaves the earlier
// value.
bool PeerVeSPague::EsperarPorta(int timeoutMs) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < fim) {
        const std::string t = LerTudo(FPasta + "/porta.txt");
        if (!t.empty()) {
            FPorta = std::stoi(t);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void PeerVeSPague::Matar() {
    // A client the manager started itself wrote its pid too.
    const std::string outro = LerTudo(FPasta + "/pid.txt");
    // Our own child is left to the block below, which also reaps it. Ids of 1 or less are skipped
    // because kill gives 0 and negative values a group meaning and 1 is the init process.
    if (!outro.empty() && std::stoi(outro) != FPid && std::stoi(outro) > 1) {
        ::kill(pid_t(std::stoi(outro)), SIGKILL);
        ::unlink((FPasta + "/pid.txt").c_str());
    }
    if (FPid > 0) {
        ::kill(FPid, SIGKILL);
        int st = 0;
        ::waitpid(FPid, &st, 0);
    }
    FPid = -1;
}

void PeerVeSPague::SetModo(const std::string& modo) { std::ofstream(FPasta + "/modo.txt") << modo << "\n"; }

std::vector<std::string> PeerVeSPague::Razao() const { return LinhasDe(LerTudo(FPasta + "/razao.txt")); }
std::vector<std::string> PeerVeSPague::Respostas() const { return LinhasDe(LerTudo(FPasta + "/respostas.txt")); }

// Splits the byte stream at each terminator and keeps the terminator with its frame. Bytes after
// the last one, such as a frame still being written, are left out.
std::vector<std::string> PeerVeSPague::Frames() const {
    static const std::string term = "\r\n\t\t\r\n\t\t\t\r\n\t\t\r\n\t";
    const std::string t = LerTudo(FPasta + "/frames.bin");
    std::vector<std::string> f;
    size_t inicio = 0, p;
    while ((p = t.find(term, inicio)) != std::string::npos) {
        f.push_back(t.substr(inicio, p + term.size() - inicio));
        inicio = p + term.size();
    }
    return f;
}

}  // namespace vantre::test
