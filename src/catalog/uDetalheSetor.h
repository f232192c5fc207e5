#pragma once
// "Setor": a stock sector of the company. Sector 1 of every company is reserved: it can be renamed
// but never deleted.

#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;

namespace vantre {

class TfrmDetalheSetor : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheSetor(QWidget* owner, int id_setor);
    QLineEdit* edCodigo;
    QLineEdit* edDescricao;

    bool btExcluirClick() override;

protected:
    void NovoRegistro() override;
};

}  // namespace vantre
