#pragma once
// The keyboard counter sale: the cashier types product codes (with a "*" quantity, or a scale
// label carrying product and weight), weighs on the workstation's scale, and the screen builds a
// counter sale ("B") of this workstation line by line, parks and recalls it, cancels it, and hands
// it to the closing screen. Every change is written at once; only the product being prepared
// lives in memory.

#include <string>

#include "sales/VendaBalcaoBase.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmVendaBalcao : public TVendaBalcaoBase {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without the user's b_acesso_venda_balcao or an open
    // shift; a missing scale setting stops it with the conversion error. Resumes the sale left
    // open at this workstation.
    explicit TfrmVendaBalcao(QWidget* owner);
    ~TfrmVendaBalcao() override;
    // F4 (acAbreBuscaClienteExecute), Ctrl+D (acDescontoItemExecute), Ctrl+G (acGavetaExecute), "Buscar
    // Venda" (acPdvExecute) and "Salvar Venda" (acMenuExecute) are the shared blocks'.

    // ---- Steps ----
    // The code entry: leaving the code field with this text.
    void edCodProdutoExit(const std::string& texto);
    // Product preparation once found: price field, size, weight. False stops the code entry.
    bool qrBuscaItemAfterOpen() override;
    // Enter in the observation field, or after the quantity (and the price when it may be typed):
    // inserts the prepared line with the observation typed, if any.
    void edObservacaoItemKeyDown();
    void ValidaAcoesVenda() override;

    // ---- Actions ----
    void acAberturaExecute();
    void acInserirItemExecute();      // F2
    void acCancelarItemExecute();     // F3
    void acFecharVendaExecute();      // F6
    void acConsultaProdutoExecute();  // F7
    void acCancelarVendaExecute();    // F8
    void acInsereProdutoFracionadoExecute();  // F11
    void acObsItemExecute();          // Ctrl+S
    void acOpcionaisExecute();        // Ctrl+O
    void acDeliveryExecute();         // "Delivery"

    // ---- Controls (and edCodProduto, edQuantidade, edValorUnitario, cxGrid1) ----
    QPushButton* btBuscaProduto;
    QLabel* lbDescricaoProduto;
    TMoneyEdit* edValorTotal;
    QLineEdit* edObservacaoItem;
    QLabel* lbTotalItens;
    QLabel* lbDesconto;
    QLabel* lbTotalVenda;
    QLabel* lbNroVenda;
    QLabel* lbCliente;
    QLabel* lbStatus;

    QAction *acAbertura, *acInserirItem, *acCancelarItem, *acAbreBuscaCliente, *acFecharVenda, *acConsultaProduto,
        *acCancelarVenda, *acInsereProdutoFracionado, *acObsItem, *acOpcionais, *acDescontoItem, *acGaveta, *acPdv,
        *acMenu, *acDelivery, *acSair;
    QPushButton *btInserirItem, *btCancelarItem, *btCliente, *btFinalizarVenda, *btCancelarVenda, *btFracionado,
        *btObsItem, *btOpcionais, *btDescontoItem, *btBuscarVenda, *btSalvarVenda, *btDelivery, *btSair;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MostraTotais() override;
    void MostraProduto() override;

private:
    void MontaTela();
};

}  // namespace vantre
