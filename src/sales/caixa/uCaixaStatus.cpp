/*
 * Reads the totals of cash shifts and presents them as a list, tagged tickets, a PDF and report
 * previews, and reopens a closed shift. SqlResumo builds one query used both for a period and for
 * a single shift, and AbreResumo opens it with planner settings suited to each. The text builders
 * read the data set's current row, so the caller must have it positioned on a shift. The screen
 * keeps one open query, qrCaixa, whose current record is the selected shift: SelecionaCaixa moves
 * it, and showing, printing, the reports and reopening take the shift from it. Changing a date or
 * reopening a shift reads the list again.
 */
#include "sales/caixa/uCaixaStatus.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "sales/caixa/CaixaContaCorrente.h"
#include "sales/caixa/RelatoriosCaixa.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ServicosCaixa.h"
#include "shell/printing/TextoTicket.h"
#include "shell/printing/uVisualizaRelatorioTexto.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"

#include <algorithm>
#include <tuple>

namespace vantre {

namespace {

// The summary of each shift, read as sets: the shift's movements once summed by type and
// classification (grouped first, so each total looks at a few groups, not at every movement), and
// once per sale; its sales and its closings each in one scan, joined by hash to the movements. A
// scan reads the key range of the shift's numbers: the sales and closings of a shift are numbered
// close together, whichever workstations share the company, and then the range from the lowest to
// the highest, taken with the movement totals, is at most four numbers per movement. When it is
// wider (a sale of another day returned, a table opened before the shift), the range is the one
// that holds the bulk of the numbers and the few far from it are taken by key, so an old number
// never stretches the range over the company's history. "offset 0" keeps the ranges worked out
// once per shift, before the scans that take them. Per sale of the shift ("t"): the
// money it took in through a valid closing (not cancelled, its payment line still there), and
// whether it took in any; with the sale's columns ("tv") it is summed once per kind and state of
// sale, so each total looks at a few groups; the lines' discounts come with the sale, which keeps
// their sum (db/schema, the cash register's file). The balance is the movement groups' in less out, as
// fn_saldo_caixa sums it, so the movements are not read again for it. The movements and closings
// have covering indexes made for the summary.
const char* const kResumoMovimentos = R"SQL(
 cross join lateral (
  select
   coalesce(sum(g.valor) filter (where g.tipo_movimento='E' and g.classificacao='S'), 0) as total_suprimento,
   coalesce(sum(g.valor) filter (where g.tipo_movimento='S' and g.classificacao='R'), 0) as total_retirada,
   coalesce(sum(g.valor) filter (where g.tipo_movimento='E' and g.classificacao='C'), 0) as total_outros_creditos,
   coalesce(sum(g.valor) filter (where g.tipo_movimento='S' and g.classificacao='D'), 0) as total_outros_debitos,
   coalesce(sum(g.valor) filter (where g.tipo_movimento='S' and g.classificacao='E'), 0) as total_estorno,
   coalesce(sum(pg.sinal * g.valor) filter (where f.sfi_codigo=1 and not f.b_fiado), 0) as pag_dinheiro,
   coalesce(sum(pg.sinal * g.valor) filter (where f.sfi_codigo=2 and not f.b_fiado), 0) as total_pagamento_cheque,
   coalesce(sum(pg.sinal * g.valor) filter (where f.sfi_codigo=3 and not f.b_fiado), 0) as total_pagamento_credito,
   coalesce(sum(pg.sinal * g.valor) filter (where f.sfi_codigo=4 and not f.b_fiado), 0) as total_pagamento_debito,
   coalesce(sum(pg.sinal * g.valor) filter (where coalesce(f.sfi_codigo, 0) not in (1, 2, 3, 4) and not f.b_fiado), 0)
     as total_pagamento_outra,
   coalesce(sum(pg.sinal * g.valor) filter (where coalesce(f.sfi_codigo, 0) not in (1, 2, 3, 4) and f.b_fiado), 0)
     as total_pagamento_fiado,
   coalesce(sum(case when g.tipo_movimento='E' then g.valor else -g.valor end), 0)::numeric(15,2) as saldo,
   min(g.vmin) as vmin, max(g.vmax) as vmax, sum(g.nv) as nv, min(g.emin) as emin, max(g.emax) as emax, sum(g.ne) as ne
  from (select ci.tipo_movimento, ci.classificacao, ci.antecipado, ci.id_formapgto, sum(ci.valor) as valor,
               min(ci.id_venda) as vmin, max(ci.id_venda) as vmax, count(ci.id_venda) as nv,
               min(ci.id_encerravenda) as emin, max(ci.id_encerravenda) as emax, count(ci.id_encerravenda) as ne
          from caixaitem ci where ci.id_empresa=c.id_empresa and ci.id_caixa=c.id_caixa
         group by ci.tipo_movimento, ci.classificacao, ci.antecipado, ci.id_formapgto) g
  left join formapgto f on f.for_001=g.id_formapgto and f.emp_001=c.id_empresa
  cross join lateral (select case
     when g.tipo_movimento='E' and g.classificacao='V' then 1
     when g.tipo_movimento='S' and g.classificacao='E' and not g.antecipado then -1
     else 0 end as sinal) pg
 ) m
 cross join lateral (
  select
   case when m.vmax - m.vmin >= 4 * m.nv then
     (select array_agg(distinct ci.id_venda order by ci.id_venda) from caixaitem ci
       where ci.id_empresa=c.id_empresa and ci.id_caixa=c.id_caixa and ci.id_venda is not null) end as vendas,
   case when m.emax - m.emin >= 4 * m.ne then
     (select array_agg(distinct ci.id_encerravenda order by ci.id_encerravenda) from caixaitem ci
       where ci.id_empresa=c.id_empresa and ci.id_caixa=c.id_caixa and ci.id_encerravenda is not null) end as encs
  offset 0
 ) k
 cross join lateral (
  select j.*, array(select n from unnest(k.vendas) n where n < j.vlo or n > j.vhi) as vendas_fora,
         array(select n from unnest(k.encs) n where n < j.elo or n > j.ehi) as encs_fora
  from (select coalesce(k.vendas[ceil(0.02 * cardinality(k.vendas))], m.vmin) as vlo,
               coalesce(k.vendas[ceil(0.98 * cardinality(k.vendas))], m.vmax) as vhi,
               coalesce(k.encs[ceil(0.02 * cardinality(k.encs))], m.emin) as elo,
               coalesce(k.encs[ceil(0.98 * cardinality(k.encs))], m.emax) as ehi
         offset 0) j
  offset 0
 ) fx
 cross join lateral (
  with tv as (
   select t.valor, t.recebida, v.*
   from (
    select ci.id_venda,
     sum(ci.valor) filter (where ci.tipo_movimento='E' and ci.classificacao='V' and ei.enc_001 is not null) as valor,
     bool_or(ci.tipo_movimento='E' and ci.classificacao='V') as recebida
    from caixaitem ci
    left join (select ei.enc_001, ei.ite_001
                 from (select ei.enc_001, ei.ite_001 from encerravendaitem ei
                        where ei.emp_001=c.id_empresa and ei.enc_001 between fx.elo and fx.ehi offset 0) ei
                 join (select e.enc_001 from encerravenda e
                        where e.emp_001=c.id_empresa and e.sit_001=1 and e.enc_001 between fx.elo and fx.ehi offset 0) e
                   on e.enc_001=ei.enc_001
               union all
               select ei.enc_001, ei.ite_001
                 from (select ei.enc_001, ei.ite_001 from encerravendaitem ei
                        where ei.emp_001=c.id_empresa and ei.enc_001 = any(fx.encs_fora) offset 0) ei
                 join (select e.enc_001 from encerravenda e
                        where e.emp_001=c.id_empresa and e.sit_001=1 and e.enc_001 = any(fx.encs_fora) offset 0) e
                   on e.enc_001=ei.enc_001) ei
           on ei.enc_001=ci.id_encerravenda and ei.ite_001=ci.item_encerravenda
    where ci.id_empresa=c.id_empresa and ci.id_caixa=c.id_caixa and ci.id_venda is not null
    group by ci.id_venda
   ) t
   join (select v.ven_001, v.ven_024, v.sit_001, v.ven_007, v.ven_008, v.nro_pessoas, v.nro_couvert_f, v.nro_couvert_m,
                v.valor_couvert_f, v.valor_couvert_m, v.caixinha_entregador,
                v.desconto_itens
           from venda v where v.emp_001=c.id_empresa and v.ven_001 between fx.vlo and fx.vhi
         union all
         select v.ven_001, v.ven_024, v.sit_001, v.ven_007, v.ven_008, v.nro_pessoas, v.nro_couvert_f, v.nro_couvert_m,
                v.valor_couvert_f, v.valor_couvert_m, v.caixinha_entregador,
                v.desconto_itens
           from venda v where v.emp_001=c.id_empresa and v.ven_001 = any(fx.vendas_fora)) v
     on v.ven_001=t.id_venda
  )
  select
   coalesce(sum(g.valor) filter (where g.ven_024='M'), 0) as total_mesa,
   coalesce(sum(g.valor) filter (where g.ven_024='D'), 0) as total_delivery,
   coalesce(sum(g.valor) filter (where g.ven_024='B'), 0) as total_balcao,
   coalesce(sum(g.valor) filter (where g.ven_024='C'), 0) as total_comanda,
   coalesce(sum(g.valor) filter (where g.ven_024='P'), 0) as total_pdv,
   coalesce(sum(g.recebidas) filter (where g.ven_024='M'), 0)::bigint as qtde_vendas_mesa,
   coalesce(sum(g.recebidas) filter (where g.ven_024='D'), 0)::bigint as qtde_vendas_delivery,
   coalesce(sum(g.recebidas) filter (where g.ven_024='B'), 0)::bigint as qtde_vendas_balcao,
   coalesce(sum(g.recebidas) filter (where g.ven_024='C'), 0)::bigint as qtde_vendas_comanda,
   coalesce(sum(g.recebidas) filter (where g.ven_024='P'), 0)::bigint as qtde_vendas_pdv,
   coalesce(sum(g.desconto_venda) filter (where g.sit_001=1), 0) as total_desconto_venda,
   coalesce(sum(g.desconto_itens) filter (where g.sit_001=1), 0)
     as total_desconto_item,
   coalesce(sum(g.nro_pessoas) filter (where g.sit_001=1), 0)::bigint as nro_pessoas,
   coalesce(sum(g.nro_couvert_f) filter (where g.sit_001=1), 0)::bigint as nro_couvert_f,
   coalesce(sum(g.nro_couvert_m) filter (where g.sit_001=1), 0)::bigint as nro_couvert_m,
   coalesce(sum(g.ven_008) filter (where g.sit_001=1) - coalesce(sum(g.couvert_f) filter (where g.sit_001=1), 0)
              - coalesce(sum(g.couvert_m) filter (where g.sit_001=1), 0), 0) as acrescimo_venda,
   case when count(*) filter (where g.sit_001=1) > 0
        then coalesce(sum(g.couvert_f) filter (where g.sit_001=1), 0)
             + coalesce(sum(g.couvert_m) filter (where g.sit_001=1), 0)
        else 0 end as valor_couvert,
   coalesce(sum(g.caixinha_entregador) filter (where g.sit_001=1), 0) as caixinha_entregador
  from (select tv.ven_024, tv.sit_001, sum(tv.valor) as valor, count(*) filter (where tv.recebida) as recebidas,
               sum(tv.ven_007) as desconto_venda, sum(tv.nro_pessoas) as nro_pessoas,
               sum(tv.nro_couvert_f) as nro_couvert_f, sum(tv.nro_couvert_m) as nro_couvert_m,
               sum(tv.ven_008) as ven_008, sum(tv.valor_couvert_f) as couvert_f, sum(tv.valor_couvert_m) as couvert_m,
               sum(tv.caixinha_entregador) as caixinha_entregador, sum(tv.desconto_itens) as desconto_itens
          from tv group by tv.ven_024, tv.sit_001) g
 ) s
)SQL";

// The filter is joined in as text, so it must use the alias c and named parameters. The text has
// to end with its "order by": FiltraCaixaData appends a descending order and a limit straight
// after it. A new column read by the tickets must be added to the inner select here as well as to
// the lateral that computes it.
std::string SqlResumo(const std::string& filtro) {
    // The outer select exists because these three columns are built from names made in the inner
    // one. With cash sales of 80, a cash refund of 30 not marked antecipado and an opening value
    // of 100, pag_dinheiro is 50 and total_pagamento_dinheiro 150. Supplies and withdrawals carry
    // sign 0 there, so they change the balance but not the payment totals. The difference is
    // balance less counted: 500 against 480 gives 20, which the tickets show with the sign turned.
    return " select x.*, x.pag_dinheiro + x.valor_inicial as total_pagamento_dinheiro,"
           " x.total_desconto_item + x.total_desconto_venda as total_descontos,"
           " x.saldo - x.total_informado as diferenca from ("
           " select c.id_empresa, c.id_caixa, c.data_abertura, c.data_fechamento, c.hora_abertura, c.hora_fechamento,"
           " c.valor_inicial, coalesce(c.valor_informado_dinheiro, 0) as valor_informado_dinheiro,"
           " coalesce(c.valor_informado_cartao, 0) as valor_informado_cartao,"
           " coalesce(c.valor_informado_cheque, 0) as valor_informado_cheque,"
           " coalesce(c.valor_informado_outros, 0) as valor_informado_outros, c.terminal, c.id_situacao,"
           " coalesce(c.valor_informado_dinheiro, 0) + coalesce(c.valor_informado_cartao, 0)"
           " + coalesce(c.valor_informado_cheque, 0) + coalesce(c.valor_informado_outros, 0) as total_informado,"
           " m.total_suprimento, m.total_retirada, m.total_outros_creditos, m.total_outros_debitos, m.total_estorno,"
           " s.total_mesa, s.total_delivery, s.total_balcao, s.total_comanda, s.total_pdv, s.qtde_vendas_mesa,"
           " s.qtde_vendas_delivery, s.qtde_vendas_balcao, s.qtde_vendas_comanda, s.qtde_vendas_pdv,"
           " m.pag_dinheiro, m.total_pagamento_cheque, m.total_pagamento_credito, m.total_pagamento_debito,"
           " m.total_pagamento_outra, m.total_pagamento_fiado,"
           " s.total_desconto_venda, s.total_desconto_item, s.nro_pessoas, s.nro_couvert_f, s.nro_couvert_m,"
           " s.acrescimo_venda, s.valor_couvert, s.caixinha_entregador,"
           " m.saldo,"
           " ua.usu_002 as nome_usuario, uf.usu_002 as nome_usuario_fechamento,"
           " cast(fn_situacoes(c.id_situacao) as varchar(100)) as desc_status,"
           " cast(c.observacao as varchar(200)) as observacao"
           " from caixa c join usuarios ua on ua.usu_001=c.id_usuario"
           " left join usuarios uf on uf.usu_001=c.id_usuario_fechamento" +
           std::string(kResumoMovimentos) + " where " + filtro + ") x order by x.data_abertura";
}

// Opens a summary with the planner settings it is read with: no cache of the key ranges, which
// differ from shift to shift; no join that looks rows up one by one (the estimates of a generic
// plan, made for any shift, may make one look cheap: a shift's movements probing a list of its
// payment lines, row by row); and a prepared summary keeps its one plan, which is the same for any
// shift, instead of being planned again at every reading. A list of shifts is mostly history that
// the server's autovacuum has marked all visible, read from the summary's covering indexes alone,
// each shift's sales grouped by hash rather than sorted first; one shift is most often the one
// being closed or just closed, whose pages are not marked yet: it is read by bitmap, every page
// once, never a visit to the table per index entry.
bool AbreResumo(TQuery& q, const std::string& sql, const VariantArray& parametros, bool um_caixa) {
    // These settings take the server away from its usual choices for this query alone. The generic
    // plan setting matters only to a prepared statement, so it depends on the Preparada flag that
    // the callers set on the query.
    std::vector<std::pair<std::string, std::string>> ajustes = {
        {"jit", "off"}, {"enable_memoize", "off"}, {"enable_nestloop", "off"}, {"plan_cache_mode", "force_generic_plan"}};
    // The two cases are alternatives: a single shift turns plain index scans off, and a list of
    // shifts turns sorting off.
    if (um_caixa) ajustes.emplace_back("enable_indexscan", "off");
    else ajustes.emplace_back("enable_sort", "off");
    return AbreSQLComAjustes(q, sql, parametros, ajustes);
}

}  // namespace

