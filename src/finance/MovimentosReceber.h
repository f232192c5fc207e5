#pragma once
// The writes of receivables, each one transaction on the shared connection: a settlement (the
// receipt of one customer's receivables into the user's shift or a bank account), the reversal of a
// receivable's receipts, cancelling, reopening and deleting receivables, and entering new ones
// typed by hand. Each locks the receivables it writes (FOR UPDATE, in id order) and checks again
// what the screen checked; a receivable another workstation changed meanwhile refuses the write
// with EReceberRecusado (nothing written) carrying the message for the operator, which the screen
// shows after the rollback before it reads its rows again.
//
// The customer's account follows the receivables typed by hand: entering them debits it ("C"/"S"
// of their total), cancelling or deleting one gives back its open value ("C"/"E"), reopening one
// debits it again; a receipt credits the principal it paid, its reversal debits it back.

#include <functional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/Variant.h"

namespace vantre {

// A write refused because what it was to change is no longer as the screen showed it (or breaks a
// rule the screen checks); the message is for the operator. Nothing was written.
VANTRE_EXCEPTION(EReceberRecusado, EAbort);

// "As contas a receber selecionadas foram alteradas em outro terminal. Confira os valores e
// confirme novamente."
extern const char* const kMsgReceberAlterado;

// Tests only: called inside the writes' transactions, at 1 a settlement's money written, 2 its
// first partial payment written, 3 before its commit; 11 a reversal's first opposite movement
// written, 12 before its commit; 21 new receivables' customer debit written, 22 their first
// receivable written, 23 before their commit.
extern std::function<void(int ponto)> PontoTesteReceber;

// One receivable of a settlement as the payment screen showed and computed it.
struct RecebimentoConta {
    int id_creceber = 0;
    int id_situacao_lida = 0;  // the status and the amount paid the screen read
    double valor_pago_lido = 0;
    // This receipt: the money it takes, the discount, surcharge and interest it settles, the
    // principal it pays (received + discount - surcharge - interest). A row receiving nothing is
    // only checked.
    double valor_recebido = 0, valor_desconto = 0, valor_acrescimo = 0, valor_juros = 0, valor_pago = 0;
};

struct AcertoContas {
    int id_usuario = 0;  // recorded on every row of the settlement
    int id_cliente = 0;  // every receivable must be this customer's
    std::string nome_cliente;
    std::vector<RecebimentoConta> contas;
    double valor_recebido = 0;       // the money of the receivables (their receipts' sum)
    bool conta_corrente = false;     // into a bank account, else into the user's open shift
    int id_formapgto = 0;            // the shift's payment form
    int id_caixa = 0;                // the user's open shift (the cash channel)
    int id_contacorrente = 0;        // the bank account
    std::string observacao;
    double troco = 0;                // the money handed over beyond it
    bool troco_credito = false;      // the change stays as the customer's prepaid credit
};

// Writes one settlement: its money into the shift (a cash "E" item, classification "C") or the bank
// account (an "E" movement), one partial payment per receivable receiving money (the channel
// recorded on it) with the receivable's new amounts and status (7 when paid whole, else 13), the
// customer's "C"/"E" of the principal paid and, with `troco_credito`, the change as prepaid credit
// ("H"/"E") and its money in by the same channel; every row tagged with the settlement's id (a value
// of creceber_acerto_id_seq), which is returned. EReceberRecusado when a receivable changed, belongs
// to another customer, or a receipt exceeds what it settles; kMsgCaixaFechado when the shift closed.
int GravaAcertoContas(const AcertoContas& acerto);

// The receipts of a receivable (received or partly received, not cancelled) reversed: for each
// active partial payment the opposite of its money (a cash "S" in the user's open shift `id_caixa`,
// or a bank "S" on the account it came into) and a "C"/"S" of the principal it paid, all tagged with
// its settlement; the partial payments go to status 2 and the receivable is open again with nothing
// paid. The change a settlement left as prepaid credit stays. EReceberRecusado when there is no
// receipt to reverse, or a cash receipt and no open shift.
void EstornaRecebimentos(int id_creceber, int id_usuario, int id_caixa);

// Cancels receivables typed by hand (status 2, the user and the time), giving back the open value of
// each to its customer. EReceberRecusado when one is received, cancelled or belongs to a sale.
void CancelaContasReceber(const std::vector<int>& ids, int id_usuario);
// Reopens cancelled receivables typed by hand (4, or 13 when something was paid), debiting their
// open value again. EReceberRecusado when one is not cancelled or belongs to a sale.
void ReabreContasReceber(const std::vector<int>& ids, int id_usuario);
// Deletes receivables typed by hand that have no active partial payment, giving back their value.
// EReceberRecusado when one is received, cancelled, belongs to a sale or has a partial payment.
void ExcluiContasReceber(const std::vector<int>& ids, int id_usuario);

// One instalment of receivables typed by hand.
struct ParcelaInclusao {
    TDateTime vencimento;
    std::string documento;
    Variant especie;  // 0 to 9, or Null
    double valor = 0;
    std::string descricao;
    int nro_parcela = 0;
};
struct InclusaoContas {
    int id_cliente = 0, id_conta = 0;
    int id_usuario_login = 0;  // the customer-account movement's user
    int id_usuario = 0;        // the receivables' user
    TDateTime emissao;
    std::string nota;
    double valor_nota = 0;
    int mescompetencia = 0, anocompetencia = 0;
    std::vector<ParcelaInclusao> parcelas;
};
// Debits the customer with the whole value and writes one open receivable per instalment.
void IncluiContasReceber(const InclusaoContas& inclusao);

// Inside the editor's save transaction: the receivable locked and still as the editor read it (its
// status and amount paid), else EReceberRecusado; a receivable typed by hand whose customer or value
// changed moves its debit ("C"/"E" of the old value to the old customer, "C"/"S" of the new one).
void ConfereEdicaoReceber(int id_creceber, int id_situacao_lida, double valor_pago_lido, int id_cliente_antigo,
                          double valor_antigo, int id_cliente_novo, double valor_novo, int id_usuario);

}  // namespace vantre
