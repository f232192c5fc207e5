#pragma once
// "Cadastro de NCM": one row of the tax-burden table (ibpt, shared by every company): the NCM, its
// description and the approximate federal (national and imported), state and municipal rates. A
// row whose NCM a product of any company carries is not deleted.

#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;

namespace vantre {

class TMoneyEdit;

class TfrmDetalheIBPT : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // `ibpt_001` 0: a new row.
    TfrmDetalheIBPT(QWidget* owner, int ibpt_001);
    QLineEdit* edNCM;
    QLineEdit* edDescricao;
    TMoneyEdit *edFederalNacional, *edFederalImportado, *edEstadual, *edMunicipal;

    bool btNovoClick() override;
    bool btEditarClick() override;

protected:
    void NovoRegistro() override;
    void ExclusaoRecusada() override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
