/*
 * Drives the test database the way several workstations would and then audits what they left
 * there. AbreVendaBalcao and TrocaCaixa do the writing, each through the connection it is given
 * and inside RepeteEmConflito bodies, so nothing is shared in memory and stations meet only in the
 * tables. TrocaCaixa asks CaixaAberto for the shift before closing it and again before opening the
 * next. ViolacoesVendas only reads, turning each row of the query above it into one line of text.
 */
#pragma once
// The counter sales of several workstations at once (the tests' company 1): a sale opened as the
// counter screens open it, the shift closed and the next one opened as the cashier does, and one
// query that finds every broken rule of the sales, shifts, stock and NFC-e numbers afterwards.

#include <string>
#include <vector>

#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"

namespace vantre::test {

// Every broken rule of company 1's sales, shifts, stock and NFC-e numbers, one row each.
inline const char* const kViolacoesVendas = R"(
with fechadas as (select ven_001, ven_009 from venda where emp_001 = 1 and sit_001 = 1),
pagos as (select e.ven_001, sum(i.ite_003) as valor from encerravenda e join encerravendaitem i
            on i.emp_001 = e.emp_001 and i.enc_001 = e.enc_001 where e.emp_001 = 1 group by e.ven_001),
caixa_venda as (select id_venda, sum(case when tipo_movimento = 'E' then valor else -valor end) as valor
                  from caixaitem where id_empresa = 1 and id_venda is not null group by id_venda)
select 'venda fechada sem seu encerramento: ' || f.ven_001 from fechadas f
 where not exists (select 1 from encerravenda e where e.emp_001 = 1 and e.ven_001 = f.ven_001 and e.sit_001 = 1)
union all
select 'venda com mais de um encerramento: ' || ven_001 from encerravenda where emp_001 = 1 group by ven_001
 having count(*) > 1
union all
select 'encerramento de venda que não foi fechada nem cancelada: ' || e.ven_001 from encerravenda e
  join venda v on v.emp_001 = e.emp_001 and v.ven_001 = e.ven_001 where e.emp_001 = 1 and v.sit_001 not in (1, 2)
union all
select 'pagamentos diferentes do total: ' || f.ven_001 from fechadas f left join pagos p on p.ven_001 = f.ven_001
 where round(coalesce(p.valor, 0), 2) <> round(f.ven_009, 2)
union all
select 'total diferente das linhas: ' || f.ven_001 from fechadas f
 where round(f.ven_009, 2) <> (select round(coalesce(sum(i.ite_005), 0), 2) from vendaitem i
                                where i.emp_001 = 1 and i.ven_001 = f.ven_001 and i.sit_001 = 4)
union all
select 'dinheiro no caixa diferente dos pagamentos: ' || f.ven_001 from fechadas f
  left join pagos p on p.ven_001 = f.ven_001 left join caixa_venda c on c.id_venda = f.ven_001
 where round(coalesce(c.valor, 0), 2) <> round(coalesce(p.valor, 0), 2)
union all
select 'dinheiro no caixa de venda não fechada: ' || v.ven_001 from venda v join caixa_venda c on c.id_venda = v.ven_001
 where v.emp_001 = 1 and v.sit_001 not in (1, 2) and round(c.valor, 2) <> 0
union all
select 'caixa fechado com saldo diferente do gravado: ' || c.id_caixa from caixa c
 where c.id_empresa = 1 and c.id_situacao = 1 and round(c.valor_total, 2) <> round(fn_saldo_caixa(c.id_caixa, 1), 2)
union all
select 'linha de venda fechada sem marca ou sem sua baixa: ' || i.ven_001 || '/' || i.ite_001 from fechadas f
  join vendaitem i on i.emp_001 = 1 and i.ven_001 = f.ven_001
 where i.sit_001 = 4 and (i.ite_012 <> 'S' or (i.ite_003 > 0.01 and (select count(*) from movimentoestoque m
        where m.id_empresa = 1 and m.id_venda = i.ven_001 and m.id_vendaitem = i.ite_001 and m.tipo_movimento = 'S') <> 1))
union all
select 'baixa de estoque de venda não fechada: ' || m.id_venda from movimentoestoque m
  join venda v on v.emp_001 = m.id_empresa and v.ven_001 = m.id_venda
 where m.id_empresa = 1 and m.tipo_movimento = 'S' and v.sit_001 not in (1, 2)
union all
select 'estoque de venda cancelada não estornado: ' || m.id_venda || '/' || m.id_vendaitem from movimentoestoque m
  join venda v on v.emp_001 = m.id_empresa and v.ven_001 = m.id_venda
 where m.id_empresa = 1 and v.sit_001 = 2 group by m.id_venda, m.id_vendaitem
having sum(case when m.tipo_movimento = 'S' then m.quantidade else -m.quantidade end) <> 0
union all
select 'número de NFC-e em mais de uma venda: ' || ven_036 || '/' || ven_039 from venda
 where emp_001 = 1 and ven_039 is not null group by ven_036, ven_039 having count(*) > 1
union all
select 'número de NFC-e autorizado de outra venda: ' || n.numero || ' (' || n.id_venda || ', ' || v.ven_001 || ')'
  from nfce_numeracao n join venda v on v.emp_001 = n.id_empresa and v.ven_036 = n.serie and v.ven_039 = n.numero
 where n.id_empresa = 1 and n.situacao = 'autorizado' and n.id_venda <> v.ven_001
)";

