#pragma once
// The Qt implementation of the program's Dialogs: message boxes with the given title and icon and
// Portuguese button captions, the default button honoured; a line of text; a masked password;
// child screens run modally. InstallQtDialogs makes it the program's Dialogs and points the
// process-events hook of the waits at Qt's event loop.

#include <string>

#include "base/Dialogs.h"

class QDialog;

namespace vantre {

class QtDialogs final : public Dialogs {
public:
    DialogResult MessageBox(const std::string& text, const std::string& title, DialogIcon icon,
                            DialogButtons buttons = DialogButtons::Ok,
                            DialogResult defaultButton = DialogResult::None) override;
    bool InputQuery(const std::string& title, const std::string& prompt, std::string& value) override;
    bool PasswordQuery(const std::string& title, const std::string& prompt, std::string& value) override;
    int ExecuteModal(ModalScreen& screen) override;
};

// The caption of a button ("Sim", "Não", "OK", "Cancelar", "Repetir", "Abortar", "Ignorar").
const char* ButtonCaption(DialogResult button);

// Installs one process-wide QtDialogs and the process-events hook; returns the Dialogs that was
// installed before (nullptr for the headless default). Needs a QApplication.
Dialogs* InstallQtDialogs();

// A QDialog seen as a ModalScreen (Exec runs QDialog::exec). The name is the screen's class name
// as the callers know it ("TfrmServidor"); empty takes the dialog's objectName. A dialog closed
// without a result (rejected, Escape, the window's close button) answers 2, the cancel result.
class DialogScreen final : public ModalScreen {
public:
    explicit DialogScreen(QDialog& dialog, std::string name = {}) : dialog_(dialog), name_(std::move(name)) {}
    std::string ScreenName() const override;
    int Exec() override;
    QDialog& Dialog() const { return dialog_; }  // tests drive the screen through it

private:
    QDialog& dialog_;
    std::string name_;
};

}  // namespace vantre
