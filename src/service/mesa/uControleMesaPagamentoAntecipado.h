#pragma once
// The advance payments of an open table or tab ("Controle Mesa - Pagamento Antecipado"): the
// payments in force, the sale's total and the total already paid; "Novo Pagamento" takes one more
// (TfrmControleMesaPagamentoAntecipadoNovo, at most what the sale still owes), "Excluir" reverses
// the chosen one (EstornaPagamentoAntecipado) unless it was paid through the card integration.
// Opening asks a supervisor holding b_permite_pag_antecipado_mesa_comanda; refused, the screen is
// not created (EAbort). The identified user authorises the payments and reversals.

#include <string>
#include <vector>

#include "shell/forms/uFrmModelo.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace vantre {

class TfrmControleMesaPagamentoAntecipado : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleMesaPagamentoAntecipado(QWidget* owner, int id_venda, bool modo_touch = false);

    struct Pagamento {
        int id_venda_pag_antecipado = 0, id_venda = 0, id_formapgto = 0;
        double valor = 0;
        std::string observacao, data_hora, descricao_forma_pagamento, responsavel, autorizacao;
        bool integrado = false;
    };

    int id_venda;
    bool modo_touch;
    int id_usuario = 0;
    std::string mesa_comanda;
    double valor_venda = 0, valor_antecipado = 0;
    std::vector<Pagamento> qrPagamentoAntecipado;

    QTableWidget* grdPagamentos;
    QLabel *lbMesaComanda, *lbValorVenda, *lbTotalAntecipado;
    QPushButton *btNovoPagamento, *btExcluir, *btSair;

    // The payments in force, again.
    void CarregaPagamentos();
    // The total paid again, and both totals shown.
    void AtualizaSoma();
    void btNovoPagamentoClick();
    // Reverses the payment of row `linha` of the list (the current row when -1).
    void btExcluirClick(int linha = -1);
};

}  // namespace vantre
