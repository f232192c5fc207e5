#pragma once
// Helpers of the toolkit's tests: the QApplication of the test program, a hook that acts on the
// next modal window once it is up, a window made active for keyboard tests, and the keyboard of a
// person on the window on top (its keys, typing, Enter through its fields).

#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/Dialogs.h"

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

// Brings up the pages (of tab widgets and stacks) that hold `controle`, as a click on their tabs
// does; true when the control is then shown.
bool TrazAFrente(QWidget* controle);

// The texts a grid shows cut short, as "caption: text" (the header's as "caption"): each header
// and each cell of the rows in view whose text, with the style's margins, is wider than its column.
std::vector<std::string> TextosCortados(const QTableView& grade);
// The width the grid's shown columns need for their whole texts (headers and the rows in view),
// beside the room its view has.
int LarguraDosTextos(const QTableView& grade);

// Shows the window and waits until it is the active window (keyboard focus needs it).
bool ShowActive(QWidget& w);

// The control that has the keyboard in the window on top (the modal one, else the active one).
QWidget* Foco();
// A key pressed on that control.
void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
// Types into that control, replacing what it holds (DigitaEm).
void Digita(const QString& texto);
// Types into `controle` key by key, as the operator does once in it: what a line edit, a spin box
// (its prefix and suffix apart) or an editable combo holds is selected first and replaced; a date
// or time edit takes the text's digits from its first section on (its separators come by
// themselves: "15/03/2026" is typed 15032026).
void DigitaEm(QWidget* controle, const QString& texto);
// Enter, as Tab, until the focus reaches the control named `nome`, never passing a cancel button.
void EnterAte(const char* nome, int maximo = 12);
// An item launched at a rush on a launch screen: `codigo` typed where the focus is, then Enter and
// each of `campos` typed as keys (over whatever the field shows selected), and one Enter more. True
// when the item went in at that last Enter (`itens` counts them) and not before, the focus never
// passing through `observacao`.
bool LancaPorTeclas(const std::string& codigo, const std::vector<std::string>& campos, const QWidget* observacao,
                    const std::function<int()>& itens);
// A modal screen run for real: `age` acts on it once it is up and has the keyboard (a busy machine
// shows a window a moment before it takes the focus: bounded wait); the screen's result. A screen
// that `age` leaves open on a failed check is closed, so the test fails instead of hanging.
int Real(ModalScreen& s, std::function<void(QWidget*)> age);

}  // namespace vantre::test
