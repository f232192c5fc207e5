/*
 * Touches the on-screen keyboard's buttons with mouse clicks and checks what arrives in the field
 * that has the focus. The keys go to the focused widget, so each test sets the focus first and
 * relies on the clicks not taking it away. One test covers the modifier keys of the standard
 * layout, the other a custom layout with named, keypad and custom keys.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/Edits.h"
#include "ui/TouchKeyboard.h"

using namespace vantre;

namespace {

// Two line edits above the keyboard, in that order, so that Tab has somewhere to go. Window is the
// parent of all three and deletes them.
struct TouchForm {
    QWidget Window;
    QLineEdit* Busca;
    QLineEdit* Outro;
    TTouchKeyboard* Keyboard;
    explicit TouchForm(const TTouchKeyRows& rows) {
        auto* l = new QVBoxLayout(&Window);
        Busca = new QLineEdit(&Window);
        Busca->setObjectName("edBusca");
        Outro = new QLineEdit(&Window);
        Outro->setObjectName("edOutro");
        Keyboard = new TTouchKeyboard(rows, &Window);
        l->addWidget(Busca);
        l->addWidget(Outro);
        l->addWidget(Keyboard);
    }
    // Touches the key as a finger would: a mouse click on its button.
    void Touch(const QString& caption) {
        QPushButton* b = Keyboard->KeyButton(caption);
        ASSERT_NE(b, nullptr) << caption.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Touches the keys in order. A missing key fails the test, but the ASSERT leaves only the
    // inner Touch, so the remaining keys are still sent.
    void Touch(std::initializer_list<const char*> captions) {
        for (const char* c : captions) Touch(QString::fromUtf8(c));
    }
};

}  // namespace

TEST(TouchKeyboard, TypesIntoTheFocusedFieldWithoutTakingTheFocus) {
    TouchForm f(TTouchKeyboard::Qwerty());
    ASSERT_TRUE(test::ShowActive(f.Window));
    f.Busca->setFocus();
    // Shift capitalises the "C" alone; the letters after it come out in lower case.
    f.Touch({"Shift", "C", "A", "F", "É", " ", "1", "2"});
    EXPECT_EQ(f.Busca->text(), QString::fromUtf8("Café 12"));
    EXPECT_EQ(QApplication::focusWidget(), f.Busca);
    EXPECT_FALSE(f.Keyboard->Shifted()) << "Shift applies to one key";

    f.Touch({"Backspace", "Backspace", "Backspace"});
    EXPECT_EQ(f.Busca->text(), QString::fromUtf8("Café"));

    // Caps Lock holds until it is touched again: "Ç" and "A" are capitals, and the "O" after the
    // second touch is not.
    f.Touch({"Caps Lock", "Ç", "A"});
    EXPECT_TRUE(f.Keyboard->CapsLock());
    f.Touch({"Caps Lock", "O"});
    EXPECT_EQ(f.Busca->text(), QString::fromUtf8("CaféÇAo"));

    // Two steps left from the end of "CaféÇAo" put the caret between "Ç" and "A", where the "x"
    // goes in.
    f.Touch({"←", "←", "X"});
    EXPECT_EQ(f.Busca->text(), QString::fromUtf8("CaféÇxAo")) << "arrows move the caret";

    f.Touch({"Tab"});
    EXPECT_EQ(QApplication::focusWidget(), f.Outro);
    f.Touch({"1"});
    EXPECT_EQ(f.Outro->text(), "1");

    // Ctrl+A is a shortcut (select all), not a letter.
    f.Touch({"Ctrl", "A", "9"});
    // Ctrl+A selected the "1" and the 9 replaced it; a typed letter would have left "1a9". The 9
    // arrives plain, so Ctrl too lasts for one key.
    EXPECT_EQ(f.Outro->text(), "9");
}

TEST(TouchKeyboard, SendsTheNamedKeysOfAScreenLayoutAndReportsCustomKeys) {
    // The letter keyboard of the sale screens: the keypad decimal key types the decimal comma.
    const TTouchKeyRows rows{
        {TTouchKey::Digit('1'), TTouchKey::Digit('2'), TTouchKey::Named(QString::fromUtf8("⬅ BACKSPACE"), Qt::Key_Backspace, 2)},
        {TTouchKey::Letter('Q'), TTouchKey::Letter(QChar(0x00C7)),
         [] {
             TTouchKey k = TTouchKey::Char(",", Qt::Key_Comma, ",");
             // Marks the comma as a keypad key while it still carries "," as its text, so the same
             // key works in a plain field and in the money edit below.
             k.Modifiers = Qt::KeypadModifier;
             return k;
         }(),
         TTouchKey::Char(".", Qt::Key_Period, "."), TTouchKey::Char(";", Qt::Key_Semicolon, ";")},
        {TTouchKey::Custom("LIMPAR"), TTouchKey::Named(" ", Qt::Key_Space, 4), TTouchKey::Named("ENTER", Qt::Key_Return)},
    };
    TouchForm f(rows);
    auto* money = new TMoneyEdit(&f.Window);
    f.Window.layout()->addWidget(money);
    QStringList custom;
    QObject::connect(f.Keyboard, &TTouchKeyboard::CustomKeyPressed, [&custom](const QString& c) { custom << c; });
    int returns = 0;
    QObject::connect(f.Busca, &QLineEdit::returnPressed, [&returns] { ++returns; });
    ASSERT_TRUE(test::ShowActive(f.Window));

    f.Busca->setFocus();
    // The "1" is erased by the backspace key, so the text ends in the space typed before it.
    // Without Shift the letters are lower case.
    f.Touch({"Q", "Ç", ",", ".", ";", " ", "1", "⬅ BACKSPACE", "ENTER"});
    EXPECT_EQ(f.Busca->text(), QString::fromUtf8("qç,.; "));
    EXPECT_EQ(returns, 1) << "ENTER is the Enter key of the focused field";

    f.Touch({"LIMPAR"});
    EXPECT_EQ(custom, QStringList{"LIMPAR"});
    EXPECT_EQ(f.Busca->text(), QString::fromUtf8("qç,.; ")) << "a custom key sends nothing by itself";

    money->setFocus();
    // The keypad comma acts as the decimal separator here: the value read back is 12.2.
    f.Touch({"1", "2", ",", "2"});
    EXPECT_EQ(money->text(), "12,2");
    EXPECT_DOUBLE_EQ(money->Value(), 12.2);
}
