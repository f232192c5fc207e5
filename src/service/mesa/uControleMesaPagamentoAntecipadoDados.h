#pragma once
// The writes of the advance payments of a table's or tab's sale. Several workstations take and
// reverse payments of one account at once, so each write is one transaction of its own under the
// sale's shared hold (EscreveVenda: refused at once while the sale's closing runs), with the sale's
// row locked (FOR UPDATE), so two payments or two reversals of one sale take turns and each sees
// what the other did:
// - a payment: the shift still open, the amount checked again against what the sale still owes,
//   the cash movement (its item number as InsereItemCaixa gives it) and the payment's row linked to
//   that movement, all or nothing;
// - a reversal: only a payment still in force, its outgoing movement and its status together.
// Refusals show their message (through Dialogs) and nothing of the write stays.
//
// The closings read the payments in force (id_situacao 4): each row's id_formapgto, valor,
// autorizacao, codbandeira, descbandeira, and its movement (id_caixa, id_caixaitem).

#include <string>

#include "shell/db/Conexao.h"

namespace vantre {

extern const char* const kMsgValorInvalido;           // "Valor inválido!"
extern const char* const kMsgValorSuperiorVenda;      // "Não é possível fazer esse pagamento pois ..."
extern const char* const kMsgPagamentoJaEstornado;    // the payment was reversed elsewhere meanwhile
extern const char* const kMsgPagamentoVinculadoTef;   // "Pagamento vinculado a TEF"

// What the sale still owes: its stored total (ven_009) less its payments in force.
double ValorAbertoAntecipado(TConexao& conexao, int id_empresa, int id_venda);

// One advance payment as the payment screen took it.
struct PagamentoAntecipado {
    int id_venda = 0;
    int id_formapgto = 0;
    double valor = 0;
    std::string observacao;        // the typed note, stored with the row
    std::string observacao_caixa;  // the cash movement's observation
    std::string autorizacao, codbandeira, descbandeira;
    int id_usuario = 0;
    int id_transacao_tef = 0;      // the card charge's row of venda_transacao_tef ("A"): kept ("C") with it
};

// Saves the payment in the shift `id_caixa` of the company: refused when the amount is 0 or less
// (kMsgValorInvalido), above what the sale still owes (kMsgValorSuperiorVenda), when the shift is
// not open (kMsgCaixaFechado), the sale no longer open, its closing running, or its card charge no
// longer approved. The new row's id; 0 when refused.
int GravaPagamentoAntecipado(TConexao& conexao, int id_empresa, int id_caixa, const PagamentoAntecipado& pagamento);

// Reverses the payment `id_pagamento` in the shift `id_caixa`: an outgoing cash movement of its
// amount and form ("E" reversal, flagged as an advance payment, linked to the sale), observation
// "Estorno do pagamento antecipado " + `rotulo` + " " + the payment's note, and the payment set
// reversed (2) by `id_usuario`. Refused for a payment made through the card integration
// (kMsgPagamentoVinculadoTef), one no longer in force (kMsgPagamentoJaEstornado), a shift not open
// or a sale not open or being closed. True when reversed. `cartao_desfeito`: the payment's card
// charge was undone at the manager, so it is reversed although paid through the integration.
bool EstornaPagamentoAntecipado(TConexao& conexao, int id_empresa, int id_caixa, int id_pagamento, int id_usuario,
                                const std::string& rotulo, bool cartao_desfeito = false);

}  // namespace vantre
