#pragma once
// The Dialogs of tests: records every box, question, input and modal screen, and answers from a
// script queued beforehand. An unscripted question answers its default button; an unscripted
// input or modal screen is cancelled. Installed for the object's lifetime.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/Dialogs.h"

namespace vantre::test {

struct ShownDialog {
    std::string Kind;   // "message", "input", "password", "modal"
    std::string Title;
    std::string Text;   // message text, input prompt, or the screen's class name
    DialogIcon Icon = DialogIcon::None;
    DialogButtons Buttons = DialogButtons::Ok;
    DialogResult Default = DialogResult::None;
};

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Script.
    void Answer(DialogResult r) { answers_.push_back(r); }
    void Input(std::string text) { inputs_.push_back({true, std::move(text)}); }
    void CancelInput() { inputs_.push_back({false, {}}); }
    // A modal screen of the given class: run `handler` with the screen instead of showing it
    // (the handler drives the screen's methods and returns the modal result).
    void OnModal(std::string screenName, std::function<int(ModalScreen&)> handler) {
        modal_.push_back({std::move(screenName), std::move(handler)});
    }

    // Record.
    const std::vector<ShownDialog>& Shown() const { return shown_; }
    std::vector<std::string> Messages() const;  // texts of the message boxes, in order
    std::string LastMessage() const;
    void Clear() { shown_.clear(); }

    DialogResult MessageBox(const std::string& text, const std::string& title, DialogIcon icon, DialogButtons buttons,
                            DialogResult defaultButton) override;
    bool InputQuery(const std::string& title, const std::string& prompt, std::string& value) override;
    bool PasswordQuery(const std::string& title, const std::string& prompt, std::string& value) override;
    int ExecuteModal(ModalScreen& screen) override;

private:
    struct ScriptedInput {
        bool Ok;
        std::string Text;
    };
    struct ScriptedModal {
        std::string Name;
        std::function<int(ModalScreen&)> Handler;
    };
    std::deque<DialogResult> answers_;
    std::deque<ScriptedInput> inputs_;
    std::deque<ScriptedModal> modal_;
    std::vector<ShownDialog> shown_;
    Dialogs* previous_ = nullptr;
};

}  // namespace vantre::test
