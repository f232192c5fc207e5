#pragma once
// The size picker of a product sold by size: the five sizes "P", "M", "G", "GG" and "E" with the
// company's size names and the product's prices, the default size selected.

#include <string>

#include "sales/uVendaSelecao.h"
#include "shell/Query.h"

namespace vantre {

// The field suffix of a size code ("p", "m", "g", "gg", "extra" for "P", "M", "G", "GG", "E"), as in
// the columns valor_tam_<suffix> and descricao_<suffix>; empty for any other code.
std::string SufixoTamanho(const std::string& tamanho);

class TfrmVendaSelecaoTamanho : public TfrmVendaSelecao {
    Q_OBJECT
public:
    // No row (no product, or no size names of the company): "Produto não encontrado!" and EAbort.
    TfrmVendaSelecaoTamanho(QWidget* owner, int id_material);

    TQuery qrTamanhoMaterial;
    std::string tamanho;  // the chosen code

    void btConfirmarClick() override;
};

}  // namespace vantre
