#pragma once
// "Duplicar Produto": a new product as a copy of one of the company's products (every column, its
// recipe lines and its options), with the code, description, cost, sale price, margin and initial
// stock the operator gives. Opened by the product list for its current product.
//
// The copy is one transaction: the new row, its recipe, options and first sector balance are
// written together or not at all. The new id is the company's highest plus one, taken under the
// company's lock of product ids (held until the commit), and the code is checked again under the
// lock of the company's codes, so two workstations duplicating at once make two products with
// two ids and never one code twice.

#include <string>

#include "shell/forms/uFrmModelo.h"

class QLineEdit;
class QPushButton;

namespace vantre {

class TMoneyEdit;

class TfrmProdutoDuplicar : public TfrmModelo {
    Q_OBJECT
public:
    // "Produto não encontrado!" and EAbort for a product the company does not have.
    TfrmProdutoDuplicar(QWidget* owner, int id_material);

    int id_origem = 0;
    // The new product's id once "Confirma" wrote it (0 before).
    int id_novo = 0;
    bool calculando_valores = false;

    QLineEdit *edCodigo, *edDescricao;
    TMoneyEdit *edQtdeEstoque, *edValorCusto, *edValorVenda, *edValorporcentagem;
    QPushButton *btConfirma, *btCancelar;

    // Cost or margin changed: the sale price follows (a zero cost clears a positive margin).
    void edValorCustoChange();
    // Sale price changed: the margin follows.
    void edValorVendaChange();
    // The checks, then the copy; true when the product was written (the screen then closes).
    bool btConfirmaClick();
};

}  // namespace vantre
