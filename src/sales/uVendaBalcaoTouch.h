#pragma once
// The counter sale for touch monitors: the operator touches a category and a product (pictures
// from the products' files), sets quantity and price on a numeric pad, prepares an observation and
// options for the line, and touches "Gravar Produto". The sale is a counter sale ("B") of this
// workstation, parked, recalled, cancelled or closed on the table closing screen in its touch
// mode. Built on the counter sale's blocks (TVendaBalcaoBase) with the touch screen's keys.

#include <string>

#include "sales/VendaBalcaoBase.h"

class QAction;
class QLabel;
class QPushButton;

namespace vantre {

class TGradeBotoes;
class TTouchKeyboard;

class TfrmVendaBalcaoTouch : public TVendaBalcaoBase {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without the user's b_acesso_venda_balcao or an open
    // shift; resumes the counter sale left open at this workstation.
    explicit TfrmVendaBalcaoTouch(QWidget* owner);
    ~TfrmVendaBalcaoTouch() override;

    // ---- Fields ----
    std::string observacao_item;  // the observation of the next line
    // The options chosen for the next line: id_opcional, descricao, valor, tipo.
    TMemDataSet cdsOpcionais;
    TQuery qrCategoria;

    // ---- Steps ----
    // Touching a category and a product of the grid.
    void CategoriaClick(int indice);
    void DBCtrlGridProdutoClick(int indice);
    // Leaving the code field with this text.
    void edCodProdutoExit(const std::string& texto);
    bool qrBuscaItemAfterOpen() override;
    // A key of the numeric pad ("0" ... "9", ",", "LIMPAR").
    void PressionaTeclaQuantidadeValor(const QString& tecla);
    // "LIMPAR" of the letter keyboard.
    void LimpaCampo();
    // "Gravar Produto": the prepared line with its observation and options.
    void btInserirClick();
    void btObservacaoClick();
    void btOpcionaisClick();
    // The delete button of a line.
    void ExcluiItem(int nro_item, int item_fracionado);
    void ValidaAcoesVenda() override;
    double TotalOpcionais() const;

    // ---- Actions ----
    void acAberturaExecute();
    void acInserirItemExecute();      // F2
    void acFecharVendaExecute();      // F6 "Fechar Venda"
    void acCancelarVendaExecute();    // F8 "Cancelar Venda"
    void acOpcionaisExecute();        // Ctrl+O
    void acSatExecute();              // Ctrl+S

    // ---- Controls (and edCodProduto, edQuantidade, edValorUnitario, cxGrid1) ----
    TGradeBotoes* grdCategorias;
    TGradeBotoes* grdProdutos;
    QPushButton *btCategoriaAnterior, *btCategoriaProxima, *btProdutoAnterior, *btProdutoProximo;
    QLabel* lbProduto;        // the prepared product's name and code
    QLabel* lbNroVenda;       // "Painel de senha:"
    QLabel* lbTotalVenda;     // "Total da Venda:"
    QLabel* lbProdutosLocalizados;
    QLabel* lbCodProduto;     // "COD. PRODUTO"
    TMoneyEdit* edValorTotal;
    TTouchKeyboard* tecladoNumerico;
    TTouchKeyboard* tecladoLetras;
    QLabel* lbObservacoes;
    QAction *acAbertura, *acInserirItem, *acAbreBuscaCliente, *acFecharVenda, *acCancelarVenda, *acOpcionais,
        *acGaveta, *acSat, *acPdv, *acMenu;
    QPushButton *btInserir, *btObservacao, *btOpcionais, *btCliente, *btBuscarVenda, *btSalvarVenda,
        *btCancelarVenda, *btFecharVenda, *btSair;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MostraTotais() override;
    void MostraProduto() override;
    void MostraItens() override;

private:
    void MontaTela();
    void AplicaLayout();
    // The grids' steps: 9 in the normal layout, 12 in the wide one.
    int Passo() const { return bOcultaTecladoObservacao ? 12 : 9; }
};

}  // namespace vantre
