#pragma once
// "Seleção de venda - Devolução": the closed sales that still have goods to return, searched by
// customer, sale number or receipt; the chosen one opens its item selection. A supervisor holding
// "b_acesso_devolucao" confirms once on opening and is the responsible user of every return made
// until the screen closes.

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDataGrid;

class TfrmControleDevolucaoConsultaVenda : public TfrmModelo {
    Q_OBJECT
public:
    // Refused confirmation: EAbort, the screen is not opened.
    explicit TfrmControleDevolucaoConsultaVenda(QWidget* sender);
    ~TfrmControleDevolucaoConsultaVenda() override;

    int id_usuario_dev = 0;

    QDateEdit* dtpDataInicial;
    QDateEdit* dtpDataFinal;
    QComboBox* cbFiltro;  // "Cliente", "Número da venda", "Cupom"
    QLineEdit* edBusca;
    QPushButton* btFiltrar;
    TDataGrid* cxGrid1;
    QPushButton* btConfirma;
    QPushButton* btCancelar;
    TQuery qrVendas;

    void btFiltrarClick();
    // Opens the item selection of the chosen sale; the list is filtered again after a return.
    void btConfirmaClick();
    void btCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
