#pragma once
// "Histórico  de Vendas": the sales of a period filtered by kind, status and customer, in a grid
// with their count and totals, and printed summarised, detailed with their items, or summed per
// customer.

#include <string>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDataGrid;
class TDateEdit;
class TRadioGroup;

class TfrmRelatorioHistoricoVendasCliente : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmRelatorioHistoricoVendasCliente(QWidget* owner);

    int cod_cliente = 0;  // 0: every customer
    int i_where = 1;      // the line of the sales statement that holds the filter

    TDateEdit *dtpDataInicial, *dtpDataFinal;
    QPushButton *btHoje, *btOntem, *btMesAtual, *btMesAnterior;
    QComboBox* cbRelatorio;
    TRadioGroup *rgFiltro, *rgSituacao;
    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QLabel* lbCliente;
    TDataGrid* grdVendas;
    QLabel *lblNroVendas, *lblTotalDesconto, *lblTotalAcrescimo, *lblValorTotal;
    QPushButton *btPesquisar, *btConfirma, *btSair;

    TQuery qrVendas, qrTotais, qrItens;

    // "Filtrar": the sales of the choices into the grid and the labels.
    void btPesquisarClick();
    // "Imprimir": filters, then the report of the chosen kind; false (with its box) when empty.
    bool btConfirmaClick();
    void edCodClienteExit();
    void acBuscaCliente();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mostrado_ = false;
};

}  // namespace vantre
