/*
 * Writes the money movements of cash register shifts, customer accounts and bank accounts, and
 * undoes some of them. A shift's cash is not updated here: it is computed by a database function,
 * while customer and bank balances are columns changed in the same transaction as their movement
 * row. The customer, bank and card functions open that transaction themselves. The shift functions
 * open none: their row locks last only as long as the caller's transaction, so the caller opens it
 * first, locks the shift, then writes the item, all on one connection.
 */
#include "shell/venda/uMovimentos.h"

#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/IdNulo.h"

namespace vantre {

namespace {

// Takes the company as an argument because its two callers get it differently: InsereItemCaixa
// from the login record, EstornaMovimentoCaixa from its own caller.
int InsereItemCaixaEmpresa(TConexao& conexao, int id_empresa, int id_caixa, int id_formapgto,
                           const std::string& tipo_movimento, double valor, const std::string& observacao,
                           int id_venda, int id_encerravenda, int item_encerravenda, bool antecipado,
                           const std::string& classificacao, int id_cpagar, int id_creceber, int id_creceber_acerto) {
    // The server's clock is read once and supplies both date and hour, so the two columns cannot
    // fall on different sides of midnight.
    const TDateTime agora = DataHoraServidor(conexao);
    // Company and shift are the scope of the numbering: a shift whose highest item is 7 gets 8,
    // whatever the other shifts have reached.
    return int(InsereComProximoId(conexao, "caixaitem", "item", {{"id_empresa", id_empresa}, {"id_caixa", id_caixa}},
                                  {{"tipo_movimento", UpperCase(tipo_movimento)},
                                   {"valor", valor},
                                   {"data", agora},
                                   {"hora", TimeOf(agora)},
                                   {"observacao", observacao},
                                   {"id_formapgto", id_formapgto},
                                   {"id_venda", IdOuNulo(id_venda)},
                                   {"id_encerravenda", IdOuNulo(id_encerravenda)},
                                   {"item_encerravenda", IdOuNulo(item_encerravenda)},
                                   {"antecipado", antecipado},
                                   {"classificacao", classificacao},
                                   {"id_cpagar", IdOuNulo(id_cpagar)},
                                   {"id_creceber", IdOuNulo(id_creceber)},
                                   {"id_creceber_acerto", IdOuNulo(id_creceber_acerto)}}));
}

}  // namespace

// Does not check that the shift is open. A caller that depends on it calls BloqueiaCaixaAberto
// first, in the same transaction and on the same `conexao`.
int InsereItemCaixa(int id_caixa, int id_formapgto, const std::string& tipo_movimento, double valor,
                    const std::string& observacao, int id_venda, int id_encerravenda, int item_encerravenda,
                    bool antecipado, const std::string& classificacao, int id_cpagar, int id_creceber,
                    int id_creceber_acerto, TConexao& conexao) {
    return InsereItemCaixaEmpresa(conexao, ProjetoAtual().iEmp, id_caixa, id_formapgto, tipo_movimento, valor,
                                  observacao, id_venda, id_encerravenda, item_encerravenda, antecipado, classificacao,
                                  id_cpagar, id_creceber, id_creceber_acerto);
}

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be visible in this source only.
const char* const kMsgCaixaFechado = "O caixa foi fechado. Abra o caixa e confirme novamente.";

// The open state is part of the locking select, so test and lock are one step. If a closing holds
// the row, the select waits for it and, under read committed, tests id_situacao again, giving
// false once the shift has left 4.
bool BloqueiaCaixaAberto(TConexao& conexao, int id_empresa, int id_caixa, bool exclusivo) {
    // Outside a transaction the lock would end with its own statement and protect nothing that
    // follows, so this is refused with an exception instead of returning false.
    if (conexao.NivelTransacao() == 0)
        throw EDatabaseError("O bloqueio do caixa precisa de uma transação aberta");
    TQuery q(conexao);
    return AbreSQL(q,
                   std::string("select 1 from caixa where id_empresa=:emp and id_caixa=:caixa and id_situacao=4 ") +
                       (exclusivo ? "for update" : "for share"),
                   {id_empresa, id_caixa});
}

// To check an exit against this balance, take the exclusive shift lock before reading it. With
// 100.00 in the drawer and only shared locks, two exits of 80.00 could both read 100.00 and both
// pass.
double SaldoDinheiroCaixa(TConexao& conexao, int id_empresa, int id_caixa) {
    double saldo = 0;
    BuscaValorFloat(saldo, "select fn_saldo_dinheiro_caixa(:caixa, :emp)", {id_caixa, id_empresa}, "", false,
                    conexao);
    return saldo;
}

// The join reads the movement and tests the shift in one statement; "of c" restricts the lock to
// the shift's row and leaves the movement's row unlocked.
bool EstornaMovimentoCaixa(int id_caixa, int item, int id_empresa) {
    TQuery q;
    if (!AbreSQL(q,
                 "select ci.tipo_movimento, ci.classificacao, ci.valor, ci.id_formapgto, ci.id_venda, "
                 "ci.id_encerravenda, ci.item_encerravenda, ci.antecipado, ci.id_cpagar, ci.id_creceber "
                 "from caixaitem ci join caixa c on c.id_caixa=ci.id_caixa and c.id_empresa=ci.id_empresa "
                 "where ci.id_caixa=:caixa and ci.item=:item and ci.id_empresa=:emp and c.id_situacao=4 for share of c",
                 {id_caixa, item, id_empresa}))
        return false;
    const bool saida = UpperCase(q.FieldByName("tipo_movimento").AsString()) == "S";
    // The class follows the original direction: an exit gives "C", an entry of class "V" gives
    // "E", any other entry "D". An entry "V" of 50.00 is thus reversed by an exit "E" of 50.00.
    const std::string classe = saida ? "C" : (q.FieldByName("classificacao").AsString() == "V" ? "E" : "D");
    // The reversal is a new item and the original row stays unchanged. It goes through the query's
    // own connection, so it belongs to the transaction holding the shift lock. The amount stays
    // positive, since the kind carries the direction, and the links are copied except
    // id_creceber_acerto, stored as NULL.
    InsereItemCaixaEmpresa(q.Connection(), id_empresa, id_caixa, q.FieldByName("id_formapgto").AsInteger(),
                           saida ? "E" : "S", q.FieldByName("valor").AsFloat(),
                           Format("Estorno do movimento %d", {item}), q.FieldByName("id_venda").AsInteger(),
                           q.FieldByName("id_encerravenda").AsInteger(), q.FieldByName("item_encerravenda").AsInteger(),
                           q.FieldByName("antecipado").AsBoolean(), classe, q.FieldByName("id_cpagar").AsInteger(),
                           q.FieldByName("id_creceber").AsInteger(), 0);
    return true;
}

void MovimentaContaCliente(const std::string& tipo_conta, int id_empresa, int id_cliente, int id_usuario, double valor,
                           const std::string& tipo_movimento, const std::string& observacao, TDateTime data,
                           const Variant& id_venda, bool gera_receber, int id_conta, bool lancamento_manual,
                           int id_creceber_acerto) {
    const Variant venda = id_venda.IsNull() || id_venda.IsEmpty() ? Variant(Null) : IdOuNulo(id_venda.AsInteger());
    const std::string tipo = UpperCase(tipo_movimento);
    // An "E" of 25.00 gives +25.00, any other kind -25.00. The movement row keeps the unsigned
    // `valor`; only the balances use `delta`.
    const double delta = tipo == "E" ? valor : -valor;
    // Only "H" selects em_haver; any other account text moves saldo_atual.
    const bool haver = UpperCase(tipo_conta) == "H";

    TTransacao t;
    double haver_atual = 0;
    // The row is locked before reading so that the resulting balance kept on the movement matches
    // the update below: 100.00 with an exit of 30.00 records 70.00. For the other account
    // haver_atual is written as 0.
    if (haver) {
        double atual = 0;
        BuscaValorFloat(atual,
                        "select coalesce(em_haver, 0.00) from clientes where cli_001=:cli and emp_001=:emp for update",
                        {id_cliente, id_empresa}, "", false);
        haver_atual = atual + delta;
    }
    ExecutaSQLParametros(
        "insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, tipo_movimento, observacao, "
        "data, id_venda, lancamento_manual, tipo, haver_atual, id_creceber_acerto) values (:emp, :cli, :usu, :valor, "
        ":tipo, :obs, :data, :venda, :manual, :conta, :haver, :acerto)",
        {id_empresa, id_cliente, id_usuario, valor, tipo, observacao, data, venda, lancamento_manual,
         haver ? "H" : UpperCase(tipo_conta), haver_atual, IdOuNulo(id_creceber_acerto)});
    // The addition is done in SQL on the current column value, so simultaneous movements of
    // saldo_atual add up although that balance was not read or locked beforehand. A NULL balance
    // counts as 0.
    ExecutaSQLParametros(haver ? "update clientes set em_haver = coalesce(em_haver, 0.00) + :delta "
                                 "where cli_001=:cli and emp_001=:emp"
                               : "update clientes set saldo_atual = coalesce(saldo_atual, 0.00) + :delta "
                                 "where cli_001=:cli and emp_001=:emp",
                         {delta, id_cliente, id_empresa});

    if (!haver && gera_receber) {
        const TDateTime agora = DataHoraServidor();
        if (tipo == "S") {
            // Both stay NULL when the movement has no sale or the sale is not found; the
            // receivable is still created, with a NULL note number and no number in its
            // description.
            Variant numero(Null), total(Null);
            if (!venda.IsNull()) {
                TQuery q;
                if (AbreSQL(q, "select ven_029, ven_009 from venda where ven_001=:venda and emp_001=:emp",
                            {venda, id_empresa})) {
                    numero = q.FieldByName("ven_029").Value();
                    total = q.FieldByName("ven_009").Value();
                }
            }
            const std::string nota = numero.IsNull() ? std::string() : numero.AsString();
            // The receivable falls due at the moment it is created, by the server's clock and not
            // by `data`. valor_nota is the sale's total and valor this movement's amount: 60.00 on
            // credit in a sale of 100.00 gives 100.00 and 60.00.
            ExecutaSQLParametros(
                "insert into creceber (id_empresa, data, data_vencimento, id_cliente, id_conta, id_usuario, id_venda, "
                "nota, descricao, valor_nota, valor, valor_pago, id_situacao) values (:emp, :data, :venc, :cli, "
                ":conta, :usu, :venda, :nota, :descricao, :valor_nota, :valor, 0, 4)",
                {id_empresa, agora, agora, id_cliente, id_conta, id_usuario, venda,
                 numero.IsNull() ? Variant(Null) : Variant(nota), "Venda " + nota, total, valor});
        } else {
            // Covers every receivable of the sale except those in situation 7. With a NULL sale
            // the comparison matches no row, so nothing is cancelled.
            ExecutaSQLParametros(
                "update creceber set id_situacao=2, data_cancelamento=:agora, id_usuario_cancelamento=:usu "
                "where id_empresa=:emp and id_venda=:venda and id_situacao<>7",
                {agora, id_usuario, id_empresa, venda});
        }
    }
    t.Commit();
}

int64_t MovimentaContaCorrente(int id_empresa, int id_contacorrente, int id_usuario, double valor,
                               const std::string& tipo_movimento, const std::string& observacao, TDateTime data,
                               int id_cpagar, int id_creceber, int id_creceber_acerto) {
    const std::string tipo = UpperCase(tipo_movimento);
    TTransacao t;
    auto q = CriaQuery();
    // The insert is opened as a query because "returning" yields a row: the id comes from this
    // very insert, with no second lookup that a simultaneous insert could mislead.
    AbreSQL(*q,
            "insert into movimentocontacorrente (id_empresa, id_contacorrente, id_cpagar, id_creceber, valor, "
            "tipo_movimento, id_usuario, observacao, data, id_creceber_acerto) values (:emp, :conta, :cpagar, :creceber, "
            ":valor, :tipo, :usu, :obs, :data, :acerto) returning id_movimentocc",
            {id_empresa, id_contacorrente, IdOuNulo(id_cpagar), IdOuNulo(id_creceber), valor, tipo, id_usuario,
             observacao, data, IdOuNulo(id_creceber_acerto)});
    const int64_t id = q->FieldByName("id_movimentocc").AsInt64();
    // A balance never written counts as 0. A movement of an account that is not there is never
    // written: its balance could not follow it.
    if (ExecutaSQLParametros("update contacorrente set saldo = coalesce(saldo, 0) + :delta "
                             "where id_contacorrente=:conta and id_empresa=:emp",
                             {tipo == "E" ? valor : -valor, id_contacorrente, id_empresa}) != 1)
        throw EDatabaseError("A conta corrente " + std::to_string(id_contacorrente) + " não foi encontrada.");
    t.Commit();
    return id;
}

namespace {

// Takes the cleared card credits (credito_cartao) of a sale's closings, or of one of them, back
// out of their bank accounts. The accounts of every card credit of the sale are locked first, as
// the ledger's clearing locks its account before it marks anything: a clearing that runs at the
// same time either ends before (its credits are taken back here) or starts after and finds the
// closing no longer active.
void EstornaCartoes(int id_empresa, int id_venda, int id_encerravenda) {
    // A closing id of 0 switches the last filter off and takes in all closings of the sale. Both
    // statements below share this text and the same three values.
    const std::string condicao = " c.id_empresa = :emp and c.ven_001 = :venda and (:enc = 0 or c.enc_001 = :enc) ";
    const VariantArray valores = {id_empresa, id_venda, id_encerravenda};
    TQuery q;
    // Locking in id order keeps two runs that touch the same accounts from each waiting for the
    // other.
    AbreSQL(q,
            "select cc.id_contacorrente from contacorrente cc where cc.id_empresa = :emp and cc.id_contacorrente in"
            " (select c.id_contacorrente from credito_cartao c where" + condicao + ") order by cc.id_contacorrente"
            " for update",
            valores);
    if (q.IsEmpty()) return;
    // Credits are summed per account first, because an UPDATE joined to several rows applies just
    // one of them: 50.00 and 30.00 on one account must lower it by 80.00 in a single change.
    ExecutaSQLParametros(
        "update contacorrente cc set saldo = cc.saldo - x.valor from (select c.id_contacorrente,"
        " sum(c.valor_liquido) as valor from credito_cartao c where" + condicao + " and c.compensado = 0"
        " group by c.id_contacorrente) x where cc.id_empresa = :emp and cc.id_contacorrente = x.id_contacorrente",
        valores);
}

}  // namespace

void EstornaCartaoContaCorrente(int id_venda) {
    TTransacao t;
    EstornaCartoes(ProjetoAtual().iEmp, id_venda, 0);
    t.Commit();
}

// `id_encerravenda` must be above 0 here: 0 would widen the reversal to the whole sale.
void EstornaCartaoEncerramento(int id_venda, int id_encerravenda) {
    TTransacao t;
    EstornaCartoes(ProjetoAtual().iEmp, id_venda, id_encerravenda);
    t.Commit();
}

}  // namespace vantre
