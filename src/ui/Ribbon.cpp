/*
 * Builds a tabbed bar of button groups in which named QActions hold the state. TRibbon owns the
 * actions and their callbacks, and TRibbonGroup places buttons that mirror them. Hiding or showing
 * an action emits its changed signal, which makes the group recompute its buttons and itself.
 * Clicks by mouse or through Click both arrive at Triggered, which runs the callback and then
 * emits EntryClicked. A tab must be added before its groups, and a drop-down before its menu
 * entries.
 */
#include "ui/Ribbon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Exception.h"
#include "ui/EventBoundary.h"

namespace vantre {
namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

// Asks the actions and not the widgets, because a widget inside a hidden group or an inactive tab
// reports itself as not visible. A drop-down whose menu items are all hidden counts as hidden,
// even if its own action is visible.
bool EffectivelyVisible(const QToolButton* b) {
    const QAction* a = b->defaultAction();
    if (!a || !a->isVisible()) return false;
    if (const QMenu* m = b->menu()) {
        for (const QAction* item : m->actions())
            if (item->isVisible()) return true;
        return false;  // a drop-down with nothing to offer
    }
    return true;
}

// A tab's page within the window's width: wider than the window, it scrolls sideways, with room
// kept for the scroll bar so that no button is ever covered by it.
class PaginaRibbon : public QScrollArea {
public:
    explicit PaginaRibbon(QWidget* page, QWidget* parent) : QScrollArea(parent) {
        setObjectName(page->objectName() + QStringLiteral("_rolagem"));
        setFrameShape(QFrame::NoFrame);
        // Lets the page stretch to the window's width, so scrolling starts only when the page no
        // longer fits.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidget(page);
        page->installEventFilter(this);
    }
    QSize sizeHint() const override {
        const QSize conteudo = widget()->sizeHint();
        // The bar's height is added even while no bar shows: a page 90 high with a bar of 14 asks
        // for 104.
        return {conteudo.width(), conteudo.height() + horizontalScrollBar()->sizeHint().height()};
    }
    // The zero width lets the window become narrower than the page; the height may not shrink.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A LayoutRequest means the page's content changed, so the surrounding layout is told to
        // ask for the size hints again.
        if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();  // groups shown or hidden
        return QScrollArea::eventFilter(o, e);
    }
};

}  // namespace

TRibbonGroup::TRibbonGroup(TRibbon& ribbon, const QString& name, const QString& caption, QWidget* parent)
    : QFrame(parent), ribbon_(ribbon) {
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    buttons_ = new QGridLayout;
    buttons_->setSpacing(2);
    v->addLayout(buttons_, 1);
    caption_ = new QLabel(caption, this);
    caption_->setAlignment(Qt::AlignHCenter);
    v->addWidget(caption_);
}

QString TRibbonGroup::Caption() const { return caption_->text(); }

// Fills a grid three rows high from left to right, with column_ and smallRow_ marking the next
// free cell. Large, small, small, large gives column 0, then rows 0 and 1 of column 1, then column
// 2.
QToolButton* TRibbonGroup::Place(QAction* action, bool large) {
    auto* b = new QToolButton(this);
    b->setObjectName(action->objectName());
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (large) {
        // A small column already begun is closed first, or the large button would cover it.
        if (smallRow_ > 0) {
            ++column_;
            smallRow_ = 0;
        }
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(kLargeIcon, kLargeIcon));
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        buttons_->addWidget(b, 0, column_++, 3, 1);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(kSmallIcon, kSmallIcon));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        buttons_->addWidget(b, smallRow_++, column_);
        // The third small button fills the column, so the next one starts at the top of a new
        // column.
        if (smallRow_ == 3) {
            smallRow_ = 0;
            ++column_;
        }
    }
    placed_.push_back(b);
    // This link lets SetEntryVisible work on the action alone. UpdateVisibility changes widgets
    // and not actions, so it does not set itself off again.
    connect(action, &QAction::changed, this, [this] { UpdateVisibility(); });
    UpdateVisibility();
    return b;
}

QToolButton* TRibbonGroup::AddButton(const QString& name, const QString& caption, const QIcon& icon, bool large) {
    return Place(ribbon_.NewEntry(name, caption, icon), large);
}

QToolButton* TRibbonGroup::AddDropDown(const QString& name, const QString& caption, const QIcon& icon, bool large) {
    QToolButton* b = Place(ribbon_.NewEntry(name, caption, icon), large);
    // Place has already shown the button, as it had no menu then. With the empty menu attached,
    // the UpdateVisibility below hides it until AddMenuEntry brings a visible item. The menu is a
    // child of the button because setMenu takes no ownership.
    auto* menu = new QMenu(b);
    menu->setObjectName(name + QStringLiteral("_menu"));
    b->setMenu(menu);
    // A press opens the menu at once and does not trigger the drop-down's own action.
    b->setPopupMode(QToolButton::InstantPopup);
    menus_[name] = menu;
    UpdateVisibility();
    return b;
}

QAction* TRibbonGroup::AddMenuEntry(const QString& dropDownName, const QString& name, const QString& caption,
                                    const QIcon& icon) {
    auto it = menus_.find(dropDownName);
    // Tested before NewEntry, so that an unknown drop-down does not leave a registered entry that
    // no menu shows. Only drop-downs of this group are found.
    if (it == menus_.end()) return nullptr;
    QAction* a = ribbon_.NewEntry(name, caption, icon);
    it->second->addAction(a);
    connect(a, &QAction::changed, this, [this] { UpdateVisibility(); });
    UpdateVisibility();
    return a;
}

