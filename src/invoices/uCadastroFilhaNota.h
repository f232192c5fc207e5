#pragma once
// The editor of one child row of an invoice of either kind (a line, a referenced document, an
// instalment): a simple register screen on row `id_tabela` (0: a new row) of invoice `id_nota`,
// without its "Novo", "Editar" and "Excluir", that closes when the row is saved or dropped.
// TelaNota gives each kind's screen its own class name.

#include <string>

#include "invoices/TipoNota.h"
#include "shell/forms/uModeloCadastroSimples.h"

namespace vantre {

class TfrmCadastroFilhaNota : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmCadastroFilhaNota(QWidget* sender, const TipoNota& tipo, int id_nota, int id_tabela);

    const TipoNota& tipo;
    // Saves (the checks first) and closes; false, still open, when refused.
    bool btSalvarClick() override;
    void btCancelarClick() override;

protected:
    int id_nota_;
};

}  // namespace vantre
