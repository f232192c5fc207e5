#pragma once
// "Cadastro de Forma de Pagamento": what kind of payment a form is, whether it is a credit sale on
// the customer's account (and on which account), whether it runs through the card-payment manager
// or a card machine, the card brand and acquirer, the card fee with its term and the bank account
// that receives card payments, the fiscal document a sale paid with it issues (only where the
// workstation lets the payment forms choose it) and the closing percentage. The sale closings read
// these settings; this screen only keeps them.

#include "shell/forms/uModeloCadastroSimples.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TMoneyEdit;
class TRadioGroup;

class TfrmDetalheFormaPgto : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheFormaPgto(QWidget* owner, int id_formapgto);

    QLineEdit *edCodigo, *edDescricao, *edDataCadastro;
    QCheckBox* ckSituacao;          // "Ativo" / "Inativo"
    QComboBox* cbForma;             // the kind of payment (sfi_codigo)
    QCheckBox* cxFiado;             // "Tipo Fiado"
    QLineEdit* edCodConta;          // the account of a credit sale
    QPushButton* btBuscaConta;
    QLabel* lblConta;
    QCheckBox* cxDevolucao;         // "Tipo Devolução"
    QLineEdit* edCodigoECF;
    QCheckBox* cxTEF;               // "Utiliza TEF" ('T' / 'F')
    QCheckBox* cxPOS;               // "Utiliza POS"
    TRadioGroup* rgBandeira;        // "Bandeira do cartão"
    QComboBox* cbTipoIntegracao;
    QLabel* lblCNPJ;
    QLineEdit* edCNPJ;              // "CNPJ Credenciadora", digits only
    QCheckBox* cxControlecartao;
    QLabel* lblContabancaria;
    QLineEdit* edContabancaria;     // the bank account code
    QPushButton* btBuscaContabancaria;
    TMoneyEdit* edTaxaCartao;       // 0.01 to 99
    QLineEdit* edPrazoCartao;       // 1 to 100
    QCheckBox* cxFiscal;            // "Emite cupom fiscal"
    QComboBox* cbtipo_fiscal;       // "SAT", "ECF", "NFCE"
    TMoneyEdit* edJuros;            // "Juros Fechamento"

    // The workstation setting "ckOcultar_menu_fiscal": the payment forms choose the fiscal document.
    bool ckOcultar_menu_fiscal = false;

    bool btNovoClick() override;
    bool btEditarClick() override;
    bool btSalvarClick() override;
    void ValidaBotoes() override;
    // Leaving the bank-account code: a whole number of an active bank account of the company.
    void edContabancariaExit();
    void acBuscaConta();
    void acBuscaContabancaria();

protected:
    void NovoRegistro() override;
    void AposLeitura() override;

private:
    bool Cartao() const;
    void AtualizaConta();
    void AtualizaContaBancaria();
    void AtualizaControlesForma();
};

}  // namespace vantre
