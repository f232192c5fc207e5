#pragma once
// "Cadastro de Bairros": a neighbourhood of the delivery area with its delivery fee. A new one
// takes the company's next code inside its insert, under the lock that keeps workstations apart
// (the code shown before the save is a proposal); creation, change and inactivation keep who and
// when. A neighbourhood some customer points to is not deleted: its inactivation is offered.

#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;

namespace vantre {

class TMoneyEdit;

class TfrmDetalheBairro : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // id_bairro 0: a new neighbourhood.
    TfrmDetalheBairro(QWidget* owner, int id_bairro);

    QLineEdit* edCodigo;
    QLineEdit* edBairro;
    TMoneyEdit* edTaxa;  // the minus key is refused

    bool btNovoClick() override;
    bool btEditarClick() override;
    // "Descrição não informada!", "Taxa não informada!" (a negative fee refused too), then the save.
    bool btSalvarClick() override;

protected:
    void NovoRegistro() override;
};

}  // namespace vantre
