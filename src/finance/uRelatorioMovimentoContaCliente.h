#pragma once
// "Relatório de movimento de conta cliente": the movements of the customers' accounts (credit-sale
// and prepaid credit) in a period, for one customer or all, grouped by customer and by credit or
// debit with their totals.

#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDateEdit;

class TfrmRelatorioMovimentoContaCliente : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmRelatorioMovimentoContaCliente(QWidget* owner);

    int cod_cliente = 0;  // 0: every customer

    TDateEdit *dtpDataInicial, *dtpDataFinal;
    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QLabel* lbCliente;
    QPushButton *btImprimir, *btSair;

    // The movements' report; false (with its box) when the period has none.
    bool btImprimirClick();
    void edCodClienteExit();
    void acBuscaCliente();
};

}  // namespace vantre
