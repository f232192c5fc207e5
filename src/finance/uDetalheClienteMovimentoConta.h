#pragma once
// "Cliente - Movimento de Conta": money put into a customer's prepaid credit (a credit, money
// received into the cash register) or taken out of it (a debit, money given back from it). The
// entry is written twice, in the customer's account ("H") and as a movement of the user's open
// cash register shift, in one transaction: both or neither. Opened by the customer register's
// "Lancar Crédito na conta" and "Lancar Débito na conta" once it checked the user's open shift.

#include <string>

#include "shell/forms/uFrmModelo.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantre {

class TMoneyEdit;

// The entry's two writes, one transaction on the shared connection: the "H" movement of the
// customer (`tipo_movimento` "C" enters "E", any other leaves "S") and the shift's cash item of the
// company's first cash payment form (0 when it has none), noted "HAVER (CREDITO) - " or
// "HAVER (DEBITO) - " + the customer's name + " - " + the reason. False when the shift is no longer
// open; nothing is written then, nor when a statement fails (its error passes on).
bool LancaMovimentoContaCliente(int id_cliente, const std::string& tipo_movimento, double valor,
                                const std::string& observacao, int id_caixa);

class TfrmDetalheClienteMovimentoConta : public TfrmModelo {
    Q_OBJECT
public:
    // `tipo_movimento` "C" checks "Crédito", any other kind "Débito".
    TfrmDetalheClienteMovimentoConta(QWidget* owner, const std::string& tipo_movimento, int id_cliente);

    std::string tipo_movimento;
    int id_cliente = 0;

    TMoneyEdit* edValor;
    QLineEdit* edObservacao;
    QGroupBox* gbTipoMovimento;
    QRadioButton *rbCredito, *rbDebito;
    QPushButton *btConfirma, *btCancela;

    // The checks, then the entry; Tag 1 and closed when written. False (the dialog stays open)
    // when refused or when a write failed.
    bool btConfirmaClick();
    void btCancelaClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
