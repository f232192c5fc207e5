/*
 * Keeps the parts of one divided sale line numbered, priced and shared out while they are added
 * and removed. Adding and deleting follow one path: cdsItens is edited, rateiaValores recomputes
 * quantities, shares and the item price, and, with the 70 % option on, valida70pc may reprice the
 * parts and apportions them again. The loops move the current row of cdsItens, which the grid and
 * valida70pc also depend on, so they put it back afterwards. The derived dialog supplies the price
 * display and the focus on the code field.
 */
#include "sales/FracionadoVenda.h"

#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

// No apportioning runs here: it ends in MostraValorItem, which is pure virtual and cannot reach
// the derived dialog while this base is being built.
TfrmVendaItemFracionadoBase::TfrmVendaItemFracionadoBase(QWidget* owner, bool b_item_maior_valor_,
                                                         bool b_70pc_categoria_diferente_)
    : TfrmModelo(owner),
      cdsItens({{"nro_item", TFieldType::Integer},
                {"id_material", TFieldType::Integer},
                {"quantidade", TFieldType::Float},
                {"descricao", TFieldType::String, 100},
                {"valor_unit", TFieldType::Float},
                {"tamanho_desc", TFieldType::String, 100},
                {"tamanho", TFieldType::String, 2},
                {"valor_fracionado", TFieldType::Float},
                {"cod_impressora", TFieldType::Integer},
                {"observacao", TFieldType::String, 500},
                {"cod_ref", TFieldType::String},
                {"id_categoria", TFieldType::Integer},
                {"valor_unit_ref", TFieldType::Float},
                {"b_70pc_valor_unit", TFieldType::Boolean}}),
      b_item_maior_valor(b_item_maior_valor_),
      b_70pc_categoria_diferente(b_70pc_categoria_diferente_) {
    bUtilizaSelecaoPrecos = LerLogicoXML("ckUtilizar_selecao_precos", ArquivoConfiguracao(), false);
    cxGrid1 = new TDataGrid(pnPrincipal);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->SetDataSet(cdsItens);
    // The excluir column has no field in cdsItens; it only holds the button that AtualizaGrade
    // puts on each row.
    cxGrid1->SetColumns({{"nro_item", "Item", 40, {}, {}},
                         {"descricao", "Produto", 200, {}, {}},
                         {"tamanho_desc", "Tamanho", 90, {}, {}},
                         {"quantidade", "Quantidade", 80, {}, "0.000"},
                         {"valor_unit", "Valor Unit.", 80, {}, "#,##0.00"},
                         {"excluir", " ", 40, {}, {}}});
    btConfirmar = AdicionaBotao("btConfirmar", "Confirmar");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    connect(btConfirmar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
}

bool TfrmVendaItemFracionadoBase::AdicionaParte(int id_material, const std::string& descricao,
                                                const std::string& cod_ref, double valor_unit, int cod_impressora,
                                                int id_categoria, const std::string& observacao) {
    // The search for a duplicate may move the current row, so the position is kept and restored
    // before anything else is decided.
    const int atual = cdsItens.RecNo();
    const bool repetida = cdsItens.Locate("id_material", id_material);
    if (atual >= 0 && !cdsItens.IsEmpty()) cdsItens.SetRecNo(atual);
    // Tested before the append: with three parts the fourth is accepted, with four the next is
    // refused.
    if (repetida || cdsItens.RecordCount() >= 4) {
        MessageBox(repetida ? "Item já informado!" : "Não é possível informar mais itens!", "Atenção",
                   DialogIcon::Information);
        FocaCodigo();
        return false;
    }
    cdsItens.Append();
    cdsItens.SetValue("nro_item", cdsItens.RecordCount());
    cdsItens.SetValue("id_material", id_material);
    cdsItens.SetValue("quantidade", 1.0);
    cdsItens.SetValue("descricao", descricao);
    cdsItens.SetValue("cod_ref", cod_ref);
    cdsItens.SetValue("valor_unit", valor_unit);
    // valor_unit can be overwritten by the apportioning or the 70 % rule; this copy keeps the
    // price the part came with.
    cdsItens.SetValue("valor_unit_ref", valor_unit);
    cdsItens.SetValue("tamanho_desc", tamanho_desc);
    cdsItens.SetValue("tamanho", tamanho);
    cdsItens.SetValue("cod_impressora", cod_impressora);
    cdsItens.SetValue("id_categoria", id_categoria);
    cdsItens.SetValue("b_70pc_valor_unit", false);
    cdsItens.SetValue("observacao", observacao);
    // Must come before valida70pc, which divides by quantidade and so needs the 1 / n of the new
    // count, not the 1.0 just stored.
    rateiaValores();
    if (b_70pc_categoria_diferente) valida70pc();
    return true;
}

void TfrmVendaItemFracionadoBase::ExcluiItem(int linha) {
    // A row outside the data set deletes nothing, but the parts are still apportioned and the grid
    // redrawn.
    if (!cdsItens.IsEmpty() && linha >= 0 && linha < cdsItens.RecordCount()) {
        cdsItens.SetRecNo(linha);
        cdsItens.Delete();
    }
    rateiaValores();
    if (b_70pc_categoria_diferente) valida70pc();
}

void TfrmVendaItemFracionadoBase::rateiaValores() {
    // MostraValorItem runs while the flag is set, so a call back into this method from there
    // returns at once instead of recursing.
    if (flag_rateio) return;
    flag_rateio = true;
    const int n = cdsItens.RecordCount();
    if (n == 0) {
        // With the size cleared, the next first part is free to set another one.
        tamanho.clear();
        tamanho_desc.clear();
        valor_item = 0;
    } else {
        const int atual = cdsItens.RecNo();
        double soma = 0, maior = 0;
        for (int i = 0; i < n; ++i) {
            cdsItens.SetRecNo(i);
            const double v = cdsItens.FieldByName("valor_unit").AsFloat();
            soma += v;
            if (v > maior) maior = v;
        }
        // Parts of 30.00 and 41.00 give 35.50 as the average, shared 15.00 and 20.50, or 41.00 as
        // the dearest, shared 20.50 each. Only the average is rounded; the shares are stored as
        // divided.
        valor_item = (!b_item_maior_valor || b_70pc_categoria_diferente) ? RoundHalfEven(soma / n, 2) : maior;
        for (int i = 0; i < n; ++i) {
            cdsItens.SetRecNo(i);
            cdsItens.SetValue("nro_item", i + 1);
            cdsItens.SetValue("quantidade", 1.0 / n);
            cdsItens.SetValue("tamanho", tamanho);
            cdsItens.SetValue("tamanho_desc", tamanho_desc);
            if (b_item_maior_valor) {
                if (!b_70pc_categoria_diferente) cdsItens.SetValue("valor_unit", valor_item);
                cdsItens.SetValue("valor_fracionado", valor_item / n);
            } else {
                cdsItens.SetValue("valor_fracionado", cdsItens.FieldByName("valor_unit").AsFloat() / n);
            }
        }
        cdsItens.SetRecNo(atual >= 0 ? atual : 0);
    }
    MostraValorItem();
    AtualizaGrade();
    flag_rateio = false;
}

void TfrmVendaItemFracionadoBase::valida70pc() {
    if (cdsItens.IsEmpty()) return;
    // The current part's category is the reference. Which part that is does not change the
    // outcome, since a mixed set has some part differing from whichever one is taken.
    const int atual = cdsItens.RecNo() >= 0 ? cdsItens.RecNo() : 0;
    cdsItens.SetRecNo(atual);
    const int categoria = cdsItens.FieldByName("id_categoria").AsInteger();
    bool diferentes = false;
    for (int i = 0; i < cdsItens.RecordCount(); ++i) {
        cdsItens.SetRecNo(i);
        if (cdsItens.FieldByName("id_categoria").AsInteger() != categoria) diferentes = true;
    }
    if (diferentes)
        for (int i = 0; i < cdsItens.RecordCount(); ++i) {
            cdsItens.SetRecNo(i);
            // Starts from valor_unit_ref, so running the rule again does not take 70 % of an
            // already reduced price. Two parts of 40.00 and 60.00 become 40 x 0.7 / 0.5 = 56.00
            // and 84.00, and the apportioning below makes the item 70.00.
            cdsItens.SetValue("valor_unit", cdsItens.FieldByName("valor_unit_ref").AsFloat() * 0.7 /
                                                cdsItens.FieldByName("quantidade").AsFloat());
            cdsItens.SetValue("b_70pc_valor_unit", true);
        }
    cdsItens.SetRecNo(atual);
    rateiaValores();
}

void TfrmVendaItemFracionadoBase::AtualizaGrade() {
    const int atual = cdsItens.RecNo();
    cxGrid1->Model().Reload();
    // The buttons are set again after each reload, and each passes its own row index to
    // ExcluiItem.
    cxGrid1->SetRowButtons("excluir", "X", "btExcluirItem", [this](int i) { RunGuarded([this, i] { ExcluiItem(i); }); });
    if (atual >= 0 && !cdsItens.IsEmpty()) {
        cdsItens.SetRecNo(atual);
        cxGrid1->SetCurrentRow(atual);
    }
}

void TfrmVendaItemFracionadoBase::btConfirmarClick() {
    if (cdsItens.RecordCount() >= 2) {
        // Tag is set before done, so the result is already in place when the dialog closes.
        Tag = 1;
        done(1);
        return;
    }
    MessageBox("É necessário informar pelo menos dois itens!", "Atenção", DialogIcon::Information);
    FocaCodigo();
}

void TfrmVendaItemFracionadoBase::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
