/*
 * Lays rows of key descriptions out as push buttons and turns a click on one into key events for
 * the focused field. SetRows builds the buttons and ties each to its TTouchKey; Press then flips a
 * modifier flag, emits CustomKeyPressed or sends the key through SendKey. The modifier flags live
 * in the keyboard, not in the buttons: Refresh draws the buttons from them after each change.
 * Neither the keyboard nor its buttons accept the focus, since the target is found by where the
 * focus is.
 */
#include "ui/TouchKeyboard.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace vantre {
namespace {

constexpr int kUnits = 2;  // grid columns per key width, so half keys can be laid out

bool IsLetterText(const QString& text) { return text.size() == 1 && text.at(0).isLetter(); }

}  // namespace

TTouchKey TTouchKey::Char(const QString& caption, int key, const QString& text, double width) {
    TTouchKey k;
    k.Caption = caption;
    k.Key = key;
    k.Text = text;
    k.Width = width;
    return k;
}

TTouchKey TTouchKey::Letter(QChar upper) {
    // Qt's key codes of the Latin-1 letters are their upper-case code points.
    return Char(QString(upper), int(upper.unicode()), QString(upper.toLower()));
}

TTouchKey TTouchKey::Digit(char digit) {
    return Char(QString(QChar(digit)), Qt::Key_0 + (digit - '0'), QString(QChar(digit)));
}

TTouchKey TTouchKey::Named(const QString& caption, int key, double width) {
    TTouchKey k;
    k.Caption = caption;
    k.Key = key;
    k.Width = width;
    // Keys that type something carry it as text besides the key code, because text fields insert
    // the event's text; Backspace and the arrows leave Text empty and act by key code alone.
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: k.Text = QStringLiteral("\r"); break;
        case Qt::Key_Tab: k.Text = QStringLiteral("\t"); break;
        case Qt::Key_Space: k.Text = QStringLiteral(" "); break;
        default: break;
    }
    return k;
}

TTouchKey TTouchKey::Modifier(const QString& caption, TTouchKeyKind kind, double width) {
    TTouchKey k;
    k.Caption = caption;
    k.Kind = kind;
    k.Width = width;
    return k;
}

TTouchKey TTouchKey::Custom(const QString& caption, double width) {
    TTouchKey k = Modifier(caption, TTouchKeyKind::Custom, width);
    return k;
}

TTouchKeyboard::TTouchKeyboard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kbTeclado"));
    setFocusPolicy(Qt::NoFocus);
}

TTouchKeyboard::TTouchKeyboard(const TTouchKeyRows& rows, QWidget* parent) : TTouchKeyboard(parent) {
    SetRows(rows);
}

TTouchKeyRows TTouchKeyboard::Qwerty() {
    // Takes each byte as one character, so ASCII letters only; the accented row below walks a
    // UTF-16 string instead.
    auto letters = [](const char* s) {
        std::vector<TTouchKey> row;
        for (const char* p = s; *p; ++p) row.push_back(TTouchKey::Letter(QChar(*p)));
        return row;
    };
    TTouchKeyRows rows;
    std::vector<TTouchKey> r1;
    for (char d = '1'; d <= '9'; ++d) r1.push_back(TTouchKey::Digit(d));
    r1.push_back(TTouchKey::Digit('0'));
    r1.push_back(TTouchKey::Named(QStringLiteral("Backspace"), Qt::Key_Backspace, 2));
    rows.push_back(r1);

    std::vector<TTouchKey> r2{TTouchKey::Named(QStringLiteral("Tab"), Qt::Key_Tab, 1.5)};
    for (auto& k : letters("QWERTYUIOP")) r2.push_back(k);
    rows.push_back(r2);

    std::vector<TTouchKey> r3{TTouchKey::Modifier(QStringLiteral("Caps Lock"), TTouchKeyKind::CapsLock, 1.5)};
    for (auto& k : letters("ASDFGHJKL")) r3.push_back(k);
    r3.push_back(TTouchKey::Letter(QChar(0x00C7)));  // Ç
    r3.push_back(TTouchKey::Named(QStringLiteral("Enter"), Qt::Key_Return, 2));
    rows.push_back(r3);

    std::vector<TTouchKey> r4{TTouchKey::Modifier(QStringLiteral("Shift"), TTouchKeyKind::Shift, 2)};
    for (auto& k : letters("ZXCVBNM")) r4.push_back(k);
    r4.push_back(TTouchKey::Char(QStringLiteral(","), Qt::Key_Comma, QStringLiteral(",")));
    r4.push_back(TTouchKey::Char(QStringLiteral("."), Qt::Key_Period, QStringLiteral(".")));
    r4.push_back(TTouchKey::Char(QStringLiteral("-"), Qt::Key_Minus, QStringLiteral("-")));
    r4.push_back(TTouchKey::Named(QStringLiteral("↑"), Qt::Key_Up));
    rows.push_back(r4);

    std::vector<TTouchKey> r5;
    for (char16_t c : std::u16string_view(u"ÁÉÍÓÚÂÊÔÃÕÀ")) r5.push_back(TTouchKey::Letter(QChar(c)));
    rows.push_back(r5);

    rows.push_back({TTouchKey::Modifier(QStringLiteral("Ctrl"), TTouchKeyKind::Ctrl),
                    TTouchKey::Modifier(QStringLiteral("Alt"), TTouchKeyKind::Alt),
                    TTouchKey::Named(QStringLiteral(" "), Qt::Key_Space, 6),
                    TTouchKey::Modifier(QStringLiteral("Alt Gr"), TTouchKeyKind::AltGr),
                    TTouchKey::Named(QStringLiteral("←"), Qt::Key_Left),
                    TTouchKey::Named(QStringLiteral("↓"), Qt::Key_Down),
                    TTouchKey::Named(QStringLiteral("→"), Qt::Key_Right)});
    return rows;
}

