#pragma once
// The cities: their list (shared by all companies) and the detail screen of one city.

#include "shell/forms/uModeloCadastroSimples.h"
#include "shell/forms/ufrmModeloConsultaTabelaUnica.h"

class QComboBox;
class QLineEdit;

namespace vantre {

class TfrmConsCidade : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    explicit TfrmConsCidade(QWidget* owner = nullptr);
    void btNovoClick() override;
    void btAbrirRegistroClick() override;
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
    void GravaRegistro(bool inserindo) override;
    void ExclusaoRecusada() override;
};

}  // namespace vantre
