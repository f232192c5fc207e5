#pragma once
// "Movimento de Estoque": one stock entry or exit of a product ("M") or a recipe ingredient ("C")
// in a stock sector, on a date, with an optional supplier, a new cost and sale price written back
// to the item and, for a product, its recipe ingredients moved along with it. Opened with no item
// (several movements in a row, from the ribbon) or for one item (from the product and ingredient
// registers, closing after the movement). Every confirmation is one MovimentaEstoque.

#include <string>

#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantre {

class TDateEdit;
class TMoneyEdit;

class TfrmMovimentoEstoque : public TfrmModelo {
    Q_OBJECT
public:
    // Refuses (EAbort) without the user's right b_alteracao_estoque, and after "Item não
    // encontrado!" for an item id that does not exist.
    TfrmMovimentoEstoque(QWidget* owner, int id_produto, const std::string& tipo);

    int id_produto = 0;
    std::string tipo_item_mov;
    int id_setor = 0;
    int id_fornecedor = 0;
    bool utiliza_combo = false;
    bool movimento_unico = false;
    bool calculando_valores = false;

    QLineEdit *edFornecedor, *edCodProduto, *edSetor, *edObservacao;
    QLabel *lbFornecedor, *lbProduto, *lbSetor;
    QPushButton *btBuscaFornecedor, *btBuscaProduto, *btBuscaSetor;
    TDateEdit* dtpData;
    QGroupBox* gbTipoMovimento;
    QRadioButton *rbSaida, *rbEntrada;
    TMoneyEdit *edQuantidade, *edValorCusto, *edValorVenda, *edMargem;
    QCheckBox* ckAtualizaItensComposicao;
    QPushButton *btConfirma, *btCancela, *btnentradanota;

    void edFornecedorExit();
    void edCodProdutoExit();
    void edSetorExit();
    void btBuscaFornecedorClick();
    void btBuscaProdutoClick();
    void btBuscaSetorClick();
    void edValorCustoChange();
    void edValorVendaChange();
    void edMargemChange();
    // The checks, then the movement; false when refused or when the movement failed.
    bool btConfirmaClick();
    void btnentradanotaClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LimpaFornecedor();
    void LimpaProduto();
    void LimpaSetor();
    void Valores(double custo, double venda, double margem);
};

}  // namespace vantre
