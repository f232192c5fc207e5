/*
 * Turns a report index and a filter into a finished listing of sales, stock or finances.
 * PreparaRelatorioVenda drives it: ConsultaRelatorioVenda builds the SQL and its values, the query
 * is opened, and PreparaListagem joins the rows with the layout from ModeloRelatorioVenda and a
 * few named variables. Query and layout meet only through the column aliases, so renaming one side
 * means renaming the other. Builders other than ListaProdutos start with Inicio, which supplies
 * company and period, and optional conditions are appended before grouping and ordering. Where a
 * layout groups rows, the query's order keeps equal group values together.
 */
#include "finance/RelatoriosVendas.h"

#include <memory>

#include "base/Exception.h"
#include "base/Format.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre {

const char* const kSemDadosPeriodo = "Sem dados no período selecionado!";
const char* const kSemDados = "Sem dados para exibir!";

namespace {

const char* const kDinheiro = "#,##0.00";

// Writes a field with its number mask: the campo "valor" becomes [valor:#,##0.00]. The name has to
// be an alias that the matching query returns.
std::string Valor(const char* campo, const char* mascara = kDinheiro) {
    return std::string("[") + campo + ":" + mascara + "]";
}
std::string Qtde(const char* campo) { return Valor(campo, "#,##0.000"); }
// The summing form of Valor: "qtd" with the mask "0" becomes [Sum(qtd):0]. The layouts use the
// same text for a group's subtotal and for the closing total.
std::string Soma(const char* campo, const char* mascara = kDinheiro) {
    return std::string("[Sum(") + campo + "):" + mascara + "]";
}

// The kind of a sale as the listings print it.
const char* const kTipoVenda =
    " case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda' when 'D' then 'Delivery'"
    " when 'P' then 'PDV' else 'Outro' end ";
// The sale has cash movements (in any shift of the company): each sale counts once however many
// shifts took its money.
const char* const kComMovimentoCaixa =
    " and exists (select 1 from caixaitem ci where ci.id_empresa = v.emp_001 and ci.id_venda = v.ven_001) ";
// A line that was sold: not open, closed, cancelled or deleted.
const char* const kItemVendido = " and vi.sit_001 not in (0, 1, 2, 3) ";
// Sale, line and product are matched on the company as well as on their own numbers, so equal
// numbers in two companies do not mix. The aliases v, vi and m are relied on by the conditions
// that callers append, and the text stops before the where clause.
const char* const kItensProduto =
    " from venda v join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001"
    " join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001 ";

// The period's bound: before the day after the last (exclusive) or up to it (inclusive).
std::string Periodo(const char* coluna, bool inclusivo) {
    // The column v.ven_004 with false gives v.ven_004 >= :ini and v.ven_004 < :fim. The flag
    // changes only the last sign: a row stamped exactly at :fim is left out with < and taken with
    // <=. The column name is pasted into the SQL, so it must be a fixed name from the code, while
    // the dates travel as values.
    return std::string(" and ") + coluna + " >= :ini and " + coluna + (inclusivo ? " <= :fim " : " < :fim ");
}

// An empty type or a category of 0 adds no restriction. The conditions continue an existing where
// clause, so this has to run before a group by is appended. They need the alias v for the sale and
// m for the product; Acrescimos passes false for categoria because its query does not join
// materiais.
void TipoECategoria(ConsultaRelatorio& c, const FiltroRelatorioVendas& f, bool categoria = true) {
    if (!f.tipo_venda.empty()) c.Condicao(" and v.ven_024 = :tipo_venda ", f.tipo_venda);
    if (categoria && f.id_categoria > 0) c.Condicao(" and m.cat_001 = :categoria ", f.id_categoria);
}

// The values carry no names, so their order has to follow the first appearance of :emp, :ini and
// :fim in the text. A query may repeat these names without listing the values again, and values of
// later conditions follow these three.
ConsultaRelatorio Inicio(const std::string& sql, const FiltroRelatorioVendas& f) {
    ConsultaRelatorio c;
    c.sql = sql;
    c.valores = {ProjetoAtual().iEmp, InicioPeriodo(f.inicio), FimPeriodo(f.fim)};
    return c;
}

// The sums of the products' listings, per product.
const char* const kSomasProduto =
    " sum(vi.ite_002) as quantidade, sum(vi.ite_005) as valor, sum(vi.desconto) as desconto,"
    " coalesce(sum(vi.acrescimo), 0) as acrescimo ";

// Adds up the sold lines per product. ven_004 is returned blank because ModeloProdutos groups on
// that field: with the same value in each row, the whole listing becomes one group.
ConsultaRelatorio ProdutosVendidos(const FiltroRelatorioVendas& f) {
    auto c = Inicio(std::string("select m.mat_004 as codigo, m.mat_003 as descricao, '' as ven_004,") + kSomasProduto +
                        kItensProduto + " where v.emp_001 = :emp" + Periodo("v.ven_004", false) +
                        " and v.sit_001 = 1" + kItemVendido + kComMovimentoCaixa,
                    f);
    TipoECategoria(c, f);
    // The largest quantities come first, and the product code settles ties so that the order stays
    // stable between runs.
    c.sql += " group by m.mat_004, m.mat_003 order by quantidade desc, m.mat_004";
    return c;
}

// Gives one row per day and product, so a product sold on three days appears three times. Unlike
// ProdutosVendidos, it does not ask for cash movements, and it leaves out products whose mat_008
// is not above zero.
ConsultaRelatorio ProdutosVendidosData(const FiltroRelatorioVendas& f) {
    auto c = Inicio(std::string("select to_char(v.ven_004::date, 'DD/MM/YYYY') as ven_004, m.mat_004 as codigo,"
                                " coalesce(cat.cat_002, '') as categoria, m.mat_003 as descricao,") +
                        kSomasProduto + kItensProduto +
                        " left join categoria cat on cat.cat_001 = m.cat_001 and cat.emp_001 = m.emp_001"
                        " where v.emp_001 = :emp" + Periodo("v.ven_004", true) + " and v.sit_001 = 1" + kItemVendido +
                        " and m.mat_008 > 0",
                    f);
    TipoECategoria(c, f);
    // Groups and sorts by the date itself and not by its printed text, because as text 01/02/2024
    // would come before 02/01/2024. The day leads the order so that each day's rows stay together
    // for the layout's subtotal.
    c.sql += " group by v.ven_004::date, m.mat_004, cat.cat_002, m.mat_003 order by v.ven_004::date, cat.cat_002,"
             " m.mat_004";
    return c;
}

// Both halves deliver raw lines and the outer select adds them up per product. A product with 2
// units in a cancelled sale and 1 cancelled unit in a standing sale therefore comes out as one row
// with 3.
ConsultaRelatorio ProdutosCancelados(const FiltroRelatorioVendas& f) {
    // The lines of cancelled sales, and the cancelled lines of the sales that took money and stand
    // (so no line counts twice).
    auto c = Inicio(std::string("select codigo, descricao, '' as ven_004, sum(quantidade) as quantidade, sum(valor) as"
                                " valor, sum(desconto) as desconto, sum(acrescimo) as acrescimo from (select m.mat_004 as"
                                " codigo, m.mat_003 as descricao, vi.ite_002 as quantidade, vi.ite_005 as valor,"
                                " vi.desconto, vi.acrescimo") +
                        kItensProduto + " where v.emp_001 = :emp" + Periodo("v.ven_004", false) + " and v.sit_001 = 2",
                    f);
    // Extends the first half only, so it must run before the union is appended. It also registers
    // the values that the second half uses again by name.
    TipoECategoria(c, f);
    c.sql += std::string(" union all select m.mat_004, m.mat_003, vi.ite_002, vi.ite_005, vi.desconto, vi.acrescimo") +
             kItensProduto + " where v.emp_001 = :emp" + Periodo("v.ven_004", false) +
             " and v.sit_001 <> 2 and vi.sit_001 = 2" + kComMovimentoCaixa;
    // The same names are the same parameters: the second part takes the conditions' values again.
    if (!f.tipo_venda.empty()) c.sql += " and v.ven_024 = :tipo_venda ";
    if (f.id_categoria > 0) c.sql += " and m.cat_001 = :categoria ";
    c.sql += ") x group by codigo, descricao order by quantidade desc, codigo";
    return c;
}

// The unit price is part of the grouping, so a product sold at 10 and at 12 gives two rows, each
// with its own quantity and value. The inner join to fornecedor drops products without a matching
// supplier in the same company.
ConsultaRelatorio ProdutosFornecedor(const FiltroRelatorioVendas& f) {
    auto c = Inicio(std::string("select m.mat_004 as codigo, m.mat_003 as descricao, m.mat_012 as custo, fo.nome_fantasia"
                                " as fornecedor, vi.ite_003 as unitario, sum(vi.ite_002) as quantidade, sum(vi.ite_005) as"
                                " valor") +
                        kItensProduto +
                        " join fornecedor fo on fo.id_fornecedor = m.id_fornecedor and fo.id_empresa = m.emp_001"
                        " where v.emp_001 = :emp" + Periodo("v.ven_004", true) +
                        " and v.sit_001 = 1 and vi.sit_001 not in (0, 2, 3) and m.mat_008 > 0",
                    f);
    // This condition is added without a test, so the report needs a chosen supplier. It also means
    // that the rows share one supplier, whose name PreparaRelatorioVenda takes for the heading.
    c.Condicao(" and m.id_fornecedor = :fornecedor", f.id_fornecedor);
    c.sql += " group by m.mat_004, m.mat_003, m.mat_012, fo.nome_fantasia, vi.ite_003 order by m.mat_004, vi.ite_003";
    return c;
}

// Surcharges (4) and cover charges (5): one row per sale that took money, then summed per person,
// kind and the opening day of its first shift.
ConsultaRelatorio Acrescimos(const FiltroRelatorioVendas& f, bool couvert) {
    // The amount of one sale, as SQL. With ven_008 = 25 and cover charges of 10 and 5, the service
    // report takes 25 - 10 - 5 = 10 and the cover report takes 15, so the covers are not counted
    // in both.
    const std::string valor = couvert ? "coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0)"
                                      : "v.ven_008 - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0)";
    auto c = Inicio(
        std::string("select tipo_venda, pessoa, data, count(*) as qtd, sum(total) as total, sum(valor) as valor from"
                    " (select") +
            kTipoVenda + "as tipo_venda, " +
            (couvert ? "''" : "coalesce(ue.usu_002, ug.usu_002, '')") +
            " as pessoa, (select to_char(cx.data_abertura, 'DD/MM/YYYY') from caixaitem ci join caixa cx on"
            " cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa where ci.id_empresa = v.emp_001 and"
            " ci.id_venda = v.ven_001 order by cx.data_abertura, cx.id_caixa limit 1) as data, v.ven_009 as total, " +
            valor +
            " as valor from venda v left join vendaitem vi1 on vi1.emp_001 = v.emp_001 and vi1.ven_001 = v.ven_001 and"
            " vi1.ite_001 = 1 left join usuarios ue on ue.usu_001 = v.id_entregador"
            " left join usuarios ug on ug.usu_001 = vi1.gar_001"
            " where v.emp_001 = :emp" +
            Periodo("v.ven_004", false) + " and v.sit_001 = 1" + kComMovimentoCaixa +
            (couvert ? " and " + valor + " > 0" : std::string(" and v.ven_008 > 0")),
        f);
    TipoECategoria(c, f, false);
    // ModeloAcrescimos groups on pessoa, so the service listing has to sort by it first. The cover
    // listing has the same blank pessoa in each row and forms one group however it is sorted.
    c.sql += couvert ? ") x group by pessoa, tipo_venda, data order by data, tipo_venda"
                     : ") x group by pessoa, tipo_venda, data order by pessoa, data, tipo_venda";
    return c;
}

ConsultaRelatorio DocumentosFiscais(int indice, const FiltroRelatorioVendas& f) {
    // The index decides only whether issued or cancelled documents are listed. The fiscal type
    // comes from f.tipo_fiscal, so one query serves the SAT, NFCe, ECF and MFE reports alike.
    const bool cancelados = indice == rvCFeSATCancelados || indice == rvNFCeCanceladas || indice == rvECFCancelados ||
                            indice == rvMFECancelados;
    auto c = Inicio(
        "select coalesce(v.numero_cupom::text, '') as numero_cupom, v.ven_001, to_char(v.ven_037, 'DD/MM/YYYY"
        " HH24:MI:SS') as emissao, coalesce(c.cli_002, 'CLIENTE COSUMIDOR') as cliente, v.ven_009 as valor, v.ven_024"
        " from venda v left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
        " where v.emp_001 = :emp and v.ven_038 is not null" +
            Periodo("v.ven_037", true),
        f);
    // Both sides are put in upper case, so a type stored as NFCe still matches NFCE. The type is
    // compared as it stands in the filter and therefore has to be filled in beforehand.
    c.Condicao(" and upper(v.tipofiscal) = upper(:tipo_fiscal)", f.tipo_fiscal);
    c.Condicao(" and v.sit_001 = :situacao", cancelados ? 2 : 1);
    // The sale's state has to agree with ven_034: state 1 passes only while ven_034 is blank, and
    // state 2 only when it is filled. As :situacao has already fixed the state, just one of the
    // two branches can match in a given report.
    c.sql += " and ((v.sit_001 = 1 and coalesce(v.ven_034, '') = '') or (v.sit_001 = 2 and coalesce(v.ven_034, '') <> ''))"
             " order by v.ven_037, v.ven_001";
    return c;
}

// The left joins keep a note whose customer, city or CFOP entry is not found; those columns then
// come out as empty text instead of null.
ConsultaRelatorio NotasSaida(int indice, const FiltroRelatorioVendas& f) {
    auto c = Inicio(
        "select n.numero, n.serie, n.cfop, n.valor_total, case n.id_situacao when 2 then 'C' when 11 then 'A' else '-'"
        " end as sit, coalesce(to_char(n.data_saida, 'DD/MM/YYYY'), '') as saida, to_char(n.data_emissao, 'DD/MM/YYYY')"
        " as emissao, coalesce(c.cli_002, '') as cliente, coalesce(cid.cid_002, '') as cidade,"
        " coalesce(cf.cfop_descricao, '') as cfop_descricao"
        " from nota_saida n left join clientes c on c.cli_001 = n.id_cliente and c.emp_001 = n.id_empresa"
        " left join cidades cid on cid.cid_001 = c.cid_001 left join cfop cf on cf.cfop_codigo = n.cfop"
        " where n.id_empresa = :emp" +
            Periodo("n.data_emissao", false),
        f);
    // The index picks state 11 or 2, the same codes that the select prints as A and C, so the sit
    // column shows a single letter throughout one report.
    c.Condicao(" and n.id_situacao = :situacao", indice == rvNFeSaida ? 11 : 2);
    if (f.cod_cliente > 0) c.Condicao(" and n.id_cliente = :cliente", f.cod_cliente);
    // A CFOP of "0" means no choice, just like an empty one. PreparaRelatorioVenda treats it the
    // same way and leaves the CFOP blank in the heading.
    if (!f.cfop.empty() && f.cfop != "0") c.Condicao(" and n.cfop = :cfop", f.cfop);
    c.sql += " order by n.data_emissao, n.numero";
    return c;
}

// Gives one row per advance payment, so a sale paid in three parts appears three times with the
// same valor_venda. That is why the layout totals valor and leaves the sale's value without a sum.
// The mesa column shows the table's name for type M and otherwise COMANDA with the number from
// ven_026.
ConsultaRelatorio PagamentosParciais(int indice, const FiltroRelatorioVendas& f) {
    auto c = Inicio(
        "select v.ven_029 as venda, case when v.ven_024 = 'M' then coalesce(me.mes_002, '') else 'COMANDA ' ||"
        " coalesce(v.ven_026::text, '') end as mesa, v.ven_009 as valor_venda, p.valor, coalesce(u.usu_002, '') as"
        " usuario, to_char(v.ven_004, 'DD/MM/YYYY HH24:MI') as data_venda, to_char(p.data_hora, 'DD/MM/YYYY HH24:MI') as"
        " data_movimento, case p.id_situacao when 4 then 'PAGO' when 2 then 'CANCELADO' end as status,"
        " coalesce(p.observacao, '') as observacao"
        " from venda_pag_antecipado p join venda v on v.ven_001 = p.id_venda and v.emp_001 = p.id_empresa"
        " left join mesa me on me.mes_001 = v.ven_025 and me.emp_001 = v.emp_001"
        " left join usuarios u on u.usu_001 = p.id_usuario"
        " where p.id_empresa = :emp" +
            Periodo("v.ven_004", false) + " and v.sit_001 = 1 and v.ven_024 in ('M', 'C')",
        f);
    // State 4 selects the payments made and 2 the cancelled ones; the select's status column turns
    // the same codes into PAGO and CANCELADO.
    c.Condicao(" and p.id_situacao = :situacao", indice == rvPagamentosParciais ? 4 : 2);
    c.sql += " order by v.ven_029, p.data_hora";
    return c;
}

// Expenses are reduced to one row per payment day and revenue to one row per sale day before the
// two meet, since joining the raw rows would multiply the amounts. The full join keeps a day that
// has only one of them, with 0 for the other.
ConsultaRelatorio ResumoFinanceiro(const FiltroRelatorioVendas& f) {
    // The percentages are shares of the whole period: 50 out of 200 gives 25, and a total of 0
    // gives 0 instead of a division by zero. acumulado is a running sum by day, so balances of
    // 100, -30 and 50 give 100, 70 and 120.
    return Inicio(
        "with pagas as (select data_pagamento::date as dia, sum(valor_pago) as despesa from cpagar where id_empresa = :emp"
        " and id_situacao = 7" +
            Periodo("data_pagamento", false) +
            " group by 1), vendas as (select ven_004::date as dia, sum(ven_009) as receita from venda where emp_001 = :emp"
            " and sit_001 = 1" +
            Periodo("ven_004", false) +
            " group by 1), dias as (select coalesce(v.dia, p.dia) as dia, coalesce(v.receita, 0) as receita,"
            " coalesce(p.despesa, 0) as despesa from vendas v full join pagas p on p.dia = v.dia)"
            " select to_char(dia, 'DD/MM/YYYY') as data, fn_nome_dia_semana(dia) as dia_semana, despesa,"
            " case when sum(despesa) over () = 0 then 0 else despesa * 100 / sum(despesa) over () end as perc_despesa,"
            " receita, case when sum(receita) over () = 0 then 0 else receita * 100 / sum(receita) over () end as"
            " perc_receita, receita - despesa as saldo, sum(receita - despesa) over (order by dia) as acumulado"
            " from dias order by dia",
        f);
}

// Lists products as they stand now. There is no period, so it does not start with Inicio and binds
// only the company and, if chosen, the category.
ConsultaRelatorio ListaProdutos(int indice, const FiltroRelatorioVendas& f) {
    ConsultaRelatorio c;
    // lucro_perc measures profit against cost: a cost of 10 and a price of 15 give (15 / 10 - 1) *
    // 100 = 50. A null or zero cost yields 100, which avoids the division. In the other query
    // valorizacao is quantity times cost, so 4 units at 2.50 give 10.
    if (indice == rvProdutosMargem)
        c.sql = "select m.mat_004 as codigo, m.mat_003 as descricao, coalesce(m.mat_012, 0) as custo, m.mat_008 as venda,"
                " m.mat_018 as margem, case when coalesce(m.mat_012, 0) <> 0 then (m.mat_008 / m.mat_012 - 1) * 100"
                " else 100 end as lucro_perc, m.mat_008 - coalesce(m.mat_012, 0) as lucro from materiais m";
    else
        c.sql = "select m.mat_004 as codigo, m.mat_003 as descricao, coalesce(s.quantidade, 0) as quantidade,"
                " coalesce(m.mat_012, 0) as custo, m.mat_018 as margem, m.mat_008 as venda, coalesce(s.quantidade, 0) *"
                " coalesce(m.mat_012, 0) as valorizacao from materiais m left join setor_estoque_material s on"
                " s.id_material = m.mat_001 and s.id_empresa = m.emp_001";
    // Opens the where clause for whichever text was chosen. The category condition begins with
    // "and", so it can only follow this one.
    c.Condicao(" where m.emp_001 = :emp", ProjetoAtual().iEmp);
    if (f.id_categoria > 0) c.Condicao(" and m.cat_001 = :categoria", f.id_categoria);
    // The stock query returns one row per product and stock sector, so the sector closes its
    // order. The alias s exists only there, which is why the two reports need different order
    // texts.
    c.sql += indice == rvProdutosMargem ? " order by m.mat_003, m.mat_004" : " order by m.mat_003, m.mat_004, s.id_setor";
    return c;
}

// Keeps only cash items with the four listed classifications, which are also the ones the select
// translates. Sorting by tipo_movimento first holds the entries and the exits together, because
// the layout groups and subtotals on movimento, the label made from it.
ConsultaRelatorio SangriaSuprimento(const FiltroRelatorioVendas& f) {
    return Inicio(
        "select ci.valor, coalesce(ci.observacao, '') as observacao, to_char(ci.data, 'DD/MM/YYYY HH24:MI') as data,"
        " case ci.classificacao when 'S' then 'Suprimento' when 'C' then 'Outro Crédito' when 'R' then"
        " 'Retirada/Sangria' when 'D' then 'Outro Débito' end as classificacao, coalesce(u.usu_002, '') as usuario,"
        " fn_situacoes(cx.id_situacao) as status, to_char(cx.data_abertura, 'DD/MM/YYYY HH24:MI') as abertura,"
        " coalesce(to_char(cx.data_fechamento, 'DD/MM/YYYY HH24:MI'), '') as fechamento, ci.tipo_movimento,"
        " case ci.tipo_movimento when 'E' then 'Entrada' when 'S' then 'Saída' end as movimento"
        " from caixaitem ci join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa"
        " left join usuarios u on u.usu_001 = cx.id_usuario"
        " where ci.id_empresa = :emp and ci.classificacao in ('S', 'C', 'R', 'D')" +
            Periodo("ci.data", false) + " order by ci.tipo_movimento, ci.data, ci.id_caixa, ci.item",
        f);
}

// Adds up the cash entries that belong to a sale, per payment form. The cancelled sales are
// excluded with not exists instead of a join, so an entry is dropped only when its sale is found
// in state 2. tipo_movimento is 'E' in each row and gives the layout its single group.
ConsultaRelatorio EntradasFormaPagamento(const FiltroRelatorioVendas& f) {
    return Inicio(
        "select coalesce(fp.for_002, '') as forma, ci.tipo_movimento, sum(ci.valor) as total from caixaitem ci"
        " left join formapgto fp on fp.for_001 = ci.id_formapgto and fp.emp_001 = ci.id_empresa"
        " where ci.id_empresa = :emp and ci.tipo_movimento = 'E' and ci.id_venda is not null" +
            Periodo("ci.data", false) +
            " and not exists (select 1 from venda v where v.emp_001 = ci.id_empresa and v.ven_001 = ci.id_venda and"
            " v.sit_001 = 2) group by fp.for_002, ci.tipo_movimento order by total desc, forma",
        f);
}

// The status condition of the payables and receivables listings.
void SituacaoConta(ConsultaRelatorio& c, const char* tabela, const FiltroRelatorioVendas& f) {
    // tabela is the alias used by the calling query, p or r. The cases must stay in step with the
    // label arrays in PreparaRelatorioVenda. Case 0 takes whatever is still open, overdue or not,
    // and case 1 narrows this to due dates up to f.agora. Other values than 0 to 3 add no
    // condition, which lists all states.
    const std::string t = tabela;
    switch (f.situacao) {
        case 0: c.sql += " and " + t + ".id_situacao = 4"; break;
        case 1: c.Condicao(" and " + t + ".id_situacao = 4 and " + t + ".data_vencimento <= :agora", f.agora); break;
        case 2: c.sql += " and " + t + ".id_situacao = 7"; break;
        case 3: c.sql += " and " + t + ".id_situacao = 2"; break;
        default: break;
    }
}

// The period applies to the due date, not to the issue date. aberto is what remains to be paid:
// 100 with 30 paid leaves 70, while a cancelled bill counts as 0 and so does not swell the open
// total.
ConsultaRelatorio ContasPagar(const FiltroRelatorioVendas& f) {
    auto c = Inicio(
        "select to_char(p.data, 'DD/MM/YYYY') as emissao, to_char(p.data_vencimento, 'DD/MM/YYYY') as vencimento,"
        " coalesce(p.nota::text, '') as nota, coalesce(fo.nome_fantasia, '') as fornecedor, coalesce(p.documento, '') as"
        " parcela, p.valor, p.valor_pago, case when p.id_situacao = 2 then 0 else p.valor - p.valor_pago end as aberto,"
        " coalesce(ct.descricao, '') as conta"
        " from cpagar p left join fornecedor fo on fo.id_fornecedor = p.id_fornecedor and fo.id_empresa = p.id_empresa"
        " left join conta ct on ct.id_conta = p.id_conta and ct.id_empresa = p.id_empresa"
        " where p.id_empresa = :emp" +
            Periodo("p.data_vencimento", true),
        f);
    // Has to come before the order by, because it continues the where clause. The second argument
    // must match the alias given to cpagar above.
    SituacaoConta(c, "p", f);
    c.sql += " order by p.data_vencimento, p.nota, p.id_cpagar";
    return c;
}

// Built like ContasPagar, but with the customer as the other party and with null amounts taken as
// 0. The open amount is named valor_aberto here and aberto there, a difference that ModeloContas
// has to follow.
ConsultaRelatorio ContasReceber(const FiltroRelatorioVendas& f) {
    auto c = Inicio(
        "select to_char(r.data, 'DD/MM/YYYY') as emissao, to_char(r.data_vencimento, 'DD/MM/YYYY') as vencimento,"
        " coalesce(r.nota, '') as nota, coalesce(c.cli_002, '') as cliente, coalesce(r.parcela_nota::text, '') as"
        " parcela, r.valor, coalesce(r.valor_desconto, 0) as desconto, coalesce(r.valor_acrescimo, 0) as acrescimo,"
        " coalesce(r.valor_juros, 0) as juros, coalesce(r.valor_pago, 0) as valor_pago,"
        " case when r.id_situacao = 2 then 0 else r.valor - coalesce(r.valor_pago, 0) end as valor_aberto,"
        " coalesce(ct.descricao, '') as conta"
        " from creceber r left join clientes c on c.cli_001 = r.id_cliente and c.emp_001 = r.id_empresa"
        " left join conta ct on ct.id_conta = r.id_conta and ct.id_empresa = r.id_empresa"
        " where r.id_empresa = :emp" +
            Periodo("r.data_vencimento", true),
        f);
    SituacaoConta(c, "r", f);
    c.sql += " order by r.data_vencimento, r.nota, r.id_creceber";
    return c;
}

// Selects by the entry date and not by the issue date, and only notes in state 1. The supplier is
// joined without "left", so a note with no matching supplier in the same company is not listed.
ConsultaRelatorio NotasCompra(const FiltroRelatorioVendas& f) {
    return Inicio(
        "select n.numero, to_char(n.data_emissao, 'DD/MM/YYYY') as emissao, to_char(n.data_entrada, 'DD/MM/YYYY') as"
        " entrada, coalesce(n.serie::text, '') as serie, n.valor_total, n.cfop, fo.nome_fantasia as fornecedor"
        " from nota_entrada n join fornecedor fo on fo.id_fornecedor = n.id_fornecedor and fo.id_empresa = n.id_empresa"
        " where n.id_empresa = :emp and n.id_situacao = 1" +
            Periodo("n.data_entrada", true) + " order by n.data_entrada, n.numero",
        f);
}

// The total follows gar_001 of each line, not of the sale, so a table served by two waiters is
// split between them according to the lines each one entered.
ConsultaRelatorio VendasGarcom(const FiltroRelatorioVendas& f) {
    // The lines of the table and tab sales that were not cancelled or deleted.
    return Inicio(
        "select vi.gar_001 as codigo, coalesce(u.usu_002, '') as garcom, sum(vi.ite_005) as total from vendaitem vi"
        " join venda v on v.emp_001 = vi.emp_001 and v.ven_001 = vi.ven_001 left join usuarios u on u.usu_001 ="
        " vi.gar_001 where vi.emp_001 = :emp" +
            Periodo("v.ven_004", true) +
            " and vi.sit_001 = 4 and v.ven_024 in ('M', 'C') and v.sit_001 not in (2, 3)"
            " group by vi.gar_001, u.usu_002 order by vi.gar_001",
        f);
}

// Profit is sold value less cost: a value of 200 and a cost of 150 give lucro 50 and margem 50 /
// 150 * 100 = 33.33. The division runs only when the summed cost is above 0; otherwise the margin
// is 100. The cost is read from the product's record, so a change there also alters the figures of
// past periods.
ConsultaRelatorio VendidosMargem(const FiltroRelatorioVendas& f) {
    return Inicio(
        std::string("select m.mat_004 as codigo, m.mat_003 as descricao, sum(vi.ite_002) as quantidade, sum(vi.ite_005)"
                    " as valor, sum(vi.ite_002 * coalesce(m.mat_012, 0)) as custo, sum(vi.ite_005) - sum(vi.ite_002 *"
                    " coalesce(m.mat_012, 0)) as lucro, case when sum(vi.ite_002 * coalesce(m.mat_012, 0)) > 0 then"
                    " (sum(vi.ite_005) - sum(vi.ite_002 * coalesce(m.mat_012, 0))) / sum(vi.ite_002 *"
                    " coalesce(m.mat_012, 0.01)) * 100 else 100 end as margem") +
            kItensProduto + " where v.emp_001 = :emp" + Periodo("v.ven_004", true) + " and v.sit_001 = 1" +
            kItemVendido + " and m.mat_008 > 0 group by m.mat_004, m.mat_003 order by m.mat_004",
        f);
}

// The period is applied to the opening of the cash shift, not to the sale. A tip from a shift
// opened on the 10th belongs to the 10th even if the sale was made after midnight.
ConsultaRelatorio CaixinhaGarcons(const FiltroRelatorioVendas& f) {
    return Inicio(
        "select coalesce(u.usu_002, '') as garcom, sum(t.valor) as total from trocogarcom t"
        " join caixa cx on cx.id_caixa = t.id_caixa and cx.id_empresa = t.id_empresa"
        " join venda v on v.ven_001 = t.id_venda and v.emp_001 = t.id_empresa"
        " left join usuarios u on u.usu_001 = t.id_usuario"
        " where t.id_empresa = :emp" +
            Periodo("cx.data_abertura", true) + " and v.sit_001 = 1 group by u.usu_002 order by u.usu_002",
        f);
}

ConsultaRelatorio Comissao(bool detalhado, const FiltroRelatorioVendas& f) {
    // The summary applies the company's rate to the seller's summed sales: 1000 at a rate of 5
    // gives 1000 * 5 * 0.01 = 50. In both queries the join to usuarios is an inner one, so a sale
    // without a seller does not appear.
    if (!detalhado)
        return Inicio(
            "select u.usu_002 as vendedor, e.comissao_vendedor as taxa, sum(v.ven_009) as total_vendas,"
            " sum(v.ven_009) * e.comissao_vendedor * 0.01 as total_comissao from venda v"
            " join usuarios u on u.usu_001 = v.id_vendedor join empresas e on e.emp_001 = v.emp_001"
            " where v.emp_001 = :emp" +
                Periodo("v.ven_004", true) +
                " and v.sit_001 = 1 group by u.usu_002, e.comissao_vendedor order by u.usu_002",
            f);
    // The closed sales, as the summary counts them: a cancelled or open sale earns no commission.
    return Inicio(
        "select v.id_vendedor, u.usu_002 as vendedor, v.ven_029 as venda, to_char(v.ven_004, 'DD/MM/YYYY') as data,"
        " coalesce(c.cli_002, v.nome_cliente, '') as cliente, v.ven_009 as valor, v.ven_009 * e.comissao_vendedor *"
        " 0.01 as comissao from venda v join usuarios u on u.usu_001 = v.id_vendedor join empresas e on e.emp_001 ="
        " v.emp_001 left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
        " where v.emp_001 = :emp" +
            Periodo("v.ven_004", true) + " and v.sit_001 = 1 order by v.id_vendedor, v.ven_004, v.ven_001",
        f);
}

// ---- layouts ----

TTableReport Listagem(const std::string& titulo, std::vector<TTableColumn> colunas) {
    TTableReport t;
    t.Title = titulo;
    t.Columns = std::move(colunas);
    return t;
}

// Serves three queries that all return a ven_004 column. ProdutosVendidosData fills it with the
// day, which gives a heading and a subtotal per day; in the other two it is blank and the rows
// form one group.
TTableReport ModeloProdutos(int indice, bool bobina) {
    TTableReport t;
    t.Title = indice == rvProdutosCancelados ? "RELATÓRIO DE PRODUTOS CANCELADOS" : "RELATÓRIO DE VENDA DE PRODUTOS";
    TTableGroup g;
    g.Field = "ven_004";
    g.Header = {{{}, "[ven_004]", true}};
    g.Captions = true;
    // The roll is narrow, so it drops the surcharge and discount columns, uses a smaller font and
    // has no page footer. The aliases are the same as in the wide layout, so one query feeds both.
    if (bobina) {
        t.Paper = TTablePaper::Roll;
        t.FontSize = 7;
        t.PageFooter.clear();
        t.Columns = {{"Código", "[codigo]", 12}, {"Descrição", "[descricao]", 30}, {"Qtde.", Qtde("quantidade"), 12, true},
                     {"Total", Valor("valor"), 14, true}};
        g.Footer = {{{"SubTotal:", "", "", Soma("valor")}}};
        t.Summary = {{{"Total:", "", "", Soma("valor")}}};
    } else {
        t.Columns = {{"Código", "[codigo]", 12}, {"Descrição", "[descricao]", 40}, {"Qtde.", Qtde("quantidade"), 10, true},
                     {"Acréscimo", Valor("acrescimo"), 11, true}, {"Desconto", Valor("desconto"), 11, true},
                     {"Total", Valor("valor"), 12, true}};
        // Cells are matched to columns by position, and the empty texts hold the places without a
        // sum. The fourth, fifth and sixth cells fall under Acréscimo, Desconto and Total, so
        // adding a column means adding a cell here and in the summary.
        g.Footer = {{{"Sub total:", "", "", Soma("acrescimo"), Soma("desconto"), Soma("valor")}}};
        t.Summary = {{{"Total:", "", "", "", "", Soma("valor")}}};
    }
    t.Groups = {g};
    return t;
}

TTableReport ModeloAcrescimos(int indice, bool bobina) {
    TTableReport t;
    TTableGroup g;
    g.Field = "pessoa";
    g.Captions = true;
    // On the roll, kind and date share one column and the person moves up into the group header to
    // save width. The wide layout gives the person a column of its own and therefore sets no group
    // header.
    if (bobina) {
        t.Title = "ACRÉSCIMOS E TAXAS EM VENDAS";
        t.Paper = TTablePaper::Roll;
        t.FontSize = 7;
        t.PageFooter.clear();
        g.Header = {{{}, "[pessoa]", true}};
        t.Columns = {{"VENDA", "[tipo_venda] [data]", 26}, {"QTD.", "[qtd]", 8, true},
                     {"V. VENDA", Valor("total"), 14, true}, {"VL. ACR.", Valor("valor"), 14, true}};
        g.Footer = {{{"SUB TOTAL", Soma("qtd", "0"), Soma("total"), Soma("valor")}}};
        t.Summary = {{{"TOTAL", Soma("qtd", "0"), Soma("total"), Soma("valor")}}};
    } else {
        t.Title = indice == rvTaxasCouvert ? "TAXAS DE COUVERT" : " TAXAS E SERVIÇOS";
        // The last heading is itself a variable, which PreparaRelatorioVenda sets to VL. ACREC. or
        // VL. COUVERT. This lets the service and cover reports share one set of columns.
        t.Columns = {{"TIPO VENDA", "[tipo_venda]", 14}, {"GARÇOM / ENTREGADOR", "[pessoa]", 26}, {"DATA", "[data]", 12},
                     {"QTD. VENDA", "[qtd]", 10, true}, {"TOTAL VENDA", Valor("total"), 13, true},
                     {"[sDescCampo]", Valor("valor"), 13, true}};
        g.Footer = {{{"SUB TOTAL", "", "", Soma("qtd", "0"), Soma("total"), Soma("valor")}}};
        t.Summary = {{{"TOTAL", "", "", Soma("qtd", "0"), Soma("total"), Soma("valor")}}};
    }
    t.Groups = {g};
    return t;
}

// Payables and receivables share this layout. They differ in the title, in the other party's
// column and in the alias of the open amount, which has to be switched both in the column and in
// its total.
TTableReport ModeloContas(int indice) {
    const bool pagar = indice == rvContasPagar;
    TTableReport t = Listagem(pagar ? "RELATÓRIO DE CONTAS A PAGAR" : "RELATÓRIO DE CONTAS A RECEBER",
                              {{"EMISSAO", "[emissao]", 10}, {"VENC.", "[vencimento]", 10}, {"NOTA", "[nota]", 9},
                               {pagar ? "FORNECEDOR" : "CLIENTE", pagar ? "[fornecedor]" : "[cliente]", 26},
                               {"PARCELA", "[parcela]", 9}, {"VL. PARC", Valor("valor"), 11, true},
                               {"VL. PAGO", Valor("valor_pago"), 11, true},
                               {"VL. ABERTO", Valor(pagar ? "aberto" : "valor_aberto"), 11, true}});
    t.Header = {{{}, "[sInfoFiltro]", true, false}};
    t.Summary = {{{"TOTAL: ", "", "", "", "", Soma("valor"), Soma("valor_pago"), Soma(pagar ? "aberto" : "valor_aberto")}}};
    t.PageFooter = "[Date] [Time]    Página [PAGE#] / [TOTALPAGES#]";
    return t;
}

}  // namespace

