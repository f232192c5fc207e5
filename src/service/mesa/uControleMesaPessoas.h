#pragma once
// "Controle de Mesa - Pessoas": the number of persons, the cover counts, the customer and the CPF
// of an open table or tab sale. Saved in one write of the sale while it is still in service.

#include <string>

#include "base/Variant.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vantre {

class TfrmControleMesaPessoas : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleMesaPessoas(QWidget* sender, int id_venda, int id_empresa);

    int id_venda, id_empresa;
    bool aviso = false;  // the customer's not-found box (off while the screen opens)
    Variant cli_001;     // the sale's customer; null: none

    QSpinBox* edPessoas;
    QLineEdit* edCPF;
    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QPushButton* btCadastraCliente;
    QLabel* lbNomeCliente;
    QSpinBox* edCouvertMasculino;
    QSpinBox* edCouvertFeminino;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // The customer typed in the code box (or none) becomes the sale's.
    void edCodClienteExit();
    void btBuscaClienteClick();
    void btCadastraClienteClick();
    // True when the row was saved and the screen closes.
    bool btSalvarClick();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DefineCliente(int id);
};

}  // namespace vantre