// An empty result means no rule was found broken. One fault can give several lines: a closed sale
// 7 with ven_009 of 20.00, payments of 19.00 and 20.00 in the till is reported both as payments
// differing from the total and as till money differing from the payments.
inline std::vector<std::string> ViolacoesVendas(TConexao& conexao = ConexaoPadrao()) {
    std::vector<std::string> v;
    TQuery q(conexao);
    AbreSQL(q, kViolacoesVendas);
    // Read by position, since the query's single column is a concatenation without an alias.
    for (q.First(); !q.Eof(); q.Next()) v.push_back(q.Field(0).AsString());
    return v;
}

// An open counter sale of workstation "CX1" on shift 1, its id taken under the table's lock.
inline int AbreVendaBalcao(TConexao& c) {
    // Declared outside the body so that the number from its last run is the one returned.
    int id = 0;
    RepeteEmConflito(c, [&] {
        // Number and insert belong to the same body: a repeated run takes a fresh number instead
        // of reusing the earlier one.
        id = int(ProximoIdBloqueado(c, "venda", "ven_001", {{"emp_001", 1}}));
        // The id also serves as ven_029. Situation 0 is neither closed (1) nor cancelled (2), so
        // till money or a stock output for this sale counts as a violation until it is closed. The
        // opening shift stays 1 even after TrocaCaixa has opened another.
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_007, ven_008,"
                             " ven_009, dat_001_1, usu_001_1, id_caixa_abertura, terminal_abertura)"
                             " values (:id, 1, :nro, 'B', 0, 0, 0, 0, localtimestamp, 1, 1, 'CX1')",
                             {id, id}, c);
    });
    return id;
}

// The open shift of company 1 (0: none).
inline int CaixaAberto(TConexao& c) {
    int id = 0;
    // The max over no rows is null, which coalesce turns into 0; with several open shifts the
    // highest id wins.
    BuscaValorInteiro(id, "select coalesce(max(id_caixa), 0) from caixa where id_empresa=1 and id_situacao=4", {}, "",
                      false, c);
    return id;
}

// The cashier closes the open shift counting nothing (as the closing screen writes it) and opens
// the next one when none is open. What happened to the closing.
enum class TrocaDeCaixa { Fechou, NadaAFechar, Recusada };
// The result speaks only of the closing, not of whether a shift was opened. NadaAFechar covers
// both no open shift and a GravaFechamentoCaixa that returned false.
inline TrocaDeCaixa TrocaCaixa(TConexao& c) {
    // Read once, outside the body, so a repeated run aims at the same shift and not at one another
    // station has opened meanwhile.
    const int caixa = CaixaAberto(c);
    TrocaDeCaixa r = TrocaDeCaixa::NadaAFechar;
    try {
        RepeteEmConflito(c, [&] {
            if (caixa && GravaFechamentoCaixa(c, 1, caixa, {0, 0, 0, 0}, 2, 1)) r = TrocaDeCaixa::Fechou;
        });
    } catch (const ECaixaComVendasEmEncerramento&) {
        // A refused closing ends here, without trying to open another shift.
        return TrocaDeCaixa::Recusada;
    }
    RepeteEmConflito(c, [&] {
        // Looks again because another station may have opened the next shift: if both saw shift 5
        // and the other already opened 6, this one adds nothing. The return leaves only the
        // lambda, and r is still reported.
        if (CaixaAberto(c)) return;
        // Situation 4 is what CaixaAberto searches for.
        const int id = int(InsereComProximoId(c, "caixa", "id_caixa", {{"id_empresa", 1}},
                                              {{"valor_inicial", 0.0}, {"id_usuario", 1}, {"id_situacao", 4},
                                               {"terminal", std::string("CX1")}}));
        // A new shift has no items yet, so its opening entry can be item 1. It carries no sale,
        // which keeps it out of the query's till money per sale.
        ExecutaSQLParametros("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, hora)"
                             " values (:c, 1, 1, 'E', 0, localtimestamp, localtime)",
                             VariantArray{id}, c);
    });
    return r;
}

}  // namespace vantre::test
