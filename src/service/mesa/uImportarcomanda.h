#pragma once
// The checkout's tab picker ("COMANDA      "): the tab typed, open or pre-billed with lines, is
// returned in "id_comanda_retorno" (its sale id) and "numero_comanda". Needs the logged-in user's
// open shift.

#include "service/mesa/ImportacaoConta.h"

namespace vantre {

class TfrmImportarcomanda : public TfrmImportacaoConta {
    Q_OBJECT
    Q_PROPERTY(int id_comanda_retorno MEMBER id_comanda_retorno)
    Q_PROPERTY(int numero_comanda MEMBER numero_comanda)
public:
    // Without an open shift: its message and a silent abort.
    explicit TfrmImportarcomanda(QWidget* owner);

    int id_comanda_retorno = 0;
    int numero_comanda = 0;

    // "(F2) IMPORTAR COMANDA": nothing while the list is empty.
    void btImportarClick();

protected:
    void DefineRetorno(int id_venda, int numero) override;
};

}  // namespace vantre
