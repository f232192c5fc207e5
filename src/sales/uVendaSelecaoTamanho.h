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

// The size of a product sold by size, chosen in the picker: on confirmation `tamanho` takes the
// chosen code and, for "P" to "E", `descricao` and `valor` the size's name and price from the
// product's lookup row `busca` (its fields descricao_<suffix> and valor_tam_<suffix>); any other
// code gives back the product's own name (descricao_old). False when cancelled; EAbort (after the
// picker's message) when the product has no size to choose.
bool EscolheTamanhoProduto(QWidget* dono, int id_material, const TDataSet& busca, std::string& tamanho,
                           std::string& descricao, double& valor);

}  // namespace vantre
