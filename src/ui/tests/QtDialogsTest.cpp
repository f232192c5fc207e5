/*
 * Opens the Qt dialogs as real modal windows and answers them from inside. A dialog call blocks
 * until its window closes, so each test registers a WhenModal handler first; the handler looks at
 * the window and then presses the key, or sets the result, that ends it. What it saw comes back
 * through variables captured by reference, checked once the call has returned. The last test
 * replaces the program-wide dialogs and puts the previous ones back.
 */
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/QtDialogs.h"

using namespace vantre;
using vantre::test::WhenModal;

namespace {

// A copy of what the box showed, taken while it is open, since the MessageBox call itself hands
// back only the answer.
struct Seen {
    QString Title, Text, Default;
    QStringList Captions;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    Qt::TextFormat Format = Qt::AutoText;
};

// Shows a box and answers it with `key` once it is up; returns what the box showed.
DialogResult Answer(Seen& seen, const std::string& text, const std::string& title, DialogIcon icon, DialogButtons buttons,
                    DialogResult def, Qt::Key key) {
    // Has to be registered before MessageBox is called, which does not return until the box is
    // answered. Capturing `seen` by reference works because the caller's object outlives that
    // call.
    WhenModal([&seen, key](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
        seen.Format = box->textFormat();
        for (QAbstractButton* b : box->buttons()) seen.Captions << b->text();
        // Sorted so that the comparison does not depend on the order in which the box lists its
        // buttons; the expected lists are written in the same order.
        seen.Captions.sort();
        if (box->defaultButton()) seen.Default = box->defaultButton()->text();
        // Comes last because the key closes the box; everything has to be read before it.
        QTest::keyClick(box, key);
    });
    QtDialogs d;
    return d.MessageBox(text, title, icon, buttons, def);
}

}  // namespace

// Each row checks the captions and the default button, then the result of Enter and, where one is
// given, of Escape. With no default asked for, YesNo falls on "Sim": Enter gives Yes and Escape
// gives No. With No as the default, both keys give No.
TEST(QtDialogs, MessageBoxShowsPortugueseButtonsAndHonoursTheDefault) {
    struct Case {
        DialogButtons Buttons;
        DialogResult Default;
        QStringList Captions;  // sorted
        QString DefaultCaption;
        DialogResult OnEnter;
        // None means that Escape is not tried for this row, as with Abort/Retry/Ignore; it is not
        // an expected result.
        DialogResult OnEscape;
    };
    const Case cases[] = {
        {DialogButtons::Ok, DialogResult::None, {"OK"}, "OK", DialogResult::Ok, DialogResult::Ok},
        {DialogButtons::OkCancel, DialogResult::Cancel, {"Cancelar", "OK"}, "Cancelar", DialogResult::Cancel, DialogResult::Cancel},
        {DialogButtons::YesNo, DialogResult::None, {"Não", "Sim"}, "Sim", DialogResult::Yes, DialogResult::No},
        {DialogButtons::YesNo, DialogResult::No, {"Não", "Sim"}, "Não", DialogResult::No, DialogResult::No},
        {DialogButtons::YesNoCancel, DialogResult::No, {"Cancelar", "Não", "Sim"}, "Não", DialogResult::No, DialogResult::Cancel},
        {DialogButtons::RetryCancel, DialogResult::None, {"Cancelar", "Repetir"}, "Repetir", DialogResult::Retry, DialogResult::Cancel},
        {DialogButtons::AbortRetryIgnore, DialogResult::Ignore, {"Abortar", "Ignorar", "Repetir"}, "Ignorar", DialogResult::Ignore, DialogResult::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DefaultCaption.toStdString());
        Seen seen;
        EXPECT_EQ(Answer(seen, "Deseja sair do sistema?", "ATENÇÃO", DialogIcon::Question, c.Buttons, c.Default, Qt::Key_Return),
                  c.OnEnter);
        EXPECT_EQ(seen.Title, QString::fromUtf8("ATENÇÃO"));
        EXPECT_EQ(seen.Captions, c.Captions);
        EXPECT_EQ(seen.Default, c.DefaultCaption);
        // Enter has already closed the first box, so Escape needs a second one with the same
        // buttons and default.
        if (c.OnEscape != DialogResult::None) {
            Seen again;
            EXPECT_EQ(Answer(again, "x", "Atenção", DialogIcon::Question, c.Buttons, c.Default, Qt::Key_Escape), c.OnEscape);
        }
    }
}

