#pragma once
// "BLOQUEAR / DESBLOQUEAR COMANDA": a usable tab number blocked for consumption (a lost card), or a
// blocked one usable again.

#include "shell/forms/uFrmModelo.h"

class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmBloqueiocomanda : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmBloqueiocomanda(QWidget* owner);

    QLineEdit* edComanda;
    QPushButton* btBloquear;
    QPushButton* btDesbloquear;

    // True when the number changed status.
    bool btBloquearClick();
    bool btDesbloquearClick();

private:
    bool Altera(bool bloquear);
};

}  // namespace vantre
