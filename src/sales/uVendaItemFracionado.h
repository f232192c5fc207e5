#pragma once
// The fractional item of the keyboard screens: one sale line made of two to four products of one
// size (half-and-half pizzas and the like), found by code. The parts are listed in cdsItens with
// their share of the item price (valor_fracionado), which the caller stores as each part's line
// total (TfrmVendaItemFracionadoBase). The dialog never writes to the database.

#include <string>

#include "sales/FracionadoVenda.h"
#include "shell/db/Query.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TDataGrid;
class TMoneyEdit;

class TfrmVendaItemFracionado : public TfrmVendaItemFracionadoBase {
    Q_OBJECT
public:
    TfrmVendaItemFracionado(QWidget* owner, bool habilita_valor_unitario, bool b_item_maior_valor,
                            bool b_70pc_categoria_diferente);
    ~TfrmVendaItemFracionado() override;

    TQuery qrBuscaItem;

    QLineEdit* edCodProduto;
    QPushButton* btBuscaProduto;
    QLabel* lbDescricaoProduto;
    TMoneyEdit* edValor;
    QPushButton* btInserirItem;
    QPlainTextEdit* mmObservacao;
    QLabel* lbValorItem;

    // True while a found product waits for "Inserir item".
    bool ProdutoAberto() const { return produto_.aberto; }
    // Finds the product of the code field (leaving it with text): size, happy-hour and price list.
    void edCodProdutoExit();
    bool BuscaProduto(const std::string& codigo);
    void btBuscaProdutoClick();
    void btInserirItemClick();
    // The observation memo of the current part.
    void mmObservacaoEnter();
    void mmObservacaoExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MostraValorItem() override;
    void FocaCodigo() override;

private:
    struct Produto {
        bool aberto = false;
        int id_material = 0;
        std::string descricao, cod_ref;
        double valor_unit = 0;
        int cod_impressora = 0;
        int id_categoria = 0;
    };
    Produto produto_;
    bool editandoObs_ = false;
};

}  // namespace vantre