TEST(QtDialogs, MessageBoxKeepsTitleIconAndTextAsGiven) {
    const struct {
        DialogIcon Icon;
        QMessageBox::Icon Shown;
    } icons[] = {{DialogIcon::Information, QMessageBox::Information},
                 {DialogIcon::Warning, QMessageBox::Warning},
                 {DialogIcon::Error, QMessageBox::Critical},
                 {DialogIcon::Question, QMessageBox::Question},
                 {DialogIcon::None, QMessageBox::NoIcon}};
    // Text from outside (a product's name, a server's answer) is never read as markup.
    const std::string text = "Produto <b>X</b> & cia\nLinha 2 ";
    for (const auto& i : icons) {
        Seen seen;
        Answer(seen, text, "Atenção", i.Icon, DialogButtons::Ok, DialogResult::None, Qt::Key_Return);
        EXPECT_EQ(seen.Icon, i.Shown);
        EXPECT_EQ(seen.Title, QString::fromUtf8("Atenção"));
        // The sample holds tags, an ampersand, a line break and a trailing space, so trimming or
        // converting the text would show up as a difference here.
        EXPECT_EQ(seen.Text.toStdString(), text);
        EXPECT_EQ(seen.Format, Qt::PlainText);
    }
}

TEST(QtDialogs, InputAndPasswordQueriesReturnTheTypedTextOrKeepTheValueWhenCancelled) {
    QtDialogs d;
    // Both queries go through the same steps; only the echo mode, the title and the label are
    // expected to differ.
    for (bool password : {false, true}) {
        SCOPED_TRACE(password ? "password" : "input");
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QString initial, title, label;
        QStringList captions;
        WhenModal([&](QWidget* w) {
            auto* dlg = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            title = dlg->windowTitle();
            label = dlg->labelText();
            auto* edit = dlg->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            echo = edit->echoMode();
            initial = edit->text();
            for (QPushButton* b : dlg->findChildren<QPushButton*>()) captions << b->text();
            captions.sort();
            // The field opens with "abc" in it. Selecting it all makes the typed text replace the
            // old value instead of adding to it.
            edit->selectAll();
            // The accented letters also check the way back from the field to the UTF-8
            // std::string.
            vantre::test::TypeText(edit, QString::fromUtf8("Mesa 12 ção"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        std::string value = "abc";
        const bool ok = password ? d.PasswordQuery("Senha", "Informe a senha:", value)
                                 : d.InputQuery("Atenção", "Informe o número:", value);
        EXPECT_TRUE(ok);
        EXPECT_EQ(value, "Mesa 12 ção");
        EXPECT_EQ(initial, "abc");
        EXPECT_EQ(echo, password ? QLineEdit::Password : QLineEdit::Normal);
        EXPECT_EQ(title, password ? "Senha" : QString::fromUtf8("Atenção"));
        EXPECT_EQ(label, password ? "Informe a senha:" : QString::fromUtf8("Informe o número:"));
        EXPECT_EQ(captions, QStringList({"Cancelar", "OK"}));

        // Escape closes the query without accepting it: the call returns false and the caller's
        // string must still be "abc".
        WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        std::string kept = "abc";
        EXPECT_FALSE(password ? d.PasswordQuery("Senha", "Senha:", kept) : d.InputQuery("T", "P", kept));
        EXPECT_EQ(kept, "abc");
    }
}

TEST(QtDialogs, InstalledDialogsRunModalScreensAndPumpEvents) {
    // The returned pointer is the previously installed object; it is kept so that the end of the
    // test can put it back.
    Dialogs* previous = InstallQtDialogs();
    ASSERT_NE(dynamic_cast<QtDialogs*>(&GetDialogs()), nullptr);

    bool ran = false;
    // A zero timer fires only when events are processed. Up to five pumps are allowed, and the
    // loop stops at the first one that runs it.
    QTimer::singleShot(0, [&ran] { ran = true; });
    for (int i = 0; i < 5 && !ran; ++i) ProcessMessages();
    EXPECT_TRUE(ran) << "waits that pump messages must run the screen's events";

    QDialog screen;
    screen.setObjectName("TfrmServidor");
    // The adapter takes its screen name from the dialog's objectName unless a name is passed, as
    // with "TfrmLogin" below.
    DialogScreen modal(screen);
    EXPECT_EQ(modal.ScreenName(), "TfrmServidor");
    EXPECT_EQ(DialogScreen(screen, "TfrmLogin").ScreenName(), "TfrmLogin");
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->done(1); });
    EXPECT_EQ(GetDialogs().ExecuteModal(modal), 1);
    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Escape rejects a QDialog, whose own code for that is 0; the adapter reports 2 instead.
    // Running the same adapter again also shows that the earlier result of 1 does not linger.
    EXPECT_EQ(GetDialogs().ExecuteModal(modal), 2) << "closed without a result is the cancel result";

    // Both settings are global to the process, so they are undone for the tests that run
    // afterwards.
    SetDialogs(previous);
    SetProcessMessagesHook(nullptr);
}