// For lists, with the text of SqlResumoCaixa or that text with something added after its order. It
// leaves Preparada as the caller set it, unlike AbreResumoCaixa.
bool AbreSQLResumoCaixa(TQuery& q, const std::string& sql, const VariantArray& parametros) {
    return AbreResumo(q, sql, parametros, false);
}

// Parameters are passed by position: first date, last date, company. Both dates are compared with
// the opening of the shift, so a shift closed in the period but opened before it is not listed.
std::string SqlResumoCaixa() {
    return SqlResumo("c.data_abertura >= :data1 and c.data_abertura <= :data2 and c.id_empresa = :id_empresa");
}

bool AbreResumoCaixa(TQuery& q, int id_caixa, int id_empresa) {
    // Prepared once per connection (the summary is read again for every shift shown or printed),
    // the caller's query left as it came.
    struct Devolve {
        // A reference, so the destructor changes the caller's own query and not a copy.
        TQuery& q;
        bool preparada;
        // Runs on every way out, including an exception while the query opens. The old flag is
        // captured before the line below changes it.
        ~Devolve() { q.Preparada = preparada; }
    } devolve{q, q.Preparada};
    q.Preparada = true;
    // The values follow the order of the placeholders in the filter: shift, then company.
    return AbreResumo(q, SqlResumo("c.id_caixa = :id_caixa and c.id_empresa = :id_empresa"), {id_caixa, id_empresa},
                      true);
}

