#pragma once
// What the keyboard and the touch fractional-item dialogs share (half-and-half pizzas and the
// like: one sale line made of two to four products of one size): the parts (cdsItens), their grid
// with a delete button per part, adding a part, the apportioning of the item's price among them
// (rateiaValores), the 70 % rule for parts of different categories (valida70pc) and the
// confirmation. The dialogs never write to the database.

#include <string>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QPushButton;

namespace vantre {

class TDataGrid;

class TfrmVendaItemFracionadoBase : public TfrmModelo {
    Q_OBJECT
public:
    // The parts: nro_item, id_material, quantidade, descricao, valor_unit, tamanho_desc, tamanho,
    // valor_fracionado (the part's share of the item price, stored as its line's total),
    // cod_impressora, observacao, cod_ref, id_categoria, valor_unit_ref (the price as found),
    // b_70pc_valor_unit.
    TMemDataSet cdsItens;

    bool b_item_maior_valor = false;          // every part charged at the dearest part's price
    bool b_70pc_categoria_diferente = false;  // parts of different categories charged 70 % of theirs
    std::string tamanho, tamanho_desc;        // the size of every part; empty until the first sized part
    bool bUtilizaSelecaoPrecos = false;
    bool flag_rateio = false;  // the apportioning runs
    double valor_item = 0;     // the item's price

    TDataGrid* cxGrid1;  // "Item", "Produto", "Tamanho", "Quantidade", "Valor Unit." and a delete button
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    // The apportioning: every part numbered 1, 2, 3 ... with the quantity 1 / n and the item's
    // size; its share is its own price / n, or, charging the dearest part, the dearest price / n
    // with every price set to it (unless the 70 % rule is in use, which keeps each part's price
    // and shares the average). The item's price: the average of the parts' prices (half-even to
    // 2 decimals) or the dearest; without parts 0, and the size is cleared.
    void rateiaValores();
    // The 70 % rule: when any part's category differs from the current part's, every part is
    // priced valor_unit_ref x 0.7 / its quantity and marked b_70pc_valor_unit; then apportioned.
    void valida70pc();
    // The delete button of a part's row.
    void ExcluiItem(int linha);
    // With at least two parts, Tag 1 and closed; otherwise "É necessário informar pelo menos dois
    // itens!".
    void btConfirmarClick();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

protected:
    TfrmVendaItemFracionadoBase(QWidget* owner, bool b_item_maior_valor, bool b_70pc_categoria_diferente);
    // A part of this product: refused ("Item já informado!", "Não é possível informar mais itens!",
    // the code field focused) or appended and apportioned. True when added.
    bool AdicionaParte(int id_material, const std::string& descricao, const std::string& cod_ref, double valor_unit,
                       int cod_impressora, int id_categoria, const std::string& observacao);
    // The item's price after an apportioning, as the dialog shows it.
    virtual void MostraValorItem() = 0;
    virtual void FocaCodigo() = 0;

private:
    void AtualizaGrade();
};

}  // namespace vantre
