#pragma once
// The weight of a product sold by weight at a touch counter without a scale: the operator types the
// weight on a keypad; the screen shows the tare, the price per kilo and the amount to pay. Tag 1
// with `quantidade` (the net weight) and `resultado` (the amount).

#include "shell/forms/uFrmModelo.h"

class QPushButton;

namespace vantre {

class TMoneyEdit;
class TTouchKeyboard;

class TfrmVendabalcaotouchbalanca : public TfrmModelo {
    Q_OBJECT
public:
    TfrmVendabalcaotouchbalanca(QWidget* owner, int id_material);

    double quantidade = 0;  // the weight less the tare
    double resultado = 0;   // the amount to pay
    double tara_balanca = 0, valor_kg = 0;

    TMoneyEdit* edPeso;
    TMoneyEdit* edTara;
    TMoneyEdit* edValorKg;
    TMoneyEdit* edValorPagar;
    TTouchKeyboard* tecladoPeso;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Leaving the weight: the net weight and the amount.
    void edPesoExit();
    // True when the weight was accepted and the dialog closed.
    bool btConfirmaClick();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
