#pragma once
// "Nota Fiscal de Saída - Pagamentos": one payment form and amount of an outgoing invoice; a card
// form asks the operation's authorisation.

#include <map>

#include "shell/forms/uModeloCadastroSimples.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace vantre {

class TMoneyEdit;

class TfrmDetalheNotaSaidaPagamentos : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheNotaSaidaPagamentos(QWidget* sender, int id_nota, int id_tabela);
    QLineEdit* edItem;
    TMoneyEdit* edValor;
    QComboBox* cbForma;
    QLabel* lbAutorizacao;
    QLineEdit* edAutorizacao;
    bool btSalvarClick() override;
    void btCancelarClick() override;
    // Shows the authorisation exactly for a card form (integrated, credit or debit).
    void MostraAutorizacao();

protected:
    void NovoRegistro() override;

private:
    struct Forma {
        std::string cnpjCred;
        bool cartao = false;
    };
    std::map<int, Forma> formas_;
    int id_nota_;
};

}  // namespace vantre
