/*
 * Answers questions about the machine and the running program, and reads files together with an
 * identity that later shows whether they changed. StatFile and ReadWholeFile build that identity
 * through the same IdentityOf, so their results can be compared with ==. Both return false for a
 * missing file and pass other system errors to Fail, which throws.
 */
#include "base/Workstation.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Text.h"

#ifndef VANTRE_VERSION
#define VANTRE_VERSION ""
#endif

namespace vantre {

std::string NomeComputador() {
    // The buffer starts zeroed and gethostname gets one byte less, so the name is terminated even
    // when the system cuts it.
    char buf[257] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return "";
    return std::string(buf, strnlen(buf, 256));
}

std::string VersaoArquivo(const std::string& arquivo) {
    if (!arquivo.empty()) {
        std::error_code ec;
        // Compares the files themselves, not the path texts, so a link to the executable also
        // matches. The error_code form turns a missing file into an empty result instead of an
        // exception.
        if (!std::filesystem::equivalent(arquivo, "/proc/self/exe", ec) || ec) return "";
    }
    return Trim(VANTRE_VERSION);
}

std::string ObtemIP(const std::string& host) {
    // "localhost" would normally resolve to the loopback address, so the machine's own name is
    // looked up instead.
    const std::string name = SameText(host, "localhost") ? NomeComputador() : host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const int rc = name.empty() ? EAI_NONAME : getaddrinfo(name.c_str(), nullptr, &hints, &res);
    if (rc != 0 || !res) {
        if (res) freeaddrinfo(res);
        throw Exception("Não foi possível obter o endereço IP de \"" + host + "\": " + gai_strerror(rc));
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr);
    char out[16];
    std::snprintf(out, sizeof out, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    freeaddrinfo(res);
    return out;
}

namespace {

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.Device = uint64_t(st.st_dev);
    id.Inode = uint64_t(st.st_ino);
    id.Size = uint64_t(st.st_size);
    id.ModifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The change time also moves when a program rewrites a file and then sets its modification
    // time back.
    id.ChangedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

// Takes the error number as an argument because a close() before the call may overwrite errno.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
    throw EInOutError(what + " \"" + path + "\": " + MotivoErroSistema(err));
}

}  // namespace

bool StatFile(const std::string& path, FileIdentity& id) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a part of the path is a plain file, so nothing can exist below it. On
        // false, id is left as it was.
        if (errno == ENOENT || errno == ENOTDIR) return false;
        Fail("Não foi possível consultar o arquivo", path, errno);
    }
    id = IdentityOf(st);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* id, size_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        Fail("Não foi possível abrir o arquivo", path, errno);
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        Fail("Não foi possível consultar o arquivo", path, e);
    }
    // A file of exactly limit bytes is accepted. Up to here the caller's bytes are untouched; a
    // failure further on leaves them partly filled.
    if (uint64_t(st.st_size) > limit) {
        close(fd);
        throw EInOutError("O arquivo \"" + path + "\" é grande demais (" + std::to_string(st.st_size) +
                          " bytes; o limite é " + std::to_string(limit) + ")");
    }
    bytes.clear();
    bytes.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            close(fd);
            Fail("Não foi possível ler o arquivo", path, e);
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
        // Checked again while reading, since the file may grow after fstat or report a size
        // smaller than its content.
        if (bytes.size() > limit) {
            close(fd);
            throw EInOutError("O arquivo \"" + path + "\" é grande demais (o limite é " +
                              std::to_string(limit) + " bytes)");
        }
    }
    // This is the state from before the first read. If another program writes during the read, a
    // later StatFile differs from it and the caller can tell that its copy is old.
    if (id) *id = IdentityOf(st);
    close(fd);
    return true;
}

}  // namespace vantre
