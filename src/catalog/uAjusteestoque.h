#pragma once
// "AJUSTE DE ESTOQUE": a batch of entries or exits of products, or of recipe ingredients, in the
// stock sectors, each a difference added to or taken from the sector's balance. Opening asks for
// a user holding b_permite_transferencia_estoque, in whose name every movement is written. The
// batch is written as a whole on "SALVAR" or not at all, so a failed save leaves the list as it
// was and a second "SALVAR" moves each row once.

#include <string>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDataGrid;
class TDateEdit;
class TMoneyEdit;
class TRadioGroup;

class TfrmAjusteestoque : public TfrmModelo {
    Q_OBJECT
public:
    // EAbort (silently) when no user holding the right identifies himself.
    explicit TfrmAjusteestoque(QWidget* owner);

    int id_produto = 0;
    int id_usuario = 0;
    std::string codigo_encontrado;  // the code id_produto was found by
    // codigo, descricao, quantidade, setor, id_codigo, id_setor, tipo_material, tipo_movimento
    TMemDataSet cdsListaprodutos;

    TRadioGroup *rgTipoestoque, *rgTipomovimento;
    QGroupBox* gbFiltro;
    QComboBox* cbsetororigem;
    TDateEdit* dtpData;
    QLineEdit* edCodProduto;
    QPushButton* btBuscaProduto;
    QLabel* lbDescricao;
    TMoneyEdit* edQuantidade;
    QPushButton *btInserir, *btExcluirItem;
    TDataGrid* grLista;
    QPushButton *btNovo, *btCancelar, *btSalvar, *btSair;

    void btNovoClick();
    void rgTipoestoqueClick();
    // False when the code was not found (its message shown).
    bool edCodProdutoExit();
    void btBuscaProdutoClick();
    // False when a check refused the item.
    bool btInserirClick();
    // Asks first; true when the row was deleted.
    bool btExcluirItemClick();
    // True when the batch was written.
    bool btSalvarClick();
    void btCancelarClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Estado(bool editando);
    void LimpaItem();
    void MostraLista();
};

}  // namespace vantre
