#pragma once
// A screen saved as a test artefact: the window as it is shown, written as
// artifacts/<pasta>/<nome>.png under the build folder (VANTRE_BINARY_DIR, else the current folder).

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace vantre::test {

// False when the window could not be grabbed or the file not written.
inline bool SalvaArtefato(QWidget& tela, const std::string& pasta, const std::string& nome) {
    QApplication::processEvents();
    const QImage foto = tela.grab().toImage();
    if (foto.isNull()) return false;
    const char* binario = std::getenv("VANTRE_BINARY_DIR");
    const QString destino = QString::fromUtf8(binario ? binario : ".") + "/artifacts/" + QString::fromStdString(pasta);
    return QDir().mkpath(destino) && foto.save(destino + "/" + QString::fromStdString(nome) + ".png", "PNG");
}

}  // namespace vantre::test
