#pragma once
// The on-screen keyboard of the touch screens: rows of keys, each of which sends the key press
// (key down, then key up) of its named key to the control that has the focus, so it types into
// any field. The keys never take the focus themselves. Shift applies to the next key, Caps Lock
// until pressed again; Ctrl, Alt and Alt Gr apply to the next key. A key of kind Custom sends
// nothing and is reported by CustomKeyPressed ("LIMPAR" of the sale screens).

#include <QString>
#include <QWidget>
#include <vector>

class QPushButton;

namespace vantre {

enum class TTouchKeyKind { Normal, Shift, CapsLock, Ctrl, Alt, AltGr, Custom };

struct TTouchKey {
    QString Caption;
    int Key = 0;          // Qt::Key
    QString Text;         // the text the key types; letters are typed in lower case unless shifted
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;  // e.g. KeypadModifier of the keypad keys
    TTouchKeyKind Kind = TTouchKeyKind::Normal;
    double Width = 1.0;   // in key widths

    static TTouchKey Char(const QString& caption, int key, const QString& text, double width = 1.0);
    static TTouchKey Letter(QChar upper);  // "A" .. "Z" and the accented letters
    static TTouchKey Digit(char digit);
    static TTouchKey Named(const QString& caption, int key, double width = 1.0);  // Backspace, Tab, Enter, arrows...
    static TTouchKey Modifier(const QString& caption, TTouchKeyKind kind, double width = 1.5);
    static TTouchKey Custom(const QString& caption, double width = 1.5);
};

using TTouchKeyRows = std::vector<std::vector<TTouchKey>>;

class TTouchKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit TTouchKeyboard(QWidget* parent = nullptr);
    TTouchKeyboard(const TTouchKeyRows& rows, QWidget* parent = nullptr);

    void SetRows(const TTouchKeyRows& rows);
    const TTouchKeyRows& Rows() const { return rows_; }
    // The QWERTY keyboard of the search dialog: digits, letters with Ç, accented letters,
    // Backspace, Tab, Enter, Caps Lock, Shift, Ctrl, Alt, Alt Gr, space and the arrows.
    static TTouchKeyRows Qwerty();

    // Every key at least `lado` pixels wide and high (the touch screens ask 48); 36 by default.
    void SetKeyMinimumSize(int lado);
    // Presses a key as a touch would (modifier keys change the state of the next key).
    void Press(const TTouchKey& key);
    // The button of the key with this caption (nullptr when there is none).
    QPushButton* KeyButton(const QString& caption) const;
    bool CapsLock() const { return caps_; }
    bool Shifted() const { return shift_; }

    // Sends the key down and key up of a key to `target` (the focused control when null).
    static void SendKey(int key, const QString& text, Qt::KeyboardModifiers modifiers, QWidget* target = nullptr);

Q_SIGNALS:
    void CustomKeyPressed(const QString& caption);
    void KeySent(int key);

private:
    QWidget* Target() const;
    void Refresh();

    TTouchKeyRows rows_;
    std::vector<std::pair<QPushButton*, TTouchKey>> buttons_;
    int keyMinimum_ = 36;
    bool shift_ = false, caps_ = false, ctrl_ = false, alt_ = false, altGr_ = false;
};

}  // namespace vantre
