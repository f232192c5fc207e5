#include "base/FileUtils.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/TextUtils.h"

namespace fs = std::filesystem;

namespace vantre {
namespace {

std::string ErrnoText(int err) { return MotivoErroSistema(err); }

// Writes every byte to `fd`, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

std::string JoinLines(const std::vector<std::string>& linhas) {
    std::string out;
    for (const auto& l : linhas) {
        out += l;
        out += '\n';
    }
    return out;
}

}  // namespace

std::string MotivoErroSistema(int erro) {
    switch (erro) {
        case EACCES:
        case EPERM: return "permissão negada";
        case ENOENT: return "pasta ou arquivo não encontrado";
        case ENOTDIR: return "o caminho não é uma pasta";
        case EISDIR: return "o caminho é uma pasta";
        case ENOSPC: return "não há espaço livre no disco";
        case EDQUOT: return "a cota de disco do usuário acabou";
        case EROFS: return "o disco é somente leitura";
        case EIO: return "erro de leitura ou gravação no disco";
        case EEXIST: return "o arquivo já existe";
        case ENAMETOOLONG: return "o nome do arquivo é longo demais";
        case EMFILE:
        case ENFILE: return "arquivos abertos demais";
        case EBUSY:
        case ETXTBSY: return "o arquivo está em uso";
        case EXDEV: return "a pasta fica em outro disco";
        case EFBIG: return "o arquivo ficou grande demais";
        case ENOMEM: return "memória insuficiente";
        default: return "erro do sistema " + std::to_string(erro);
    }
}

std::string GravaArquivoUnico(const std::string& pasta, const std::string& nomeBase, const std::string& extensao,
                              const std::string& conteudo, int modo) {
    if (nomeBase.empty() || nomeBase.find('/') != std::string::npos || extensao.find('/') != std::string::npos)
        throw EInOutError("Nome de arquivo inválido: \"" + nomeBase + extensao + "\"");
    CriaDiretorio(pasta);
    const std::string folder = IncluiBarra(pasta);
    // A bound keeps a folder full of old files (or a broken file system) from looping forever.
    constexpr int kMaxFiles = 100000;
    for (int n = 1; n <= kMaxFiles; ++n) {
        const std::string path =
            folder + nomeBase + (n == 1 ? std::string() : "_" + std::to_string(n)) + extensao;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(modo));
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw EInOutError("Não foi possível criar o arquivo \"" + path + "\": " + ErrnoText(errno));
        }
        const bool ok = WriteAll(fd, conteudo);
        const int writeErr = errno;
        if (::close(fd) != 0 || !ok) {
            const int err = ok ? errno : writeErr;
            ::unlink(path.c_str());
            throw EInOutError("Não foi possível gravar o arquivo \"" + path + "\": " + ErrnoText(err));
        }
        return path;
    }
    throw EInOutError("Não foi possível criar um arquivo novo \"" + folder + nomeBase + extensao +
                      "\": há arquivos demais com esse nome");
}

std::vector<std::string> ListaArquivos(const std::string& mascara) {
    std::vector<std::string> nomes;
    const auto slash = mascara.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : mascara.substr(0, slash));
    std::string pattern = slash == std::string::npos ? mascara : mascara.substr(slash + 1);
    // As on the workstations the masks come from: "*.*" is every file, and case does not matter.
    if (pattern == "*.*") pattern = "*";
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (!it->is_regular_file(sec)) continue;  // follows links; folders and devices are left out
        const std::string name = it->path().filename().string();
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD | FNM_CASEFOLD) == 0) nomes.push_back(name);
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

void CriaDiretorio(const std::string& pasta) {
    std::error_code ec;
    if (!pasta.empty()) fs::create_directories(pasta, ec);
    if (pasta.empty() || !fs::is_directory(pasta, ec))
        throw EInOutError("Diretório \"" + pasta + "\" não encontrado.");
}

std::string LerBytesArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw EInOutError("Não foi possível abrir o arquivo \"" + caminho + "\": " + MotivoErroSistema(errno) + ".");
    std::ostringstream bytes;
    bytes << f.rdbuf();
    if (f.bad()) throw EInOutError("Não foi possível ler o arquivo \"" + caminho + "\".");
    return bytes.str();
}

namespace {

[[noreturn]] void FalhaArquivo(const char* oque, const std::string& caminho, int erro) {
    throw EInOutError(std::string(oque) + " \"" + caminho + "\": " + ErrnoText(erro) + ".");
}

[[noreturn]] void FalhaArquivo(const char* oque, const std::string& caminho, const char* motivo) {
    throw EInOutError(std::string(oque) + " \"" + caminho + "\": " + motivo + ".");
}

// The process's umask, read without setting it (umask(2) sets it as it reads, which races with the
// files other threads create); 022 where the system does not tell it.
mode_t MascaraDoProcesso() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 022;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 022;
    buf[n] = '\0';
    const char* p = std::strstr(buf, "\nUmask:");
    if (!p) return 022;
    return mode_t(std::strtoul(p + 7, nullptr, 8)) & 0777;
}

