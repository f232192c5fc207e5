#pragma once
// The tares of the label scales: their list (per company) and the detail of one tare.

#include "shell/forms/uModeloCadastroSimples.h"
#include "shell/forms/ufrmModeloConsultaTabelaUnica.h"

class QLineEdit;

namespace vantre {

class TfrmConsTara : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    explicit TfrmConsTara(QWidget* owner = nullptr);
    void btNovoClick() override;
    void btAbrirRegistroClick() override;
};

class TfrmDetalheTara : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheTara(QWidget* owner, int id_tara);
    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QLineEdit* edPeso;  // kilograms, three decimals, never negative

protected:
    void NovoRegistro() override;
    void GravaRegistro(bool inserindo) override;
};

}  // namespace vantre
