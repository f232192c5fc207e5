#pragma once
// "Contas a Pagar - Pagamento": the payables chosen in the control screen paid in full, from the
// user's open cash register shift or from one bank account. Each row's paid value is its amount
// less its discount plus its surcharge; a paid value typed below the amount is a discount, above
// it a surcharge. The payment of the whole selection is one transaction (PagaContasPagar).

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vantre {

class TDateEdit;
class TMoneyEdit;

class TfrmContasPagarPagamento : public TfrmModelo {
    Q_OBJECT
public:
    // "Nenhum item selecionado!" and EAbort when `ids` is empty.
    TfrmContasPagarPagamento(QWidget* owner, int id_usuario, const std::vector<int>& ids);
    ~TfrmContasPagarPagamento() override;

    struct Linha {
        int id_cpagar = 0;
        std::string descricao, documento, nome_fornecedor, conta_desc;
        int nota = 0;
        TDateTime data_vencimento, data_pagamento;
        double valor = 0, valor_desconto = 0, valor_acrescimo = 0, valor_pago = 0;
        int id_conta = 0;
        int id_situacao = 7;  // as it will be written
        int id_usuario_pagamento = 0;
    };

    int id_usuario_contas_pagar = 0;
    int cod_conta_corrente = 0;
    bool b_calculando = false;
    std::vector<Linha> cdsCPagar;

    QTableWidget* grContas;
    TDateEdit* dtDataPagamento;
    QLineEdit *edHistorico, *edIdConta, *edCodContaCorrente;
    QLabel *lbConta, *lbContaCorrente, *lbTotalValor, *lbTotalDesconto, *lbTotalAcrescimo, *lbTotalPago;
    QPushButton *acBuscaConta, *acBuscaContaCorrente;
    QRadioButton *rbContaCorrente, *rbCaixa;
    QComboBox* cbFormaPagamento;
    TMoneyEdit *edValorPagamentoConta, *edValorPagamentoCaixa;
    QPlainTextEdit* meObservacao;
    QPushButton *btConfirma, *btCancela;

    // The value rules of a row; false (and "Valor inválido!") when the value is refused and the
    // row keeps what it had.
    bool AlteraDesconto(int linha, double valor);
    bool AlteraAcrescimo(int linha, double valor);
    bool AlteraValorPago(int linha, double valor);
    // The row's account: empty or unknown codes are refused (the row keeps its account).
    bool AlteraConta(int linha, const std::string& codigo);
    void AlteraDataPagamento(int linha, TDateTime data);
    void AlteraHistorico(int linha, const std::string& texto);

    double TotalPago() const;  // rounded to the cent
    void rbContaCorrenteClick();
    void rbCaixaClick();
    void edCodContaCorrenteExit();
    void acBuscaContaCorrenteExecute();
    void acBuscaContaExecute();
    void edValorPagamentoContaEnter();
    void edValorPagamentoCaixaEnter();
    // True when the payment was written (the screen closes).
    bool btConfirmaClick();
    void btCancelaClick();

private:
    void MostraLinhas();
    void MostraLinhaAtual();
    void MostraTotais();
    int LinhaAtual() const;
    bool mostrando_ = false;
};

}  // namespace vantre
