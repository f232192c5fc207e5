/*
 * Hands a folder or a file to the desktop through Qt, or to the hook kept in Gancho() when one is
 * set.
 */
#include "shell/forms/AbrePasta.h"

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace vantre {

namespace {
std::function<bool(const std::string&)>& Gancho() {
    static std::function<bool(const std::string&)> gancho;
    return gancho;
}
}  // namespace

bool AbrePastaArquivos(const std::string& pasta) {
    std::error_code erro;
    // With an error code, a failed creation throws no exception; the result comes from the opening
    // below.
    std::filesystem::create_directories(pasta, erro);
    if (Gancho()) return Gancho()(pasta);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(pasta)));
}

bool AbreArquivoPadrao(const std::string& arquivo) {
    if (Gancho()) return Gancho()(arquivo);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(arquivo)));
}

void DefineAbrePasta(std::function<bool(const std::string&)> abre) { Gancho() = std::move(abre); }

}  // namespace vantre