// The list is built on the first call and handed out by reference afterwards, so callers can keep
// the reference. Flags are combined with |, and an entry that stops early leaves its remaining
// members at their defaults.
const std::vector<InfoRelatorioVenda>& RelatoriosVendas() {
    static const std::vector<InfoRelatorioVenda> r = {
        {"Produtos vendidos", frTipoVenda | frCategoria},
        {"Produtos vendidos (agrupado por data)", frTipoVenda | frCategoria},
        {"Produtos cancelados", frTipoVenda | frCategoria},
        {"Produtos vendidos por fornecedor", frFornecedor, true, false},
        {"Taxas e serviços", frTipoVenda},
        {"Taxas de Couvert", frTipoVenda},
        {"CFe emitidos (SAT)"},
        {"CFe cancelados (SAT)"},
        {"CFe emitidos (NFCe)"},
        {"CFe cancelados (NFCe)"},
        {"Cupons fiscais emitidos (ECF)"},
        {"Cupons fiscais cancelados (ECF)"},
        {"Caixinha dos garçons"},
        {"Comissão de vendas (resumido)"},
        {"Comissão de vendas (detalhado)"},
        {"Notas fiscais de saida (NFe)", frNFe},
        {"Notas fiscais de saida canceladas (NFe)", frNFe},
        {"Pagamentos parciais (Mesa/Comanda)"},
        {"Pagamentos parciais cancelados (Mesa/Comanda)"},
        {"Resumo financeiro"},
        {"Produtos com margem de lucro", frCategoria, false, false},
        {"Listagem de sangria e suprimentos", frNenhum, true, false},
        {"Listagem de entrada por forma de pagamento", frNenhum, true, false},
        {"CFe emitidos (MFE)"},
        {"CFe cancelados (MFE)"},
        {"Listagem de contas à pagar", frSituacao, true, false},
        {"Listagem notas de compras", frNenhum, true, false},
        {"Relatório de vendas por garçom", frCliente, true, false},
        {"Listagem de contas à receber", frSituacao, true, false},
        {"Produtos vendidos com margem de lucro"},
        {"Produtos (Valorização)", frCategoria, false, false},
    };
    return r;
}

