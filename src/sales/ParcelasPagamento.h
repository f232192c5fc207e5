#pragma once
// The payment list of the closings that take any number of payment lines (a table or tab, a
// delivery order): how a line is added and deleted, what is paid, what remains and what goes back
// as change, and the payment buttons the company's forms enable. The lines are the closing's
// PagamentoFechamento entries, in list order.

#include <string>
#include <vector>

#include "sales/EncerraVenda.h"

namespace vantre {

// insereParcela: the amount rounded to 2 decimals; 0 or less shows "Valor inválido!" and adds
// nothing (false). A cash line adds to a line of the same form that is not an advance payment; a
// credit-sale line takes its form's receivables account (id_conta) and adds to a line of the same
// form; any other line is appended. An advance line never takes another amount.
bool InsereParcela(std::vector<PagamentoFechamento>& lista, PagamentoFechamento linha, int id_empresa);

// The row's delete button: an advance line refuses ("Não é possível excluir um pagamento
// antecipado!"); otherwise asks "Deseja exluir o registro?". True when the line was deleted.
bool ExcluiParcela(std::vector<PagamentoFechamento>& lista, size_t indice);

// What a payment list pays of a total: the lines' sum, the advance lines' sum, and the remainder
// or the change, kept to 3 decimals.
struct ValoresPagos {
    double total_pago = 0;
    double total_pago_antecipado = 0;
    double valor_restante = 0;
    double valor_troco = 0;
};
ValoresPagos CalculaValorPago(double valor_total_venda, const std::vector<PagamentoFechamento>& lista);

// The payment buttons, from the company's active forms that are not return credits (credit-sale
// forms only with a receivables account): "Dinheiro", "Cheque" and "Fiado" carry the first form of
// their kind (0: disabled); "Crédito" and "Débito" are enabled by any card form of their kind,
// their items "TEF" and "POS" by the first such form with b_tef and with b_pos; every other form
// is an item of "Outra".
struct FormaBotao {
    int id = 0;
    std::string nome;
};
struct BotaoCartao {
    bool habilitado = false;
    int tef = 0, pos = 0;  // the forms of the "TEF" and "POS" items (0: disabled)
};
struct BotoesPagamento {
    int dinheiro = 0, cheque = 0, fiado = 0;
    BotaoCartao credito, debito;
    std::vector<FormaBotao> outras;
};
BotoesPagamento LeBotoesPagamento(int id_empresa);

}  // namespace vantre
