#pragma once
// "Contas a Receber - Fiado - Pagamento": one payment for open receivables of one customer. Each
// receivable shows its interest now, the operator gives discounts and surcharges per receivable,
// the amount handed over is spread over them in list order (interest and surcharge first), and
// "Confirma" writes the settlement in one transaction (GravaAcertoContas) into the user's shift or
// a bank account, the change given back or left as the customer's prepaid credit, then prints the
// receipt (after the commit: a printer failure changes no money).

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vantre {

class TMoneyEdit;
struct ReciboPagamento;

class TfrmContasReceberFiadoPagamento : public TfrmModelo {
    Q_OBJECT
public:
    // With no id: "Nenhum item selecionado!" and EAbort (the screen is not opened); so also for
    // receivables of more than one customer.
    TfrmContasReceberFiadoPagamento(QWidget* owner, int id_usuario, const std::vector<int>& ids);

    int qtd_contas = 0;
    int id_usuario_contas_receber = 0;
    int cod_conta_corrente = 0;
    bool flag_calculando = false;
    bool bHaver = false;
    bool impressora_modo_pos = false;
    int tipo_calculo_juros = 0;
    double troco = 0;
    std::string sTipoTroco;

    // The rows (the list query's columns and the *_calc fields), in due date order.
    TMemDataSet cdsCReceberFiado;
    // The customer of the rows.
    int id_cliente = 0;
    std::string nome_cliente;

    double total_conta = 0, total_pago = 0, total_desconto = 0, total_acrescimo = 0, total_juros = 0,
           total_restante = 0, total_recebido = 0;

    QTableWidget* cxGridContas;
    QLabel* lbTotais;  // "Valores totais"
    TMoneyEdit* edValorPagamentoCaixa;
    QRadioButton* rbCaixa;
    QRadioButton* rbContaCorrente;
    QComboBox* cbFormaPagamento;
    QComboBox* cbConta;
    QLineEdit* meObservacao;
    QLabel* lblTroco;
    QPushButton* btConfirma;
    QPushButton* btCancela;

    // The editable fields of a row (from 0): "valor_desconto_calc", "valor_acrescimo_calc",
    // "taxa_juros", "valor_recebido_calc"; the field rules apply, the row is calculated again and
    // the change recomputed.
    void AlteraCampo(int linha, const std::string& campo, double valor);
    void edValorPagamentoCaixaEnter();
    void edValorPagamentoCaixaExit();
    void CalcularTroco();
    void rbContaCorrenteClick();
    // True when the settlement was written (Tag 1, closed).
    bool btConfirmaClick();
    void btCancelaClick();
    // The receipt of the settlement just written (as it printed).
    std::string UltimoRecibo() const { return ultimo_recibo_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AbreContas();
    void CalculaLinha(int linha);
    void CalculaTotais();
    void MostraContas();
    void ImprimeRecibo(const ReciboPagamento& r);
    std::vector<int> ids_;
    bool mostrando_ = false;
    std::string ultimo_recibo_;
};

}  // namespace vantre