// The issued and the cancelled report of a kind share one code. An empty result also tells the two
// dispatchers, for the query and for the layout, that an index they have no case for is unknown
// and not a fiscal report.
std::string TipoFiscalRelatorio(int indice) {
    switch (indice) {
        case rvCFeSAT: case rvCFeSATCancelados: return "SAT";
        case rvNFCe: case rvNFCeCanceladas: return "NFCE";
        case rvECF: case rvECFCancelados: return "ECF";
        case rvMFE: case rvMFECancelados: return "MFE";
        case rvNFeSaida: case rvNFeSaidaCanceladas: return "NFe";
        default: return "";
    }
}

// The filter's wish for the roll counts only for reports that have a roll layout. The cover report
// shares ModeloAcrescimos with the service report but is not listed here, so it keeps the wide
// layout even when bobina is set.
bool RelatorioNaBobina(int indice, const FiltroRelatorioVendas& filtro) {
    return filtro.bobina && (indice == rvProdutosVendidos || indice == rvProdutosVendidosData ||
                             indice == rvProdutosCancelados || indice == rvTaxasServicos);
}

// Has to accept the same indexes as ModeloRelatorioVenda, because PreparaRelatorioVenda calls both
// with the same one. A new report needs a case in each of them.
ConsultaRelatorio ConsultaRelatorioVenda(int indice, const FiltroRelatorioVendas& f) {
    switch (indice) {
        case rvProdutosVendidos: return ProdutosVendidos(f);
        case rvProdutosVendidosData: return ProdutosVendidosData(f);
        case rvProdutosCancelados: return ProdutosCancelados(f);
        case rvProdutosFornecedor: return ProdutosFornecedor(f);
        case rvTaxasServicos: return Acrescimos(f, false);
        case rvTaxasCouvert: return Acrescimos(f, true);
        case rvCaixinhaGarcons: return CaixinhaGarcons(f);
        case rvComissao: return Comissao(false, f);
        case rvComissaoDetalhado: return Comissao(true, f);
        case rvNFeSaida: case rvNFeSaidaCanceladas: return NotasSaida(indice, f);
        case rvPagamentosParciais: case rvPagamentosParciaisCancelados: return PagamentosParciais(indice, f);
        case rvResumoFinanceiro: return ResumoFinanceiro(f);
        case rvProdutosMargem: case rvProdutosValorizacao: return ListaProdutos(indice, f);
        case rvSangriaSuprimento: return SangriaSuprimento(f);
        case rvEntradaFormaPagamento: return EntradasFormaPagamento(f);
        case rvContasPagar: return ContasPagar(f);
        case rvNotasCompra: return NotasCompra(f);
        case rvVendasGarcom: return VendasGarcom(f);
        case rvContasReceber: return ContasReceber(f);
        case rvVendidosMargem: return VendidosMargem(f);
        default:
            // Reached only by indexes without a case above. The NFe reports have a fiscal type
            // too, but their cases have already returned, so this leaves the issued and cancelled
            // coupon reports; an index without a type raises the exception.
            if (!TipoFiscalRelatorio(indice).empty()) return DocumentosFiscais(indice, f);
            throw Exception("Relatório desconhecido: " + std::to_string(indice));
    }
}

