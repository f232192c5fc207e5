#pragma once
// "Cadastro de Opcional": an add-on a sale item can carry, with its price and, where the
// workstation works with kinds of options, its kind. Its status is read and written, so a used
// option can be inactivated.

#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;

namespace vantre {

class TMoneyEdit;
class TRadioGroup;

class TfrmDetalheOpcional : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheOpcional(QWidget* owner, int id_opcional);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    TMoneyEdit* edValor;       // 0 to 999
    TRadioGroup* rgTipo;       // "Tipo": shown with "ckTrabalharTipoOpcionais"

    bool btNovoClick() override;
    bool btSalvarClick() override;

protected:
    void NovoRegistro() override;
};

}  // namespace vantre
