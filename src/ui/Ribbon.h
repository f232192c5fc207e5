#pragma once
// The ribbon of the main window: tabs of button groups. Every entry (a button, a drop-down or an
// item of a drop-down's menu) has an object name by which it is found, shown or hidden, enabled
// or disabled, and clicked; a click runs the entry's callback at an event boundary and emits
// EntryClicked. A group whose entries are all hidden is hidden with them. Entry names are unique
// in the ribbon (a second entry of a name raises an Exception).

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QGridLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace vantre {

class TRibbon;

class TRibbonGroup : public QFrame {
    Q_OBJECT
public:
    // A large button stands alone in its column, icon above the caption; small ones stack three
    // to a column, icon beside the caption.
    QToolButton* AddButton(const QString& name, const QString& caption, const QIcon& icon = {}, bool large = true);
    // A button that opens a menu of entries (AddMenuEntry).
    QToolButton* AddDropDown(const QString& name, const QString& caption, const QIcon& icon = {}, bool large = true);
    QAction* AddMenuEntry(const QString& dropDownName, const QString& name, const QString& caption,
                          const QIcon& icon = {});
    QString Caption() const;
    void UpdateVisibility();

private:
    friend class TRibbon;
    TRibbonGroup(TRibbon& ribbon, const QString& name, const QString& caption, QWidget* parent);
    QToolButton* Place(QAction* action, bool large);

    TRibbon& ribbon_;
    QGridLayout* buttons_;
    QLabel* caption_;
    std::vector<QToolButton*> placed_;
    std::map<QString, QMenu*> menus_;
    int column_ = 0;
    int smallRow_ = 0;
};

class TRibbon : public QWidget {
    Q_OBJECT
public:
    explicit TRibbon(QWidget* parent = nullptr);

    // Tabs by object name; a tab holds groups.
    QWidget* AddTab(const QString& name, const QString& caption);
    TRibbonGroup* AddGroup(const QString& tabName, const QString& name, const QString& caption);

    int TabCount() const;
    int TabIndex(const QString& name) const;  // -1 when unknown
    QString TabName(int index) const;
    void SetTabVisible(const QString& name, bool visible);
    bool IsTabVisible(const QString& name) const;

    int ActiveTab() const;
    QString ActiveTabName() const;
    // Makes the tab active (a hidden or unknown tab is refused: false).
    bool SetActiveTab(int index);
    bool SetActiveTab(const QString& name);

    QAction* Entry(const QString& name) const;  // nullptr when unknown
    QStringList EntryNames() const;
    void SetEntryVisible(const QString& name, bool visible);
    void SetEntryEnabled(const QString& name, bool enabled);
    bool IsEntryVisible(const QString& name) const;
    bool IsEntryEnabled(const QString& name) const;
    // The callback of a click on the entry (replaces an earlier one).
    void OnClick(const QString& name, std::function<void()> action);
    // Clicks the entry as the operator would (nothing when it is hidden or disabled).
    bool Click(const QString& name);

Q_SIGNALS:
    void EntryClicked(const QString& name);

private:
    friend class TRibbonGroup;
    QAction* NewEntry(const QString& name, const QString& caption, const QIcon& icon);
    void Triggered(const QString& name);

    QTabBar* tabs_;
    QStackedWidget* pages_;
    std::map<QString, QAction*> entries_;
    std::map<QString, std::function<void()>> actions_;
};

}  // namespace vantre