TTableReport ModeloRelatorioVenda(int indice, const FiltroRelatorioVendas& f) {
    switch (indice) {
        case rvProdutosVendidos: case rvProdutosVendidosData: case rvProdutosCancelados:
            return ModeloProdutos(indice, RelatorioNaBobina(indice, f));
        case rvProdutosFornecedor: {
            TTableReport t = Listagem("RELATÓRIO PRODUTOS VENDIDOS POR FORNECEDOR",
                                      {{"Código", "[codigo]", 12}, {"Descrição do produto", "[descricao]", 40},
                                       {"QTDE", Qtde("quantidade"), 10, true}, {"CUSTO", Valor("custo"), 11, true},
                                       {"VENDA", Valor("unitario"), 11, true}, {"TOTAL", Valor("valor"), 12, true}});
            // sFornecedor is not a column of the layout but a variable, which
            // PreparaRelatorioVenda fills from the query's own fornecedor field.
            t.Header = {{{}, "FORNECEDOR:  [sFornecedor]", true, true}};
            t.Summary = {{{}, "Valor Total: R$ " + Soma("valor")}};
            t.PageFooter = "[PAGE#] de [TOTALPAGES#]";
            return t;
        }
        case rvTaxasServicos: case rvTaxasCouvert: return ModeloAcrescimos(indice, RelatorioNaBobina(indice, f));
        case rvCaixinhaGarcons: {
            TTableReport t = Listagem("CAIXINHA DOS GARÇONS", {{"GARÇOM", "[garcom]", 60}, {"VALOR", Valor("total"), 20, true}});
            t.Header = {{{}, "PERÍODO: [sPeriodo]", true, true}};
            t.Summary = {{{"Total:", Soma("total")}}};
            return t;
        }
        case rvComissao: {
            TTableReport t = Listagem("COMISSÃO DE VENDAS",
                                      {{"VENDEDOR", "[vendedor]", 50}, {"TOTAL VENDAS", Valor("total_vendas"), 20, true},
                                       {"TOTAL COMISSÃO", Valor("total_comissao"), 20, true}});
            t.Header = {{{}, "PERÍODO: [sPeriodo]", true, true}};
            t.Summary = {{{"TOTAL:", Soma("total_vendas"), Soma("total_comissao")}}};
            return t;
        }
        case rvComissaoDetalhado: {
            TTableReport t = Listagem("COMISSÃO DE VENDAS DETALHADO",
                                      {{"VENDA", "[venda]", 10}, {"DATA", "[data]", 12}, {"CLIENTE", "[cliente]", 40},
                                       {"VALOR", Valor("valor"), 14, true}, {"COMISSÃO", Valor("comissao"), 14, true}});
            TTableGroup g;
            // Grouping on the id instead of the name keeps two sellers with the same name apart.
            // The query sorts by v.id_vendedor first, so the sales of one seller arrive together,
            // and the header prints the name.
            g.Field = "id_vendedor";
            g.Header = {{{}, "VENDEDOR: [vendedor]", true, true}, {{}, "PERÍODO: [sPeriodo]", true, false}};
            g.Captions = true;
            g.Footer = {{{"TOTAL:", "", "", Soma("valor"), Soma("comissao")}}};
            t.Groups = {g};
            t.Summary = {{{"TOTAL FINAL:", "", "", Soma("valor"), Soma("comissao")}}};
            return t;
        }
        case rvNFeSaida: case rvNFeSaidaCanceladas: {
            TTableReport t = Listagem("RELATÓRIO DE NOTA FISCAL DE SAÍDA",
                                      {{"NÚMERO", "[numero]", 9}, {"EMISSÃO", "[emissao]", 10}, {"SAÍDA", "[saida]", 10},
                                       {"DESTINATÁRIO", "[cliente]", 34}, {"SÉRIE", "[serie]", 6}, {"CFOP", "[cfop]", 7},
                                       {"SIT", "[sit]", 5}, {"VALOR", Valor("valor_total"), 12, true}});
            t.Header = {{{}, "SITUAÇÃO: [sSituacao]    CFOP: [sCFOP]    PERÍODO: [sPeriodo]", true, true}};
            // The cells follow the columns: [Count] lands in the third place and the sum in the
            // eighth, under VALOR. Moving a column means moving its cell as well.
            t.Summary = {{{"QUANTIDADE", "", "[Count]", "", "", "", "TOTAL", Soma("valor_total")}}};
            return t;
        }
        case rvPagamentosParciais: case rvPagamentosParciaisCancelados: {
            TTableReport t = Listagem("PAGAMENTOS PARCIAIS",
                                      {{"Venda", "[venda]", 7}, {"Mesa/Comanda", "[mesa]", 14},
                                       {"Data Venda", "[data_venda]", 14}, {"Data Movimento", "[data_movimento]", 14},
                                       {"Responsável", "[usuario]", 14}, {"Status", "[status]", 10},
                                       {"Vlr. Venda", Valor("valor_venda"), 11, true},
                                       {"Valor Pgto.", Valor("valor"), 11, true}});
            t.Paper = TTablePaper::A4Landscape;
            t.Summary = {{{"Total", "", "", "", "", "", "", Soma("valor")}}};
            return t;
        }
        case rvResumoFinanceiro: {
            TTableReport t = Listagem("RESUMO FINANCEIRO",
                                      {{"DATA", "[data]", 10}, {"", "[dia_semana]", 14},
                                       {"RECEITAS", Valor("receita"), 13, true}, {"%", Valor("perc_receita"), 7, true},
                                       {"DESPESAS", Valor("despesa"), 13, true}, {"%", Valor("perc_despesa"), 7, true},
                                       {"SALDO", Valor("saldo"), 13, true}, {"ACUMULADO", Valor("acumulado"), 13, true}});
            // The line stops after DESPESAS. ACUMULADO is a running figure whose last row already
            // shows the balance of the period, so adding up its rows would count the earlier days
            // again.
            t.Summary = {{{"TOTAL", "", Soma("receita"), "", Soma("despesa")}}};
            return t;
        }
        case rvProdutosMargem: {
            TTableReport t = Listagem("PRODUTOS COM MARGEM DE LUCRO",
                                      {{"CÓDIGO", "[codigo]", 12}, {"DESCRIÇÃO", "[descricao]", 40},
                                       {"CUSTO", Valor("custo"), 11, true}, {"VENDA", Valor("venda"), 11, true},
                                       {"LUCRO %", Valor("lucro_perc"), 11, true}, {"LUCRO R$", Valor("lucro"), 11, true}});
            return t;
        }
        case rvSangriaSuprimento: {
            TTableReport t = Listagem("LISTAGEM DE SANGRIA E SUPRIMENTOS",
                                      {{"DESCRIÇÃO", "[observacao]", 44}, {"VALOR", Valor("valor"), 12, true},
                                       {"DATA", "[data]", 16}, {"TIPO DE MOVIMENTAÇÃO", "[movimento]", 18}});
            TTableGroup g;
            g.Field = "movimento";
            g.Header = {{{}, "[movimento]", true, true}};
            g.Captions = true;
            // Entries and exits each get their own subtotal. No summary is set, because one sum
            // over both would add money taken in to money paid out.
            g.Footer = {{{"Total:", Soma("valor")}}};
            t.Groups = {g};
            return t;
        }
        case rvEntradaFormaPagamento: {
            TTableReport t = Listagem("LISTAGEM DE PAGAMENTOS",
                                      {{"FORMA DE PAGAMENTO", "[forma]", 60}, {"VALOR", Valor("total"), 20, true}});
            TTableGroup g;
            // The query returns only rows of type 'E', so this makes one group around the whole
            // listing. Its header carries the period and its footer the total.
            g.Field = "tipo_movimento";
            g.Header = {{{}, "DATA INICIAL: [sDataInicial]    DATA FINAL: [sDataFinal]", true, true}};
            g.Captions = true;
            g.Footer = {{{"TOTAL", Soma("total")}}};
            t.Groups = {g};
            return t;
        }
        case rvContasPagar: case rvContasReceber: return ModeloContas(indice);
        case rvNotasCompra: {
            TTableReport t = Listagem("RELAÇÃO DE NOTA FISCAL DE COMPRA",
                                      {{"NÚMERO ", "[numero]", 10}, {"EMISSÃO", "[emissao]", 11}, {"LANCTO", "[entrada]", 11},
                                       {"FORNECEDOR", "[fornecedor]", 34}, {"SÉRIE", "[serie]", 7}, {"CFOP", "[cfop]", 7},
                                       {"VALOR DA NOTA", Valor("valor_total"), 14, true}});
            t.Summary = {{{}, "TOTAL: R$ " + Soma("valor_total")}, {{}, "Quantidade de notas:[Count]"}};
            t.PageFooter = "[Date] [Time]    Página [PAGE#] de [TOTALPAGES#]";
            return t;
        }
        case rvVendasGarcom: {
            TTableReport t = Listagem("RELATÓRIO DE VENDAS POR GARÇOM",
                                      {{"Código", "[codigo]", 12}, {"Garçom", "[garcom]", 50}, {"TOTAL", Valor("total"), 18, true}});
            t.Summary = {{{}, "Valor Total: R$ " + Soma("total")}};
            t.PageFooter = "Página: [PAGE#] de [TOTALPAGES#]";
            return t;
        }
        case rvVendidosMargem: {
            TTableReport t = Listagem("RELATÓRIO DE PRODUTOS VENDIDOS - MARGEM DE LUCRO",
                                      {{"Código", "[codigo]", 10}, {"Descrição", "[descricao]", 32},
                                       {"Qtde.", Qtde("quantidade"), 9, true}, {"Total Custo", Valor("custo"), 11, true},
                                       {"Total Venda", Valor("valor"), 11, true}, {"Lucro", Valor("lucro"), 11, true},
                                       {"Margem", Valor("margem") + "%", 9, true}});
            t.Header = {{{}, "[sPeriodo]", true, true}};
            // The cells end at Lucro, leaving Margem without a total, since the percentages of
            // single products cannot be added up to a margin for the whole.
            t.Summary = {{{"Total:", "", "", Soma("custo"), Soma("valor"), Soma("lucro")}}};
            return t;
        }
        case rvProdutosValorizacao: {
            TTableReport t = Listagem("PRODUTOS (VALORIZAÇÃO)",
                                      {{"CÓDIGO", "[codigo]", 10}, {"DESCRIÇÃO", "[descricao]", 32},
                                       {"QTDE", Qtde("quantidade"), 10, true}, {"CUSTO", Valor("custo"), 10, true},
                                       {"MARGEM", Valor("margem"), 9, true}, {"VENDA", Valor("venda"), 10, true},
                                       {"VALORIZ.", Valor("valorizacao"), 12, true}});
            // The mask is given here because Soma defaults to two decimals, while the quantity
            // column is printed with three. Unit cost, margin and price are left empty, as their
            // sums would say nothing about the stock.
            t.Summary = {{{"", "", Soma("quantidade", "#,##0.000"), "", "", "", Soma("valorizacao")}}};
            return t;
        }
        default: {
            const std::string tipo = TipoFiscalRelatorio(indice);
            // Mirrors the end of ConsultaRelatorioVenda, so an index with neither a case nor a
            // fiscal type fails in the same way when the layout is requested on its own.
            if (tipo.empty()) throw Exception("Relatório desconhecido: " + std::to_string(indice));
            const bool cancelados = indice == rvCFeSATCancelados || indice == rvNFCeCanceladas ||
                                    indice == rvECFCancelados || indice == rvMFECancelados;
            const bool cupons = indice == rvECF || indice == rvECFCancelados;
            std::string titulo = cupons ? (cancelados ? "RELATÓRIO DE CUPONS FISCAIS CANCELADOS (%s)"
                                                      : "RELATÓRIO DE CUPONS FISCAIS EMITIDOS (%s)")
                                        : (cancelados ? "RELATÓRIO DE CFe CANCELADOS (%s)" : "RELATÓRIO DE CFe EMITIDOS (%s)");
            // Each of the four titles contains %s, so find succeeds. A type given in the filter
            // takes precedence over the one derived from the index; with SAT the title of the
            // issued report ends in (SAT).
            titulo.replace(titulo.find("%s"), 2, f.tipo_fiscal.empty() ? tipo : f.tipo_fiscal);
            TTableReport t = Listagem(titulo, {{"Nº CUPOM", "[numero_cupom]", 12}, {"DT. EMISSÃO", "[emissao]", 20},
                                               {"CLIENTE", "[cliente]", 48}, {"VALOR", Valor("valor"), 14, true}});
            t.Summary = {{{"TOTAL", "", "", Soma("valor")}}};
            return t;
        }
    }
}

