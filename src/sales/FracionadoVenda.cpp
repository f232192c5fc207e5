#include "sales/FracionadoVenda.h"

#include "base/Rounding.h"

namespace vantre {

const char* RecusaParteFracionado(TMemDataSet& partes, int id_material) {
    const int atual = partes.RecNo();
    const bool repetida = partes.Locate("id_material", id_material);
    if (atual >= 0 && !partes.IsEmpty()) partes.SetRecNo(atual);
    if (repetida) return "Item já informado!";
    if (partes.RecordCount() >= 4) return "Não é possível informar mais itens!";
    return nullptr;
}

double RateiaPartesFracionado(TMemDataSet& partes, bool b_item_maior_valor, bool b_70pc_categoria_diferente,
                              std::string& tamanho, std::string& tamanho_desc) {
    const int n = partes.RecordCount();
    if (n == 0) {
        tamanho.clear();
        tamanho_desc.clear();
        return 0;
    }
    const int atual = partes.RecNo();
    double soma = 0, maior = 0;
    for (int i = 0; i < n; ++i) {
        partes.SetRecNo(i);
        const double v = partes.FieldByName("valor_unit").AsFloat();
        soma += v;
        if (v > maior) maior = v;
    }
    const double valor_item = (!b_item_maior_valor || b_70pc_categoria_diferente) ? RoundHalfEven(soma / n, 2) : maior;
    for (int i = 0; i < n; ++i) {
        partes.SetRecNo(i);
        partes.SetValue("nro_item", i + 1);
        partes.SetValue("quantidade", 1.0 / n);
        partes.SetValue("tamanho", tamanho);
        partes.SetValue("tamanho_desc", tamanho_desc);
        if (b_item_maior_valor) {
            if (!b_70pc_categoria_diferente) partes.SetValue("valor_unit", valor_item);
            partes.SetValue("valor_fracionado", valor_item / n);
        } else {
            partes.SetValue("valor_fracionado", partes.FieldByName("valor_unit").AsFloat() / n);
        }
    }
    partes.SetRecNo(atual >= 0 ? atual : 0);
    return valor_item;
}

bool Aplica70pcPartes(TMemDataSet& partes) {
    if (partes.IsEmpty()) return false;
    const int atual = partes.RecNo() >= 0 ? partes.RecNo() : 0;
    partes.SetRecNo(atual);
    const int categoria = partes.FieldByName("id_categoria").AsInteger();
    bool diferentes = false;
    for (int i = 0; i < partes.RecordCount(); ++i) {
        partes.SetRecNo(i);
        if (partes.FieldByName("id_categoria").AsInteger() != categoria) diferentes = true;
    }
    if (diferentes)
        for (int i = 0; i < partes.RecordCount(); ++i) {
            partes.SetRecNo(i);
            partes.SetValue("valor_unit", partes.FieldByName("valor_unit_ref").AsFloat() * 0.7 /
                                              partes.FieldByName("quantidade").AsFloat());
            partes.SetValue("b_70pc_valor_unit", true);
        }
    partes.SetRecNo(atual);
    return diferentes;
}

}  // namespace vantre
