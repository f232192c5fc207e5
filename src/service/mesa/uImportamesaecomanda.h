#pragma once
// The conversion of an open account ("Trasnferência Mesa/ Comanda"): a table's sale becomes the
// sale of the tab typed, or a tab's sale the sale of the table typed, keeping the sale and its
// lines (ConverteVendaMesa). Order entry sets the sale and its kind before showing it; Tag 1 when
// the sale was converted.

#include <string>

#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmImportamesaecomanda : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmImportamesaecomanda(QWidget* owner);

    int id_venda = 0;
    std::string tipo_venda;  // the kind of the sale being converted

    QLabel* imgDestino;
    QLineEdit* edComanda;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // The picture of the destination: a table for a tab's sale, a tab for a table's.
    void AtualizaImagem();
    // True when the sale was converted (the dialog closes).
    bool btConfirmaClick();
    void btCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
