#pragma once
// What the size, price-list and seller pickers share: a framed dialog with a grid of choices that
// has the focus when shown; a double click, or Enter while the grid has the focus and rows,
// presses "Confirmar"; Esc presses "Cancelar" (Tag 0, closed).

#include <QLabel>
#include <string>
#include <vector>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"
#include "ui/DataGridModel.h"

class QPushButton;

namespace vantre {

class TDataGrid;

class TfrmVendaSelecao : public TfrmModelo {
    Q_OBJECT
public:
    TDataGrid* cxGrid1;
    QLabel* lbDescricao;  // the product's name above the grid (empty for the seller picker)
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    // "Confirmar" with the grid's current row.
    virtual void btConfirmarClick() = 0;
    void btCancelarClick();

protected:
    TfrmVendaSelecao(QWidget* owner, const char* titulo);
    // Opens the choices; without a row shows `mensagem` (Tag 0) and aborts the creation.
    void AbreEscolhas(TQuery& consulta, const std::string& sql, const VariantArray& parametros, const char* mensagem);
    // Shows the query's rows in the grid under these columns, the product's name above them when
    // the query has a field "desc".
    void MontaGrade(TQuery& consulta, std::vector<TGridColumn> colunas);
    // The query on the grid's current row; false when it has no rows.
    bool LinhaAtual(TQuery& consulta);
    // Selects the first row whose field is true (the first row when none is).
    void SelecionaLinha(const std::string& campo);
    // Closes the dialog with Tag 1.
    void Confirma();
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre

namespace vantre {

// The product search of the sale screens (the generic search dialog over the active products of
// the company with code, name, category, unit and price). With `somente_balcao` only the products
// offered at the counter are listed (the consultation, which returns nothing); `modo_touch` gives
// the dialog its on-screen keyboard. True with the chosen product code in `codigo`.
bool PesquisaProdutoVenda(QWidget* owner, bool somente_balcao, std::string& codigo, bool modo_touch = false);
// The checkout's searches, with each product's stock in its own sector: the products offered at the
// counter by name, with their status, the search box starting with `texto_inicial`; or, for the
// consultation (`consulta`), every active product with its current stock.
bool PesquisaProdutoPDV(QWidget* owner, bool consulta, const std::string& texto_inicial, std::string& codigo);

// The sale kind of the sale screen open underneath a dialog: the current sale's kind of the table
// map or of the table order entry (their property "tipo_venda"), else "D" with the delivery order
// entry open, else "B" with the counter sale open; empty when none of them is open.
std::string TipoVendaTelaAberta();

}  // namespace vantre
