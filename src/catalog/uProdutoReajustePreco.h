#pragma once
// "Reajuste de Preço": the cash price, the term price or the cost of many products raised by one
// percentage. The operator filters the company's products (combos never), chooses the kind and
// the percentage, reviews the new values row by row (ticking rows off, editing a row's values) and
// confirms: the ticked rows are written to materiais in one transaction, so a failure writes none
// and the review list stays as it was for another try.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "catalog/FiltroCategoria.h"
#include "shell/forms/ListaMarcada.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vantre {

class TMoneyEdit;

class TfrmProdutoReajustePreco : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmProdutoReajustePreco(QWidget* owner = nullptr);

    // The kinds of cbTipoReajuste, in their order.
    enum TTipoReajuste { trVenda, trVendaPrazo, trCusto, trVendaSobreCusto, trPrazoSobreCusto, trCustoMantendoMargem };

    // The kind of the last "Filtrar" (-1 before the first).
    int opcao_atualizacao = -1;
    QTableWidget* grdProdutos;
    // The review list: mat_001, emp_001, descricao, cod_ref, valor_custo, valor_venda, valor_venda2,
    // margem and the new valor_custo_reajustado, valor_venda_reajustado, valor_prazo_reajustado;
    // no fields before the first "Filtrar" and after "Confirma"; and the ticks of its rows.
    TListaMarcada lista;
    TMemDataSet& cdsReajuste = lista.Linhas;
    std::vector<bool>& marcados = lista.Marcados;

    QLineEdit* edCodProduto;
    QPushButton* btBuscaProduto;
    QLabel* lbProduto;
    QComboBox *cbCategoria, *cbTipoReajuste;
    QCheckBox* ckAtivos;
    TMoneyEdit* edAjuste;
    QPushButton* btFiltrar;
    QGroupBox* gbAlterarValores;
    TMoneyEdit *edMargem, *edValorCusto, *edValorVenda, *edValorPrazo;
    QPushButton *btEditar, *btSalvar, *btCancelar;
    QPushButton *btConfirma, *btCancela;

    bool ListaCarregada() const { return cdsReajuste.FieldCount() > 0; }
    bool btFiltrarClick();
    void edCodProdutoExit();
    void btBuscaProdutoClick();
    // The row's values into the panel "Alterar Valores" (the grid's current row).
    void MostraLinha(int linha);
    void btEditarClick();
    bool btSalvarClick();
    void btCancelarClick();
    // The checks, then the ticked rows written; true when they were.
    bool btConfirmaClick();

private:
    void AjustaBotoes();
    // The panel shows the first row (none without rows).
    void MostraAtual();
    int LinhaAtual() const;
    bool editando_ = false;
};

}  // namespace vantre
