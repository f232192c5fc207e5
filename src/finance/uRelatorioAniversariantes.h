#pragma once
// "Relatório de Aniversariantes": the company's customers born in the chosen month, by the day of
// birth, with their phones, e-mail and the date of their last purchase.

#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QPushButton;

namespace vantre {

class TfrmRelatorioAniversariantes : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmRelatorioAniversariantes(QWidget* owner);

    QComboBox* cbMes;  // "Janeiro" to "Dezembro", the current month at start
    QPushButton *btImprimir, *btSair;

    // The month's report; false (with its box) when no customer was born in it.
    bool btImprimirClick();
};

}  // namespace vantre
