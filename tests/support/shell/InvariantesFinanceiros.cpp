/*
 * Runs a fixed list of SQL checks over the money tables and turns what they find into test
 * failures. Each query selects just the rows that disagree with its rule, so an empty result means
 * the rule holds; the rows of a broken rule are joined into one text, and each text becomes one
 * failure. Opening balances pass from the marking function to the bank balance rule through a
 * temporary table, which belongs to one database session, so marking and checking must use the
 * same connection. Both take an account's entries from the same SQL fragment, so they count the
 * same kinds of rows.
 */
#include "InvariantesFinanceiros.h"

#include <gtest/gtest.h>

#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre::test {

namespace {

// The opening balances of MarcaAberturaContasCorrentes live in a temporary table of the session.
const char* const kAbertura =
    "create temp table if not exists invariantes_abertura_cc (id_empresa integer, id_contacorrente integer,"
    " abertura numeric(15,2), primary key (id_empresa, id_contacorrente))";

// What has entered each bank account's balance (credits less debits), by account: its bank
// movements, its postings once cleared (0) and its transfer postings (2 and 3), and the card
// credits cleared into it that still stand (of an active closing; a cancelled sale's are taken
// back). A deleted posting is pending by rule, so it never counts.
const char* const kEntradasConta =
    "entradas as ("
    " select id_empresa, id_contacorrente, case when upper(tipo_movimento) = 'E' then valor else -valor end as v"
    "  from movimentocontacorrente"
    " union all select id_empresa, id_contacorrente, case when tipo = '0' then valor else -valor end"
    "  from tipo_movimento where id_situacao = 4 and compensado in (0, 2, 3)"
    " union all select id_empresa, id_contacorrente, valor_liquido from credito_cartao"
    "  where compensado = 0 and situacao_encerramento = 1),"
    " soma as (select id_empresa, id_contacorrente, sum(v) as soma from entradas group by 1, 2)";

// Each payable's cash and bank movements, entries less exits.
const char* const kMovimentosPagar =
    "with mov as (select id_empresa, id_cpagar, case when upper(tipo_movimento) = 'E' then valor else -valor end as v"
    "  from caixaitem where id_cpagar is not null"
    " union all select id_empresa, id_cpagar, case when upper(tipo_movimento) = 'E' then valor else -valor end"
    "  from movimentocontacorrente where id_cpagar is not null),"
    " liquido as (select id_empresa, id_cpagar, sum(v) as liquido from mov group by 1, 2) ";

}  // namespace

