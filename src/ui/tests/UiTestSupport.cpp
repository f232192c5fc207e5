#include "UiTestSupport.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace vantre::test {

bool ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    w.raise();
    return QTest::qWaitForWindowActive(&w, 2000);
}

void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &up);
    }
}

namespace {

// The one QApplication of the test program (offscreen platform, set by the test runner).
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "vantre_ui_tests";
        static char* argv[] = {name, nullptr};
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
}  // namespace vantre::test
