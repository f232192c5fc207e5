#pragma once
// The tares of the label scales: their list (per company) and the detail of one tare, with its
// own messages: a tare needs its description and its weight, and a deleted tare closes the screen.

#include "shell/forms/uConsCadastro.h"
#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;

namespace vantre {

class TfrmConsTara : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsTara(QWidget* owner = nullptr) : TfrmConsCadastro(owner, "TfrmConsTara") {}
};

class TfrmDetalheTara : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheTara(QWidget* owner, int id_tara);
    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QLineEdit* edPeso;  // kilograms, three decimals, never negative

    bool btNovoClick() override;
    bool btEditarClick() override;
    bool btExcluirClick() override;

protected:
    void NovoRegistro() override;
};

}  // namespace vantre
