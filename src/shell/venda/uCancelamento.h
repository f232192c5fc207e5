#pragma once
// Cancelling a closed sale for good, undoing a closing that has not become final, and marking a
// sale as awaiting closing. Company of the login record.

#include <functional>
#include <string>
#include <vector>

#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/PagamentoCartao.h"

namespace vantre {

// What a cancellation did to the sale's card transactions.
struct ResultadoCancelamento {
    std::vector<TransacaoCartao> cartoes;  // every card transaction of the sale, `cancelada` as reported
    bool CartoesCancelados() const;        // true when none is left standing
};

// A caller's own check of a sale it is about to cancel: the refusal's message when the sale may no
// longer be cancelled, empty when it may. It reads the sale as it stands in the database.
using ConfereCancelamento = std::function<std::string()>;

// Cancels the sale (status 2, the justification appended to ven_027) and reverses what its closing
// wrote: receivables and closings cancelled, and optionally the cash movements of shifts still
// open, the stock (with the recipes) and the customer account; settled card payments leave the
// bank accounts. An empty justification is asked for; still empty: "É necessário uma
// justificativa!" and false.
//
// The cancellation holds the sale exclusively for its whole run (the closing's hold, BloqueioVenda.h,
// waiting kEsperaBloqueioVenda for writes under way): no closing, late fiscal emission, write or
// second cancellation of the sale runs beside it, so the card-payment manager is asked once. A sale
// another session holds is refused with its message. Only from the status the caller cancels from
// (`situacao`, SQL of ours on sit_001: kVendaEmDigitacao for the sale a counter screen holds,
// "sit_001 = 1" for a closed one ...; by default any sale not cancelled yet), and only while
// `confere` (when given) finds nothing against it: both are checked before the card transactions
// and again inside the cancellation's transaction with the sale's row locked (FOR UPDATE), the
// caller's refusal first; a sale with receipts on its receivables is refused too (those are
// reversed in the receivables, where they came in); a refused sale gets its message and nothing is
// reversed. Card
// transactions go to the card-payment manager first; the sale and its reversals then change in one
// transaction (a database error leaves both as they were). The final message says which card
// transactions, if any, were not cancelled (or, when the sale was refused after the manager
// cancelled some, which ones were). True when the sale was cancelled.
bool CancelaVenda(int id_venda, int id_usuario, const std::string& justificativa, bool estorna_caixa,
                  bool estorna_estoque, bool estorna_conta_cliente, ResultadoCancelamento* resultado = nullptr,
                  const char* situacao = kVendaNaoCancelada, const ConfereCancelamento& confere = {});

// Why a sale whose receivables were partly or wholly received is not cancelled: the receipts'
// money came in through a shift or a bank account and is reversed in the receivables, where it was
// received (the message says so, with the amount received); "" when no receivable of the sale has
// a receipt.
std::string RecusaRecebimentosVenda(int id_venda, int id_empresa);

// The right that cancels a sale of the kind (ven_024): "b_cancelamento_mesa" for tables and tabs,
// "b_cancelamento_delivery", "b_cancelamento_pdv", "b_cancelamento_balcao"; empty for any other.
std::string DireitoCancelamento(const std::string& ven_024);

// True when a receivable of the current company has this sale.
bool VendaTemReceber(int id_venda);
// True when a closing of the sale was paid (main form or any payment line) with a TEF form.
bool VendaTemTEF(int id_venda);

// The undo of a closing whose cash went into a shift closed since: the closed shift's movements are
// never deleted or changed (its stored total counts them), so the closing stays as it is. Its
// message names that shift and the caller's (kMsgDesfazCaixaFechado: closed, caller's, closed).
class EEncerramentoEmCaixaFechado : public Exception {
public:
    EEncerramentoEmCaixaFechado(int id_caixa_fechado, int id_caixa_atual);
    std::string ClassName() const override { return "EEncerramentoEmCaixaFechado"; }
};
// "Os pagamentos do encerramento anterior desta venda estão no caixa %d, que já foi fechado, e não
// podem ser desfeitos pelo caixa %d. Reabra o caixa %d e confirme novamente."
extern const char* const kMsgDesfazCaixaFechado;

// Removes the sale's (first) closing, or the closing `id_encerravenda` when it is given, with its
// payment lines, cash movements that are not advance payments, receivables and customer-account
// movements (giving the balances back); the advance payments stay in the cash register, no longer
// tied to the closing. Only while the sale is not closed, cancelled or deleted: such a sale's
// closing is final and stays. One transaction, with the sale's row locked and the rows of the
// shifts its cash went into held (FOR SHARE) while they are open, so no shift closes with or
// without that cash meanwhile; a shift already closed raises EEncerramentoEmCaixaFechado (naming
// `id_caixa`, the shift the caller works in) and nothing is removed. The lines the sale's fiscal
// document holds (conteudo_documento) become free again with it, unless the sale has that document
// or may have it (fn_venda_documento_fiscal). True when a closing was removed.
bool DesfazEncerramentoVenda(int id_venda, int id_encerravenda = 0, int id_caixa = 0);

// Status 21 (awaiting closing) with the server's date and time and the logged-in user: one write
// of the sale under its hold, only from 8 (open) or 21, so a sale closed or cancelled at another
// workstation meanwhile is never put back; false (after its message) otherwise.
bool MarcaPreFechamento(int id_venda);

}  // namespace vantre