// Most comparisons start from the table holding the stored total and left join the recomputed sum,
// with coalesce turning a missing sum into 0: a customer with a balance of 30 and no movements is
// reported as 30 against 0. "acerto" has no such table to start from, so it takes the union of
// settlements found in the money, the partial payments or the prepaid credit, and one present on a
// single side still shows up. There, 100 received for 80 of partial payments and 20 of credit
// balances, since 100 = 80 + 20.
const std::vector<InvarianteFinanceiro>& InvariantesFinanceiros() {
    // Filled once, on the first call. In "situacao" the order of the cases decides: a receivable
    // of 100 with 100 paid must be 7, with 40 paid 13, with 0 paid 13 if an active partial payment
    // exists and otherwise 4; because the full-value test comes first, a value of 0 with 0 paid
    // expects 7. In "cpagar_movimentos" a payable paid with 50 must net -50, and once reversed by
    // an entry of 50 it must net 0 and no longer be 7. The fragment kMovimentosPagar brings its
    // own "with", while kEntradasConta needs one written before it.
    static const std::vector<InvarianteFinanceiro> regras = {
        {"saldo_atual",
         "the credit-sale balance of each customer equals the sum of its \"C\" movements (E adds, S subtracts)",
         "select 'cliente ' || c.emp_001 || '/' || c.cli_001 || ': saldo_atual ' || coalesce(c.saldo_atual, 0) ||"
         " ', movimentos ' || coalesce(m.soma, 0) as problema"
         " from clientes c left join (select id_empresa, id_cliente, sum(case when tipo_movimento = 'E' then valor"
         "  else -valor end) as soma from movimentocontacliente where tipo = 'C' group by 1, 2) m"
         "  on m.id_empresa = c.emp_001 and m.id_cliente = c.cli_001"
         " where coalesce(c.saldo_atual, 0) <> coalesce(m.soma, 0) order by c.emp_001, c.cli_001"},
        {"em_haver",
         "the prepaid credit of each customer equals the sum of its \"H\" movements",
         "select 'cliente ' || c.emp_001 || '/' || c.cli_001 || ': em_haver ' || coalesce(c.em_haver, 0) ||"
         " ', movimentos ' || coalesce(m.soma, 0) as problema"
         " from clientes c left join (select id_empresa, id_cliente, sum(case when tipo_movimento = 'E' then valor"
         "  else -valor end) as soma from movimentocontacliente where tipo = 'H' group by 1, 2) m"
         "  on m.id_empresa = c.emp_001 and m.id_cliente = c.cli_001"
         " where coalesce(c.em_haver, 0) <> coalesce(m.soma, 0) order by c.emp_001, c.cli_001"},
        {"valor_pago",
         "the amount paid of each receivable not cancelled equals the principal of its active partial payments",
         "select 'receber ' || r.id_creceber || ': valor_pago ' || r.valor_pago || ', parcelas ' ||"
         " coalesce(p.soma, 0) as problema"
         " from creceber r left join (select id_creceber, sum(valor_pago) as soma from creceber_parcela"
         "  where id_situacao = 4 group by 1) p on p.id_creceber = r.id_creceber"
         " where r.id_situacao <> 2 and r.valor_pago <> coalesce(p.soma, 0) order by r.id_creceber"},
        {"situacao",
         "a receivable not cancelled is open (4) with no receipt standing, partly received (13) with less than its"
         " value paid and a receipt standing (one may have paid only interest), received (7) with its value paid",
         "select 'receber ' || r.id_creceber || ': situação ' || r.id_situacao || ', valor ' || r.valor || ', pago ' ||"
         " r.valor_pago as problema from creceber r"
         " where r.id_situacao <> 2 and r.id_situacao <> case when r.valor_pago >= r.valor then 7"
         "  when r.valor_pago > 0 or exists (select 1 from creceber_parcela p where p.id_creceber = r.id_creceber"
         "   and p.id_situacao = 4) then 13 else 4 end order by r.id_creceber"},
        {"acerto",
         "the money each settlement brought in (its cash and bank movements, entries less exits) equals its"
         " active partial payments plus the change it left as prepaid credit",
         "with dinheiro as ("
         "  select id_empresa, id_creceber_acerto as acerto,"
         "   sum(case when upper(tipo_movimento) = 'E' then valor else -valor end) as valor"
         "   from caixaitem where id_creceber_acerto is not null group by 1, 2"
         "  union all select id_empresa, id_creceber_acerto,"
         "   sum(case when upper(tipo_movimento) = 'E' then valor else -valor end)"
         "   from movimentocontacorrente where id_creceber_acerto is not null group by 1, 2),"
         " entrou as (select id_empresa, acerto, sum(valor) as valor from dinheiro group by 1, 2),"
         " pago as (select id_empresa, id_creceber_acerto as acerto, sum(valor) as valor from creceber_parcela"
         "  where id_creceber_acerto is not null and id_situacao = 4 group by 1, 2),"
         " haver as (select id_empresa, id_creceber_acerto as acerto,"
         "  sum(case when tipo_movimento = 'E' then valor else -valor end) as valor from movimentocontacliente"
         "  where tipo = 'H' and id_creceber_acerto is not null group by 1, 2),"
         " acertos as (select id_empresa, acerto from entrou union select id_empresa, acerto from pago"
         "  union select id_empresa, acerto from haver)"
         " select 'acerto ' || a.acerto || ': entrou ' || coalesce(e.valor, 0) || ', parcelas ' ||"
         "  coalesce(p.valor, 0) || ', haver ' || coalesce(h.valor, 0) as problema"
         " from acertos a left join entrou e using (id_empresa, acerto) left join pago p using (id_empresa, acerto)"
         " left join haver h using (id_empresa, acerto)"
         " where coalesce(e.valor, 0) <> coalesce(p.valor, 0) + coalesce(h.valor, 0) order by a.acerto"},
        {"saldo_contacorrente",
         "the balance of each bank account equals its opening balance plus its movements (E adds, any other kind"
         " subtracts), its cleared postings and transfers ('0' adds, '1' subtracts) and its cleared card credits of"
         " active closings",
         std::string("with ") + kEntradasConta +
             " select 'conta corrente ' || c.id_empresa || '/' || c.id_contacorrente || ': saldo ' || c.saldo ||"
             " ', abertura ' || coalesce(a.abertura, 0) || ', entradas ' || coalesce(s.soma, 0) as problema"
             " from contacorrente c left join soma s using (id_empresa, id_contacorrente)"
             " left join invariantes_abertura_cc a using (id_empresa, id_contacorrente)"
             " where c.saldo <> coalesce(a.abertura, 0) + coalesce(s.soma, 0) order by 1"},
        {"cpagar_vinculo",
         "a paid payable names exactly one movement, a cash exit or a bank exit of its own paid value that"
         " names it back; an open or cancelled one names none and has paid nothing",
         "select 'pagar ' || p.id_cpagar || ': situação ' || p.id_situacao || ', pago ' || p.valor_pago ||"
         " ', caixa ' || coalesce(p.id_caixa || '/' || p.itemcaixaitem, '-') || ' ' ||"
         " coalesce(ci.tipo_movimento || ' ' || ci.valor, '-') || ', banco ' || coalesce(p.id_movimentocc::text, '-') ||"
         " ' ' || coalesce(mc.tipo_movimento || ' ' || mc.valor, '-') as problema"
         " from cpagar p"
         " left join caixaitem ci on ci.id_empresa = p.id_empresa and ci.id_caixa = p.id_caixa"
         "  and ci.item = p.itemcaixaitem"
         " left join movimentocontacorrente mc on mc.id_movimentocc = p.id_movimentocc and mc.id_empresa = p.id_empresa"
         " where case when p.id_situacao = 7 then not ("
         "  (p.id_movimentocc is null and ci.item is not null and upper(ci.tipo_movimento) = 'S'"
         "   and ci.valor = p.valor_pago and ci.id_cpagar = p.id_cpagar)"
         "  or (p.id_caixa is null and mc.id_movimentocc is not null and upper(mc.tipo_movimento) = 'S'"
         "   and mc.valor = p.valor_pago and mc.id_cpagar = p.id_cpagar))"
         "  else p.id_caixa is not null or p.itemcaixaitem is not null or p.id_movimentocc is not null"
         "   or p.valor_pago <> 0 end"
         " order by p.id_cpagar"},
        {"cpagar_movimentos",
         "the movements of each payable (entries less exits) are its paid value taken out while it is paid and"
         " nothing otherwise: every reversed payment has its opposite movement",
         std::string(kMovimentosPagar) +
             "select 'pagar ' || p.id_cpagar || ': situação ' || p.id_situacao || ', pago ' || p.valor_pago ||"
             " ', movimentos ' || coalesce(l.liquido, 0) as problema"
             " from cpagar p left join liquido l using (id_empresa, id_cpagar)"
             " where coalesce(l.liquido, 0) <> case when p.id_situacao = 7 then -p.valor_pago else 0 end"
             " union all select 'movimentos da conta a pagar ' || l.id_cpagar || ', que não existe' from liquido l"
             " where not exists (select 1 from cpagar p where p.id_cpagar = l.id_cpagar and p.id_empresa = l.id_empresa)"},
    };
    // The list lives until the program ends, so the reference stays valid and callers copy
    // nothing.
    return regras;
}