// Takes the letters of venda.ven_024, the same five the summary totals by kind. Anything else, an
// empty text included, becomes "Outro" instead of being dropped.
std::string TextoTipoVenda(const std::string& k) {
    if (k == "M") return "Mesa";
    if (k == "B") return "Balcão";
    if (k == "C") return "Comanda";
    if (k == "D") return "Delivery";
    if (k == "P") return "PDV";
    return "Outro";
}

// Sums what came in through sales, one row per payment form and kind of sale. The inner joins
// leave out movements without a sale or a form, such as a supply, and sales in state 2 are
// excluded. Only type 'E' is read, so refunds are not taken off these totals.
std::vector<TotalFormaPagamento> TotaisFormaPagamento(int id_caixa, int id_empresa) {
    auto q = CriaQuery();
    AbreSQL(*q,
            " select sum(ci.valor) as total_forma, f.for_002 as desc_forma, ci.tipo_movimento, v.ven_024"
            " from caixaitem ci join venda v on v.ven_001=ci.id_venda and v.emp_001=ci.id_empresa"
            " join formapgto f on f.for_001=ci.id_formapgto and f.emp_001=ci.id_empresa"
            " where ci.id_caixa=:id_caixa and ci.id_empresa=:emp and ci.tipo_movimento='E' and v.sit_001<>2"
            " group by f.for_002, ci.tipo_movimento, v.ven_024",
            {id_caixa, id_empresa});
    std::vector<TotalFormaPagamento> linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas.push_back({q->FieldByName("desc_forma").AsString(), q->FieldByName("tipo_movimento").AsString(),
                          TextoTipoVenda(q->FieldByName("ven_024").AsString()),
                          q->FieldByName("total_forma").AsFloat()});
    // Ordered by type, form and kind text (the kind's text, not its letter).
    std::sort(linhas.begin(), linhas.end(), [](const TotalFormaPagamento& a, const TotalFormaPagamento& b) {
        // The type is 'E' in all the rows, so in practice the form leads the order and the rows of
        // one form are adjacent; TextoDetalhadoCaixa relies on that to add them up.
        return std::tie(a.tipo_movimento, a.desc_forma, a.tipo_venda) <
               std::tie(b.tipo_movimento, b.desc_forma, b.tipo_venda);
    });
    return linhas;
}

// Reads the current row only, without moving it and without queries of its own. W is the ticket's
// width in columns. The text keeps printer tags; the screen and the PDF pass it through
// TextoPlanoTicket, while printing sends it as it is.
std::string TextoResumidoCaixa(const TDataSet& r, int W) {
    auto valor = [&](const char* campo) { return r.FieldByName(campo).AsFloat(); };
    std::string texto;
    auto linha = [&](const std::string& rotulo, const std::string& v) {
        // Characters are counted, not bytes, so accented labels still line up. "VENDAS BALCÃO" has
        // 13 characters but 14 bytes: with W at 48 the value gets 35 columns and the line is
        // exactly 48 wide.
        const int largura = W - int(Utf8Length(rotulo));
        texto += rotulo + AlinhaTexto(v, "D", largura, " ") + "\r\n";
    };
    auto dinheiro = [&](const std::string& rotulo, double v) { linha(rotulo, Format("R$ %.2f", {v})); };
    auto regra = [&] { texto += "</linha_simples>\r\n"; };
    // Whether the shift is closed is judged by the closing date, not by the status. The closing
    // hour follows the same test, so an open shift shows both blank.
    const bool fechado = !r.FieldByName("data_fechamento").IsNull();
    texto += "</zera>" + AlinhaTexto(" INFORMACÕES CAIXA ", "C", W, "*") + "\r\n";
    regra();
    linha("STATUS", r.FieldByName("desc_status").AsString());
    linha("DATA DE ABERTURA", FormatDateTime("dd/mm/yyyy", r.FieldByName("data_abertura").AsDateTime()));
    linha("DATA DE FECHAMENTO",
          fechado ? FormatDateTime("dd/mm/yyyy", r.FieldByName("data_fechamento").AsDateTime()) : "");
    linha("HORA DE ABERTURA", FormatDateTime("hh:nn", r.FieldByName("hora_abertura").AsDateTime()));
    linha("HORA DE FECHAMENTO",
          fechado ? FormatDateTime("hh:nn", r.FieldByName("hora_fechamento").AsDateTime()) : "");
    dinheiro("CAIXA INICIAL", valor("valor_inicial"));
    regra();
    dinheiro("VENDAS MESA", valor("total_mesa"));
    dinheiro("VENDAS DELIVERY", valor("total_delivery"));
    dinheiro("VENDAS BALCÃO", valor("total_balcao"));
    dinheiro("VENDAS COMANDA", valor("total_comanda"));
    dinheiro("VENDAS PDV", valor("total_pdv"));
    regra();
    // The summary takes the couvert out of the sales' additions, so the two lines do not overlap:
    // additions of 30 with a couvert of 12 show 18 here and 12 under couvert.
    dinheiro("TX. SERVIÇO / ENTREGA", valor("acrescimo_venda"));
    dinheiro("CAIXINHA ENTREGADOR", valor("caixinha_entregador"));
    dinheiro("COUVERT ARTÍSTICO", valor("valor_couvert"));
    // Discounts on the items and on the sale as a whole, added together by the outer select.
    dinheiro("DESCONTOS", valor("total_descontos"));
    regra();
    // Includes the opening value of the shift, unlike the other payment forms, which hold sales
    // less refunds alone.
    dinheiro("DINHEIRO", valor("total_pagamento_dinheiro"));
    dinheiro("CARTAO DÉBITO", valor("total_pagamento_debito"));
    dinheiro("CARTÃO CRÉDITO", valor("total_pagamento_credito"));
    dinheiro("CHEQUE", valor("total_pagamento_cheque"));
    dinheiro("CREDIÁRIO", valor("total_pagamento_fiado"));
    dinheiro("OUTRA FORMA", valor("total_pagamento_outra"));
    regra();
    dinheiro("SUPRIMENTO", valor("total_suprimento"));
    dinheiro("RETIRADA", valor("total_retirada"));
    regra();
    dinheiro("OUTROS DÉBITOS", valor("total_outros_debitos"));
    dinheiro("OUTROS CRÉDITOS", valor("total_outros_creditos"));
    dinheiro("ESTORNO DE VENDAS", valor("total_estorno"));
    regra();
    dinheiro("SALDO ATUAL", valor("saldo"));
    dinheiro("SALDO INFORMADO", valor("total_informado"));
    // Turned round so that a shortage reads as negative: a balance of 500 with 480 counted shows
    // -20.00. Zero is handled apart because negating it would give a negative zero, which prints
    // as "-0.00".
    dinheiro("DIFERENÇA", valor("diferenca") == 0 ? 0.0 : -valor("diferenca"));
    regra();
    linha("QTD. VENDAS MESA", r.FieldByName("qtde_vendas_mesa").AsString());
    linha("QTD. VENDAS DELIVERY", r.FieldByName("qtde_vendas_delivery").AsString());
    linha("QTD. VENDAS BALCÃO", r.FieldByName("qtde_vendas_balcao").AsString());
    linha("QTD. VENDAS COMANDA", r.FieldByName("qtde_vendas_comanda").AsString());
    linha("QTD. VENDAS PDV", r.FieldByName("qtde_vendas_pdv").AsString());
    regra();
    linha("USUÁRIO", r.FieldByName("nome_usuario").AsString());
    linha("USUÁRIO FECH.", r.FieldByName("nome_usuario_fechamento").AsString());
    linha("TERMINAL", r.FieldByName("terminal").AsString());
    regra();
    texto += r.FieldByName("observacao").AsString() + "\r\n";
    texto += "</linha_simples></corte_total>";
    return texto;
}

