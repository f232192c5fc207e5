#pragma once
// "FECHAMENTO MESA / COMANDA ": confirms the open table or tab about to be billed or closed, shows
// its persons and artistic-cover counts, lets the operator waive the service charge, and returns
// the sale's id in venda_retorno (0 when cancelled or when nothing was found). A table or tab that
// is not open refuses the screen (its box, then no screen).

#include <QtGlobal>
#include <string>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vantre {

class TfrmFechamentoMesaComanda : public TfrmModelo {
    Q_OBJECT
    Q_PROPERTY(int venda_retorno MEMBER venda_retorno)
public:
    // tipo_venda "M" shows "Mesa", any other "Comanda".
    TfrmFechamentoMesaComanda(QWidget* sender, int nro_mesa, const std::string& tipo_venda);

    int venda_retorno = 0;

    QComboBox* cbTipo;
    QLineEdit* edNumero;
    QSpinBox* edPessoas;
    QSpinBox* edCouvertMasculino;
    QSpinBox* edCouvertFeminino;
    QCheckBox* ckNaoCobrarTxServico;
    // Persons and cover counts are shown only: where they are changed.
    QLabel* lbComoAlterar;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    TQuery qrVenda;  // the sale found by the lookup

    // The open sale of the number typed; false (after "Mesa/Venda não encontrada!") when none.
    bool Localiza();
    // True when the sale is returned and the dialog closes.
    bool btConfirmaClick();
    void btCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MostraVenda();
};

}  // namespace vantre
