#pragma once
// The dialogs' tests: one QApplication for the program (offscreen), the component of the
// managers' tests with the dialogs bound, scripted Dialogs, and the screenshots saved as
// artefacts (artifacts/tef under the build folder).

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "support/ScriptedDialogs.h"
#include "tef/screens/DialogosTEF.h"
#include "tef/screens/TelasDialogosTEF.h"
#include "tef/tests/TEFComponenteTeste.h"
#include "ui/QtDialogs.h"

namespace vantre::test {

// The test program's one QApplication (the toolkit's test environment makes it before the tests and
// deletes it after them; a static one would be destroyed after Qt's own statics, at exit).
inline QApplication& AppTEF() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// The window of that class now open (a top-level one, shown), or null.
template <class T>
T* JanelaAberta(const char* nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nome) && w->isVisible()) return dynamic_cast<T*>(w);
    return nullptr;
}

inline void SalvaTela(QWidget& w, const std::string& nome) {
    QApplication::processEvents();
    const QImage imagem = w.grab().toImage();
    ASSERT_FALSE(imagem.isNull());
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/tef";
    ASSERT_TRUE(QDir().mkpath(pasta));
    ASSERT_TRUE(imagem.save(pasta + "/" + QString::fromStdString(nome), "PNG"));
}

template <class T>
T& Tela(ModalScreen& s) {
    return dynamic_cast<T&>(dynamic_cast<DialogScreen&>(s).Dialog());
}

}  // namespace vantre::test

#include <QTimer>

#include <functional>

namespace vantre::test {

inline void ProcessaEventos() { QCoreApplication::processEvents(); }

// Runs `f` every few milliseconds while the manager works (it pumps the screen in its waits), so
// a test looks at and acts on the windows the manager keeps open.
class Observador {
public:
    explicit Observador(std::function<void()> f, int ms = 5) {
        QObject::connect(&FTimer, &QTimer::timeout, std::move(f));
        FTimer.start(ms);
    }
    void Para() { FTimer.stop(); }

private:
    QTimer FTimer;
};

}  // namespace vantre::test