// Lays out the long ticket in 42 columns from the current summary row plus queries of its own for
// products, waiter change, payment forms, movements, cancellations and conference. The row must be
// valid, since the shift and company used by those queries come from it. Lines are gathered in l
// in printing order and joined at the end, so moving a block moves it on paper.
std::string TextoDetalhadoCaixa(const TDataSet& r) {
    const int id_caixa = r.FieldByName("id_caixa").AsInteger(), emp = r.FieldByName("id_empresa").AsInteger();
    auto valor = [&](const char* campo) { return r.FieldByName(campo).AsFloat(); };
    auto dois = [](double v) { return Format("%.2f", {v}); };
    auto rs = [](double v) { return Format("R$ %.2f", {v}); };
    const std::string regra(42, '-');
    std::vector<std::string> l;
    auto dinheiro = [&](const std::string& rotulo, double v) {
        // 29 columns of label and 13 of value fill the 42 of the ticket. The fixed labels in the
        // groups below are already padded to 29.
        l.push_back(AlinhaTexto(rotulo, "E", 29, " ") + AlinhaTexto(rs(v), "D", 13, " "));
    };
    const bool fechado = !r.FieldByName("data_fechamento").IsNull();
    auto data = [&](const char* campo) {
        // A null date becomes blank text, which the padding then turns into empty columns, so the
        // rest of the line keeps its place.
        return r.FieldByName(campo).IsNull() ? std::string() : FormatDateTime("dd/mm/yyyy", r.FieldByName(campo).AsDateTime());
    };
    auto hora = [&](const char* campo) {
        return r.FieldByName(campo).IsNull() ? std::string() : FormatDateTime("hh:nn", r.FieldByName(campo).AsDateTime());
    };
    // 1. Head.
    l.push_back("</zera>************INFORMACOES CAIXA ************\r\nRESPONSAVEL CAIXA:" +
                AlinhaTexto(r.FieldByName("nome_usuario").AsString(), "E", 22, " "));
    l.push_back("DATA ABERTURA:    " + AlinhaTexto(data("data_abertura"), "E", 12, " ") + "HRS:" +
                AlinhaTexto(hora("hora_abertura"), "E", 6, " "));
    l.push_back("DATA FECHAMENTO:  " + AlinhaTexto(fechado ? data("data_fechamento") : "", "E", 12, " ") + "HRS:" +
                AlinhaTexto(fechado ? hora("hora_fechamento") : "", "E", 5, " "));
    l.push_back(regra);
    // The products report's rows (closed sales' active lines per product).
    const RelatorioCaixa& produtos = RelatoriosCaixa().at(3);
    auto linhas = AbreDataSetRelatorio(ConexaoPadrao(), produtos.sql, {std::to_string(id_caixa), std::to_string(emp)});
    struct Produto {
        std::string nome, categoria;
        double qtde, valor;
    };
    std::vector<Produto> itens;
    double P = 0;
    // Fields are read as text and converted where a number is needed; text that does not convert
    // counts as 0.
    auto campo = [&](const char* nome) {
        std::string t;
        linhas->FieldText(nome, t);
        return t;
    };
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        itens.push_back({campo("mat_003"), campo("categoria"), StrToFloatDef(campo("qtde_total_item"), 0),
                         StrToFloatDef(campo("valor_total_item"), 0)});
        // P, the total of the products, is also the base of the percentages in block 7 and the
        // total of block 8.
        P += itens.back().valor;
    }
    double T = 0;
    // The shift's sales are picked with "in", not a join to the movements, so a sale paid in
    // several movements has its change counted once. Only sales in state 1 enter. T stays 0 when
    // there is none.
    BuscaValorFloat(T,
                    "select coalesce(sum(t.valor), 0) from trocogarcom t join venda v on v.ven_001=t.id_venda and"
                    " v.emp_001=t.id_empresa and v.sit_001=1 where t.id_empresa=:emp and v.ven_001 in (select"
                    " ci.id_venda from caixaitem ci where ci.id_empresa=:emp2 and ci.id_caixa=:caixa)",
                    {emp, emp, id_caixa}, "", false);
    // 2. In, out and result.
    const double F = P + valor("acrescimo_venda") + valor("total_suprimento") + valor("valor_couvert") +
                     valor("total_outros_creditos") - valor("total_desconto_venda") - valor("total_retirada") -
                     valor("total_outros_debitos");
    const double totalCaixa = valor("valor_inicial") + F;
    // Each entry is followed by its own rule, so a group of three takes seven lines with its
    // title.
    auto grupo = [&](const char* titulo, std::initializer_list<std::pair<const char*, double>> itensGrupo) {
        l.push_back(titulo);
        for (auto [rotulo, v] : itensGrupo) {
            dinheiro(rotulo, v);
            l.push_back(regra);
        }
    };
    grupo("ENTRADAS(+)", {{"Produtos:                    ", P},
                          {"Servicos:                    ", valor("acrescimo_venda")},
                          {"Caixinha Entregador:         ", valor("caixinha_entregador")},
                          {"Couvert:                     ", valor("valor_couvert")},
                          {"Entradas:                    ", valor("total_suprimento")},
                          {"Pagamentos Conta:            ", valor("total_outros_creditos")},
                          {"Abertura:                    ", valor("valor_inicial")}});
    grupo("SAIDAS(-)", {{"Descontos:                   ", valor("total_desconto_venda")},
                        {"Saidas:                      ", valor("total_retirada")},
                        {"Outros Débitos:              ", valor("total_outros_debitos")},
                        {"Deixado Conta:               ", T}});
    grupo("Resultado(=)", {{"Faturamento Liquido:         ", F}, {"Total Caixa:                 ", totalCaixa}});
    // 3. Financial position: the payment-form totals, consecutive rows of one form added up.
    l.push_back("-----------POSICAO FINANCEIRA-------------");
    l.push_back("DESCRICAO                  VALOR     PERC.");
    l.push_back(regra);
    l.push_back("Valor Abertura:    " + AlinhaTexto(rs(valor("valor_inicial")), "D", 13, " "));
    l.push_back("");
    l.push_back("VENDA LIQUIDA");
    std::vector<std::pair<std::string, double>> formas;
    for (const TotalFormaPagamento& t : TotaisFormaPagamento(id_caixa, emp)) {
        // The rows come split by kind of sale, so one form may appear several times in a row: cash
        // of 60 at the counter and 40 at the tables becomes one line of 100. Only the last entry
        // is compared, which is enough because the rows are sorted by form.
        if (!formas.empty() && formas.back().first == t.desc_forma) formas.back().second += t.total_forma;
        else formas.emplace_back(t.desc_forma, t.total_forma);
    }
    double geral = 0;
    // The grand total has to be complete before the lines are written, since each one shows its
    // share of it: 60 out of 80 prints 75.00%. With a total of zero the share is 0 instead of a
    // division by zero.
    for (auto& f : formas) geral += f.second;
    for (auto& [nome, v] : formas)
        l.push_back(AlinhaTexto(nome, "E", 20, " ") + AlinhaTexto(dois(v), "D", 12, " ") +
                    AlinhaTexto(dois(geral > 0 ? v * 100 / geral : 0) + "%", "D", 10, " "));
    l.push_back("                    ------------");
    l.push_back("TOTAL VENDA LIQUIDA: " + AlinhaTexto(rs(geral), "D", 11, " "));
    l.push_back(regra);
    // 4 and 5. Supplies and withdrawals with their notes.
    auto movimentos = [&](const char* titulo, const char* colunas, const char* filtro, const char* rotuloTotal) {
        auto q = CriaQuery();
        AbreSQL(*q, std::string("select valor, coalesce(observacao, '') as observacao from caixaitem where"
                                " id_caixa=:caixa and id_empresa=:emp and ") + filtro + " order by item",
                {id_caixa, emp});
        if (q->RecordCount() == 0) return;
        l.push_back(titulo);
        l.push_back(colunas);
        l.push_back(regra);
        double total = 0;
        const std::string abertura = FormatDateTime("dd/mm/yyyy", r.FieldByName("data_abertura").AsDateTime()) + " " +
                                     FormatDateTime("hh:mm", r.FieldByName("hora_abertura").AsDateTime());
        for (q->First(); !q->Eof(); q->Next()) {
            const double v = q->FieldByName("valor").AsFloat();
            // The total adds the values as read, while each line shows its own rounded to two
            // places.
            total += v;
            l.push_back(AlinhaTexto(abertura, "E", 27, " ") + AlinhaTexto(dois(v), "D", 13, " "));
            l.push_back("MOTIVO: " + AlinhaTexto(q->FieldByName("observacao").AsString(), "E", 28, " "));
            l.push_back(regra);
        }
        l.push_back(rotuloTotal + AlinhaTexto(rs(total), "E", 10, " "));
    };
    // Type and classification are both tested, so sales (V) and refunds (E) stay out of these two
    // blocks and only movements made by hand are listed, in the order of their item numbers.
    movimentos("-----------ENTRADA DE CAIXA---------------", "DATA/HORA           MOTIVO           VALOR",
               "tipo_movimento='E' and classificacao in ('S', 'C')", "TOTAL ENTRADAS:  ");
    movimentos("------------------SAIDA DE CAIXA----------", "DATA/HORA        MOTIVO              VALOR",
               "tipo_movimento='S' and classificacao in ('R', 'D')", "TOTAL SAIDAS:    ");
    // 6. Sales by kind.
    l.push_back("---------INFORMACOES ATENDIMENTOS---------");
    l.push_back("TIPO ATEND.      QTDE.  MEDIA        TOTAL");
    l.push_back(regra);
    int qtdeTotal = 0;
    double vendasTotal = 0;
    // Gives 0 for a kind without sales, so no line divides by zero.
    auto media = [](double total, int qtde) { return qtde > 0 ? total / qtde : 0.0; };
    // The suffix builds two column names: "mesa" reads qtde_vendas_mesa and total_mesa. A new kind
    // of sale therefore needs both columns in the summary as well as an entry here, with its label
    // padded to 13 columns like the others.
    for (auto [rotulo, sufixo] : {std::pair{"MESA         ", "mesa"}, {"DELIVERY     ", "delivery"},
                                  {"BALCAO       ", "balcao"}, {"COMANDA      ", "comanda"}, {"PDV          ", "pdv"}}) {
        const int qtde = r.FieldByName(std::string("qtde_vendas_") + sufixo).AsInteger();
        const double total = valor((std::string("total_") + sufixo).c_str());
        qtdeTotal += qtde;
        vendasTotal += total;
        l.push_back(rotulo + AlinhaTexto(std::to_string(qtde), "D", 7, " ") +
                    AlinhaTexto(dois(media(total, qtde)), "D", 9, " ") + AlinhaTexto(dois(total), "D", 13, " "));
    }
    l.push_back(regra);
    // The overall average is total over total, not the mean of the averages above. Ten table sales
    // worth 500 and two deliveries worth 40 average 50 and 20 by kind, and 540 / 12 = 45.00 here.
    l.push_back("TOTAL:         " + AlinhaTexto(std::to_string(qtdeTotal), "D", 5, " ") +
                AlinhaTexto(dois(media(vendasTotal, qtdeTotal)), "D", 9, " ") + AlinhaTexto(dois(vendasTotal), "D", 13, " "));
    l.push_back(regra);
    l.push_back("TAXA DE SERVICO/ENTREGA:" + AlinhaTexto(rs(valor("acrescimo_venda")), "D", 13, " "));
    l.push_back("CAIXINHA ENTREGADOR:    " + AlinhaTexto(rs(valor("caixinha_entregador")), "D", 13, " "));
    l.push_back("COUVERT:               " + AlinhaTexto(rs(valor("valor_couvert")), "D", 13, " "));
    l.push_back(regra);
    // 7. Products by value.
    l.push_back("---- PRODUTOS VENDIDOS POR FATURAMENTO ---");
    l.push_back("PROD/SERV.            QTDE. VL.TOTAL PERC.");
    l.push_back(regra);
    // A copy is sorted because block 8 needs the rows in the report's own order, by category.
    std::vector<Produto> porValor = itens;
    // Highest value first; the stable sort leaves products of equal value in the order the report
    // gave them.
    std::stable_sort(porValor.begin(), porValor.end(), [](const Produto& a, const Produto& b) { return a.valor > b.valor; });
    for (const Produto& p : porValor)
        l.push_back(AlinhaTexto(p.nome, "E", 19, " ") + AlinhaTexto(dois(p.qtde), "D", 8, " ") +
                    AlinhaTexto(dois(p.valor), "D", 9, " ") + AlinhaTexto(dois(P > 0 ? p.valor * 100 / P : 100), "D", 6, " "));
    // 8. By category (the rows come ordered by category).
    l.push_back("");
    l.push_back("-----------VENDAS POR CATEGORIA-----------");
    l.push_back("PRODUTO                QTE.    VALOR TOTAL");
    l.push_back(regra);
    double qtdeProdutos = 0;
    std::vector<Produto> categorias;
    for (const Produto& p : itens) {
        qtdeProdutos += p.qtde;
        // Only the last group is compared, so this works as long as the rows of a category come
        // together; a category that came back after another one would get a second line.
        if (!categorias.empty() && categorias.back().categoria == p.categoria) {
            categorias.back().qtde += p.qtde;
            categorias.back().valor += p.valor;
        } else {
            // The category fills the name too, since the structure is the one used for products;
            // the lines below read only the category.
            categorias.push_back({p.categoria, p.categoria, p.qtde, p.valor});
        }
    }
    // Quantities take one decimal here and two in block 7. The total below repeats P, which these
    // groups add up to because they come from the same rows.
    for (const Produto& c : categorias)
        l.push_back(AlinhaTexto(c.categoria, "E", 19, " ") + AlinhaTexto(Format("%.1f", {c.qtde}), "D", 7, " ") +
                    AlinhaTexto(dois(c.valor), "D", 16, " "));
    l.push_back("                   ------- ---------------");
    l.push_back("TOTAL PRODUTOS:    " + AlinhaTexto(Format("%.1f", {qtdeProdutos}), "D", 7, " ") +
                AlinhaTexto(dois(P), "D", 16, " "));
    // 9. Audit: the cancelled-products report's rows. They carry one user (the opener) and one
    // time (the sale's opening), which fill both columns of each pair.
    auto cancelados = AbreDataSetRelatorio(ConexaoPadrao(), RelatoriosCaixa().at(kRelatorioCancelamentos).sql,
                                           {std::to_string(id_caixa), std::to_string(emp)});
    // The counterpart of campo for this data set: it reads the field as text from the current row.
    auto cancelado = [&](const char* nome) {
        std::string t;
        cancelados->FieldText(nome, t);
        return t;
    };
    // The audit block, its headings included, is printed only when something was cancelled.
    if (cancelados->RowCount() > 0) {
        l.push_back(regra);
        l.push_back("               AUDITORIA                  ");
        l.push_back(regra);
        l.push_back("");
        l.push_back("-----------EXCLUSAO DE PRODUTOS-----------");
        l.push_back("ORIGEM     FUNC.             AUTORIZ.     ");
        l.push_back("DATA/HORA PED.             DATA/HORA EXCL.");
        l.push_back("PRODUTO            QTDE.             VALOR");
        l.push_back("MOTIVO                                    ");
        l.push_back(regra);
        for (cancelados->First(); !cancelados->Eof(); cancelados->Next()) {
            const std::string usuario = cancelado("usuario"), pedido = cancelado("pedido");
            l.push_back(AlinhaTexto(cancelado("origem"), "E", 11, " ") + AlinhaTexto(usuario, "E", 18, " ") +
                        AlinhaTexto(usuario, "E", 13, " "));
            l.push_back(AlinhaTexto(pedido, "E", 21, " ") + AlinhaTexto(pedido, "E", 21, " "));
            l.push_back(AlinhaTexto(cancelado("mat_003"), "E", 18, " ") +
                        AlinhaTexto(Format("%.1f", {StrToFloatDef(cancelado("qtde"), 0)}), "D", 6, " ") +
                        AlinhaTexto(dois(StrToFloatDef(cancelado("valor"), 0)), "D", 18, " "));
            l.push_back("MOTIVO: " + AlinhaTexto(cancelado("motivo"), "E", 27, " "));
            l.push_back(regra);
        }
    }
    // 10. Conference values: the system's against the counted cash.
    l.push_back("---------VALORES DE CONFERENCIA-----------");
    l.push_back("FORMA PAG.    VL SIST.  VL. INFO  DIFEREN.");
    l.push_back(regra);
    auto q = CriaQuery();
    // For each form, what came in through sales less what went out, sales in state 2 excluded. The
    // opening value is added as a row named 'DINHEIRO', so that line appears even in a shift
    // without cash sales and merges with a form of exactly that name. The shift and company are
    // passed twice because each half of the union has its own parameters.
    AbreSQL(*q,
            "select forma, sum(valor) as valor from (select f.for_002 as forma, case when ci.tipo_movimento='E' then"
            " ci.valor else -ci.valor end as valor from caixaitem ci join venda v on v.ven_001=ci.id_venda and"
            " v.emp_001=ci.id_empresa and v.sit_001<>2 join formapgto f on f.for_001=ci.id_formapgto and"
            " f.emp_001=ci.id_empresa where ci.id_caixa=:caixa and ci.id_empresa=:emp"
            " union all select 'DINHEIRO', valor_inicial from caixa where id_caixa=:caixa2 and id_empresa=:emp2) x"
            " group by forma order by forma",
            {id_caixa, emp, id_caixa, emp});
    double sist = 0, info = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::string forma = q->FieldByName("forma").AsString();
        const double s = q->FieldByName("valor").AsFloat();
        // Only cash is compared with a counted value; each other form repeats the system's figure,
        // so its difference is zero. Cash of 350 with 340 counted prints -10.00, and a card total
        // of 200 prints 200.00 twice and 0.00. The match is on the exact name, so a cash form
        // called anything else is treated like the rest.
        const double i = forma == "DINHEIRO" ? valor("valor_informado_dinheiro") : s;
        sist += s;
        info += i;
        l.push_back(AlinhaTexto(forma, "E", 13, " ") + AlinhaTexto(dois(s), "D", 9, " ") +
                    AlinhaTexto(dois(i), "D", 10, " ") + AlinhaTexto(dois(i - s), "D", 10, " "));
    }
    l.push_back("             --------- --------- ---------");
    // The totals follow from the lines above: with the cash and card of that example, 550.00 in
    // the system, 540.00 counted and -10.00 of difference.
    l.push_back("TOTAL GERAL  " + AlinhaTexto(dois(sist), "D", 9, " ") + AlinhaTexto(dois(info), "D", 10, " ") +
                AlinhaTexto(dois(info - sist), "D", 10, " "));
    l.push_back(regra);
    // 11. Balance, counted and difference.
    const double d = valor("diferenca");
    l.push_back("<n>SALDO DO CAIXA</n>:   <e>" + AlinhaTexto(rs(totalCaixa), "E", 13, " ") + "</e>");
    l.push_back(regra);
    l.push_back("<n>SALDO INFORMADO:  </n><e>" + AlinhaTexto(rs(valor("total_informado")), "E", 13, " ") + "</e>");
    l.push_back(regra);
    // The sign is turned as in the short ticket, with zero kept apart so it does not print as
    // "-0.00".
    l.push_back("<n>DIFERENCA:        </n><e>" + AlinhaTexto(rs(d == 0 ? 0.0 : -d), "E", 13, " ") + "</e>");
    l.push_back(regra);
    l.push_back("</corte_total>");
    std::string texto;
    // The separator depends on the position, not on the text so far, so blank entries keep their
    // lines and nothing follows the cut tag. The first entry already carries a line break of its
    // own inside it.
    for (size_t i = 0; i < l.size(); ++i) texto += (i ? "\r\n" : "") + l[i];
    return texto;
}

