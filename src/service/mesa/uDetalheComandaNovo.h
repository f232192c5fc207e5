#pragma once
// "Cadastro de Comandas": the record of one tab number. A number names one tab of the company,
// blocked or not (GravaComanda).

#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;

namespace vantre {

class TfrmDetalheComandaNovo : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheComandaNovo(QWidget* owner, int id_comanda);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QLineEdit* edNumero;

    bool btSalvarClick() override;

protected:
    void NovoRegistro() override;
    void GravaRegistro(bool inserindo) override;
    void ExclusaoRecusada() override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
