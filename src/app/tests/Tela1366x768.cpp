// The offscreen screen of this test program: 1366x768 (Qt's offscreen platform gives 800x600 by
// default). Set before the test program's QApplication is made, which happens when the tests start.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

namespace {

// Removed when the program ends.
struct Arquivo {
    QString caminho;
    ~Arquivo() { if (!caminho.isEmpty()) QFile::remove(caminho); }
} g_arquivo;

const bool kTela = [] {
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    if (!plataforma.isEmpty() && plataforma != "offscreen") return false;
    const QString arquivo = QDir::temp().filePath(QString("vantre-tela-1366x768-%1.json").arg(::getpid()));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(R"({"windowFrameMargins": false, "screens": [{"name": "Tela", "x": 0, "y": 0, "width": 1366,)"
            R"( "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    g_arquivo.caminho = arquivo;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + arquivo.toLocal8Bit());
    return true;
}();

}  // namespace