// Writes the short summary as a PDF in the given folder and returns the path, or an empty text
// when the shift's summary could not be opened. The folder comes without a trailing slash. Shift
// 12 gives a name ending in "(cod-12).pdf", after its opening date, so exporting the same shift
// again uses the same path.
std::string ExportaRelatorioCaixaPDF(int id_caixa, int id_empresa, const std::string& pasta) {
    auto q = CriaQuery();
    if (!AbreResumoCaixa(*q, id_caixa, id_empresa)) return {};
    // The same 48 columns the screen shows, whatever width is set for the ticket printer.
    constexpr int kLargura = 48;
    TReport rep;
    rep.Page = TReportPage::A4();
    rep.Page.SetMarginsMM(15, 15, 15, 15);
    const double largura = rep.Page.Width - rep.Page.MarginLeft - rep.Page.MarginRight;
    // The lines of the summary ticket, its printer tags turned into what they stand for on paper.
    const std::string texto = StringReplaceAll(TextoPlanoTicket(TextoResumidoCaixa(*q, kLargura), kLargura), "\r", "");
    // The detail band is printed once per record, and "[linha]" takes the field of that name from
    // the source, so each line of the ticket becomes one 14-unit band and long summaries run over
    // to further pages.
    auto& banda = rep.AddBand(TBandKind::Detail, 14);
    auto& linha = rep.AddText(banda, "[linha]", 0, 0, largura, 14);
    // The columns are lined up with spaces, which only holds in a font whose characters all have
    // the same width.
    linha.Font.Name = "Liberation Mono";
    linha.Font.Size = 9;
    TMemRecordSource linhas({"linha"});
    // The condition includes the end position so that the text after the last line feed also gets
    // a row. For "A\nB" the steps are i = 0 with f = 1, then i = 2 with f moved from npos to 3,
    // and i = 4 ends the loop. Blank lines become blank rows.
    for (size_t i = 0, f; i <= texto.size(); i = f + 1) {
        f = texto.find('\n', i);
        if (f == std::string::npos) f = texto.size();
        linhas.AddRow({texto.substr(i, f - i)});
    }
    // The report holds only a pointer, so the local source has to outlive the Prepare call below.
    rep.Source = &linhas;
    const std::string arquivo =
        pasta + "/Caixa" + FormatDateTime("dd-mm-yyyy", q->FieldByName("data_abertura").AsDateTime()) + "(cod-" +
        std::to_string(id_caixa) + ").pdf";
    SaveReportPDF(TReportEngine().Prepare(rep), arquivo);
    return arquivo;
}