void TRibbonGroup::UpdateVisibility() {
    bool any = false;
    for (QToolButton* b : placed_) {
        const bool on = EffectivelyVisible(b);
        b->setVisible(on);
        any = any || on;
    }
    setVisible(any);
}

TRibbon::TRibbon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dxRibbon1"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    tabs_ = new QTabBar(this);
    tabs_->setExpanding(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    pages_ = new QStackedWidget(this);
    v->addWidget(tabs_);
    v->addWidget(pages_);
    // Tab and page are matched by index alone, so both must be added in step. Hiding a tab keeps
    // its index, which preserves the match.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

QWidget* TRibbon::AddTab(const QString& name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(4);
    h->addStretch(1);
    // The page goes in before the tab, because the first addTab makes its tab current and
    // announces index 0.
    pages_->addWidget(new PaginaRibbon(page, pages_));
    const int i = tabs_->addTab(caption);
    tabs_->setTabData(i, name);
    return page;
}

TRibbonGroup* TRibbon::AddGroup(const QString& tabName, const QString& name, const QString& caption) {
    const int i = TabIndex(tabName);
    if (i < 0) return nullptr;
    // The casts rely on AddTab having wrapped the page in a scroll area and given it a
    // QHBoxLayout.
    QWidget* page = static_cast<QScrollArea*>(pages_->widget(i))->widget();
    auto* g = new TRibbonGroup(*this, name, caption, page);
    auto* h = static_cast<QHBoxLayout*>(page->layout());
    h->insertWidget(h->count() - 1, g);  // before the closing stretch
    g->setVisible(false);                // until it offers an entry
    return g;
}

int TRibbon::TabCount() const { return tabs_->count(); }

int TRibbon::TabIndex(const QString& name) const {
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabData(i).toString() == name) return i;
    return -1;
}

QString TRibbon::TabName(int index) const { return tabs_->tabData(index).toString(); }

void TRibbon::SetTabVisible(const QString& name, bool visible) {
    const int i = TabIndex(name);
    if (i >= 0) tabs_->setTabVisible(i, visible);
}

bool TRibbon::IsTabVisible(const QString& name) const {
    const int i = TabIndex(name);
    return i >= 0 && tabs_->isTabVisible(i);
}

int TRibbon::ActiveTab() const { return tabs_->currentIndex(); }

QString TRibbon::ActiveTabName() const { return TabName(ActiveTab()); }

bool TRibbon::SetActiveTab(int index) {
    if (index < 0 || index >= tabs_->count() || !tabs_->isTabVisible(index)) return false;
    tabs_->setCurrentIndex(index);
    return true;
}

// An unknown name becomes -1, which the index version refuses.
bool TRibbon::SetActiveTab(const QString& name) { return SetActiveTab(TabIndex(name)); }

QAction* TRibbon::NewEntry(const QString& name, const QString& caption, const QIcon& icon) {
    // Two entries of one name would leave one of them out of reach of the visibility rules.
    if (name.isEmpty() || entries_.count(name)) throw Exception("Entrada do menu sem nome ou repetida: " + name.toStdString());
    // The ribbon is the parent of the action, whichever group or menu displays it.
    auto* a = new QAction(icon, caption, this);
    a->setObjectName(name);
    a->setIconText(caption);  // shown as it stands: no mnemonic or trailing dots removed
    entries_[name] = a;
    // The name is captured by copy, since the reference parameter is gone by the time of a click.
    connect(a, &QAction::triggered, this, [this, name] { Triggered(name); });
    return a;
}

QAction* TRibbon::Entry(const QString& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second;
}

// The names come in the map's key order, not in the order of adding.
QStringList TRibbon::EntryNames() const {
    QStringList names;
    for (const auto& [name, a] : entries_) names << name;
    return names;
}

void TRibbon::SetEntryVisible(const QString& name, bool visible) {
    if (QAction* a = Entry(name)) a->setVisible(visible);
}

void TRibbon::SetEntryEnabled(const QString& name, bool enabled) {
    if (QAction* a = Entry(name)) a->setEnabled(enabled);
}

bool TRibbon::IsEntryVisible(const QString& name) const {
    const QAction* a = Entry(name);
    return a && a->isVisible();
}

bool TRibbon::IsEntryEnabled(const QString& name) const {
    const QAction* a = Entry(name);
    return a && a->isEnabled();
}

// Callbacks are kept apart from the entries, so one may be set before its entry exists. An empty
// function clears the callback, as Triggered tests for it.
void TRibbon::OnClick(const QString& name, std::function<void()> action) { actions_[name] = std::move(action); }

// True means that the action was triggered, not that a callback was set or succeeded.
bool TRibbon::Click(const QString& name) {
    QAction* a = Entry(name);
    if (!a || !a->isVisible() || !a->isEnabled()) return false;
    a->trigger();
    return true;
}

void TRibbon::Triggered(const QString& name) {
    auto it = actions_.find(name);
    if (it != actions_.end() && it->second) {
        const std::function<void()> action = it->second;  // the callback may replace itself
        RunGuarded(action);
    }
    // Emitted after the callback has run, and also for entries without one.
    Q_EMIT EntryClicked(name);
}

}  // namespace vantre
