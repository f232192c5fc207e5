#pragma once
// "Ajuste de Produtos": the products found by a search in one editable grid (description, unit,
// category, cost, the three sale prices with their margins, active and for sale); margins and
// prices recompute each other as the operator types, and every changed row is marked "?".
// "Salvar" writes the marked rows in one transaction: a failure writes none and the grid keeps
// its rows and marks, so nothing typed is lost.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace vantre {

class TfrmAjusteproduto : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmAjusteproduto(QWidget* owner = nullptr);

    // The base statement of the search.
    std::string FSql;
    // Set while the grid is loaded: the price rules and the marking stay quiet.
    bool FImportando = false;
    // The field of the column being edited: only a change there recomputes.
    std::string FFieldNameCol;
    // The grid's rows: flag_marcado, id_material, cod_referencia, material, id_unidade,
    // id_categoria, id_fornecedor, valor_composicao, valor_custo, margem_avista, valor_avista,
    // margem_aprazo, valor_aprazo, margem_atacado, valor_atacado, id_situacao (4 or 3), pro_balcao.
    TMemDataSet cdsMateriais;

    QLineEdit* edBusca;
    QComboBox *cbCampoFiltro, *edFornecedor, *edCategoria;
    QCheckBox *chkTermoParcialBusca, *ckAtivos, *chkProBalcao;
    QPushButton *btPesquisar, *btSalvar, *btCancelar, *btSair;
    QTableWidget* grdMateriais;

    // The supplier and category lists, the grid's lists, the term and wholesale columns by the
    // workstation setting ckUtilizar_selecao_precos.
    void FormShow();
    bool btPesquisarClick();
    // The operator's change of one value of a row (what a cell edit does): the column becomes the
    // one being edited, the rules recompute, the row is marked when the value changed.
    void AlteraValor(int linha, const std::string& campo, const Variant& valor);
    // Writes the marked rows; true when they were written (the grid is then emptied).
    bool btSalvarClick();
    void btCancelarClick();
    bool AlteracoesPendentes() const override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Recalcula(const std::string& campo);
    void MostraLinha(int linha);
    void CelulaAlterada(QTableWidgetItem* item);
    void Esvazia();
    bool mostrada_ = false;
    std::vector<std::pair<int, std::string>> unidades_, categorias_;
};

}  // namespace vantre
