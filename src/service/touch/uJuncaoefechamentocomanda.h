#pragma once
// "JUNÇÃO DE COMANDAS": the cashier's desk for tabs. A tab typed is loaded with its consumption;
// other tabs joined to it are shown under it and, when saved, moved into its sale whole
// (JuntaVendasMesa: one transaction, every line with its status, options, advances and their cash
// rows; the joined tabs' sales go). Items are added through the touch order pad, cancelled through
// the item actions, moved to another account, the conference bill shown and printed on the cash
// printer, the account closed or handed to the checkout. Nothing of a join is written before
// "SALVAR VENDA (F7)".

#include <string>
#include <vector>

#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vantre {

class TTouchKeyboard;

class TfrmJuncaoefechamentocomanda : public TfrmModelo {
    Q_OBJECT
public:
    // Without the tab right or an open shift: the check's message and a silent abort.
    explicit TfrmJuncaoefechamentocomanda(QWidget* owner);

    int venda_principal = 0;
    bool b_taxa_adicional_comanda = false;
    bool b_agrupar_itens_iguais = false;
    bool b_exige_senha_cancelamento_item_comanda = false;
    std::string mensagem_taxa_cupom;
    int numero_colunas_impressora = 48;

    // One item of a loaded tab (every status; the list shows the active ones).
    struct ItemComanda {
        int id_venda = 0, numero_comanda = 0, id_vendaitem = 0, id_material = 0, id_garcom = 0, cod_impressora = 0,
            id_situacao = 0, item_fracionado = 0;
        double valor_venda = 0, quantidade = 0, valor_unitario = 0, valor_total = 0, desconto = 0, acrescimo = 0;
        std::string codigo_material, descricao_produto, observacoes, nome_garcom, tamanho;
    };
    std::vector<ItemComanda> cdsVendaitem;
    // The items shown (active), in list order: tab number, then item number.
    std::vector<const ItemComanda*> Mostrados() const;
    double produtos = 0, servicos = 0, descontos = 0, total = 0;
    // A join is pending: the list holds an item of another sale.
    bool JuncaoPendente() const;

    QLineEdit* edComanda;
    QLineEdit* edJuntar;
    TTouchKeyboard* teclado;
    QTableWidget* grdItens;
    QLabel *lbProdutos, *lbServicos, *lbDescontos, *lbTotal;
    QPushButton *btPesquisar, *btExcluir, *btTransferir, *btConta, *btFechar, *btSalvar, *btPDV, *btSair;

    // ---- Steps ----
    // Enter in the main box: the tab typed becomes the main sale.
    void edComandaEnter();
    // Enter in the join box: the tab typed joins the list.
    void edJuntarEnter();
    void btSalvarClick();
    // The conference bill as tagged text, for the printer width.
    std::string CupomConferencia() const;
    void btContaClick();
    void btPesquisarClick();
    void btExcluirClick();
    void btTransferirClick();
    void btFecharClick();
    void btPDVClick();
    void LimpaTela();
    // Reloads the main sale's tab; false ("Não foi possível carregar essa venda!") when it is gone.
    bool RecarregaComanda();
    void AtualizaBotoes();
    void AtualizaTotais();

    void reject() override;
    bool AlteracoesPendentes() const override { return venda_principal != 0; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The tab query: the items of the company's live tab `numero` (8 or 21), by sale and item.
    std::vector<ItemComanda> ConsultaComanda(int numero) const;
    void CarregaComanda(const std::string& texto);
    void MostraItens();
};

}  // namespace vantre
