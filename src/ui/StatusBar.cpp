/*
 * Keeps a row of text labels, each addressed by the index AddPanel returned, and turns a
 * double-click on the bar or on a label into the DoubleClicked signal. Clicks over a label are
 * caught by the event filter, those over the bare bar by the bar's own handler.
 */
#include "ui/StatusBar.h"

#include <QEvent>
#include <QLabel>

namespace vantre {

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
}

int TStatusBar::AddPanel(int width) {
    auto* l = new QLabel(this);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setObjectName(QStringLiteral("Panel%1").arg(panels_.size()));
    l->installEventFilter(this);
    if (width > 0) {
        l->setFixedWidth(width);
        addWidget(l, 0);
    } else {
        addWidget(l, 1);
    }
    panels_.push_back(l);
    return int(panels_.size()) - 1;
}

// An index out of range gives nullptr, which SetPanelText skips and PanelText reads as an empty
// text.
QLabel* TStatusBar::Panel(int index) const {
    return index >= 0 && index < int(panels_.size()) ? panels_[size_t(index)] : nullptr;
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    if (QLabel* l = Panel(index)) l->setText(text);
}

QString TStatusBar::PanelText(int index) const {
    const QLabel* l = Panel(index);
    return l ? l->text() : QString();
}

void TStatusBar::mouseDoubleClickEvent(QMouseEvent* event) {
    QStatusBar::mouseDoubleClickEvent(event);
    Q_EMIT DoubleClicked();
}

bool TStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT DoubleClicked();
        // Taking the event stops it here: left alone it would pass from the label to the bar and
        // be reported twice.
        return true;
    }
    return QStatusBar::eventFilter(watched, event);
}

}  // namespace vantre
