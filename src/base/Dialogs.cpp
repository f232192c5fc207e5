/*
 * Routes message boxes to the installed Dialogs implementation through an atomic pointer that
 * starts at a headless fallback, so GetDialogs has an object to return before anything is
 * installed. The message-pump hook and the ending flag are separate atomics, set and read
 * independently. Installed objects are not owned here, so a caller must install another before
 * destroying its own.
 */
#include "base/Dialogs.h"

#include <atomic>
#include <cstdio>

namespace vantre {
namespace {

// The first button follows the set's name: YesNoCancel gives Yes, AbortRetryIgnore gives Abort.
DialogResult FirstButton(DialogButtons b) {
    switch (b) {
        case DialogButtons::Ok:
        case DialogButtons::OkCancel: return DialogResult::Ok;
        case DialogButtons::YesNo:
        case DialogButtons::YesNoCancel: return DialogResult::Yes;
        case DialogButtons::RetryCancel: return DialogResult::Retry;
        case DialogButtons::AbortRetryIgnore: return DialogResult::Abort;
    }
    return DialogResult::Ok;
}

// Used when nothing was installed (tools, early start-up): writes to stderr and answers the
// default button, cancels inputs and modal screens.
class HeadlessDialogs final : public Dialogs {
public:
    DialogResult MessageBox(const std::string& text, const std::string& title, DialogIcon, DialogButtons buttons,
                            DialogResult defaultButton) override {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
        return defaultButton == DialogResult::None ? FirstButton(buttons) : defaultButton;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool PasswordQuery(const std::string&, const std::string&, std::string&) override { return false; }
    // 2 is the cancelled result; the screen's Exec is not run.
    int ExecuteModal(ModalScreen&) override { return 2; }
};

HeadlessDialogs g_headless;
std::atomic<Dialogs*> g_dialogs{&g_headless};
std::atomic<void (*)()> g_processHook{nullptr};
std::atomic<bool> g_terminando{false};

}  // namespace

Dialogs& GetDialogs() { return *g_dialogs.load(); }

Dialogs* SetDialogs(Dialogs* dialogs) {
    Dialogs* previous = g_dialogs.exchange(dialogs ? dialogs : &g_headless);
    // The headless default is reported as nullptr, and passing that back to SetDialogs reinstalls
    // it.
    return previous == &g_headless ? nullptr : previous;
}

void ShowMessage(const std::string& text) {
    GetDialogs().MessageBox(text, "Atenção", DialogIcon::Information);
}

DialogResult MessageBox(const std::string& text, const std::string& title, DialogIcon icon, DialogButtons buttons,
                        DialogResult defaultButton) {
    return GetDialogs().MessageBox(text, title, icon, buttons, defaultButton);
}

void ProcessMessages() {
    // One load serves both the test and the call, so a hook cleared meanwhile by another thread
    // cannot become a null call.
    if (auto hook = g_processHook.load()) hook();
}

void SetProcessMessagesHook(void (*hook)()) { g_processHook.store(hook); }

bool AplicacaoTerminando() { return g_terminando.load(); }

void DefineAplicacaoTerminando(bool terminando) { g_terminando.store(terminando); }

}  // namespace vantre
