/*
 * Answers the program's dialog requests with Qt windows. MessageBox turns a button set into push
 * buttons and maps the clicked one back to a DialogResult; the two queries share AskLine; a modal
 * screen runs its own Exec. InstallQtDialogs registers the static instance and the
 * event-processing hook, and, if the application object exists, a filter that notes when the
 * program begins to end.
 */
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace vantre {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The first result matters: MessageBox makes it the default when the requested default is not in
// the set, and returns it when no button was clicked.
std::vector<DialogResult> ButtonsOf(DialogButtons b) {
    switch (b) {
        case DialogButtons::Ok: return {DialogResult::Ok};
        case DialogButtons::OkCancel: return {DialogResult::Ok, DialogResult::Cancel};
        case DialogButtons::YesNo: return {DialogResult::Yes, DialogResult::No};
        case DialogButtons::YesNoCancel: return {DialogResult::Yes, DialogResult::No, DialogResult::Cancel};
        case DialogButtons::RetryCancel: return {DialogResult::Retry, DialogResult::Cancel};
        case DialogButtons::AbortRetryIgnore: return {DialogResult::Abort, DialogResult::Retry, DialogResult::Ignore};
    }
    return {DialogResult::Ok};
}

// Roles guide where the platform's style places the buttons. The answer does not depend on them,
// as MessageBox compares button pointers.
QMessageBox::ButtonRole RoleOf(DialogResult r) {
    switch (r) {
        case DialogResult::Ok:
        case DialogResult::Yes: return QMessageBox::AcceptRole;
        case DialogResult::No: return QMessageBox::NoRole;
        case DialogResult::Cancel:
        case DialogResult::Abort: return QMessageBox::RejectRole;
        default: return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon IconOf(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::Information: return QMessageBox::Information;
        case DialogIcon::Warning: return QMessageBox::Warning;
        case DialogIcon::Error: return QMessageBox::Critical;
        case DialogIcon::Question: return QMessageBox::Question;
        case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The value is both input and output: it fills the field at the start and is overwritten on OK
// alone, so after a cancel the caller still has the old text.
bool AskLine(const std::string& title, const std::string& prompt, std::string& value, QLineEdit::EchoMode echo) {
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(Q(title));
    dlg.setLabelText(Q(prompt));
    dlg.setTextEchoMode(echo);
    dlg.setTextValue(Q(value));
    dlg.setOkButtonText(ButtonCaption(DialogResult::Ok));
    dlg.setCancelButtonText(ButtonCaption(DialogResult::Cancel));
    if (dlg.exec() != QDialog::Accepted) return false;
    value = dlg.textValue().toStdString();
    return true;
}

void ProcessEvents() {
    // The hook may be called while no application object exists; then it does nothing.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The application's quit request (the last window closed, quit()) reaches the application object
// as a Quit event, while a wait may still be processing messages inside a handler: from then on
// the program is ending.
class FiltroTermino final : public QObject {
public:
    using QObject::QObject;
    // Installed on the application object, the filter sees events meant for other objects too,
    // hence the test of the target. Returning false lets the Quit event go on to its normal
    // handling.
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (alvo == QCoreApplication::instance() && evento->type() == QEvent::Quit) DefineAplicacaoTerminando(true);
        return false;
    }
};

}  // namespace

const char* ButtonCaption(DialogResult button) {
    switch (button) {
        case DialogResult::Yes: return "Sim";
        case DialogResult::No: return "Não";
        case DialogResult::Ok: return "OK";
        case DialogResult::Cancel: return "Cancelar";
        case DialogResult::Retry: return "Repetir";
        case DialogResult::Abort: return "Abortar";
        case DialogResult::Ignore: return "Ignorar";
        case DialogResult::None: break;
    }
    return "";
}

DialogResult QtDialogs::MessageBox(const std::string& text, const std::string& title, DialogIcon icon,
                                   DialogButtons buttons, DialogResult defaultButton) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(Q(title));
    box.setTextFormat(Qt::PlainText);  // texts carry outside data: never read as markup
    box.setText(Q(text));
    box.setIcon(IconOf(icon));

    const std::vector<DialogResult> set = ButtonsOf(buttons);
    std::vector<std::pair<QPushButton*, DialogResult>> made;
    QPushButton* def = nullptr;
    QPushButton* escape = nullptr;
    for (DialogResult r : set) {
        QPushButton* b = box.addButton(QString::fromUtf8(ButtonCaption(r)), RoleOf(r));
        made.emplace_back(b, r);
        if (r == defaultButton) def = b;
        // Picks the button that Escape and the window's close button stand for: Cancel wins, else
        // No, else a lone button. In YesNoCancel, No is taken first and Cancel then replaces it.
        // AbortRetryIgnore gets none here, which leaves the choice to Qt's own detection.
        if (r == DialogResult::Cancel || (r == DialogResult::No && !escape) || set.size() == 1) escape = b;
    }
    // A default outside the set, such as None, falls back to the first button: Yes for YesNo.
    box.setDefaultButton(def ? def : made.front().first);
    if (escape) box.setEscapeButton(escape);
    box.exec();
    for (auto& [b, r] : made)
        if (box.clickedButton() == b) return r;
    return made.front().second;  // closed without a button and without an escape button
}

bool QtDialogs::InputQuery(const std::string& title, const std::string& prompt, std::string& value) {
    return AskLine(title, prompt, value, QLineEdit::Normal);
}

bool QtDialogs::PasswordQuery(const std::string& title, const std::string& prompt, std::string& value) {
    return AskLine(title, prompt, value, QLineEdit::Password);
}

int QtDialogs::ExecuteModal(ModalScreen& screen) { return screen.Exec(); }

Dialogs* InstallQtDialogs() {
    static QtDialogs dialogs;
    SetProcessMessagesHook(&ProcessEvents);
    if (auto* app = QCoreApplication::instance()) {
        static FiltroTermino* filtro = nullptr;
        // Repeated calls must not stack up filters, so it is created once, with the application as
        // its parent.
        if (!filtro) {
            filtro = new FiltroTermino(app);
            app->installEventFilter(filtro);
        }
    }
    return SetDialogs(&dialogs);
}

std::string DialogScreen::ScreenName() const {
    return name_.empty() ? dialog_.objectName().toStdString() : name_;
}

// QDialog::Rejected is 0 and becomes 2. Accepted (1) and a screen's own codes pass through, so a
// screen that ends with code 2 also reads as cancelled.
int DialogScreen::Exec() {
    const int result = dialog_.exec();
    return result == QDialog::Rejected ? 2 : result;
}

}  // namespace vantre
