#pragma once
// The checkout's key list (F5): a borderless window shown beside the checkout without blocking it,
// listing what each key does; "Esc / Sair" or Esc closes it.

#include <QDialog>

class QLabel;
class QPushButton;

namespace vantre {

class TfrmItens : public QDialog {
    Q_OBJECT
public:
    explicit TfrmItens(QWidget* owner);

    // One label per key, in the list's order; the keys of screens not yet at this workstation
    // (the receivables, the fiscal documents list) are hidden.
    std::vector<QLabel*> lbTeclas;
    QPushButton* btSair;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vantre
