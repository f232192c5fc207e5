#pragma once
// "Editar Conta a Pagar": one open payable changed in place (launch date, bill number, history,
// due date, document, value, supplier, account, kind). It is written only while the payable is
// still open: one paid or cancelled at another workstation meanwhile is refused and left as it is.

#include "shell/forms/uModeloCadastroSimples.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDateEdit;
class TMoneyEdit;

class TfrmControleContasPagarEditar : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmControleContasPagarEditar(QWidget* owner, int id_cpagar);

    TDateEdit *dtData, *dtDataVencimento;
    QLineEdit *edNota, *edDescricao, *edDocumento, *edIdFornecedor, *edIdConta;
    TMoneyEdit* edValor;
    QLabel *lbNomeFornecedor, *lbNomeConta;
    QPushButton *acBuscaFornecedor, *acBuscaConta;
    QComboBox* cbEspecie;

    void acBuscaFornecedorExecute();
    void acBuscaContaExecute();
    // "Salvar" saves and closes; "Cancelar" cancels and closes.
    bool btSalvarClick() override;
    void btCancelarClick() override;

protected:
    void GravaRegistro(bool inserindo) override;
};

}  // namespace vantre
