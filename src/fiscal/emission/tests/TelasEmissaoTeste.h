#pragma once
// The screens of the fiscal emission under test: one QApplication (offscreen) for the program, and
// screenshots saved as artefacts (artifacts/fiscal_emission under the build folder).

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace vantre::test {

// The test program's one QApplication (the toolkit's test environment makes it before the tests and
// deletes it after them; a static one would be destroyed after Qt's own statics, at exit).
inline QApplication& AppEmissao() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

inline void SalvaTelaEmissao(QWidget& w, const std::string& nome) {
    QApplication::processEvents();
    const QImage imagem = w.grab().toImage();
    ASSERT_FALSE(imagem.isNull());
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/fiscal_emission";
    ASSERT_TRUE(QDir().mkpath(pasta));
    ASSERT_TRUE(imagem.save(pasta + "/" + QString::fromStdString(nome), "PNG"));
}

}  // namespace vantre::test
