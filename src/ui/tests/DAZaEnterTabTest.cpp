/*
 * Drives TDAZaEnterTab with key events on a small form and checks where the focus lands. The first
 * test covers Enter with the default settings and the ignore list, the second Escape, the key
 * preview and the keys of another window. Focus is read through QApplication, so each window has
 * to be shown active before keys are sent.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/DAZaEnterTab.h"

using namespace vantre;

namespace {

// Holds the controls that Enter should walk through in order, with a disabled one to pass over, a
// memo and a button that use Enter themselves. Window is the parent of them all and deletes them;
// Clicks counts the button's clicks.
struct Form {
    QWidget Window;
    QLineEdit* A;
    QLineEdit* Disabled;
    QLineEdit* B;
    QPlainTextEdit* Memo;
    QLineEdit* C;
    QPushButton* Button;
    int Clicks = 0;
    Form() {
        auto* l = new QVBoxLayout(&Window);
        A = new QLineEdit(&Window);
        A->setObjectName("edA");
        Disabled = new QLineEdit(&Window);
        Disabled->setEnabled(false);
        B = new QLineEdit(&Window);
        B->setObjectName("edB");
        Memo = new QPlainTextEdit(&Window);
        C = new QLineEdit(&Window);
        Button = new QPushButton("Confirma", &Window);
        for (QWidget* w : std::initializer_list<QWidget*>{A, Disabled, B, Memo, C, Button}) l->addWidget(w);
        QObject::connect(Button, &QPushButton::clicked, [this] { ++Clicks; });
    }
};

}  // namespace

TEST(DAZaEnterTab, EnterMovesToTheNextControlThatTakesFocus) {
    Form f;
    TDAZaEnterTab enter(&f.Window);
    ASSERT_TRUE(test::ShowActive(f.Window));
    f.A->setFocus();
    QTest::keyClick(f.A, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.B) << "a disabled control is passed over";
    // The keypad's Enter has another key code than Return and must move the focus too.
    QTest::keyClick(f.B, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.Memo);

    QTest::keyClicks(f.Memo, "linha 1");
    QTest::keyClick(f.Memo, Qt::Key_Return);
    QTest::keyClicks(f.Memo, "linha 2");
    EXPECT_EQ(QApplication::focusWidget(), f.Memo) << "a multi-line editor keeps its Enter";
    EXPECT_EQ(f.Memo->toPlainText(), "linha 1\nlinha 2");

    // The memo keeps its Enter, so the focus is put past it by hand.
    f.C->setFocus();
    QTest::keyClick(f.C, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.Button);
    QTest::keyClick(f.Button, Qt::Key_Return);
    EXPECT_EQ(f.Clicks, 1) << "Enter on a button clicks it";

    // Controls of the ignore list keep Enter; Escape is left alone unless asked for.
    enter.SetIgnored({"edA"});
    f.A->setFocus();
    QTest::keyClick(f.A, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.A);
    QTest::keyClick(f.A, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), f.A);
}

TEST(DAZaEnterTab, EscapeLeavesNoControlWithFocusAndThePreviewSeesKeysFirst) {
    Form f;
    // The second argument asks for the Escape handling, which the first test shows to be off by
    // default.
    TDAZaEnterTab enter(&f.Window, true);
    QStringList seen;
    enter.SetKeyPreview([&seen, &f](QWidget* focused, QKeyEvent* e) {
        seen << (focused ? focused->objectName() : QString("-"));
        // Returning true takes the key: Enter in edB then moves nothing, while Enter in edA is
        // seen and goes on as usual.
        return focused == f.B && e->key() == Qt::Key_Return;  // the screen's own use of Enter in edB
    });
    ASSERT_TRUE(test::ShowActive(f.Window));
    f.B->setFocus();
    QTest::keyClick(f.B, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.B) << "the preview took the key";
    f.A->setFocus();
    QTest::keyClick(f.A, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.B);
    EXPECT_EQ(seen, QStringList({"edB", "edA"})) << "one preview per key press";

    QTest::keyClick(f.B, Qt::Key_Escape);
    // The window itself must forget its focus child, not just the control lose the focus.
    EXPECT_EQ(f.Window.focusWidget(), nullptr);
    EXPECT_FALSE(f.B->hasFocus());

    // Another window's keys are not this filter's business.
    QWidget other;
    auto* e1 = new QLineEdit(&other);
    auto* e2 = new QLineEdit(&other);
    new QVBoxLayout(&other);
    other.layout()->addWidget(e1);
    other.layout()->addWidget(e2);
    // The filter was made for f.Window, so Enter in e1 must not move on to e2.
    ASSERT_TRUE(test::ShowActive(other));
    e1->setFocus();
    QTest::keyClick(e1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e1);
}
