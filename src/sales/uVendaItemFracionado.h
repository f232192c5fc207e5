#pragma once
// The fractional item: one sale line made of two to four products of one size (half-and-half
// pizzas and the like). The parts are listed in cdsItens with their share of the item price
// (valor_fracionado), which the caller stores as each part's line total. The dialog never writes
// to the database.

#include <string>

#include "base/DataSet.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TDataGrid;
class TMoneyEdit;

class TfrmVendaItemFracionado : public TfrmModelo {
    Q_OBJECT
public:
    TfrmVendaItemFracionado(QWidget* owner, bool habilita_valor_unitario, bool b_item_maior_valor,
                            bool b_70pc_categoria_diferente);
    ~TfrmVendaItemFracionado() override;

    // The parts: nro_item, id_material, quantidade, descricao, valor_unit, tamanho_desc, tamanho,
    // valor_fracionado, cod_impressora, observacao, cod_ref, id_categoria, valor_unit_ref,
    // b_70pc_valor_unit.
    TMemDataSet cdsItens;
    TQuery qrBuscaItem;

    std::string tamanho, tamanho_desc;  // the size shared by every part; empty until the first sized part
    bool b_item_maior_valor = false;
    bool b_70pc_categoria_diferente = false;
    bool bUtilizaSelecaoPrecos = false;
    bool flag_rateio = false;
    double valor_item = 0;  // the item price shown in "Valor do item: "

    QLineEdit* edCodProduto;
    QPushButton* btBuscaProduto;
    QLabel* lbDescricaoProduto;
    TMoneyEdit* edValor;
    QPushButton* btInserirItem;
    TDataGrid* cxGrid1;
    QPlainTextEdit* mmObservacao;
    QLabel* lbValorItem;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    // True while a found product waits for "Inserir item".
    bool ProdutoAberto() const { return produto_.aberto; }
    // Finds the product of the code field (leaving it with text): size, happy-hour and price list.
    void edCodProdutoExit();
    bool BuscaProduto(const std::string& codigo);
    void btBuscaProdutoClick();
    void btInserirItemClick();
    // The delete button of a part's row.
    void ExcluiItem(int linha);
    void rateiaValores();
    void valida70pc();
    // The observation memo of the current part.
    void mmObservacaoEnter();
    void mmObservacaoExit();
    void btConfirmarClick();
    void btCancelarClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Produto {
        bool aberto = false;
        int id_material = 0;
        std::string descricao, cod_ref;
        double valor_unit = 0;
        int cod_impressora = 0;
        int id_categoria = 0;
    };
    void AtualizaGrade();
    void FocaCodigo();
    Produto produto_;
    bool editandoObs_ = false;
};

}  // namespace vantre
