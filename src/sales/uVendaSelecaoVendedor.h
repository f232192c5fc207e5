#pragma once
// The seller picker: the active users marked as sellers; the logged-in user selected when he is one.

#include <string>

#include "sales/uVendaSelecao.h"
#include "shell/db/Query.h"

namespace vantre {

class TfrmVendaSelecaoVendedor : public TfrmVendaSelecao {
    Q_OBJECT
public:
    // No seller: "Não foi encontrado nenhum usuário com a função de vendedor!" and EAbort.
    explicit TfrmVendaSelecaoVendedor(QWidget* owner);

    TQuery qrVendedor;
    int id_usuario = 0;
    std::string nome_usuario;

    void btConfirmarClick() override;
};

}  // namespace vantre
