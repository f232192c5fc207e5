/*
 * Filters the key presses of the whole application and acts on those of one window. The
 * constructor puts the filter on qApp and the destructor takes it off. eventFilter lets the
 * preview look first, then turns Enter into a button click or a move through FocusNextControl, and
 * Escape into a cleared focus.
 */
#include "ui/DAZaEnterTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace vantre {
namespace {

bool WantsEnter(const QWidget* w) {
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return !p->isReadOnly();
    return false;
}

bool TakesTabFocus(const QWidget* w) {
    // A widget with a focus proxy is skipped because focus set on it would land on another widget.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() && !w->focusProxy();
}

}  // namespace

TDAZaEnterTab::TDAZaEnterTab(QWidget* window, bool escapeClearsFocus)
    : QObject(window), window_(window), escapeClearsFocus_(escapeClearsFocus) {
    setObjectName(QStringLiteral("DAZaEnterTab1"));
    qApp->installEventFilter(this);
}

TDAZaEnterTab::~TDAZaEnterTab() {
    // qApp is null once the application object is gone.
    if (qApp) qApp->removeEventFilter(this);
}

bool TDAZaEnterTab::FocusNextControl(QWidget* from) {
    if (!from) return false;
    QWidget* window = from->window();
    // The focus chain is a ring, so the walk ends when it is back at from.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() != window || !TakesTabFocus(w)) continue;
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool TDAZaEnterTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window_) return false;
    // Keys that a child left for its parent reach the filter again: act on the first delivery only.
    QWidget* focused = window_->focusWidget();
    if (w != (focused ? focused : window_)) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    if (preview_ && preview_(focused, key)) return true;
    // Enter on the number pad carries KeypadModifier; dropping it makes both Enter keys act alike.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        if (!focused || WantsEnter(focused) || ignored_.contains(focused->objectName())) return false;
        if (auto* b = qobject_cast<QAbstractButton*>(focused)) {
            b->click();
            return true;
        }
        FocusNextControl(focused);
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && escapeClearsFocus_) {
        if (focused) focused->clearFocus();
        return true;
    }
    return false;
}

}  // namespace vantre
