/*
 * Prepares the icon theme on first use and serves icons from it by name.
 */
#include "ui/IconesTema.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace vantre {

void DefineTemaIcones() {
    static bool definido = false;
    if (definido) return;
    // Set before the work, since the early returns below also count as done.
    definido = true;
    // The system's icon folders (XDG data folders), which a platform without a desktop theme leaves out.
    QStringList caminhos = QIcon::themeSearchPaths();
    for (const QString& p :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!caminhos.contains(p)) caminhos << p;
    QIcon::setThemeSearchPaths(caminhos);
    const QString atual = QIcon::themeName();
    // hicolor is the common fallback theme, so it counts as no theme chosen.
    if (!atual.isEmpty() && atual != QLatin1String("hicolor")) return;
    for (const QString& pasta : QIcon::themeSearchPaths())
        if (QDir(pasta + QStringLiteral("/Adwaita")).exists(QStringLiteral("index.theme"))) {
            // Chosen only when its index file is found, so a missing Adwaita leaves the theme name
            // as it was.
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
}

QIcon IconeTema(const char* nome, const QIcon& padrao) {
    DefineTemaIcones();
    return QIcon::fromTheme(QString::fromLatin1(nome), padrao);
}

}  // namespace vantre
