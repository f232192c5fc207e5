#pragma once
// "GERAR COMANDAS": a range of new tab numbers with one description, checked as a whole and
// written as a whole (GeraComandas).

#include "shell/forms/uFrmModelo.h"

class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmDetalheComanda : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmDetalheComanda(QWidget* owner);

    QLineEdit* edInicial;
    QLineEdit* edFinal;
    QLineEdit* edDescricao;
    QPushButton* btGerar;
    QPushButton* btCancelar;

    // True when the tabs were created (the screen closes with Tag 1).
    bool btGerarClick();
    void btCancelarClick();
};

}  // namespace vantre
