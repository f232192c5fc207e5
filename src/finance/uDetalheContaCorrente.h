#pragma once
// "Cadastro de Conta Corrente": a bank account of the company ("BANCO": branch, number, bank) or a
// local cash box ("CAIXA": branch "000000", number "CAIXA LOCAL", the holder's name as bank), with
// its balance. The balance is written only when the operator changed it here; the movements other
// workstations write meanwhile stay.

#include "shell/forms/uModeloCadastroSimples.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vantre {

class TMoneyEdit;

class TfrmDetalheContaCorrente : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheContaCorrente(QWidget* owner, int id_contacorrente);

    QComboBox* cbxTipoBanco;  // "BANCO", "CAIXA" (not a column)
    QLineEdit *edCodigo, *edAgencia, *edConta, *edBanco, *edTitular, *edObservacao;
    QLabel *lblAgencia, *lblConta, *lblBanco;
    TMoneyEdit* edSaldo;
    QCheckBox* ckAtivo;  // "Ativo ?": 4 checked, 3 not

    bool Caixa() const;
    void cbxTipoBancoChange();
    bool btSalvarClick() override;
    void ValidaBotoes() override;

protected:
    void NovoRegistro() override;
    void AposLeitura() override;
};

}  // namespace vantre
