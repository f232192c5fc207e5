#pragma once
// "Controle de Fiado / Crediário": while a sale is closed with a credit-sale payment form, the
// operator confirms the customer and splits the amount on credit into instalments: the customer's
// prepaid credit pays what it can (the row "Saldo do cliente", never a receivable), the rest follows
// the plan of a payment condition (its due day, or the days of each instalment). The closing reads
// the customer, the prepaid part and the rows after a confirmation; the dialog writes nothing.

#include <string>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vantre {

class TDateEdit;
class TMoneyEdit;
struct ResultadoFiado;

class TfrmVendaFiadoCrediario : public TfrmModelo {
    Q_OBJECT
public:
    TfrmVendaFiadoCrediario(QWidget* owner, int id_venda, int id_cliente, double valor_fiado);

    double valor_fiado = 0;
    double valor_parcela_saldo = 0;
    int id_venda = 0;
    int id_cliente = 0;
    bool bNaoAlteraVencimento = false;

    // documento, vencimento, valor, parcela_saldo_cliente.
    TMemDataSet cdsParcelasFiado;
    // id_condicaopagamento, descricao, periodicidade_inicio (the company's active conditions).
    TMemDataSet cdsCondicaoPagamento;

    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;  // acBuscaCliente
    QLabel* lbCliente;
    QLabel* lblLimite_Saldo;
    TDateEdit* dtpDataLancamento;  // object name "dtpDataLançamento"
    QLineEdit* edVenda;
    QLineEdit* edDocumento;
    TMoneyEdit* edValor;
    TMoneyEdit* edTotalParcelas;  // "Valor das parcelas"
    QComboBox* cbCondicaoPag;
    QLineEdit* edDiaVencimento;   // the current condition's periodicidade_inicio
    QTableWidget* cxGridParcelas;  // "Documento", "Vencimento", "Valor"
    QPushButton* btGeraParcelas;
    QPushButton* btConfirma;
    QPushButton* btCancela;

    // Rebuilds the prepaid-credit row; the amount left for instalments.
    double geraParcelaSaldo();
    void btGeraParcelasClick();
    // True when the dialog was confirmed (Tag 1 and closed); false after a refusal's box.
    bool btConfirmaClick();
    void btCancelaClick();
    void acBuscaClienteExecute();
    void edCodClienteExit();
    void edCodClientePropertiesChange();
    // The condition rows on the chosen item's condition.
    void cbCondicaoPagChange();
    // The due day of the current condition (typed or from the customer): below 0 or above 31 it
    // becomes 0.
    void cdsCondicaoPagamentoperiodicidade_inicioChange(int dia);
    // A row edited in the grid (row from 0): its due date and value; the prepaid-credit row keeps
    // its value. Refused (false) while the setting locks them.
    bool AlteraParcela(int linha, TDateTime vencimento, double valor);
    // The total of every row ("Valor das parcelas").
    double TotalParcelas() const;
    // The answer the closing reads.
    void Resultado(ResultadoFiado& r) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cdsParcelasFiadoBeforePost();
    void MostraParcelas();
    void PostaEdicaoGrade();
    bool mostrando_ = false;
};

// Installs the dialog as the credit-sale dialog of every closing (DefineDialogoFiado).
void InstalaDialogoFiado();

}  // namespace vantre
