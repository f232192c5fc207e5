#pragma once
// "Delivery - Seleção de Entregador": sends a delivery order out with the courier chosen among the
// active users who work as couriers: the order takes the courier, the exit time (the server's)
// and the status in transit (6); its delivery receipt, with the courier's line, prints afterwards
// when asked (through the delivery closing screen, by class name: the box is hidden while that
// screen is not registered). An order another desk finished or cancelled meanwhile is left as it
// is. Tag 1 after "Confirma", 0 after "Cancelar".

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QPushButton;

namespace vantre {

class TDataGrid;

class TfrmControleDeliverySelecaoEntregador : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleDeliverySelecaoEntregador(QWidget* owner, int id_venda);

    int id_venda;
    TQuery qrEntregador;

    TDataGrid* grdEntregador;
    QCheckBox* ckImprimirRecibo;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // False (the dialog stays open) without a courier or when the order is no longer live.
    bool btConfirmaClick();
    void btCancelarClick();
};

}  // namespace vantre
