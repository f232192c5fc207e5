#pragma once
// The price-list picker of a product: its cash price "A vista", instalment price "A prazo" and
// wholesale price "Atacado", each listed only when above 0. With a single price it confirms at
// creation without being shown.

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

}  // namespace vantre
