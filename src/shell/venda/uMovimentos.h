#pragma once
// The money movements: the cash register shift's movements, the customer's account (credit-sale
// debt and prepaid credit) with its balances, the bank accounts with their balance, and taking a
// cancelled sale's settled card payments back out of the bank accounts. Company of the login
// record; optional link ids passed as 0 are stored as NULL.

#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "base/Variant.h"
#include "shell/db/Conexao.h"

namespace vantre {

// One movement of the cash register shift; its item number is the shift's highest plus one,
// taken under a lock so that two workstations never get the same; date and time are the database
// server's. Returns the item number.
int InsereItemCaixa(int id_caixa, int id_formapgto, const std::string& tipo_movimento, double valor,
                    const std::string& observacao, int id_venda, int id_encerravenda, int item_encerravenda,
                    bool antecipado, const std::string& classificacao, int id_cpagar, int id_creceber,
                    int id_creceber_acerto, TConexao& conexao = ConexaoPadrao());

// "O caixa foi fechado. Abra o caixa e confirme novamente."
extern const char* const kMsgCaixaFechado;

// Inside an open transaction: locks the shift's row while the shift is open (4) until the
// transaction ends: FOR SHARE for movements that bring money in (several at once; the shift's
// closing, an UPDATE of the open shift, waits for them and they for it), FOR UPDATE (`exclusivo`)
// for one that takes money out against the balance. False, nothing locked, when it is not open.
bool BloqueiaCaixaAberto(TConexao& conexao, int id_empresa, int id_caixa, bool exclusivo = false);

// The shift's cash in the drawer: its opening float and the entries less the exits of its cash
// payment forms (fn_saldo_dinheiro_caixa).
double SaldoDinheiroCaixa(TConexao& conexao, int id_empresa, int id_caixa);

// Writes the opposite movement of an existing one ("S" -> "E"/"C"; "E" -> "S"/"D", or "S"/"E" for
// a sale payment "V"), noted "Estorno do movimento <item>". False when the movement does not
// exist or its shift is not open. The shift's row stays locked (FOR SHARE) until the caller's
// transaction ends, so the shift's closing never misses the reversal.
bool EstornaMovimentoCaixa(int id_caixa, int item, int id_empresa);

// One movement of a customer's account: `tipo_conta` "C" (credit-sale balance saldo_atual) or "H"
// (prepaid credit em_haver); "E" raises the balance, "S" lowers it. With `gera_receber` on an
// account "C": an exit creates the sale's receivable, an entry cancels the sale's receivables.
// `id_venda` may be an integer, 0 or NULL.
void MovimentaContaCliente(const std::string& tipo_conta, int id_empresa, int id_cliente, int id_usuario, double valor,
                           const std::string& tipo_movimento, const std::string& observacao, TDateTime data,
                           const Variant& id_venda, bool gera_receber, int id_conta, bool lancamento_manual,
                           int id_creceber_acerto);

// One movement of a bank account with its balance: "E" adds, any other kind subtracts. Returns the
// id of the movement written (`id_movimentocc`), for the callers that keep the link.
int64_t MovimentaContaCorrente(int id_empresa, int id_contacorrente, int id_usuario, double valor,
                            const std::string& tipo_movimento, const std::string& observacao, TDateTime data,
                            int id_cpagar, int id_creceber, int id_creceber_acerto);

// Takes the sale's card payments that were settled into a bank account back out of it (the paid
// amount less the card fee); writes no bank movement row. The card credits are the lines of the
// view credito_cartao, the one definition the bank ledger clears.
void EstornaCartaoContaCorrente(int id_venda);
// The same for one closing of the sale (the closing undone before it is written again).
void EstornaCartaoEncerramento(int id_venda, int id_encerravenda);

}  // namespace vantre
