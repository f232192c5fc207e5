#pragma once
// "Seleção de itens - Devolução": the lines of a closed sale that may still be returned, the return
// list with the quantity of each, and the confirmation that sends the value to the customer's
// credit or out of the drawer (TfrmControleDevolucaoFechamento) and writes the return.

#include <string>

#include "base/DataSet.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QPushButton;

namespace vantre {

class TDataGrid;
class TMoneyEdit;

class TfrmControleDevolucaoDevolucaoItens : public TfrmModelo {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without an open shift, without a return payment form or
    // when nothing of the sale can be returned.
    TfrmControleDevolucaoDevolucaoItens(QWidget* sender, int id_usuario_dev, int id_venda);
    ~TfrmControleDevolucaoDevolucaoItens() override;

    int id_venda = 0;
    int id_usuario_dev = 0;
    int id_formapag_devolucao = 0;
    int id_cliente = 0;  // the sale's customer
    double valor_devolucao = 0;

    TQuery qrItens;           // the sale's returnable lines
    TMemDataSet cdsDevolucao;  // the return list
    TDataGrid* cxGridItens;
    TDataGrid* cxGridDevolucao;
    QPushButton* btSelecionar;
    QPushButton* btRemover;
    TMoneyEdit* edQtdeDevolucao;  // "Qtde. Devolução" of the current return row
    QLabel* lblItem;
    QLabel* lblQtdeVenda;
    QLabel* lblValorUnit;
    QLabel* lblValorDev;
    QLabel* lblQtdeDev;
    QLabel* lblTotalDevolucao;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Adds the selected line (unless it is in the list already) with all that remains of it.
    void btSelecionarClick();
    void btRemoverClick();
    // The quantity of the current return row; 0 or less: all that remains of the line.
    void DefineQuantidadeDevolucao(double quantidade);
    double TotalDevolucao() const;
    // Tag 1 and the screen closed when the return was written.
    bool btConfirmaClick();
    void btCancelarClick();

private:
    void MostraAtual();
    void AtualizaDisponiveis();
};

}  // namespace vantre
