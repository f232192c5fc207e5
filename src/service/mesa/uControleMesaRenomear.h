#pragma once
// "Controle de mesa - Renomear": the name of an open table's sale, the label the map shows.

#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmControleMesaRenomear : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleMesaRenomear(QWidget* sender, int id_venda);

    int id_venda;
    QLabel* lbMesa;
    QLabel* lbValor;
    QLabel* lbStatus;
    QLineEdit* edNomeMesa;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // The trimmed name stored (empty: no name) while the sale is in service; true when saved and
    // the screen closes.
    bool btSalvarClick();

    bool AlteracoesPendentes() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