// The mode of a file written over `destino`: `modo`, or (when < 0) that of the plain file there (a
// new file, or one in place of a link, gets 0666); never more than 0666 less the umask.
mode_t ModoFinal(const std::string& destino, int modo) {
    if (modo < 0) {
        struct stat st;
        modo = ::lstat(destino.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int(st.st_mode & 07777) : 0666;
    }
    return mode_t(modo) & 0666 & ~MascaraDoProcesso();
}

// A new file under a random name beside `destino`, made exclusively, mode 0600 until it is put in
// place; removed unless it was.
class TemporarioAoLado {
public:
    explicit TemporarioAoLado(const std::string& destino) : destino_(destino), nome_(destino + ".tmp.XXXXXX") {
        fd_ = ::mkostemp(nome_.data(), O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) FalhaArquivo("Não foi possível gravar o arquivo", destino_, errno);
    }
    ~TemporarioAoLado() {
        if (fd_ >= 0) ::close(fd_);
        if (!colocado_) ::unlink(nome_.c_str());
    }
    TemporarioAoLado(const TemporarioAoLado&) = delete;
    TemporarioAoLado& operator=(const TemporarioAoLado&) = delete;

    void Grava(std::string_view bytes) {
        if (!WriteAll(fd_, bytes)) FalhaArquivo("Não foi possível gravar o arquivo", destino_, errno);
    }
    void Grava(const char* bytes, size_t n) { Grava(std::string_view(bytes, n)); }

    // Sets the mode, waits for the disk (when asked), closes, and puts the file in place: renamed
    // over the destination, or, `exclusivo`, linked under its name only when nothing has it (false
    // then).
    bool Coloca(mode_t modo, bool sincroniza, bool exclusivo) {
        if (::fchmod(fd_, modo) != 0) FalhaArquivo("Não foi possível gravar o arquivo", destino_, errno);
        if (sincroniza && ::fsync(fd_) != 0) FalhaArquivo("Não foi possível gravar o arquivo", destino_, errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) FalhaArquivo("Não foi possível gravar o arquivo", destino_, errno);
        if (exclusivo) {
            // link() refuses any name already there (a link too), so two creators never overwrite
            // each other.
            if (::link(nome_.c_str(), destino_.c_str()) != 0) {
                if (errno == EEXIST) return false;
                FalhaArquivo("Não foi possível criar o arquivo", destino_, errno);
            }
            return true;  // the temporary name goes in the destructor
        }
        if (::rename(nome_.c_str(), destino_.c_str()) != 0)
            FalhaArquivo("Não foi possível substituir o arquivo", destino_, errno);
        colocado_ = true;
        return true;
    }

private:
    std::string destino_, nome_;
    int fd_ = -1;
    bool colocado_ = false;
};

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, int mode, bool mustNotExist,
                         bool sincroniza) {
    struct stat st;
    if (mustNotExist && ::lstat(path.c_str(), &st) == 0) return false;
    const mode_t modo = ModoFinal(path, mode);
    TemporarioAoLado t(path);
    t.Grava(bytes);
    return t.Coloca(modo, sincroniza, mustNotExist);
}

namespace {

// Copies what `fd` reads (a plain file's) to `destino` as WriteFileAtomically writes.
void CopiaDe(int fd, const std::string& origem, const std::string& destino, mode_t modo) {
    TemporarioAoLado t(destino);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FalhaArquivo("Não foi possível ler o arquivo", origem, errno);
        if (n == 0) break;
        t.Grava(buf, size_t(n));
    }
    t.Coloca(modo, true, false);
}

}  // namespace

void CopiaArquivo(const std::string& origem, const std::string& destino, int modo) {
    const int fd = ::open(origem.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) FalhaArquivo("Não foi possível abrir o arquivo", origem, errno);
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) FalhaArquivo("Não foi possível ler o arquivo", origem, errno);
    if (!S_ISREG(st.st_mode)) FalhaArquivo("Não foi possível ler o arquivo", origem, "não é um arquivo comum");
    CopiaDe(fd, origem, destino, ModoFinal(destino, modo < 0 ? int(st.st_mode & 07777) : modo));
}

TArquivoPorNome::TArquivoPorNome(const std::string& destino, int modo, const std::string& ondeCriar)
    : destino_(destino), modo_(modo) {
    std::error_code erro;
    std::string pasta = ondeCriar.empty() ? fs::temp_directory_path(erro).string() : ondeCriar;
    if (erro || pasta.empty()) pasta = "/tmp";
    pasta = IncluiBarra(pasta) + "vantre-XXXXXX";
    if (!::mkdtemp(pasta.data())) FalhaArquivo("Não foi possível gravar o arquivo", destino, errno);
    pasta_ = pasta;
    const size_t barra = destino.rfind('/');
    caminho_ = pasta_ + "/" + (barra == std::string::npos ? destino : destino.substr(barra + 1));
}

