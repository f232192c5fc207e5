#pragma once
// Every modal interaction with the operator goes through this interface, so that component
// libraries can ask without linking Qt. The program installs the Qt implementation (src/ui);
// tests install the scripted one (tests/support), which records what was shown and answers from
// a script. Nothing installed: a headless default that answers the default button and logs.

#include <memory>
#include <string>

namespace vantre {

enum class DialogIcon { None, Information, Warning, Error, Question };
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class DialogResult { None, Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// A screen shown modally through Dialogs::ExecuteModal. Its Exec returns the screen's result
// (the platform's modal result: 1 confirmed, 2 cancelled ...).
class ModalScreen {
public:
    virtual ~ModalScreen() = default;
    virtual std::string ScreenName() const = 0;  // the class name, e.g. "TfrmServidor"
    virtual int Exec() = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box. `defaultButton` None means the first button of the set.
    virtual DialogResult MessageBox(const std::string& text, const std::string& title, DialogIcon icon,
                                    DialogButtons buttons = DialogButtons::Ok,
                                    DialogResult defaultButton = DialogResult::None) = 0;
    // A line of text; false when cancelled. `value` holds the initial text and receives the answer.
    virtual bool InputQuery(const std::string& title, const std::string& prompt, std::string& value) = 0;
    // The same with the echo masked.
    virtual bool PasswordQuery(const std::string& title, const std::string& prompt, std::string& value) = 0;
    // Shows a child screen modally and returns its result.
    virtual int ExecuteModal(ModalScreen& screen) = 0;
};

// The installed implementation (never null).
Dialogs& GetDialogs();
// Installs an implementation; returns the previous one (tests restore it). Ownership stays with
// the caller; nullptr reinstalls the headless default.
Dialogs* SetDialogs(Dialogs* dialogs);

// Short forms used everywhere.
void ShowMessage(const std::string& text);  // title "Atenção", information icon
DialogResult MessageBox(const std::string& text, const std::string& title, DialogIcon icon,
                        DialogButtons buttons = DialogButtons::Ok,
                        DialogResult defaultButton = DialogResult::None);

// The hook that device and fiscal waits call to keep the screen alive while they wait
// (the platform's ProcessMessages). The program sets it to QCoreApplication::processEvents.
void ProcessMessages();
void SetProcessMessagesHook(void (*hook)());

// Whether the program is ending (the platform's Application.Terminated): a wait that processes
// messages abandons itself silently once it is set. The program sets it when its event loop is
// told to quit.
bool AplicacaoTerminando();
void DefineAplicacaoTerminando(bool terminando);

}  // namespace vantre
