#pragma once
// Helpers of the toolkit's tests: the QApplication of the test program, a hook that acts on the
// next modal window once it is up, and a window made active for keyboard tests.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vantre::test {

// Polls every 10 ms (at most 3 s) for the active modal window and runs `act` on it once.
inline void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        } else if (++*tries > 300) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Types text into a widget key by key, accented letters included (QTest::keyClicks takes ASCII only).
void TypeText(QWidget* w, const QString& text);

// Shows the window and waits until it is the active window (keyboard focus needs it).
bool ShowActive(QWidget& w);

}  // namespace vantre::test