// Solves the balance rule for the opening value: an account with a balance of 500 of which 150
// came in through counted entries gets an opening of 350, and the rule then expects 350 plus
// whatever the entries add up to later. Whatever the balance is at this moment is taken as right,
// so call it after seeding the accounts and before the steps under test. An account created
// afterwards has no row here and counts as opening at 0.
void MarcaAberturaContasCorrentes(TConexao& conexao) {
    // The table has to exist before the truncate below; "if not exists" lets a second call in the
    // same session pass.
    conexao.Executa(kAbertura);
    // Emptying first lets a later call replace the earlier openings, which the primary key would
    // otherwise refuse. The "with" sits after the insert's target because the shared fragment
    // starts directly at its first named subquery.
    conexao.Executa(std::string("truncate invariantes_abertura_cc;"
                                "insert into invariantes_abertura_cc with ") +
                    kEntradasConta +
                    " select c.id_empresa, c.id_contacorrente, c.saldo - coalesce(s.soma, 0) from contacorrente c"
                    " left join soma s using (id_empresa, id_contacorrente)");
}

// Goes through every rule even after one has failed, so a single call shows all the damage a
// scenario did.
std::vector<std::string> VerificaInvariantesFinanceiros(TConexao& conexao) {
    // The bank balance query joins this table even when no test has marked openings; without it
    // that query would fail instead of reading each opening as 0.
    conexao.Executa(kAbertura);
    std::vector<std::string> quebradas;
    for (const InvarianteFinanceiro& r : InvariantesFinanceiros()) {
        // Each rule gets a query object of its own, so no result set carries over to the next
        // rule.
        TQuery q(conexao);
        AbreSQL(q, r.sql);
        // No row means no disagreement, and the rule adds nothing to the list.
        if (q.IsEmpty()) continue;
        // The rule's name and wording come first, then one indented line per offending row, so a
        // balance of 30 against movements of 20 shows both numbers under the rule they break.
        std::string texto = r.nome + ": " + r.descricao;
        for (q.First(); !q.Eof(); q.Next()) texto += "\n  " + q.FieldByName("problema").AsString();
        // One entry per rule, not per row: three customers with wrong balances under the same rule
        // give one text with three lines.
        quebradas.push_back(texto);
    }
    return quebradas;
}

// ADD_FAILURE does not stop the test, so the remaining broken rules are still reported and the
// caller's code carries on. The failure's location is the line below, not the caller's; a test
// that checks several times can tell the calls apart with SCOPED_TRACE.
void ConfereInvariantesFinanceiros(TConexao& conexao) {
    for (const std::string& quebrada : VerificaInvariantesFinanceiros(conexao)) ADD_FAILURE() << quebrada;
}

}  // namespace vantre::test
