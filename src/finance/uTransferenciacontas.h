#pragma once
// "Transferência entre contas": a value moved from the ledger's account to another active account
// of the company, both balances and both postings ("Ted/Doc") written together.

#include "finance/LancamentosConta.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TMoneyEdit;

class TfrmTransferenciacontas : public TfrmModelo {
    Q_OBJECT
public:
    TfrmTransferenciacontas(QWidget* owner, int id_contacorrente_debitar, int id_usuario);
    ~TfrmTransferenciacontas() override;

    int id_contacorrente_debitar = 0;
    int id_contacorrente = 0;  // the account to credit, 0 when none
    int id_usuario = 0;

    QLabel *lbBancoDebito, *lbAgenciaDebito, *lbContaDebito, *lbTitularDebito, *lbSaldoDebito;
    QLineEdit* edBuscaconta;
    QPushButton* acBuscaconta;
    QLabel *lbBanco, *lbAgencia, *lbConta, *lbTitular;
    TMoneyEdit* edValor;
    QPushButton *btConfirma, *btCancela;

    void limpacampos();
    bool edBuscacontaExit();
    void acBuscacontaExecute();
    // True when the transfer was written (the screen then closes).
    bool btConfirmaClick();
    void btCancelaClick();
};

}  // namespace vantre
