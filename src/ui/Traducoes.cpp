/*
 * Makes pt-BR the default locale on each call, then loads and installs Qt's catalogue once; a
 * failed load keeps nothing, so a later call tries again.
 */
#include "ui/Traducoes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vantre {

bool InstalaTraducoesQt() {
    static QTranslator* traducao = nullptr;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (traducao) return true;
    auto* t = new QTranslator(qApp);
    if (!t->load(QStringLiteral("qt_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    traducao = t;
    return true;
}

}  // namespace vantre
