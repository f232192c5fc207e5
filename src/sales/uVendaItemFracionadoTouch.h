#pragma once
// "Inserir Item Fracionado": the touch form of the fractional item (one sale line made of two to
// four products of one size). The operator touches a category and a product (or types its code),
// marks options of the product touched, types an observation on the keyboard and adds the part;
// the item's price is shared among the parts as the keyboard dialog shares it. The screen that
// opened it reads the parts, the options and their total through TResultadoFracionadoTouch; the
// dialog writes nothing.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "sales/FracionadoVenda.h"
#include "sales/ResultadoFracionadoTouch.h"
#include "shell/db/Query.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantre {

class TDataGrid;
class TGradeBotoes;
class TTouchKeyboard;

class TfrmVendaItemFracionadoTouch : public TfrmVendaItemFracionadoBase, public TResultadoFracionadoTouch {
    Q_OBJECT
public:
    TfrmVendaItemFracionadoTouch(QWidget* sender, bool b_item_maior_valor, bool b_70pc_categoria_diferente);
    ~TfrmVendaItemFracionadoTouch() override;

    bool bTrabalharTipoOpcionais = false;
    // The sale kind of the happy-hour price: the owner's property "tipo_venda", else "M".
    std::string tipo_venda = "M";

    TQuery qrCategoria;
    TQuery qrBuscaItem;  // the products of the category or code asked
    // The options of the product last touched: id_opcional, descricao, valor, tipo, descricao_valor,
    // flag_selecionado.
    TMemDataSet cdsOpcional;

    // TResultadoFracionadoTouch
    const TDataSet& ItensFracionado() const override { return cdsItens; }
    const TDataSet& OpcionaisFracionado() const override { return cdsOpcional; }
    double SomaOpcionais() const override;

    QLineEdit* edCodProduto;
    QPushButton* btBuscar;
    QPushButton* btLimpar;
    QLabel* lbDescricaoProduto;
    TGradeBotoes* grdCategorias;
    QPushButton *btCategoriaAnterior, *btCategoriaProxima;
    TGradeBotoes* grdProdutos;
    QPushButton *btProdutoAnterior, *btProdutoProximo;
    TGradeBotoes* grdOpcionais;
    std::vector<QPushButton*> btTipos;
    QPlainTextEdit* mmObservacao;
    QPushButton* btAdicionar;  // "Adicionar Produto"
    QLabel* lbValorItem;       // "Valor total do item: "
    QLabel* lbComplementos;    // "Complementos: "
    TTouchKeyboard* tecladoTouch;

    // Touching a category; "Buscar" (or Enter in the code field); "Limpar".
    void CategoriaClick(int indice);
    void btBuscarClick();
    void btLimparClick();
    // Touching a product of the list (its options, size and price).
    void ProdutoClick(int indice);
    // Touching an option marks or unmarks it.
    void OpcionalClick(int indice);
    void FiltraTipo(int tipo);
    // "Adicionar Produto".
    void btAdicionarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void MostraValorItem() override;
    void FocaCodigo() override;

private:
    // The product row touched, with its size and price as prepared.
    struct Produto {
        bool aberto = false;
        int id_material = 0;
        std::string descricao, cod_ref, observacao;
        double valor_unit = 0;
        int cod_impressora = 0, id_categoria = 0;
    };
    void AbreProdutos(const std::string& filtro, const VariantArray& parametros);
    void FechaProdutos();
    void MostraOpcionais();
    Produto produto_;
    int filtro_tipo_ = -1;
    std::vector<int> opcionais_visiveis_;
};

}  // namespace vantre