TArquivoPorNome::~TArquivoPorNome() {
    ::unlink(caminho_.c_str());
    ::rmdir(pasta_.c_str());
}

void TArquivoPorNome::Conclui() {
    // Only this user reaches the folder: the file there is the one the library wrote.
    const int fd = ::open(caminho_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) FalhaArquivo("Não foi possível gravar o arquivo", destino_, errno);
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    CopiaDe(fd, destino_, destino_, ModoFinal(destino_, modo_));
}

int AbreParaAcrescentar(const std::string& caminho, int modo, bool aceitaDispositivo) {
    // A device port may also be a named pipe another program reads (a print spooler of its own).
    auto dispositivo = [&](mode_t m) { return aceitaDispositivo && (S_ISCHR(m) || S_ISFIFO(m)); };
    auto aceito = [&](mode_t m) { return S_ISREG(m) || dispositivo(m); };
    // A few rounds: the name may be created, or removed, between the look and the open.
    for (int volta = 0; volta < 4; ++volta) {
        struct stat st;
        if (::lstat(caminho.c_str(), &st) != 0) {
            if (errno != ENOENT) FalhaArquivo("Não foi possível abrir o arquivo", caminho, errno);
            const int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  mode_t(modo));
            if (fd >= 0) return fd;
            if (errno == EEXIST) continue;
            FalhaArquivo("Não foi possível criar o arquivo", caminho, errno);
        }
        int flags = O_WRONLY | O_APPEND | O_CLOEXEC;
        bool pipe = false;
        if (S_ISLNK(st.st_mode)) {
            struct stat alvo;
            if (::stat(caminho.c_str(), &alvo) != 0 || !dispositivo(alvo.st_mode))
                FalhaArquivo("Não foi possível abrir o arquivo", caminho, "o nome é um link simbólico");
            pipe = S_ISFIFO(alvo.st_mode);
        } else if (!aceito(st.st_mode)) {
            FalhaArquivo("Não foi possível abrir o arquivo", caminho, "não é um arquivo comum");
        } else {
            flags |= O_NOFOLLOW;
            pipe = S_ISFIFO(st.st_mode);
        }
        // A pipe (the port's own, or one put in place of a file after the look) fails the open at
        // once when nobody reads it, instead of holding the sale.
        if (pipe || S_ISREG(st.st_mode)) flags |= O_NONBLOCK;
        const int fd = ::open(caminho.c_str(), flags);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            if (errno == ELOOP)
                FalhaArquivo("Não foi possível abrir o arquivo", caminho, "o nome é um link simbólico");
            if (errno == ENXIO)
                FalhaArquivo("Não foi possível abrir o arquivo", caminho,
                             pipe ? "nenhum programa está lendo este pipe" : "não é um arquivo comum");
            FalhaArquivo("Não foi possível abrir o arquivo", caminho, errno);
        }
        struct stat aberto;
        if (::fstat(fd, &aberto) != 0 || !aceito(aberto.st_mode)) {
            ::close(fd);
            FalhaArquivo("Não foi possível abrir o arquivo", caminho, "não é um arquivo comum");
        }
        if (flags & O_NONBLOCK) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    FalhaArquivo("Não foi possível abrir o arquivo", caminho, "o arquivo mudou enquanto era aberto");
}

void AcrescentaArquivo(const std::string& caminho, std::string_view bytes, int modo) {
    const int fd = AbreParaAcrescentar(caminho, modo);
    const bool gravou = WriteAll(fd, bytes);
    const int erro = errno;
    if (::close(fd) != 0 && gravou) FalhaArquivo("Não foi possível gravar o arquivo", caminho, errno);
    if (!gravou) FalhaArquivo("Não foi possível gravar o arquivo", caminho, erro);
}

std::string IncluiBarra(const std::string& pasta) {
    if (!pasta.empty() && pasta.back() == '/') return pasta;
    return pasta + "/";
}

std::string GravaLogSql(const std::string& prefixo, const std::vector<std::string>& linhas) {
    // The digits of the date and time as the default form writes them: day-month-year, then the time.
    const std::string stamp = SomenteNumeros(DateTimeToStr(Clock::Now()));
    return GravaArquivoUnico(ProgramFolder::File("SqlLog"), prefixo + "_" + stamp, ".txt", JoinLines(linhas));
}

void GravaLogServerSAT(const std::string& pasta, const std::string& operacao, const std::string& mensagem) {
    const TDateTime now = Clock::Now();
    const std::string path = pasta + "ServerSAT_" + FormatDateTime("ddmmyyyy", now) + ".log";
    const std::string line =
        FormatDateTime("dd/mm/yyyy hh:nn:ss", now) + "  " + Format("%-30s", {operacao}) + mensagem + "\n";
    AcrescentaArquivo(path, line, 0666);
}

}  // namespace vantre
