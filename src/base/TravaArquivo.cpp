#include "base/TravaArquivo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/ProgramFolder.h"

namespace vantre {

TravaArquivo::~TravaArquivo() { Solta(); }

bool TravaArquivo::Trava(const std::string& arquivo, int esperaMs) {
    if (fd_ >= 0 && arquivo == arquivo_) return true;
    Solta();
    // Every user of the workstation may hold it; one who may not write it holds it all the same
    // (an flock needs no writing), only without its number in it.
    int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) fd = ::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError("Não foi possível abrir o arquivo de trava " + arquivo + ": " + MotivoErroSistema(errno));
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs > 0 ? esperaMs : 0);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int erro = errno;
        if ((erro != EWOULDBLOCK && erro != EINTR) || std::chrono::steady_clock::now() >= limite) {
            ::close(fd);
            if (erro == EWOULDBLOCK || erro == EINTR) return false;
            throw EInOutError("Não foi possível travar o arquivo " + arquivo + ": " + MotivoErroSistema(erro));
        }
        ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fd_ = fd;
    arquivo_ = arquivo;
    // Who holds it, for the refusal another process shows; a number that cannot be written
    // leaves the hold as good.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t escrito = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
    return true;
}

void TravaArquivo::Solta() {
    if (fd_ < 0) return;
    [[maybe_unused]] const int apagado = ::ftruncate(fd_, 0);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    arquivo_.clear();
}

int TravaArquivo::Detentor(const std::string& arquivo) {
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    char texto[32] = {};
    const ssize_t n = ::pread(fd, texto, sizeof texto - 1, 0);
    ::close(fd);
    if (n <= 0) return 0;
    int pid = 0;
    for (ssize_t i = 0; i < n && texto[i] >= '0' && texto[i] <= '9' && pid < 100000000; ++i) pid = pid * 10 + (texto[i] - '0');
    return pid;
}

namespace {

// The path with its links and ".." resolved: the whole path when it exists, else its folder and
// the name as given; as given when neither resolves.
std::string Resolvido(const std::string& caminho) {
    char r[PATH_MAX];
    if (::realpath(caminho.c_str(), r)) return r;
    const size_t barra = caminho.find_last_of('/');
    if (barra == std::string::npos || barra == 0) return caminho;
    if (::realpath(caminho.substr(0, barra).c_str(), r)) return std::string(r) + caminho.substr(barra);
    return caminho;
}

}  // namespace

std::string ArquivoTrava(const std::string& caminho) {
    const std::string resolvido = Resolvido(caminho);
    std::string nome;
    for (unsigned char c : resolvido) {
        const bool seguro = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                            c == '-';
        if (seguro) nome += char(c);
        else if (!nome.empty() && nome.back() != '_') nome += '_';
    }
    // Names of different paths that read alike, or that are too long, stay apart by a sum of the path.
    uint32_t soma = 2166136261u;
    for (unsigned char c : resolvido) soma = (soma ^ c) * 16777619u;
    if (nome.size() > 160) nome = nome.substr(nome.size() - 160);
    char sufixo[16];
    std::snprintf(sufixo, sizeof sufixo, "_%08x.lck", unsigned(soma));
    const std::string pasta = ProgramFolder::File("LCK");
    CriaDiretorio(pasta);
    return pasta + "/" + nome + sufixo;
}

}  // namespace vantre
