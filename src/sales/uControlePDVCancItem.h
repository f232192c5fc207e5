#pragma once
// "Cancelar Produto": the checkout's line cancellation. The cashier types the number the lines
// grid shows for a line (its position among the lines the grid lists), sees its product, gives the
// reason when the workstation asks for one, and confirms: the line, or every line of its fraction
// group, is cancelled with the acting user and the reason. Tag 1 when a line was cancelled.

#include <string>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmControlePDVCancItem : public TfrmModelo {
    Q_OBJECT
public:
    // `id_usuario`: the user recorded as cancelling (the confirming supervisor or the cashier).
    TfrmControlePDVCancItem(QWidget* owner, int id_venda, int id_usuario);

    int id_venda = 0;
    int id_usuario_acao = 0;
    std::string nNomeUsuario;
    bool bExigeJustificativa = false;  // CKEXIGEJUSTIFICATIVACANCITEMPDV
    // The sale's lines as the checkout's grid lists them (active, priced above 0.01), numbered
    // 1, 2, 3 ... in `ordem_item`; its current row is the line found.
    TMemDataSet cdsVendaItem;

    QLineEdit* edItem;
    QLabel* lbDescricaoProduto;
    QLineEdit* edJustificativa;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Leaving "Item": finds the line of that number and shows its product.
    void edItemExit();
    // True when the line (or its group) was cancelled and the dialog closed.
    bool btConfirmaClick();
    void btCancelarClick();

private:
    void CarregaItens();
    bool achou_ = false;
};

}  // namespace vantre
