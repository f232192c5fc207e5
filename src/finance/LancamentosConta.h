#pragma once
// The bank ledger of an account: its balance (contacorrente.saldo) is the cleared balance, kept
// from the bank movements that payments, receipts and the cash register write at once, the manual
// postings (tipo_movimento) once cleared, the transfers between accounts, and the card credits of
// the sale closings (the view credito_cartao) once their term has passed. Every balance changes
// only as saldo = saldo ± value in SQL, inside the transaction that writes the row it comes from,
// with the account's row locked first, so that two workstations never count a posting or a card
// credit twice nor lose each other's change.

#include <functional>
#include <string>

#include "base/DateTime.h"
#include "finance/GravacaoFinanceira.h"

namespace vantre {

// A refusal of a ledger action; the message is the operator's text (nothing was written).
using ELancamentoRecusado = ERecusaFinanceira;

extern const char* const kMsgContaNaoEncontrada;      // "CONTA CORRENTE NÃO ENCONTRADA"
extern const char* const kMsgTituloCompensadoAlterar; // "ESSE TÍTULO JÁ FOI COMPENSADO, NÃO É POSSÍVEL ALTERAR"
extern const char* const kMsgTituloCompensadoExcluir; // "ESSE TÍTULO JÁ FOI COMPENSADO, NÃO É POSSÍVEL EXCLUIR"
extern const char* const kMsgTituloCompensado;        // "ESSE TÍTULO JÁ FOI COMPENSADO"
extern const char* const kMsgTituloBaixado;           // "ESSE TÍTULO JÁ FOI BAIXADO OU CANCELADO ANTERIORMENTE"
extern const char* const kMsgSemLancamento;           // "NÃO EXISTE LANÇAMENTO A SER EXCLUÍDO"

struct ContaCorrenteLedger {
    int id_contacorrente = 0;
    std::string banco, agencia, conta, titular;
    double saldo = 0;
};

// The company's active bank account `id`; false when there is none.
bool LeContaCorrente(int id_empresa, int id, ContaCorrenteLedger& conta);

// The labels of an account as the ledger and the transfer show them: " Banco:  " + bank,
// " Agencia: " + branch, " Conta:  " + number, " Titular:  " + holder, "O Saldo atual: R$%.2f ".
std::string TextoBanco(const ContaCorrenteLedger& c);
std::string TextoAgencia(const ContaCorrenteLedger& c);
std::string TextoConta(const ContaCorrenteLedger& c);
std::string TextoTitular(const ContaCorrenteLedger& c);
std::string TextoSaldo(const ContaCorrenteLedger& c);

// What one clearing did: how many rows it cleared and their sum, and the balance after it.
struct Compensacao {
    int quantidade = 0;
    double valor = 0;
    double saldo = 0;
};

// The account's active pending postings dated `hoje` or earlier become cleared and their sum
// (credits less debits) enters the balance: one statement in one transaction.
Compensacao CompensaLancamentosConta(int id_empresa, int id_contacorrente, TDateTime hoje);
// The account's pending card credits of active closings expected `hoje` or earlier become cleared
// and their net sum enters the balance: one statement in one transaction.
Compensacao CompensaCartoesConta(int id_empresa, int id_contacorrente, TDateTime hoje);

// The ledger's list of the period (parameters :emp, :conta, :ini, :fim, dates): the postings
// ("M": id_movimento is the posting's key), the bank movements ("C", already in the balance:
// compensado 0) and the card credits expected in the period ("V": id_movimento and documento the
// closing), ordered by date. `valor` is positive; `valor_lista` is negative for debits ('1');
// `situacao` is the clearing state's text.
const char* SqlLancamentosConta();

// The period's pending postings (credits less debits) and pending card credits: the forecast
// adds it to the balance.
double PrevisaoConta(int id_empresa, int id_contacorrente, TDateTime inicio, TDateTime fim);

struct LancamentoConta {
    int id_contacorrente = 0;
    int tipo = 0;  // 0 "ENTRADA", 1 "SAIDA"
    TDateTime data;
    double valor = 0;
    std::string documento, observacao;
    int id_usuario = 0;
};

// Writes a posting (replacing the pending posting `id_alteracao` when it is not 0, which is set to
// status 2): dated `hoje` or earlier it is cleared at once and its value enters the balance, a
// later one stays pending. ELancamentoRecusado when the account is gone or the posting replaced
// is no longer pending. The new posting's id.
int GravaLancamentoConta(int id_empresa, const LancamentoConta& lancamento, TDateTime hoje, int id_alteracao = 0);

// A pending posting set to status 2 (its value never reaches the balance); ELancamentoRecusado
// with the reason otherwise.
void ExcluiLancamentoConta(int id_empresa, int id_contacorrente, int id_movimento);
// A pending posting cleared by hand, its value into the balance; ELancamentoRecusado otherwise.
void CompensaLancamentoConta(int id_empresa, int id_contacorrente, int id_movimento);

// `valor` from account `debito` to account `credito`: both balances and both postings ("Ted/Doc",
// states 2 and 3), in one transaction. ELancamentoRecusado when either account is gone.
void TransfereEntreContas(int id_empresa, int debito, int credito, double valor, int id_usuario, TDateTime hoje,
                          const std::string& observacao);

// Tests: called inside a transfer's transaction between the two balances.
extern std::function<void()> PontoTesteTransferencia;

}  // namespace vantre
