#pragma once
// The payables of the company (cpagar, one row per instalment of a supplier's bill; status 4 open,
// 7 paid, 2 cancelled) and what is done to them: entering a bill's instalments, the list's query,
// cancelling, paying from the cash register shift or a bank account, reversing a payment. Each
// action is one transaction: a failure anywhere leaves every payable, cash item and bank balance
// as it was. Paying, reversing and cancelling lock the payables and check that they still are what
// the screen showed; a change by another workstation refuses the whole action
// (EContaPagarAlterada).

#include <functional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Variant.h"
#include "finance/GravacaoFinanceira.h"

namespace vantre {

enum TSituacaoPagar { spCancelada = 2, spAberta = 4, spPaga = 7 };

// The kinds of document (especie), in code order: "Boleto" .. "Promissória".
const std::vector<std::string>& EspeciesDocumentoPagar();
// The text of a kind; "Não informado" for any other value.
std::string TextoEspecie(int especie);

// A refusal the operator reads as it stands (the action wrote nothing).
using EContaPagarRecusada = ERecusaFinanceira;
// The payables changed at another workstation since the screen read them.
using EContaPagarAlterada = ERegistroAlterado;
extern const char* const kMsgContaPagarAlterada;

// ---- New payables ----

struct ContaPagarNova {
    int id_fornecedor = 0, id_conta = 0;
    int nota = 0;             // the bill's number
    double valor_nota = 0;    // the whole bill
    TDateTime data;           // launch: the emission date with the time of day
    bool conta_fixa = false;
    int id_usuario = 0;
};

struct ParcelaPagar {
    TDateTime data_vencimento;
    std::string documento;
    int especie = 0;
    double valor = 0;
    std::string descricao;
    int nro_parcela = 0;
};

// Every instalment as one open payable of the company, all or none; their ids in order.
std::vector<int> InsereContasPagar(const ContaPagarNova& conta, const std::vector<ParcelaPagar>& parcelas);

// ---- The list ----

struct FiltroContasPagar {
    bool intervalo = false;  // "No intervalo de datas"
    int tipo_data = 0;       // 0 "Lançamento", 1 "Vencimento", 2 "Pagamento", 3 "Cancelamento"
    TDateTime data1, data2;  // days; the period runs to the end of data2's next day
    int campo = 0;           // 0 "Nota", 1 "Documento", 2 "Histórico", 3 "Conta Avulsa", 4 "Conta Fixa"
    std::string texto;
    int situacao = 0;        // 0 "Não Pagas", 1 "Vencidas", 2 "Pagas", 3 "Canceladas", 4 "Todas"
    int id_fornecedor = 0, id_conta = 0;
    TDateTime agora;         // the server's clock: what is due today or earlier
};

struct ConsultaPagar {
    std::string sql;        // ":name" parameters
    VariantArray valores;   // by position of first appearance
};

// The company's payables that pass the filter, with the supplier's and the account's names, the
// users' names, the kind's text and the display status (cod_status_pag: 0 "PAGO", 1 "VENCIDO",
// 2 "VENCE HOJE", 3 "PENDENTE", 4 "CANCELADO"), ordered by due date.
ConsultaPagar ConsultaContasPagar(int id_empresa, const FiltroContasPagar& filtro);

// The display status's text.
std::string TextoStatusPagar(int cod_status_pag);

// ---- Cancelling ----

// Cancels the open payables `ids` in the user's name; EContaPagarAlterada (nothing cancelled)
// when any of them is no longer open.
void CancelaContasPagar(const std::vector<int>& ids, int id_usuario);

// ---- Paying ----

// One payable as the payment screen settles it: what it showed (`valor`) and what it writes.
struct PagamentoContaPagar {
    int id_cpagar = 0;
    double valor = 0;  // the amount due the screen showed
    int id_conta = 0;
    std::string descricao;
    double valor_desconto = 0, valor_acrescimo = 0, valor_pago = 0;
    TDateTime data_pagamento;
};

struct MeioPagamentoPagar {
    bool caixa = true;        // the user's cash register shift, else a bank account
    int id_caixa = 0;         // the open shift
    int id_formapgto = 0;     // the cash movements' payment form
    int id_contacorrente = 0; // the bank account
    std::string observacao;
    int id_usuario = 0;       // who pays
};

// Pays the rows, in order: for each one cash movement ("S", classification "D") or one bank
// movement ("S") of its `valor_pago`, and the row paid (7) with the link to that movement. The
// rows must all still be open with the amount shown, the shift still open, the bank account
// active; otherwise EContaPagarRecusada and nothing is written.
void PagaContasPagar(const MeioPagamentoPagar& meio, const std::vector<PagamentoContaPagar>& contas);

// ---- Reversing ----

// Reverses the payments of `ids` (in that order): the bank movement by its opposite ("E", "Estorno
// de conta a pagar <document>"); a cash item of the user's open shift `id_caixa` by
// EstornaMovimentoCaixa, one of an earlier shift by an entry into `id_caixa` ("Estorno de conta a
// pagar <document>", classification "C"); the row open again without its link. A paid row with no
// link stays as it is. EContaPagarRecusada when a row is no longer paid or a cash reversal finds
// no open shift; nothing is written then.
void EstornaContasPagar(const std::vector<int>& ids, int id_usuario, int id_caixa);

// Tests: called inside the payment's and the reversal's transaction after each row is written
// (its position from 0), so that a test can end the process there.
extern std::function<void(int linha)> PontoTestePagar;

}  // namespace vantre
