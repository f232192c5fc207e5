#pragma once
// "Cadastro de Contas": an account of the chart of accounts, for payables, receivables or both.

#include "shell/forms/uModeloCadastroSimples.h"

class QCheckBox;
class QLineEdit;

namespace vantre {

class TfrmDetalheConta : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheConta(QWidget* owner, int id_conta);
    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QCheckBox* ckPagar;    // "Utiliza em contas a Pagar"
    QCheckBox* ckReceber;  // "Utiliza em contas a Receber"

protected:
    void NovoRegistro() override;
};

}  // namespace vantre
