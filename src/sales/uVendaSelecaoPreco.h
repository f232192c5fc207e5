#pragma once
// The price-list picker of a product: its cash price "A vista", instalment price "A prazo" and
// wholesale price "Atacado", each listed only when above 0. With a single price it confirms at
// creation without being shown.

#include <string>

#include "sales/uVendaSelecao.h"
#include "shell/db/Query.h"

namespace vantre {

class TfrmVendaSelecaoPreco : public TfrmVendaSelecao {
    Q_OBJECT
public:
    // No price above 0: "Produto não encontrado!" and EAbort.
    TfrmVendaSelecaoPreco(QWidget* owner, int id_material);

    TQuery qrTamanhoMaterial;
    double valor = 0;  // the chosen price

    void btConfirmarClick() override;
};

// The unit price of a product being sold: its happy-hour price for the sale kind when one applies
// now, else, with the price list in use (`lista_precos`), the price chosen in the list, which is
// shown only when it holds more than one price. True when `valor` changed.
bool PrecoVendaProduto(QWidget* dono, const std::string& tipo_venda, int id_material, bool lista_precos,
                       double& valor);

}  // namespace vantre