// Reopens a closed shift of the current company after asking the user. Returns true only when this
// call did the reopening; a shift that is not found, one already open or an answer of No returns
// false with nothing changed.
bool ReabreCaixa(int id_caixa) {
    const int emp = ProjetoAtual().iEmp;
    bool aberto = true;
    // This first look only saves the user a pointless question. The condition in the update below
    // is what decides, since the shift may change while the question is on the screen.
    if (!BuscaValorBoolean(aberto, "select data_fechamento is null from caixa where id_caixa=:id and id_empresa=:emp",
                           {id_caixa, emp}, "", false))
        return false;
    if (aberto) {
        MessageBox("O caixa selecionado já está aberto!", "Atenção", DialogIcon::Warning);
        return false;
    }
    if (MessageBox("Deseja realmente reabir este caixa?", "Atenção", DialogIcon::Question, DialogButtons::YesNo,
                   DialogResult::No) != DialogResult::Yes)
        return false;
    // The transaction starts after the answer, so no lock is held while the question waits.
    TTransacao t;
    // Only a shift still closed is reopened: a second reopening (another workstation, a repeated
    // click) takes nothing back twice.
    const int n = ExecutaSQLParametros(
        "update caixa set data_fechamento = null, hora_fechamento = null, id_situacao = 4, "
        "valor_informado_dinheiro = 0.00, valor_informado_cartao = 0.00, valor_informado_cheque = 0.00, "
        "valor_informado_outros = 0.00, valor_total = 0.00, periodo_fechamento = null, id_usuario_fechamento = null "
        "where id_caixa = :id_caixa and id_empresa = :id_empresa and data_fechamento is not null",
        {id_caixa, emp});
    // No row changed means the shift was reopened in the meantime. The transaction is ended before
    // the message for the same reason it was started late.
    if (n == 0) {
        t.Rollback();
        MessageBox("O caixa selecionado já está aberto!", "Atenção", DialogIcon::Warning);
        return false;
    }
    // Done in the same transaction as the update, so the shift is never left open with the
    // closing's bank entries still standing, nor the reverse. The row check above must come first.
    EstornaFechamentoContaCorrente(id_caixa);
    t.Commit();
    MessageBox("Reabertura realizada com sucesso!", "Atenção", DialogIcon::Information);
    // The menu may not exist, hence the test. It is told after the commit, so what it loads
    // already includes the reopening.
    if (TfrmMenu* m = frmMenu()) m->carregaCaixaUsuario();
    return true;
}

