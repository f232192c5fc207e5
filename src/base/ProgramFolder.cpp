/*
 * Resolves the folder that program files are placed under and maps outside paths into it. A folder
 * given to Set takes precedence over the executable's own, and both are read under one mutex. File
 * and the path mapping go through Path, so an override takes effect at their next call.
 */
#include "base/ProgramFolder.h"
#include "base/PastaExterna.h"

#include <mutex>
#include <unistd.h>

#include <cctype>
#include <climits>

namespace vantre {
namespace {
std::mutex g_mutex;
std::string g_override;

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length. On
    // failure the current folder "." stands in.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return ".";
    std::string path(buf, size_t(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

std::string ProgramFolder::Path() {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
    // Looked up at the first call without an override, then kept for the life of the process.
    static const std::string exe = ExecutableFolder();
    return exe;
}

std::string ProgramFolder::File(const std::string& relative) {
    std::string base = Path();
    // Path can be "/" itself; dropping that slash gives "/CONF" and not "//CONF".
    if (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + relative;
}

void ProgramFolder::Set(const std::string& path) {
    std::lock_guard lock(g_mutex);
    // The size test in the loop keeps the root "/" from becoming empty, which would mean no
    // override.
    g_override = path;
    while (g_override.size() > 1 && g_override.back() == '/') g_override.pop_back();
}

void ProgramFolder::Reset() { Set(""); }

std::string CaminhoSobPastaDoPrograma(const std::string& caminho) {
    const bool drive = caminho.size() >= 3 && std::isalpha(static_cast<unsigned char>(caminho[0])) && caminho[1] == ':' &&
                       (caminho[2] == '\\' || caminho[2] == '/');
    if (!drive) return caminho.empty() || caminho[0] == '/' ? caminho : ProgramFolder::File(caminho);
    // Drops the letter, the colon and the first separator, leaving a relative path.
    std::string resto = caminho.substr(3);
    for (char& c : resto)
        if (c == '\\') c = '/';
    return ProgramFolder::File(resto);
}

}  // namespace vantre
