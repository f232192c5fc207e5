#pragma once
// "Finalizar devolução": where the value of a return goes, the customer's prepaid credit or a cash
// exit from the drawer, with an observation.

#include <string>

#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vantre {

class TfrmControleDevolucaoFechamento : public TfrmModelo {
    Q_OBJECT
public:
    // The value of the return and the sale's customer (0: none).
    TfrmControleDevolucaoFechamento(QWidget* sender, double valor_dev, int id_cliente);

    double valor_dev = 0;
    int id_cliente = 0;

    QLabel* lblValor;
    QRadioButton* rbCreditoCliente;
    QRadioButton* rbCaixa;
    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QLabel* lblNomeCliente;
    QPlainTextEdit* mmObservacao;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // The chosen destination: true for the customer's credit, false for the cash register.
    bool CreditoCliente() const;
    std::string Observacao() const;

    // Leaving the code: the customer's name, or code and name cleared (no such customer, no number).
    void edCodClienteExit();
    // The customer search dialog; the chosen one's code and name.
    void btBuscaClienteClick();
    // Tag 1 when the destination may be written.
    bool btConfirmaClick();
    void btCancelarClick();

private:
    void AtualizaDestino();
};

}  // namespace vantre
