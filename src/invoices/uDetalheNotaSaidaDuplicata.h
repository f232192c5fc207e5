#pragma once
// "Nota Fiscal de Saída - Duplicata": one instalment of an outgoing invoice, typed by hand.

#include "shell/forms/uModeloCadastroSimples.h"

class QLineEdit;

namespace vantre {

class TDateEdit;
class TMoneyEdit;

class TfrmDetalheNotaSaidaDuplicata : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // `id_tabela` 0: a new instalment of the invoice, due today, of what the instalments lack.
    TfrmDetalheNotaSaidaDuplicata(QWidget* sender, int id_nota, int id_tabela);
    QLineEdit* edNumeroDuplicata;
    QLineEdit* edItem;
    TDateEdit* edDataVencimento;
    TMoneyEdit* edValor;
    bool btSalvarClick() override;
    void btCancelarClick() override;

protected:
    void NovoRegistro() override;

private:
    int id_nota_;
};

}  // namespace vantre
