#pragma once
// "Pesquisa Vendas Balcão" and "Pesquisa Vendas": the company's parked counter sales and parked
// checkout sales; the chosen one is set back to status 0 for its screen to take up again.

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QPushButton;

namespace vantre {

class TDataGrid;

class TfrmPesquisavendabalcao1 : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmPesquisavendabalcao1(QWidget* owner = nullptr);

    TQuery qrVenda;  // the list; its current row is the chosen sale (ven_001, emp_001)
    TDataGrid* cxGrid1;
    QPushButton* btFinalizarVenda;
    QPushButton* btCancelar;

    // The chosen sale's id (0 with an empty list).
    int IdVendaSelecionada() const;
    // "Finalizar Venda" or a double click: asks, and with Yes sets the sale to status 0 (Tag 1).
    void btFinalizarVendaClick();
    void btCancelarClick();

protected:
    // The list of the parked sales of kind `tipo_venda`; `vazia` the message of an empty list.
    TfrmPesquisavendabalcao1(QWidget* owner, const char* tipo_venda, const char* titulo, const char* vazia);

private:
    const char* vazia_;
};

// The checkout's list: its parked checkout sales; Enter confirms too ("Finalizar Venda" is the
// default button).
class TfrmPesquisavendabalcao2 : public TfrmPesquisavendabalcao1 {
    Q_OBJECT
public:
    explicit TfrmPesquisavendabalcao2(QWidget* owner = nullptr);
};

}  // namespace vantre
