#include "base/FileUtils.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
bool WriteAll(int fd, const std::string& bytes) {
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

void GravaBytesArquivo(const std::string& caminho, const std::string& bytes) {
    const std::string temporario = caminho + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EInOutError("Não foi possível gravar o arquivo \"" + caminho + "\": " + ErrnoText(errno) + ".");
    const bool gravou = WriteAll(fd, bytes);
    const int erroGravacao = errno;
    if (::close(fd) != 0 || !gravou) {
        const int erro = gravou ? errno : erroGravacao;
        ::unlink(temporario.c_str());
        throw EInOutError("Não foi possível gravar o arquivo \"" + caminho + "\": " + ErrnoText(erro) + ".");
    }
    if (::rename(temporario.c_str(), caminho.c_str()) != 0) {
        const int erro = errno;
        ::unlink(temporario.c_str());
        throw EInOutError("Não foi possível gravar o arquivo \"" + caminho + "\": " + ErrnoText(erro) + ".");
    }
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) throw EInOutError("Não foi possível abrir o arquivo \"" + path + "\": " + ErrnoText(errno));
    const bool ok = WriteAll(fd, line);
    const int err = errno;
    ::close(fd);
    if (!ok) throw EInOutError("Não foi possível gravar o arquivo \"" + path + "\": " + ErrnoText(err));
}

}  // namespace vantre
