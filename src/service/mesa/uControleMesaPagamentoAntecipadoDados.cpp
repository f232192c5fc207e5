/*
 * Writes advance payments of a sale and their reversals to the database, each together with its
 * cash movement. Both writes run their body inside EscreveVendaSeAceita, and the body refuses by
 * throwing EVendaRecusada. They lock the sale's row first and the shift later, so two workstations
 * queue on the sale instead of holding each other's locks. The amount still owed is never stored:
 * it is computed from the sale's total and the rows with id_situacao 4, which is why a reversal
 * frees its amount just by changing the status.
 */
#include "service/mesa/uControleMesaPagamentoAntecipadoDados.h"

#include <cmath>

#include "base/Dialogs.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uMovimentos.h"

namespace vantre {

// The header declares these extern, which gives them external linkage; a namespace-scope const
// without that declaration would be private to this source, and the payment screen shows two of
// them itself.
const char* const kMsgValorInvalido = "Valor inválido!";
const char* const kMsgValorSuperiorVenda =
    "Não é possível fazer esse pagamento pois ele é superior ao valor da venda!";
const char* const kMsgPagamentoJaEstornado = "Este pagamento já foi estornado em outro terminal.";
const char* const kMsgPagamentoVinculadoTef = "Pagamento vinculado a TEF";

namespace {

// Amounts are compared as whole cents because sums of doubles are inexact: 0.1 + 0.2 and 0.3 both
// give 30. An amount of 0.004 gives 0 and is refused as no amount.
long long Centavos(double valor) { return std::llround(valor * 100.0); }

// Parameters are bound by position, so the values must follow the order in which the placeholders
// appear in the SQL. The result tells whether a row came back.
bool Abre(TQuery& q, const std::string& sql, const VariantArray& valores) {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    q.Open();
    return q.RecordCount() > 0;
}

// The result is ExecSQL's count of rows changed, which the card update below compares with 1.
int Executa(TConexao& c, const std::string& sql, const VariantArray& valores) {
    TQuery q(c);
    q.SQL.Add(sql);
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    return q.ExecSQL();
}

// A total of 100.00 with payments of 30.00 and 20.00 in force gives 50.00; a reversed payment is
// not summed. The inner coalesce covers a sale with no payment, whose sum is null.
const char* const kSqlAberto =
    "select round(coalesce(v.ven_009, 0) - coalesce((select sum(p.valor) from venda_pag_antecipado p where"
    " p.id_empresa = v.emp_001 and p.id_venda = v.ven_001 and p.id_situacao = 4), 0), 2) from venda v where"
    " v.emp_001 = :emp and v.ven_001 = :venda";

// Inside the write: the sale's row locked while it is not closed, cancelled or deleted; refused
// (closed) otherwise.
void TravaVenda(TConexao& c, int emp, int venda) {
    TQuery q(c);
    if (!Abre(q, std::string("select 1 from venda where emp_001 = :emp and ven_001 = :venda and ") + kVendaAberta +
                     " for update",
              {emp, venda}))
        throw EVendaRecusada(true);
}

// The shift locked while it is open; refused otherwise.
void TravaCaixa(TConexao& c, int emp, int caixa) {
    // A shift number of 0 or less is refused without asking the database.
    if (caixa <= 0 || !BloqueiaCaixaAberto(c, emp, caixa)) throw EVendaRecusada(false, kMsgCaixaFechado);
}

}  // namespace

// A sale that is not found owes 0, so a payment for it fails the amount check.
double ValorAbertoAntecipado(TConexao& c, int emp, int venda) {
    TQuery q(c);
    return Abre(q, kSqlAberto, {emp, venda}) ? q.Field(0).AsFloat() : 0.0;
}

int GravaPagamentoAntecipado(TConexao& c, int emp, int caixa, const PagamentoAntecipado& p) {
    if (Centavos(p.valor) <= 0) {
        MessageBox(kMsgValorInvalido, "Atenção", DialogIcon::Information);
        return 0;
    }
    // Declared outside the body so that the id survives it; it is returned only when the write was
    // accepted.
    int id = 0;
    const bool gravou = EscreveVendaSeAceita(c, emp, p.id_venda, [&] {
        id = 0;
        TravaVenda(c, emp, p.id_venda);
        TravaCaixa(c, emp, caixa);
        // Checked again here: another workstation may have taken a payment since the screen read
        // the amount still open.
        if (Centavos(p.valor) > Centavos(ValorAbertoAntecipado(c, emp, p.id_venda)))
            throw EVendaRecusada(false, kMsgValorSuperiorVenda);
        // The movement comes first because its item number goes into the payment's row.
        const int item = InsereItemCaixa(caixa, p.id_formapgto, "E", p.valor, p.observacao_caixa, p.id_venda, 0, 0, true,
                                         "V", 0, 0, 0, c);
        TQuery q(c);
        // An insert run through Abre, since "returning" yields a row holding the new id. An
        // unknown user (0) is stored as null.
        Abre(q,
             "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_caixa, id_caixaitem,"
             " observacao, id_usuario, id_situacao, autorizacao, codbandeira, descbandeira) values (:venda, :emp,"
             " :forma, :valor, :caixa, :item, :obs, :usuario, 4, :aut, :codb, :descb) returning id_venda_pag_antecipado",
             {p.id_venda, emp, p.id_formapgto, p.valor, caixa, item, p.observacao,
              p.id_usuario > 0 ? Variant(p.id_usuario) : Variant(Null), p.autorizacao, p.codbandeira, p.descbandeira});
        id = q.Field(0).AsInteger();
        // The card charge is kept by this payment in the same transaction: a cut before the commit
        // leaves it approved and not kept (undone), after it kept (confirmed).
        if (p.id_transacao_tef > 0 &&
            Executa(c, "update venda_transacao_tef set situacao = 'C' where id_transacao = :id and situacao = 'A'",
                    {p.id_transacao_tef}) != 1)
            throw EVendaRecusada(false, "A transação de cartão deste pagamento não está mais aprovada.");
    });
    return gravou ? id : 0;
}

bool EstornaPagamentoAntecipado(TConexao& c, int emp, int caixa, int id_pagamento, int usuario,
                                const std::string& rotulo, bool cartao_desfeito) {
    // The sale's number is needed before the write starts, because the hold is taken on the sale.
    // This first read locks nothing, so the status is tested again inside.
    int venda = 0;
    {
        TQuery q(c);
        if (!Abre(q, "select id_venda from venda_pag_antecipado where id_venda_pag_antecipado = :id and id_empresa = :emp",
                  {id_pagamento, emp})) {
            MessageBox(kMsgPagamentoJaEstornado, "Atenção", DialogIcon::Information);
            return false;
        }
        venda = q.Field(0).AsInteger();
    }
    return EscreveVendaSeAceita(c, emp, venda, [&] {
        TravaVenda(c, emp, venda);
        TQuery q(c);
        // Only the payment's row is locked here, not the joined payment form. A second reversal
        // finds id_situacao no longer 4 and is refused.
        if (!Abre(q,
                  "select p.id_formapgto, p.valor, coalesce(p.observacao, ''), coalesce(f.tipo_integracao, 0) = 1 from"
                  " venda_pag_antecipado p left join formapgto f on f.for_001 = p.id_formapgto and f.emp_001 ="
                  " p.id_empresa where p.id_venda_pag_antecipado = :id and p.id_empresa = :emp and p.id_situacao = 4"
                  " for update of p",
                  {id_pagamento, emp}))
            throw EVendaRecusada(false, kMsgPagamentoJaEstornado);
        if (q.Field(3).AsBoolean() && !cartao_desfeito) throw EVendaRecusada(false, kMsgPagamentoVinculadoTef);
        const int forma = q.Field(0).AsInteger();
        const double valor = q.Field(1).AsFloat();
        const std::string nota = q.Field(2).AsString();
        TravaCaixa(c, emp, caixa);
        InsereItemCaixa(caixa, forma, "S", valor, "Estorno do pagamento antecipado " + rotulo + " " + nota, venda, 0, 0,
                        true, "E", 0, 0, 0, c);
        // Status 2 takes the payment out of the sum in kSqlAberto: with 50.00 owed, reversing
        // 30.00 makes it 80.00 again. The row's user becomes the one who reversed it.
        Executa(c, "update venda_pag_antecipado set id_situacao = 2, id_usuario = :usuario where"
                   " id_venda_pag_antecipado = :id and id_empresa = :emp",
                {usuario > 0 ? Variant(usuario) : Variant(Null), id_pagamento, emp});
    });
}

}  // namespace vantre
