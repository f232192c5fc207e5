#pragma once
// "Análise Financeiro": a month's income (the sale closings and the received receivables) and
// expenses (the paid payables) day by day, with the day's balance and the balance accumulated
// over the month, the month's totals in three boxes, and the same as a report. Opened only by a
// user holding the payables and receivables right (a supervisor may confirm it).

#include <string>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vantre {

class TDataGrid;

// The company's income and expenses per day (`dia`, `receita`, `despesa`), as a query taking :emp,
// :ini and :fim (the period from the first day's 00:00 to before the day after the last): the
// closed sale closings by their day and the received receivables and paid payables by the day
// they were launched, every row kept (a day whose closings and receipts sum alike counts both).
std::string SqlMovimentoFinanceiro();

// The month's rows (`data_emissao`, `receita`, `despesa`, `saldo_total`, `saldo_acumulado`), one per
// day with any movement, in date order; true when there is one.
bool AbreAnaliseFinanceira(TQuery& q, int mes, int ano);
// The three boxes' texts of the totals: "+" and the income, "-" and the expenses, the balance with
// its sign ("+" or "-", none when zero); numbers as "###,###,##0.00".
struct TextosAnalise {
    std::string receitas, despesas, saldo;
};
TextosAnalise TextosTotaisAnalise(double receitas, double despesas);

class TfrmAnalisefinanceira : public TfrmModelo {
    Q_OBJECT
public:
    // Refuses (EAbort) unless a user holding b_acesso_cpagar_creceber identifies.
    explicit TfrmAnalisefinanceira(QWidget* owner);

    int id_usuario = 0;  // the user who identified

    QComboBox *cbMes, *cbAno;
    QPushButton* btPesquisar;
    QLabel *lblReceitas, *lblDespesas, *lblSaldo;
    TDataGrid* grdLista;
    QPushButton *btImprimir, *btSair;
    TQuery qrLista;

    // The month's list and totals; false (with its box "ALERTA") without a month or a year.
    bool btPesquisarClick();
    // The report of the list; false (nothing shown) when the list is empty.
    bool btImprimirClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