// ---- The screen ----

TfrmCaixaStatus::TfrmCaixaStatus(QWidget* sender) : QDialog(sender) {
    // Comes before any widget or query, so the permission is checked before shift data is read.
    VerificaPermissaoAcesso(PermissaoUsuario("b_acesso_caixa"));
    setObjectName("frmCaixaStatus");
    setWindowTitle(QString::fromUtf8("Caixa - Status"));
    auto* v = new QVBoxLayout(this);
    auto* titulo = new QLabel(QString::fromUtf8("RESUMO DE CAIXA"), this);
    v->addWidget(titulo);
    auto* datas = new QHBoxLayout;
    dtpDataInicial = new QDateEdit(this);
    dtpDataInicial->setObjectName("dtpDataInicial");
    dtpDataFinal = new QDateEdit(this);
    dtpDataFinal->setObjectName("dtpDataFinal");
    for (QDateEdit* d : {dtpDataInicial, dtpDataFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd/MM/yyyy");
        datas->addWidget(d);
    }
    v->addLayout(datas);
    grdCaixas = new QTableWidget(0, 2, this);
    grdCaixas->setObjectName("grdCaixas");
    grdCaixas->setHorizontalHeaderLabels({"Abertura", "Fechamento"});
    grdCaixas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCaixas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCaixas->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    v->addWidget(grdCaixas, 1);
    // The summary as the ticket's plain text, in a scrolling area: the screen's buttons stay on a
    // 768-pixel screen however long the summary is.
    auto* areaResumo = new QScrollArea(this);
    areaResumo->setObjectName("areaResumo");
    areaResumo->setWidgetResizable(true);
    lblResumo = new QLabel(areaResumo);
    lblResumo->setObjectName("lblResumo");
    // A fixed-width font, because the summary aligns its values with spaces.
    lblResumo->setFont(QFont("Liberation Mono", 10));
    lblResumo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps the label from treating something in the summary, such as the shift's note,
    // as rich text.
    lblResumo->setTextFormat(Qt::PlainText);
    areaResumo->setWidget(lblResumo);
    v->addWidget(areaResumo, 3);
    auto* botoes = new QHBoxLayout;
    btnImprimirResumido = new QPushButton("Resumido", this);
    btnImprimirResumido->setObjectName("btnImprimirResumido");
    btnReabrirCaixa = new QPushButton("Reabrir Caixa", this);
    btnReabrirCaixa->setObjectName("btnReabrirCaixa");
    btnImprimirDetalhado = new QPushButton("Detalhado", this);
    btnImprimirDetalhado->setObjectName("btnImprimirDetalhado");
    botoes->addWidget(btnImprimirResumido);
    botoes->addWidget(btnImprimirDetalhado);
    botoes->addWidget(btnReabrirCaixa);
    v->addLayout(botoes);
    auto* relatorios = new QGridLayout;
    // Buttons follow the order of the report list, and a button's position is the index later
    // given to AbreRelatorio. The object names count from 1, so report 0 belongs to btnRelatorio1.
    for (const RelatorioCaixa& r : RelatoriosCaixa()) {
        auto* b = new QPushButton(QString::fromStdString(r.botao), this);
        b->setObjectName(QString("btnRelatorio%1").arg(btnRelatorios.size() + 1));
        // The button is added to the vector at the end of the loop body, so until then the
        // vector's size is the index of the report being built.
        if (RelatorioCaixaTemCliente(btnRelatorios.size())) {
            auto* menuCliente = new QMenu(b);
            // Copied for the lambdas, which run much later, when the vector's size is no longer
            // this report's index.
            const size_t i = btnRelatorios.size();
            for (bool nome : {true, false})
                connect(menuCliente->addAction(nome ? "Imprime nome do Cliente" : "Não Imprime nome do Cliente"),
                        &QAction::triggered, this, [this, i, nome] { RunGuarded([this, i, nome] { AbreRelatorio(i, nome); }); });
            b->setMenu(menuCliente);
        }
        // Three buttons per row: index 4 goes to row 1, column 1.
        relatorios->addWidget(b, int(btnRelatorios.size() / 3), int(btnRelatorios.size() % 3));
        btnRelatorios.push_back(b);
    }
    v->addLayout(relatorios);
    resize(820, 700);
    // Enter moves on as Tab does and clicks the button that has the focus.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    new TDAZaEnterTab(this);

    qrCaixa = CriaQuery();
    qrCaixa->Preparada = true;  // read again on every change of the dates
    // The base text stays unchanged; each reading copies it and may add to the copy.
    sqlMantido_ = SqlResumoCaixa();
    const DateParts hoje = DecodeDateTime(Clock::Now());
    const QDate d(hoje.Year, hoje.Month, hoje.Day);
    dtpDataInicial->setDate(d);
    dtpDataFinal->setDate(d);
    // Called once by hand after both dates are set. The date signals are connected further down,
    // so setting the two dates above does not trigger two readings, one of them with an incomplete
    // period.
    FiltraCaixaData();
    sCamImpCaixa = LerTextoExato("CAMIMPCAIXA", ArquivoConfiguracao(), "");
    if (sCamImpCaixa.empty())
        MessageBox("O caminho da impressora do caixa não está definido!", "Atenção", DialogIcon::Warning);

    connect(dtpDataInicial, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { FiltraCaixaData(); }); });
    connect(dtpDataFinal, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { FiltraCaixaData(); }); });
    // The row is -1 when the table loses its current cell, as when it is emptied before being
    // filled again; there is no shift to select then.
    connect(grdCaixas, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) {
        if (linha >= 0) SelecionaCaixa(linha);
    });
    connect(btnImprimirResumido, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            const std::string texto = ImprimeRelatorioResumidoCaixa();
            // An empty text means nothing was selected and the user has already been told.
            if (!texto.empty()) ImprimeTicket("CAIXA", texto);
        });
    });
    connect(btnImprimirDetalhado, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            const std::string texto = ImprimeRelatorioDetalhadoCaixa();
            if (!texto.empty()) ImprimeTicket("CAIXA", texto);
        });
    });
    connect(btnReabrirCaixa, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnReabrirCaixaClick(); }); });
    // Buttons with a menu are left out: their two actions, connected above, open the report with
    // or without the client's name.
    for (size_t i = 0; i < btnRelatorios.size(); ++i)
        if (!btnRelatorios[i]->menu())
            connect(btnRelatorios[i], &QPushButton::clicked, this, [this, i] { RunGuarded([this, i] { AbreRelatorio(i); }); });
}

