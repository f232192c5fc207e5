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

const std::vector<InvarianteFinanceiro>& InvariantesFinanceiros() {
    static const std::vector<InvarianteFinanceiro> regras = {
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
    return regras;
}

void MarcaAberturaContasCorrentes(TConexao& conexao) {
    conexao.Executa(kAbertura);
    conexao.Executa(std::string("truncate invariantes_abertura_cc;"
                                "insert into invariantes_abertura_cc with ") +
                    kEntradasConta +
                    " select c.id_empresa, c.id_contacorrente, c.saldo - coalesce(s.soma, 0) from contacorrente c"
                    " left join soma s using (id_empresa, id_contacorrente)");
}

std::vector<std::string> VerificaInvariantesFinanceiros(TConexao& conexao) {
    conexao.Executa(kAbertura);
    std::vector<std::string> quebradas;
    for (const InvarianteFinanceiro& r : InvariantesFinanceiros()) {
        TQuery q(conexao);
        AbreSQL(q, r.sql);
        if (q.IsEmpty()) continue;
        std::string texto = r.nome + ": " + r.descricao;
        for (q.First(); !q.Eof(); q.Next()) texto += "\n  " + q.FieldByName("problema").AsString();
        quebradas.push_back(texto);
    }
    return quebradas;
}

void ConfereInvariantesFinanceiros(TConexao& conexao) {
    for (const std::string& quebrada : VerificaInvariantesFinanceiros(conexao)) ADD_FAILURE() << quebrada;
}

}  // namespace vantre::test
