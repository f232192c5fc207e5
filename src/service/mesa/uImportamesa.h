#pragma once
// The checkout's table picker ("Importar Mesa"): the table whose number is typed, with an open or
// pre-billed sale that has lines, is returned in "id_venda_mesa_retorno" (the sale id) and
// "numero_mesa" (the table's number as typed, which finds that sale again through the table).

#include "service/mesa/ImportacaoConta.h"

namespace vantre {

class TfrmImportamesa : public TfrmImportacaoConta {
    Q_OBJECT
    Q_PROPERTY(int id_venda_mesa_retorno MEMBER id_venda_mesa_retorno)
    Q_PROPERTY(int numero_mesa MEMBER numero_mesa)
public:
    explicit TfrmImportamesa(QWidget* owner);

    int id_venda_mesa_retorno = 0;
    int numero_mesa = 0;

    // F2 "(F2) IMPORTAR MESA": the first line's account when the list has lines; closes always.
    void btImportarClick();

protected:
    void DefineRetorno(int id_venda, int numero) override;
};

}  // namespace vantre
