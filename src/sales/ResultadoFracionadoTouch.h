#pragma once
// What the touch fractional-item dialog hands back to the screen that opened it. The dialog is
// opened by class name (kTelaFracionadoTouch; arguments: the charge-the-dearest-part flag, the
// 70 %-for-a-different-category flag) and implements this interface beside its QDialog; after a
// modal result of 1 the caller reads it through a dynamic_cast of the screen. Until a screen of
// that class is registered, the callers do not offer fractional items. The dialog writes nothing.

#include "base/DataSet.h"

namespace vantre {

inline constexpr const char* kTelaFracionadoTouch = "TfrmVendaItemFracionadoTouch";

class TResultadoFracionadoTouch {
public:
    virtual ~TResultadoFracionadoTouch() = default;

    // The parts, in the dialog's order (its cdsItens): id_material, descricao, cod_ref, observacao,
    // tamanho, quantidade, valor_unit, valor_fracionado (the part's share of the item price),
    // id_categoria, b_70pc_valor_unit, cod_impressora.
    virtual const TDataSet& ItensFracionado() const = 0;
    // Every option the dialog offered (its cdsOpcional), whatever type filter it shows:
    // flag_selecionado, descricao, id_opcional; the caller takes the marked ones.
    virtual const TDataSet& OpcionaisFracionado() const = 0;
    // The total valor of the marked options, all types counted.
    virtual double SomaOpcionais() const = 0;
};

}  // namespace vantre
