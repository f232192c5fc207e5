#pragma once
// "Gráficos": one pie chart at a time over the closed sales of a period (best and worst selling
// products, most frequent customers, product profit, service fees by courier or waiter) or over
// the month-by-month financial balance of up to 13 months. "Imprimir" puts the chart's picture on
// a report page in the report engine's preview.

#include <string>
#include <utility>
#include <vector>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace vantre {

class TDateEdit;
class TGraficoPizza;
class TRadioGroup;

enum TGraficoVenda {
    gvMaisVendidos = 0, gvMenosVendidos = 1, gvClientes = 2, gvLucro = 3, gvTaxas = 4, gvFinanceiro = 5
};

// What a chart of sales reads.
struct FiltroGrafico {
    int grafico = gvMaisVendidos;
    TDateTime inicio, fim;   // the chosen days
    std::string tipo_venda;  // "" all, or "M", "D", "B", "C", "P"
    bool valor = false;      // "Valor" (else "Quantidade")
    int registros = 20;      // how many rows
};

// The rows of a chart of sales (0 to 4): `descricao`, `qtdevenda`, in the chart's order.
bool AbreGraficoVendas(TQuery& q, const FiltroGrafico& filtro);
// The rows of the financial chart: `emissao` ("M/YYYY") and `saldo_acumulado` (the month's income
// less its expenses), from the first day of `inicio`'s month to the end of `fim`'s, oldest first.
bool AbreGraficoFinanceiro(TQuery& q, TDateTime inicio, TDateTime fim);
// "M/YYYY" labels with a one-digit month read "0M/YYYY".
std::string RotuloMes(const std::string& rotulo);
// The whole months (of 30.4375 days) from the start to the end.
int MesesInteiros(TDateTime inicio, TDateTime fim);

class TfrmGraficoVendas : public TfrmModelo {
    Q_OBJECT
public:
    TfrmGraficoVendas(QWidget* owner, int indice);

    QComboBox* cbRelatorio;
    QWidget* pnDatas;  // "Início" and "Fim"
    TDateEdit *dtpDataInicial, *dtpDataFinal;
    TRadioGroup *rgFiltro, *rgFiltroTipo, *rgFiltroGraficoTipoValor;
    QSpinBox* edNroRec;
    QCheckBox* ckMostraLegenda;
    QGroupBox* gbPeriodo;
    QComboBox *cbMesInicial, *cbAnoInicial, *cbMesFinal, *cbAnoFinal;
    TGraficoPizza *DBChart1, *DBChart2;
    QPushButton *btAbrirRegistro, *btImprimir, *btSair;
    TQuery qrItensVenda, qrLista;

    void cbRelatorioChange();
    // "Abrir": draws the chosen chart; false (after its box) when the choices are refused or give
    // no rows.
    bool btAbrirRegistroClick();
    // "Imprimir": the visible chart's picture in the report preview; false when it has no rows.
    bool btImprimirClick();
    // What the choices read.
    FiltroGrafico Filtro() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mostrado_ = false;
};

}  // namespace vantre
