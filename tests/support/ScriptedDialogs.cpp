/*
 * Stands in for the program's dialogs: it records each call in shown_ and answers from queues, so
 * no test waits for a user. The constructor installs the object and keeps the one it replaced,
 * which the destructor puts back; nested instances must therefore end in reverse order.
 */
#include "support/ScriptedDialogs.h"

namespace vantre::test {

ScriptedDialogs::ScriptedDialogs() { previous_ = SetDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { SetDialogs(previous_); }

std::vector<std::string> ScriptedDialogs::Messages() const {
    std::vector<std::string> out;
    for (const auto& d : shown_)
        if (d.Kind == "message") out.push_back(d.Text);
    return out;
}

std::string ScriptedDialogs::LastMessage() const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (it->Kind == "message") return it->Text;
    return {};
}

DialogResult ScriptedDialogs::MessageBox(const std::string& text, const std::string& title, DialogIcon icon,
                                         DialogButtons buttons, DialogResult defaultButton) {
    shown_.push_back({"message", title, text, icon, buttons, defaultButton});
    // Every message box takes an answer when one is queued, even a plain Ok box, so the queue must
    // count those too. The answer is not checked against the buttons.
    if (!answers_.empty()) {
        const DialogResult r = answers_.front();
        answers_.pop_front();
        return r;
    }
    if (defaultButton != DialogResult::None) return defaultButton;
    switch (buttons) {
        case DialogButtons::YesNo:
        case DialogButtons::YesNoCancel: return DialogResult::Yes;
        case DialogButtons::RetryCancel: return DialogResult::Retry;
        case DialogButtons::AbortRetryIgnore: return DialogResult::Abort;
        default: return DialogResult::Ok;
    }
}

bool ScriptedDialogs::InputQuery(const std::string& title, const std::string& prompt, std::string& value) {
    shown_.push_back({"input", title, prompt});
    // Input and password questions share this queue, so entries must be queued in the order both
    // kinds appear. On a cancel `value` keeps what the caller put in it.
    if (inputs_.empty()) return false;
    auto in = inputs_.front();
    inputs_.pop_front();
    if (in.Ok) value = in.Text;
    return in.Ok;
}

bool ScriptedDialogs::PasswordQuery(const std::string& title, const std::string& prompt, std::string& value) {
    shown_.push_back({"password", title, prompt});
    if (inputs_.empty()) return false;
    auto in = inputs_.front();
    inputs_.pop_front();
    if (in.Ok) value = in.Text;
    return in.Ok;
}

int ScriptedDialogs::ExecuteModal(ModalScreen& screen) {
    shown_.push_back({"modal", "", screen.ScreenName()});
    for (auto it = modal_.begin(); it != modal_.end(); ++it) {
        if (it->Name == screen.ScreenName()) {
            // The handler is moved out and its entry erased before it runs, because it may open
            // another modal screen or queue one, changing modal_. Each entry thus serves one
            // showing.
            auto handler = std::move(it->Handler);
            modal_.erase(it);
            return handler(screen);
        }
    }
    return 2;  // cancelled
}

}  // namespace vantre::test
