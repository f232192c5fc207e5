#pragma once
// "Nota Fiscal de Saída - Duplicata" (the instalment generator): what an outgoing invoice still has
// to bill, split into an optional entry payment and the instalments of a payment condition, checked
// against the balance and written as the invoice's instalments.

#include <string>
#include <vector>

#include "invoices/ParcelasNota.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vantre {

class TMoneyEdit;

class TfrmDetalheNotaSaidaGeraParcelas : public TfrmModelo {
    Q_OBJECT
public:
    // `valor_AFaturar`: the invoice's total; `fatura`: the invoice number as typed on the editor.
    TfrmDetalheNotaSaidaGeraParcelas(QWidget* sender, int id_nota, const std::string& fatura, double valor_AFaturar);

    int id_nota = 0;
    std::string numero_fatura;
    double vlrAFaturar = 0;
    double vrRestante = 0;
    std::vector<ParcelaGerada> cdsParcelas;

    QLineEdit* edNumeroDuplicata;
    QComboBox* cbCondicao;
    QPushButton* btNovaCondicao;
    TMoneyEdit* edEntrada;
    TMoneyEdit* edAFaturar;
    QPushButton* btGerarParcelas;
    QTableWidget* grParcelas;
    QLabel* lbSaldo;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    void CarregaCondicoes();
    // "Valor a Faturar": the amount to bill less the entry.
    void AtualizaAFaturar();
    void btGerarParcelasClick();
    void AtualizaSaldo();
    // A value typed in the grid's row.
    void AlteraValor(int linha, double valor);
    void btConfirmarClick();
    void InserirDuplicatas(bool apaga_existentes);
    void btNovaCondicaoClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MostraParcelas();
    double valor_total_ = 0;
    bool mostrando_ = false;
};

}  // namespace vantre
