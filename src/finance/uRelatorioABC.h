#pragma once
// The ABC-curve reports: how a period's closed sales divide among products or categories ("Relatório
// Curva ABC", by quantity, profit or sale value) and among payment forms, each row with its share of
// the period's total (and, for products, of its category's). They neither sort by share nor assign
// classes.

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QPushButton;

namespace vantre {

class TDataGrid;
class TDateEdit;
class TRadioGroup;

class TfrmRelatorioABC : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmRelatorioABC(QWidget* owner);

    TDateEdit *dtpDataInicial, *dtpDataFinal;
    TRadioGroup *rgTipoAnalise, *rgTipoGrupo;  // "Quantidade", "Lucro", "Valor de venda"; "Produto", "Categoria"
    TDataGrid* grdRelatorio;
    QPushButton *btPesquisar, *btImprimir, *btSair;
    TQuery qrRelatorioProdutos;

    void btPesquisarClick();
    // False (with its box) when there are no rows: "Filtrar" first.
    bool btImprimirClick();
};

class TfrmRelatorioABCPagamentos : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmRelatorioABCPagamentos(QWidget* owner);

    TDateEdit *dtpDataInicial, *dtpDataFinal;
    TDataGrid* grdRelatorio;
    QPushButton *btPesquisar, *btImprimir, *btSair;
    TQuery qrRelatorio;

    void btPesquisarClick();
    bool btImprimirClick();
};

}  // namespace vantre
