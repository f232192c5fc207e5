#pragma once
// Enter as Tab for a whole window: Enter moves the focus to the next control of the window's tab
// order; optionally Escape leaves no control with the keyboard focus. Multi-line editors keep
// their Enter, a focused button is clicked, and controls named in the ignore list keep Enter
// too. A key preview (the window's own key handler) sees every key of the window first and may
// take it. Installed by creating it with the window as parent; it lives as long as the window.

#include <QObject>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QWidget;

namespace vantre {

class TDAZaEnterTab : public QObject {
    Q_OBJECT
public:
    // The key handler that sees keys first: true when it took the key.
    using KeyPreview = std::function<bool(QWidget* focused, QKeyEvent* event)>;

    explicit TDAZaEnterTab(QWidget* window, bool escapeClearsFocus = false);
    ~TDAZaEnterTab() override;

    void SetEscapeClearsFocus(bool on) { escapeClearsFocus_ = on; }
    // Names of controls in which Enter does not move the focus.
    void SetIgnored(QStringList names) { ignored_ = std::move(names); }
    const QStringList& Ignored() const { return ignored_; }
    void SetKeyPreview(KeyPreview preview) { preview_ = std::move(preview); }

    // Moves the focus from `from` to the next control of its window that takes Tab focus;
    // false when there is none.
    static bool FocusNextControl(QWidget* from);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool escapeClearsFocus_;
    QStringList ignored_;
    KeyPreview preview_;
};

}  // namespace vantre