void TTouchKeyboard::SetKeyMinimumSize(int lado) {
    keyMinimum_ = lado;
    // Applies to the buttons there are; SetRows uses the stored size for those it makes later.
    for (auto& [b, k] : buttons_) b->setMinimumSize(lado, lado);
}

void TTouchKeyboard::SetRows(const TTouchKeyRows& rows) {
    // The old buttons and layout go first: Qt does not give a widget a second layout while it
    // still has one.
    for (auto& [b, k] : buttons_) delete b;
    buttons_.clear();
    delete layout();
    rows_ = rows;
    auto* grid = new QGridLayout(this);
    grid->setSpacing(3);
    grid->setContentsMargins(2, 2, 2, 2);
    for (size_t r = 0; r < rows_.size(); ++r) {
        int column = 0;
        for (const TTouchKey& key : rows_[r]) {
            auto* b = new QPushButton(key.Caption, this);
            // A click must leave the focus in the field being typed into, or Target would find the
            // button.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            b->setMinimumSize(keyMinimum_, keyMinimum_);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            // Grid columns taken: width 1 gives 2, width 1.5 gives 3, and a width that rounds to 0
            // still gets 1.
            const int span = std::max(1, int(std::lround(key.Width * kUnits)));
            grid->addWidget(b, int(r), column, 1, span);
            column += span;
            buttons_.emplace_back(b, key);
            const size_t index = buttons_.size() - 1;
            // The slot looks its key up by index because buttons_ may move its elements as later
            // keys are added; a reference taken now could dangle.
            connect(b, &QPushButton::clicked, this, [this, index] { Press(buttons_[index].second); });
        }
    }
    Refresh();
}

QPushButton* TTouchKeyboard::KeyButton(const QString& caption) const {
    // The first match in layout order wins, and the caption must match exactly: the space bar is
    // found by " ".
    for (const auto& [b, k] : buttons_)
        if (k.Caption == caption) return b;
    return nullptr;
}

QWidget* TTouchKeyboard::Target() const {
    // The field of the keyboard's own window, even while another window is active.
    if (QWidget* f = window()->focusWidget()) return f;
    // No control of this window holds its focus: fall back on the application's focused control,
    // which may be null.
    return QApplication::focusWidget();
}

void TTouchKeyboard::SendKey(int key, const QString& text, Qt::KeyboardModifiers modifiers, QWidget* target) {
    if (!target) target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &down);
    // The key down may have moved the focus (Tab, Enter as Tab): the key up goes where the focus is.
    QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : target;
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(now, &up);
}

void TTouchKeyboard::Press(const TTouchKey& key) {
    // A second press of a modifier takes it back. Only a Normal key gets past the switch, to where
    // the one-shot modifiers are used up.
    switch (key.Kind) {
        case TTouchKeyKind::Shift: shift_ = !shift_; Refresh(); return;
        case TTouchKeyKind::CapsLock: caps_ = !caps_; Refresh(); return;
        case TTouchKeyKind::Ctrl: ctrl_ = !ctrl_; Refresh(); return;
        case TTouchKeyKind::Alt: alt_ = !alt_; Refresh(); return;
        case TTouchKeyKind::AltGr: altGr_ = !altGr_; Refresh(); return;
        case TTouchKeyKind::Custom: Q_EMIT CustomKeyPressed(key.Caption); return;
        case TTouchKeyKind::Normal: break;
    }
    Qt::KeyboardModifiers mods = key.Modifiers;
    QString text = key.Text;
    // Shift and Caps Lock cancel each other: "a" becomes "A" with just one of them on and stays
    // "a" with both. Digits and signs keep their text under Shift.
    if (IsLetterText(text) && (shift_ != caps_)) text = text.toUpper();
    if (shift_) mods |= Qt::ShiftModifier;
    // Alt Gr is sent as Ctrl and Alt together, the way Windows reports it, and with it on the
    // key's text is kept.
    if (ctrl_ || altGr_) mods |= Qt::ControlModifier;
    if (alt_ || altGr_) mods |= Qt::AltModifier;
    if ((ctrl_ || alt_) && !altGr_) text.clear();  // a shortcut, not a character
    if (QWidget* target = Target()) {
        SendKey(key.Key, text, mods, target);
        Q_EMIT KeySent(key.Key);
    }
    // The one-shot modifiers are spent even when there was no target for the key; caps_ stays as
    // it is.
    shift_ = ctrl_ = alt_ = altGr_ = false;
    Refresh();
}

void TTouchKeyboard::Refresh() {
    for (auto& [b, k] : buttons_) {
        // A push button is released before it emits clicked, so setting it down from Press keeps
        // an active modifier drawn as pressed.
        switch (k.Kind) {
            case TTouchKeyKind::Shift: b->setDown(shift_); break;
            case TTouchKeyKind::CapsLock: b->setDown(caps_); break;
            case TTouchKeyKind::Ctrl: b->setDown(ctrl_); break;
            case TTouchKeyKind::Alt: b->setDown(alt_); break;
            case TTouchKeyKind::AltGr: b->setDown(altGr_); break;
            default: break;
        }
    }
}

}  // namespace vantre