// Returns false and leaves saida untouched when AbreConsultaRelatorio does not succeed, so the
// caller has to test the result before showing the report. The filter is copied because the fiscal
// type may be filled in, and the caller's own filter must not change.
bool PreparaRelatorioVenda(int indice, const FiltroRelatorioVendas& filtro, TPreparedReport& saida) {
    FiltroRelatorioVendas f = filtro;
    // Has to happen before the query is built, because DocumentosFiscais compares with
    // f.tipo_fiscal as it stands. A type chosen by the caller is kept.
    if (f.tipo_fiscal.empty()) f.tipo_fiscal = TipoFiscalRelatorio(indice);
    TQuery q;
    if (!AbreConsultaRelatorio(q, ConsultaRelatorioVenda(indice, f))) return false;
    std::vector<std::pair<std::string, std::string>> v;
    const std::string periodo = TextoPeriodo(f.inicio, f.fim);
    switch (indice) {
        // Taken from the query's current row, before the listing reads through the rows. The query
        // is limited to one supplier, so the name holds for the whole report.
        case rvProdutosFornecedor: v.emplace_back("sFornecedor", q.FieldByName("fornecedor").AsString()); break;
        case rvTaxasServicos: v.emplace_back("sDescCampo", "VL. ACREC."); break;
        case rvTaxasCouvert: v.emplace_back("sDescCampo", "VL. COUVERT"); break;
        case rvCaixinhaGarcons: case rvComissao: case rvComissaoDetalhado: v.emplace_back("sPeriodo", periodo); break;
        case rvNFeSaida: case rvNFeSaidaCanceladas:
            v.emplace_back("sSituacao", indice == rvNFeSaida ? "Autorizadas" : "Canceladas");
            v.emplace_back("sCFOP", f.cfop == "0" ? "" : f.cfop);
            v.emplace_back("sPeriodo", periodo);
            break;
        case rvEntradaFormaPagamento:
            v.emplace_back("sDataInicial", FormatDateTime("dd/mm/yyyy", f.inicio));
            v.emplace_back("sDataFinal", FormatDateTime("dd/mm/yyyy", f.fim));
            break;
        case rvContasPagar: case rvContasReceber: {
            static const char* const pagar[] = {"Não Pagas", "Vencidas", "Pagas", "Canceladas", "Todas"};
            static const char* const receber[] = {"Não Recebidas", "Vencidas", "Recebidas", "Canceladas", "Todas"};
            // A value outside 0 to 4 falls back to 4, Todas. This agrees with SituacaoConta, which
            // adds no condition for such a value, and it keeps the index within the arrays of five
            // labels. For receivables, situacao 2 prints Recebidas.
            const int s = f.situacao >= 0 && f.situacao <= 4 ? f.situacao : 4;
            v.emplace_back("sInfoFiltro", std::string("Situação: ") + (indice == rvContasPagar ? pagar[s] : receber[s]) +
                                              " | Período de Vencimento: " + periodo);
            break;
        }
        // The label is part of the value here because this layout's header is just [sPeriodo]; the
        // other layouts that use the variable write PERÍODO: in their own header.
        case rvVendidosMargem: v.emplace_back("sPeriodo", "PERIODO: " + periodo); break;
        default: break;
    }
    // The layout receives the same index and completed filter as the query, so columns and aliases
    // belong together. The listing is built while q is still open, since q ends with this
    // function.
    saida = PreparaListagem(ModeloRelatorioVenda(indice, f), q, v);
    return true;
}

}  // namespace vantre
