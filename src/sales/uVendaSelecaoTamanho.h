#pragma once
// The size picker of a product sold by size: the five sizes "P", "M", "G", "GG" and "E" with the
// company's size names and the product's prices, the default size selected.

#include <string>

#include "sales/TamanhoVenda.h"
#include "sales/uVendaSelecao.h"
#include "shell/db/Query.h"

namespace vantre {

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
