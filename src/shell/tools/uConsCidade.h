#pragma once
// The cities: their list (shared by all companies) and the detail screen of one city. Cities have
// no status: a city in use cannot be deleted and is never inactivated.

#include "shell/forms/uConsCadastro.h"
#include "shell/forms/uModeloCadastroSimples.h"

class QComboBox;
class QLineEdit;

namespace vantre {

class TfrmConsCidade : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsCidade(QWidget* owner = nullptr) : TfrmConsCadastro(owner, "TfrmConsCidade") {}
};

class TfrmDetalheCidade : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheCidade(QWidget* owner, int id_cidade);
    QLineEdit* edCodigo;
    QLineEdit* edCidade;
    QLineEdit* edIBGE;
    QComboBox* cbEstado;  // the states, by UF

protected:
    void NovoRegistro() override;
    void ExclusaoRecusada() override;
};

}  // namespace vantre
