/*
 * Runs the editor of one invoice child row as a dialog: the base screen saves or cancels, and this
 * class turns the outcome into accept or reject.
 */
#include "invoices/uCadastroFilhaNota.h"

#include <QPushButton>

namespace vantre {

TfrmCadastroFilhaNota::TfrmCadastroFilhaNota(QWidget* sender, const TipoNota& tipo_nota, int id_nota, int id_tabela)
    : TfrmModeloCadastroSimples(sender, "item", "id_situacao", id_tabela, false, false, false, tipo_nota.chave, id_nota),
      tipo(tipo_nota),
      id_nota_(id_nota) {
    btNovo->setVisible(false);
    btEditar->setVisible(false);
    btExcluir->setVisible(false);
}

bool TfrmCadastroFilhaNota::btSalvarClick() {
    if (!TfrmModeloCadastroSimples::btSalvarClick()) return false;
    // Reached only after the base has saved, so a refusal leaves the dialog open.
    Tag = 1;
    accept();
    return true;
}

void TfrmCadastroFilhaNota::btCancelarClick() {
    TfrmModeloCadastroSimples::btCancelarClick();
    reject();
}

}  // namespace vantre
