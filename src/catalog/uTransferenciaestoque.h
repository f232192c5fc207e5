#pragma once
// "TRANSFERÊNCIA DE ESTOQUE": a batch of products, or of recipe ingredients, moved from one stock
// sector to another (an exit from the origin naming the destination and an entry into the
// destination per item), a receipt the responsible person signs, and the history of a day's
// transfers. Opening asks for a user holding b_permite_transferencia_estoque, in whose name the
// movements and the receipt are written. The batch is written as a whole or not at all; the
// receipt is previewed for the "CAIXA" role once the movements are committed.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "base/DateTime.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace vantre {

class TDataGrid;
class TDateEdit;
class TMoneyEdit;
class TRadioGroup;

struct ItemReciboTransferencia {
    std::string descricao;
    double quantidade = 0;
};

// The receipt in the receipt-printer tag language for a printer of `colunas` columns (CR LF line
// ends): heading, origin, destination, responsible, moment, one line per item (the description
// cut to colunas - 11, the quantity with three decimals and a decimal comma in 11 columns at the
// right) and the signature line.
std::string TextoReciboTransferencia(int colunas, const std::string& origem, const std::string& destino,
                                     const std::string& responsavel, TDateTime momento,
                                     const std::vector<ItemReciboTransferencia>& itens);

class TfrmTransferenciaestoque : public TfrmModelo {
    Q_OBJECT
public:
    // EAbort (silently) when no user holding the right identifies himself.
    explicit TfrmTransferenciaestoque(QWidget* owner);

    int id_usuario = 0;
    std::string nome_usuario;
    int numero_colunas_impressora = 48;
    std::string recibo;  // the receipt of the last confirmed transfer

    TQuery qrListaprodutos, qrListacomposicao;
    // codigo, descricao, id_estoque_origem, id_estoque_destino, estoque_origem, estoque_destino,
    // qtd_estoque_transferido, valor_total_produto, id_produto, tipo_material, utiliza_combo
    TMemDataSet cdsProdutostransferidos;
    TQuery qrTransferencias, qrItensTransferencia;

    QTabWidget* pgTransferencia;
    TRadioGroup* rgTipoestoque;
    QComboBox *cbsetororigem, *cbsetordestino;
    TDateEdit* dtpData;
    QTimeEdit* dtTime;
    QLineEdit* edCodProduto;
    QPushButton* btBuscaProduto;
    QLabel* lbDescricao;
    TMoneyEdit* edQuantidade;
    QPushButton *btInserir, *btExcluirItem;
    TDataGrid *grItens, *grTransferidos;
    QPushButton *btNovo, *btConfirmar, *btCancelar, *btSair;
    // the history
    TRadioGroup* rgTipoestoqueHistorico;
    TDateEdit* dtpDataHistorico;
    QComboBox* cbSetorHistorico;
    QPushButton* btPesquisar;
    TDataGrid *grTransferencias, *grItensTransferencia;

    void btNovoClick();
    // The origin sector's products or ingredients, by "TIPO ESTOQUE".
    void CarregaItens();
    // Finds the typed code in the item list and shows its description.
    void edCodProdutoChange();
    void btBuscaProdutoClick();
    bool btInserirClick();
    bool btExcluirItemClick();
    // True when the batch was written (the receipt then previewed).
    bool btConfirmarClick();
    void btCancelarClick();
    // The history of the chosen day and origin sector; false when no sector is chosen.
    bool btPesquisarClick();
    void CarregaItensTransferencia();

    // Items listed and not yet transferred.
    bool AlteracoesPendentes() const override;

protected:
    // The quantity is 1 each time it is entered.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    TQuery& ListaAtual();
    int LinhaItem() const;  // the row of the item list whose code is the typed one; -1 none
    void Estado(bool editando);
    void LimpaItem();
};

}  // namespace vantre