TfrmCaixaStatus::~TfrmCaixaStatus() = default;

// Reads the period again and rebuilds the grid, the differences and the selection together. Grid
// row, entry in diferencas and record number all share one position, which SelecionaCaixa counts
// on.
void TfrmCaixaStatus::FiltraCaixaData() {
    std::string sql = sqlMantido_;
    // Without the permission only the latest opened shift of the period is listed. The addition
    // completes the "order by x.data_abertura" that ends the base text, so nothing may follow that
    // clause there.
    if (!PermissaoUsuario("b_permite_visualizar_todos_caixas")) sql += " desc limit 1";
    auto data = [](const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); };
    AbreSQLResumoCaixa(*qrCaixa, sql,
                       {data(dtpDataInicial->date()), data(dtpDataFinal->date()) + 1.0, ProjetoAtual().iEmp});
    diferencas.clear();
    grdCaixas->setRowCount(0);
    for (qrCaixa->First(); !qrCaixa->Eof(); qrCaixa->Next()) {
        const double d = qrCaixa->FieldByName("diferenca").AsFloat();
        // Stored as counted less balance, the sign the tickets print, with zero kept from becoming
        // a negative zero.
        diferencas.push_back(d == 0 ? 0.0 : -d);
        const int l = grdCaixas->rowCount();
        grdCaixas->insertRow(l);
        auto data_hora = [&](const char* data, const char* hora) {
            // An open shift has no closing date, so its second column stays blank.
            if (qrCaixa->FieldByName(data).IsNull()) return QString();
            return QString::fromStdString(FormatDateTime("dd/mm/yyyy", qrCaixa->FieldByName(data).AsDateTime()) + " " +
                                          FormatDateTime("hh:nn", qrCaixa->FieldByName(hora).AsDateTime()));
        };
        grdCaixas->setItem(l, 0, new QTableWidgetItem(data_hora("data_abertura", "hora_abertura")));
        grdCaixas->setItem(l, 1, new QTableWidgetItem(data_hora("data_fechamento", "hora_fechamento")));
    }
    // The loop leaves the query past its last record, where CaixaSelecionado answers 0, so a
    // record has to be selected again. The last one is the latest opened, since the list is in
    // order of opening. With no shift in the period the old summary is cleared.
    if (qrCaixa->RecordCount() > 0) SelecionaCaixa(qrCaixa->RecordCount() - 1);
    else lblResumo->clear();
}

// Answers 0 when the list is empty or the query is past its end; the other methods take 0 as "no
// shift selected".
int TfrmCaixaStatus::CaixaSelecionado() const {
    if (qrCaixa->RecordCount() == 0 || qrCaixa->Eof()) return 0;
    return qrCaixa->FieldByName("id_caixa").AsInteger();
}

// The query moves before the grid does, because selecting the row emits currentCellChanged, which
// calls this method again and shows the summary of the query's current record. That inner call
// finds the row already current and goes no further, so there is no endless loop.
void TfrmCaixaStatus::SelecionaCaixa(int linha) {
    qrCaixa->SetRecNo(linha);
    if (grdCaixas->currentRow() != linha) grdCaixas->selectRow(linha);
    MostraResumo();
}

void TfrmCaixaStatus::MostraResumo() {
    if (CaixaSelecionado() == 0) return;
    // The tags are turned into plain text at the same 48 columns the ticket was built with, and
    // the line ends are reduced to the single line feed the label needs.
    lblResumo->setText(QString::fromStdString(
        StringReplaceAll(TextoPlanoTicket(TextoResumidoCaixa(*qrCaixa, 48), 48), "\r\n", "\n")));
}

// Only builds the text; the button's handler sends it to the printer. An empty result means no
// shift was selected and the message was already shown.
std::string TfrmCaixaStatus::ImprimeRelatorioResumidoCaixa() {
    if (CaixaSelecionado() == 0) {
        MessageBox("Não existe caixa selecionado para imprimir!", "Atenção", DialogIcon::Warning);
        return {};
    }
    const std::filesystem::path conf = ProgramFolder::File("CONF/IMP_CAIXA.xml");
    // The width comes from the cash printer's configuration file. A missing file, or a width of
    // zero or less, falls back to 48 columns.
    const int colunas = std::filesystem::exists(conf) ? LerInteiroXML("COLUNAS", conf.string(), 48) : 48;
    return TextoResumidoCaixa(*qrCaixa, colunas > 0 ? colunas : 48);
}

// Shows the report of that position in the list for the selected shift. Returns false, after a
// message, when no shift is selected or the report has no data, and true once the preview has been
// shown.
bool TfrmCaixaStatus::AbreRelatorio(size_t indice, bool nome_cliente) {
    if (CaixaSelecionado() == 0) {
        MessageBox("Não existe caixa selecionado para consultar!", "Atenção", DialogIcon::Warning);
        return false;
    }
    TPreparedReport r;
    if (!PreparaRelatorioCaixa(indice, CaixaSelecionado(), ProjetoAtual().iEmp, r, nome_cliente)) {
        MessageBox("Não existem dados para exibir neste relatório!", "Atenção", DialogIcon::Warning);
        return false;
    }
    // The preview takes over the prepared report and lives on the stack, so it must be shown
    // modally: it is destroyed when this method returns.
    TfrmVisualizaRelatorio preview(std::move(r), this);
    preview.setObjectName("TfrmVisualizaRelatorio");
    ExibeModal(preview, "TfrmVisualizaRelatorio");
    return true;
}

// Works like the short version but runs further queries for the shift, and its width is fixed by
// the layout, so the printer's column setting is not read.
std::string TfrmCaixaStatus::ImprimeRelatorioDetalhadoCaixa() {
    if (CaixaSelecionado() == 0) {
        MessageBox("Não existe caixa selecionado para imprimir!", "Atenção", DialogIcon::Warning);
        return {};
    }
    return TextoDetalhadoCaixa(*qrCaixa);
}

void TfrmCaixaStatus::btnReabrirCaixaClick() {
    const int id = CaixaSelecionado();
    if (id == 0) return;
    // The list is read again only after a real reopening. The selection then goes to the last
    // shift of the list, which may not be the one just reopened.
    if (ReabreCaixa(id)) FiltraCaixaData();
}

}  // namespace vantre
