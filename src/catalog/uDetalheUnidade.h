#pragma once
// "Cadastro de Unidade": one unit of measure of the company (name and abbreviation).

#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;

namespace vantre {

class TfrmDetalheUnidade : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheUnidade(QWidget* owner, int id_unidade);
    QLineEdit* edCodigo;
    QLineEdit* edUnidade;
    QLineEdit* edSigla;  // Enter here moves to "Salvar"

protected:
    void NovoRegistro() override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
