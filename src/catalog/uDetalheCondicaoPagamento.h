#pragma once
// "Condição de Pagamento": a named instalment plan (how many instalments, how many days apart,
// with or without a down payment) and its instalments, one row per instalment with the days from
// the document date to its due date. The plan is generated on the screen, can be changed in its
// grid, and is written with the condition, in the same transaction.

#include "base/DataSet.h"
#include "shell/forms/uModeloCadastroSimples.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vantre {

class TfrmDetalheCondicaoPagamento : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheCondicaoPagamento(QWidget* owner, int id_condicaopagamento);

    QLineEdit *edCodigo, *edDescricao, *edNumeroParcelas, *edPeriodicidade;
    QCheckBox* ckPossuiEntrada;     // "Parcelamento com entrada?"
    QPushButton* btGerarParcelas = nullptr;  // "Gerar parcelas"
    QTableWidget* grdParcelas = nullptr;     // "Parcela", "Dias de prazo" (editable)

    // The plan of the shown condition, as it will be written.
    TMemDataSet cdsCondicaoPagParcela;

    // Rebuilds the plan from the number, the period and the down payment.
    bool btGerarParcelasClick();
    // The operator's days of an instalment (row from 0).
    void DefineDiasPrazo(int linha, int dias);
    void ValidaBotoes() override;

protected:
    void NovoRegistro() override;
    void AposLeitura() override;
    void GravaDependentes(bool inserindo) override;

private:
    void MostraParcelas();
    bool mostrandoParcelas_ = false;
};

}  // namespace vantre
