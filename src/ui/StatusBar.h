#pragma once
// A status bar of text panels in order, left to right (the main window's user, server,
// workstation, cash register and company panels). A double-click anywhere on it is reported.

#include <QStatusBar>
#include <vector>

class QLabel;

namespace vantre {

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Adds a panel of the given width (0: it shares the free width); returns its index.
    int AddPanel(int width = 0);
    int PanelCount() const { return int(panels_.size()); }
    void SetPanelText(int index, const QString& text);
    QString PanelText(int index) const;
    QLabel* Panel(int index) const;

Q_SIGNALS:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QLabel*> panels_;
};

}  // namespace vantre
