#pragma once
// "Controle de mesa - Reservar": a reservation recorded on a free table (the table becomes
// reserved, 19) or cleared (free again, 4). Only tables without a sale in service or awaiting
// release are listed; a table opened meanwhile is not reserved.

#include <QtGlobal>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmControleMesaReservar : public TfrmModelo {
    Q_OBJECT
public:
    // The list opens on the table `numero_mesa` when it is listed.
    TfrmControleMesaReservar(QWidget* sender, int numero_mesa);

    TQuery qrMesas;
    bool editando = false;  // the current table's fields changed since it was chosen

    QComboBox* cbMesas;
    QLabel* lbStatus;
    QLineEdit* edNomeReserva;
    QLineEdit* edDataReserva;  // dd/mm/yyyy
    QLineEdit* edHoraReserva;  // hh:mm
    QLineEdit* edTelefoneReserva;
    QPushButton* btSalvar;
    QPushButton* btLimpar;
    QPushButton* btCancelar;

    // Chooses the table by number (unsaved changes of the current one are dropped); false when
    // it is not listed.
    bool SelecionaMesa(int numero);
    // True when the reservation was saved (or cleared) and the screen closes.
    bool btSalvarClick();
    bool btLimparClick();

    bool AlteracoesPendentes() const override { return false; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void AbreMesas();
    void MostraMesa();
    void Edita();
};

}  // namespace vantre
