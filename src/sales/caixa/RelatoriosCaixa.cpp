/*
 * Describes the printed reports of one cash register shift as data and turns any of them into a
 * prepared A4 report. Monta builds the list once, each entry holding its SQL, columns, optional
 * group and total texts, and callers pick an entry by its index. PreparaRelatorioCaixa runs that
 * entry's SQL with the shift as $1 and the company as $2, then lays the bands out from the same
 * entry. A new report therefore needs only a new entry, provided its column names match its SQL
 * and it uses both parameters in that order.
 */
#include "sales/caixa/RelatoriosCaixa.h"

#include <algorithm>
#include <memory>

#include "base/Format.h"
#include "report/ReportEngine.h"
#include "report/ReportModel.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"

namespace vantre {

namespace {

// The shift's closed sales: those with a movement in the shift and status 1.
#define VENDAS_CAIXA                                                                                     \
    " (select v.* from venda v where v.emp_001=$2 and v.sit_001=1 and v.ven_001 in (select ci.id_venda" \
    " from caixaitem ci where ci.id_empresa=$2 and ci.id_caixa=$1 and ci.id_venda is not null)) "
// The spaces at both ends let this text be pasted between other literals without words running
// together. A null or unlisted ven_024 falls to 'Outro'.
#define TIPO_VENDA                                                                                      \
    " case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda' when 'D' then" \
    " 'Delivery' when 'P' then 'PDV' else 'Outro' end "
#define PRODUTOS                                                                                         \
    " select m.mat_001, m.mat_003, coalesce(cat.cat_002, '') as categoria, sum(vi.ite_002) as qtde_total_item," \
    " sum(vi.ite_005) as valor_total_item, sum(vi.ite_005 - (coalesce(m.mat_012, 0) + coalesce(m.mat_006, 0))" \
    " * vi.ite_002) as lucro from" VENDAS_CAIXA "v join vendaitem vi on vi.emp_001=v.emp_001 and"             \
    " vi.ven_001=v.ven_001 and vi.sit_001<>2 join materiais m on m.mat_001=vi.mat_001 and m.emp_001=vi.emp_001" \
    " left join categoria cat on cat.cat_001=m.cat_001 and cat.emp_001=m.emp_001"                             \
    " group by m.mat_001, m.mat_003, cat.cat_002 order by categoria, m.mat_003"

const char* const kNota =
    "* Os valores dos itens neste relatório não incluem os descontos cedidos no fechamento da venda.";
const char* const kValor = "#,##0.00";

// The values of an entry go by position: a name for the report, titulo, sql, colunas, grupo,
// cabecalho_grupo, rodape_grupo, total and nota. An empty grupo means no group bands and an empty
// nota no note line. The order of the entries is their index, so inserting one in the middle
// shifts the index of those after it.
std::vector<RelatorioCaixa> Monta() {
    // dinheiro("valor") gives "[valor:#,##0.00]" and soma("valor") gives "[Sum(valor):#,##0.00]".
    // The field name must be a column of the entry's own SQL.
    auto dinheiro = [](const char* campo) { return std::string("[") + campo + ":" + kValor + "]"; };
    auto soma = [](const char* campo) { return std::string("[Sum(") + campo + "):" + kValor + "]"; };
    std::vector<RelatorioCaixa> r;
    // Ends in an open "and", so each report that uses it must add its own condition and order.
    const std::string movimentos =
        "select ci.item, ci.valor, coalesce(ci.observacao, '') as observacao from caixaitem ci"
        " where ci.id_caixa=$1 and ci.id_empresa=$2 and ";
    r.push_back({"Retiradas / Sangrias", "RELATÓRIO DE RETIRADAS",
                 movimentos + "ci.tipo_movimento='S' and ci.classificacao in ('R', 'D') order by ci.item",
                 {{"VALOR", dinheiro("valor"), 120, true}, {"OBSERVAÇÃO", "[observacao]", 500}},
                 "", "", "", "TOTAL " + soma("valor"), ""});
    r.push_back({"Suprimentos (+)", "RELATÓRIO DE SUPRIMENTOS",
                 movimentos + "ci.tipo_movimento='E' and ci.classificacao in ('S', 'C') order by ci.item",
                 {{"VALOR", dinheiro("valor"), 120, true}, {"OBSERVAÇÃO", "[observacao]", 500}},
                 "", "", "", "TOTAL " + soma("valor"), ""});
    // Joins the sales directly instead of using VENDAS_CAIXA: a movement counts unless its sale is
    // cancelled, even when the sale's status is not 1. Movements without a sale or a payment form
    // drop out through the inner joins. The grouping is by form, direction and sale kind, so one
    // form can print a row for each kind of sale.
    r.push_back({"Totalizador Forma de Pagamento", "TOTALIZADOR FORMA DE PAGAMENTO",
                 "select f.for_002 as desc_forma, ci.tipo_movimento," TIPO_VENDA "as tipo_venda,"
                 " sum(ci.valor) as total_forma from caixaitem ci join venda v on v.ven_001=ci.id_venda and"
                 " v.emp_001=ci.id_empresa join formapgto f on f.for_001=ci.id_formapgto and f.emp_001=ci.id_empresa"
                 " where ci.id_caixa=$1 and ci.id_empresa=$2 and ci.tipo_movimento='E' and v.sit_001<>2"
                 " group by 1, 2, 3 order by 2, 1, 3",
                 {{"FORMA", "[desc_forma]", 250}, {"E/S", "[tipo_movimento]", 60}, {"T. VENDA", "[tipo_venda]", 150},
                  {"VALOR", dinheiro("total_forma"), 150, true}},
                 "", "", "", "TOTAL " + soma("total_forma"), ""});
    // Products without a category carry an empty name and so share one group, with nothing after
    // "CATEGORIA:".
    r.push_back({"Produtos Vendidos", "PRODUTOS VENDIDOS", PRODUTOS,
                 {{"CÓDIGO", "[mat_001]", 80}, {"PRODUTO", "[mat_003]", 330},
                  {"QTDE.", "[qtde_total_item:#,##0.000]", 100, true},
                  {"VALOR", dinheiro("valor_total_item"), 130, true}},
                 "categoria", "CATEGORIA: [categoria]", "TOTAL CATEGORIA " + soma("valor_total_item"),
                 "TOTAL GERAL " + soma("valor_total_item"), kNota});
    // Lines come in by two ways: a cancelled line of a sale that has a movement in this shift, or
    // any line of a cancelled sale that was opened in this shift, which needs no movement. The
    // reason is the line's own justification when the line was cancelled, else the sale's ven_027.
    // Lines of one product in one sale are summed: cancelled lines of 1 and 2 units print as one
    // row of 3, and max keeps a single reason for them.
    r.push_back({"Cancelamentos de Produtos", "PRODUTOS CANCELADOS",
                 "select v.ven_001, 'VENDA ' || v.ven_001 || ' - ' ||" TIPO_VENDA "|| ' CUPOM ' ||"
                 " coalesce(v.numero_cupom::text, '') as venda, case when v.ven_024='M' then 'Mesa ' ||"
                 " coalesce(v.ven_025::text, '') else" TIPO_VENDA "end as origem, (select u.usu_002 from caixa c"
                 " join usuarios u on u.usu_001=c.id_usuario where c.id_caixa=$1 and c.id_empresa=$2) as usuario,"
                 " coalesce(to_char(v.dat_001_1, 'DD/MM/YYYY HH24:MI'), '') as pedido, m.mat_003,"
                 " sum(vi.ite_002) as qtde, sum(vi.ite_005)"
                 " as valor, coalesce(max(case when vi.sit_001=2 then vi.justificativa_cancelamento"
                 " else v.ven_027 end), '') as motivo from venda v join vendaitem vi on vi.emp_001=v.emp_001 and"
                 " vi.ven_001=v.ven_001 join materiais m on m.mat_001=vi.mat_001 and m.emp_001=vi.emp_001"
                 " where v.emp_001=$2 and ((vi.sit_001=2 and v.ven_001 in (select ci.id_venda from caixaitem ci"
                 " where ci.id_empresa=$2 and ci.id_caixa=$1)) or (v.sit_001=2 and v.id_caixa_abertura=$1))"
                 " group by v.ven_001, v.ven_024, v.ven_025, v.numero_cupom, v.dat_001_1, m.mat_003"
                 " order by v.ven_001, m.mat_003",
                 {{"PRODUTO", "[mat_003]", 260}, {"QTDE.", "[qtde:#,##0.000]", 90, true},
                  {"VALOR", dinheiro("valor"), 110, true}, {"", "Motivo: [motivo]", 240}},
                 "venda", "[venda]", "SUB TOTAL " + soma("valor"), "TOTAL " + soma("valor"), kNota});
    // A null discount fails the comparison just as zero does, so neither is listed. The order by
    // sale and line number keeps the rows as they were entered.
    r.push_back({"Desconto nos Itens", "DESCONTO NOS ITENS",
                 "select m.mat_001 || ' - ' || m.mat_003 as produto, vi.ite_003, vi.desconto from" VENDAS_CAIXA
                 "v join vendaitem vi on vi.emp_001=v.emp_001 and vi.ven_001=v.ven_001 join materiais m on"
                 " m.mat_001=vi.mat_001 and m.emp_001=vi.emp_001 where vi.desconto > 0 order by v.ven_001, vi.ite_001",
                 {{"PRODUTO", "[produto]", 380}, {"VL. UNIT.", dinheiro("ite_003"), 130, true},
                  {"VL. DESC.", dinheiro("desconto"), 130, true}},
                 "", "", "", "TOTAL " + soma("desconto"), ""});
    // The sale's value is shown before its discount: a ven_009 of 90.00 with a ven_007 of 10.00
    // prints 100.00. The left join keeps sales without a customer; joining text to a null gives
    // null, so their customer text becomes empty. The last true in the customer column marks it as
    // printed only when the caller asks for the name.
    r.push_back({"Desconto de Vendas", "DESCONTO EM VENDAS",
                 "select case v.ven_024 when 'M' then v.ven_001 || ' - Mesa ' || coalesce(v.ven_025::text, '')"
                 " when 'B' then 'Balcão' when 'C' then 'Comanda ' || coalesce(v.ven_026::text, '') when 'D' then"
                 " 'Delivery' when 'P' then 'PDV' else 'Outro' end as tipo, v.ven_007, v.ven_009 + v.ven_007 as"
                 " valor_venda, coalesce('Cliente: ' || c.cli_001 || ' - ' || c.cli_002, '') as cliente from"
                 VENDAS_CAIXA "v left join clientes c on c.cli_001=v.cli_001 and c.emp_001=v.emp_001"
                 " where v.ven_007 > 0 order by v.ven_001",
                 {{"VENDA", "[tipo]", 200}, {"", "[cliente]", 220, false, true}, {"VL. DESC.", dinheiro("ven_007"), 110, true},
                  {"VL. VENDA", dinheiro("valor_venda"), 110, true}},
                 "", "", "", "TOTAL " + soma("ven_007") + "   " + soma("valor_venda"), ""});
    // The same rows as the sold products report, with the profit column printed and summed in
    // place of the value.
    r.push_back({"Lucro de Venda", "LUCRO DOS PRODUTOS VENDIDOS", PRODUTOS,
                 {{"PRODUTO", "[mat_003]", 380}, {"QTDE.", "[qtde_total_item:#,##0.000]", 120, true},
                  {"LUCRO", dinheiro("lucro"), 140, true}},
                 "categoria", "CATEGORIA: [categoria]", "TOTAL CATEGORIA " + soma("lucro"),
                 "LUCRO TOTAL " + soma("lucro"), ""});
    // The shift is that of the return, so the sale itself may belong to an earlier one. The value
    // is the returned share of the line: 1 of 4 units on a line of 40.00 gives 40.00 / 4 = 10.00.
    // nullif turns a line quantity of zero into null, which avoids a division by zero and ends as
    // a value of 0. The heading names the responsible user, so the order puts that user right
    // after the sale to keep each heading's rows together.
    r.push_back({"Produtos Devolvidos", "PRODUTOS DEVOLVIDOS",
                 "select v.ven_001, 'VENDA ' || v.ven_001 || ' - ' ||" TIPO_VENDA "|| ' CUPOM ' ||"
                 " coalesce(v.numero_cupom::text, '') || ' RESPONSÁVEL: ' || coalesce(u.usu_002, '') as venda,"
                 " m.mat_003, sum(d.quantidade) as qtde, sum(coalesce(d.quantidade * vi.ite_005 /"
                 " nullif(vi.ite_002, 0), 0)) as valor from devolucaoitem d join venda v on v.ven_001=d.id_venda"
                 " and v.emp_001=d.id_empresa join vendaitem vi on vi.emp_001=d.id_empresa and"
                 " vi.ven_001=d.id_venda and vi.ite_001=d.id_vendaitem join materiais m on m.mat_001=vi.mat_001"
                 " and m.emp_001=vi.emp_001 left join usuarios u on u.usu_001=d.id_usuario"
                 " where d.id_caixa=$1 and d.id_empresa=$2"
                 " group by v.ven_001, v.ven_024, v.numero_cupom, u.usu_002, m.mat_003"
                 " order by v.ven_001, u.usu_002, m.mat_003",
                 {{"PRODUTO", "[mat_003]", 320}, {"QTDE.", "[qtde:#,##0.000]", 110, true},
                  {"VALOR", dinheiro("valor"), 130, true}},
                 "venda", "[venda]", "SUB TOTAL " + soma("valor"), "TOTAL " + soma("valor"), kNota});
    // ven_008 includes the couvert amounts, which are subtracted to leave the fee: 20.00 with 6.00
    // and 4.00 of couvert gives 10.00. The coalesces matter because one null would make the sale's
    // whole fee null and drop it from the sum. Tips are summed only over sales that also have a
    // ven_008 above zero.
    r.push_back({"Resumo de delivery e taxa de serviço", "ACRÉSCIMOS E TAXAS EM VENDAS",
                 "select" TIPO_VENDA "as tipo_venda, sum(v.ven_008 - coalesce(v.valor_couvert_f, 0) -"
                 " coalesce(v.valor_couvert_m, 0)) as taxa, sum(coalesce(v.caixinha_entregador, 0)) as caixinha from"
                 VENDAS_CAIXA "v where v.ven_008 > 0 group by 1 order by 1",
                 {{"TIPO", "[tipo_venda]", 250}, {"TAXA", dinheiro("taxa"), 150, true},
                  {"CAIXINHA", dinheiro("caixinha"), 150, true}},
                 "", "", "", "TOTAL " + soma("taxa") + "   " + soma("caixinha"), ""});
    // A sale without a delivery user falls back to the user in id_garcom_abertura, and to an empty
    // name when neither is found. Both joins are left joins so that such sales still count.
    r.push_back({"Detalhamento entregas Delivery e taxa de serviço", "ACRÉSCIMOS E TAXAS EM VENDAS",
                 "select 'ENTREGADOR: ' || coalesce(ue.usu_002, ug.usu_002, '') as entregador," TIPO_VENDA
                 "as tipo_venda, count(*) as qtd, sum(v.ven_008 - coalesce(v.valor_couvert_f, 0) -"
                 " coalesce(v.valor_couvert_m, 0)) as taxa, sum(v.ven_009) as total_venda,"
                 " sum(coalesce(v.caixinha_entregador, 0)) as caixinha from" VENDAS_CAIXA "v"
                 " left join usuarios ue on ue.usu_001=v.id_entregador left join usuarios ug on"
                 " ug.usu_001=v.id_garcom_abertura where v.ven_008 > 0 group by 1, 2 order by 1, 2",
                 {{"TIPO", "[tipo_venda]", 160}, {"QTD", "[qtd]", 60, true}, {"TAXA", dinheiro("taxa"), 130, true},
                  {"T. VENDA", dinheiro("total_venda"), 130, true}, {"CX", dinheiro("caixinha"), 110, true}},
                 "entregador", "[entregador]", "TOTAL " + soma("taxa"), "TOTAL GERAL " + soma("taxa"), ""});
    // Uses the same sales as the fee reports, so for each sale kind this couvert plus their fee
    // adds up to the ven_008 total. A kind with fees but no couvert still prints, with zero.
    r.push_back({"Taxa de Couvert", "TAXAS DE COUVERT",
                 "select" TIPO_VENDA "as tipo_venda, sum(coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m,"
                 " 0)) as couvert from" VENDAS_CAIXA "v where v.ven_008 > 0 group by 1 order by 1",
                 {{"TIPO", "[tipo_venda]", 300}, {"COUVERT", dinheiro("couvert"), 150, true}},
                 "", "", "", "TOTAL " + soma("couvert"), ""});
    // The unit price is part of the grouping, so a product sold at two prices in one sale prints
    // two rows. Sales come in order of their total, lowest first; the sale number next in the
    // order keeps the lines of sales with equal totals from mixing.
    r.push_back({"Detalhamento de vendas", "DETALHAMENTO DE VENDAS",
                 "select 'Venda ' || v.ven_001 || '  ' || to_char(v.ven_004, 'DD/MM/YYYY HH24:MI') || '  Cliente: '"
                 " || coalesce(v.nome_cliente, c.cli_002, '') || '  Retirada no Balcão: ' || case when"
                 " v.b_taxa_entrega then 'Não' else 'Sim' end as venda, m.mat_001, m.mat_003, vi.ite_003,"
                 " sum(vi.ite_002) as qtde, sum(vi.ite_005) as valor from" VENDAS_CAIXA "v join vendaitem vi on"
                 " vi.emp_001=v.emp_001 and vi.ven_001=v.ven_001 and vi.sit_001<>2 join materiais m on"
                 " m.mat_001=vi.mat_001 and m.emp_001=vi.emp_001 left join clientes c on c.cli_001=v.cli_001 and"
                 " c.emp_001=v.emp_001 where v.ven_024='D' and coalesce(v.b_taxa_entrega, false)"
                 " group by v.ven_001, v.ven_004, v.ven_009, v.nome_cliente, c.cli_002, v.b_taxa_entrega, m.mat_001,"
                 " m.mat_003, vi.ite_003 order by v.ven_009, v.ven_001, m.mat_003",
                 {{"Código", "[mat_001]", 70}, {"Produto", "[mat_003]", 270}, {"Quantidade", "[qtde:#,##0.000]", 90, true},
                  {"Valor Unitário", dinheiro("ite_003"), 110, true}, {"Valor Total", dinheiro("valor"), 110, true}},
                 "venda", "[venda]", "Total Venda " + soma("valor"), "TOTAL DAS VENDAS " + soma("valor"), ""});
    // One row for each closed sale of the shift whose ven_038 is filled. The receipt number may be
    // missing, and is cast to text so that an empty string can stand in for it.
    r.push_back({"CFE (Cupom Fiscal)", "CFE EMITIDOS",
                 "select" TIPO_VENDA "as tipo_venda, coalesce(v.numero_cupom::text, '') as numero_cupom, v.ven_009"
                 " from" VENDAS_CAIXA "v where v.ven_038 is not null order by v.ven_001",
                 {{"TIPO", "[tipo_venda]", 200}, {"Nº CUPOM", "[numero_cupom]", 200},
                  {"VL. VENDA", dinheiro("ven_009"), 150, true}},
                 "", "", "", "TOTAL " + soma("ven_009"), ""});
    // One row for each movement, not for each sale: a sale with two payments on b_fiado forms
    // prints twice, each with its own amount. The inner join with the customers leaves out sales
    // that have none.
    r.push_back({"Vendas Fiado", "VENDAS FIADO / CREDIÁRIO",
                 "select c.cli_001 || ' - ' || c.cli_002 as cliente, v.ven_001 || ' - ' ||" TIPO_VENDA "as venda,"
                 " ci.valor from caixaitem ci join formapgto f on f.for_001=ci.id_formapgto and f.emp_001=ci.id_empresa"
                 " and f.b_fiado join venda v on v.ven_001=ci.id_venda and v.emp_001=ci.id_empresa and v.sit_001<>2"
                 " join clientes c on c.cli_001=v.cli_001 and c.emp_001=v.emp_001 where ci.id_caixa=$1 and"
                 " ci.id_empresa=$2 and ci.tipo_movimento='E' order by c.cli_002, v.ven_001",
                 {{"CLIENTE", "[cliente]", 280}, {"T.VENDA", "[venda]", 200}, {"VALOR", dinheiro("valor"), 140, true}},
                 "", "", "", "TOTAL " + soma("valor"), ""});
    return r;
}

}  // namespace

// Built on the first call and kept for the life of the program, so references to its entries stay
// valid.
const std::vector<RelatorioCaixa>& RelatoriosCaixa() {
    static const std::vector<RelatorioCaixa> r = Monta();
    return r;
}

// Tells whether the nome_cliente choice changes anything in this report. An index outside the list
// throws std::out_of_range.
bool RelatorioCaixaTemCliente(size_t indice) {
    const auto& colunas = RelatoriosCaixa().at(indice).colunas;
    return std::any_of(colunas.begin(), colunas.end(), [](const ColunaRelatorioCaixa& c) { return c.so_com_cliente; });
}

// Returns false, with saida untouched, when the report has no rows for the shift. An index outside
// the list throws before any query runs.
bool PreparaRelatorioCaixa(size_t indice, int id_caixa, int id_empresa, TPreparedReport& saida, bool nome_cliente) {
    const RelatorioCaixa& d = RelatoriosCaixa().at(indice);
    TConexao& conexao = ConexaoPadrao();
    // The order here is what gives $1 and $2 their meaning in every report's SQL.
    const std::vector<ValorSql> valores = {std::to_string(id_caixa), std::to_string(id_empresa)};
    auto cabeca = CriaQuery(conexao);
    const bool temCabeca = AbreSQL(
        *cabeca,
        "select to_char(c.data_abertura, 'DD/MM/YYYY') as abertura, coalesce(to_char(c.data_fechamento,"
        " 'DD/MM/YYYY'), '') as fechamento, u.usu_002, fn_situacoes(c.id_situacao) as status,"
        " coalesce(c.observacao, '') as observacao from caixa c join usuarios u on u.usu_001=c.id_usuario"
        " where c.id_caixa=:caixa and c.id_empresa=:emp",
        {id_caixa, id_empresa});
    auto linhas = AbreDataSetRelatorio(conexao, d.sql, valores);
    if (linhas->RowCount() == 0) return false;

    TReport rep;
    rep.Page = TReportPage::A4();
    rep.Page.SetMarginsMM(10, 10, 10, 10);
    const double largura = rep.Page.Width - rep.Page.MarginLeft - rep.Page.MarginRight;
    if (temCabeca) {
        rep.SetVariable("sDataAbertura", cabeca->FieldByName("abertura").AsString());
        rep.SetVariable("sDataFechamento", cabeca->FieldByName("fechamento").AsString());
        rep.SetVariable("sUsuario", cabeca->FieldByName("usu_002").AsString());
        rep.SetVariable("sStatus", cabeca->FieldByName("status").AsString());
        rep.SetVariable("sObservacao", cabeca->FieldByName("observacao").AsString());
    }
    rep.SetVariable("sTituloRep", d.titulo);
    // The captions are the lowest texts, at 76 with a height of 14, so they end at 90 inside the
    // band's 92. Another header line needs both the captions and the band moved down.
    auto& topo = rep.AddBand(TBandKind::PageHeader, 92);
    auto& titulo = rep.AddText(topo, "[sTituloRep]", 0, 0, largura, 20);
    titulo.Font.Bold = true;
    titulo.Font.Size = 12;
    titulo.HAlign = THAlign::Center;
    rep.AddText(topo, "DATA DE ABERTURA: [sDataAbertura]", 0, 24, largura / 2, 14);
    rep.AddText(topo, "DATA DE FECHAMENTO: [sDataFechamento]", largura / 2, 24, largura / 2, 14);
    rep.AddText(topo, "USUÁRIO: [sUsuario]", 0, 40, largura / 2, 14);
    rep.AddText(topo, "STATUS: [sStatus]", largura / 2, 40, largura / 2, 14);
    rep.AddText(topo, "[sObservacao]", 0, 56, largura, 14);
    // Each column starts where the one before it ends: widths of 80, 330, 100 and 130 start at 0,
    // 80, 410 and 510. The sum is not checked against largura, so a wider or added column has to
    // be fitted by hand.
    double x = 0;
    for (const ColunaRelatorioCaixa& c : d.colunas) {
        auto& t = rep.AddText(topo, c.titulo, x, 76, c.largura, 14);
        t.Font.Bold = true;
        if (c.direita) t.HAlign = THAlign::Right;
        x += c.largura;
    }
    // The group field must be a column of the SQL, and the SQL must return each group's rows next
    // to each other, which is why the grouped reports order by it or by the sale it names.
    if (!d.grupo.empty()) {
        auto& gh = rep.AddBand(TBandKind::GroupHeader, 16);
        gh.GroupField = d.grupo;
        rep.AddText(gh, d.cabecalho_grupo, 0, 0, largura, 14).Font.Bold = true;
    }
    auto& det = rep.AddBand(TBandKind::Detail, 14);
    // Starts again from zero and adds the same widths, so the values line up under the captions.
    x = 0;
    for (const ColunaRelatorioCaixa& c : d.colunas) {
        // Without the customer's name the column is left blank but keeps its width, so the columns
        // to its right stay under their captions.
        auto& t = rep.AddText(det, c.so_com_cliente && !nome_cliente ? std::string() : c.texto, x, 0, c.largura, 14);
        if (c.direita) t.HAlign = THAlign::Right;
        x += c.largura;
    }
    if (!d.grupo.empty()) {
        auto& gf = rep.AddBand(TBandKind::GroupFooter, 16);
        gf.GroupField = d.grupo;
        rep.AddText(gf, d.rodape_grupo, 0, 0, largura, 14).HAlign = THAlign::Right;
    }
    // The total ends at 18 and fits in a height of 20; the note starts at 20 and ends at 34, which
    // needs the 36.
    auto& fim = rep.AddBand(TBandKind::Summary, d.nota.empty() ? 20 : 36);
    auto& total = rep.AddText(fim, d.total, 0, 4, largura, 14);
    total.Font.Bold = true;
    total.HAlign = THAlign::Right;
    if (!d.nota.empty()) rep.AddText(fim, d.nota, 0, 20, largura, 14).Font.Size = 7;
    // The report gets only a pointer to the rows, which linhas still owns, so Prepare has to run
    // before this function returns.
    rep.Source = linhas.get();
    saida = TReportEngine().Prepare(rep);
    return true;
}

}  // namespace vantre
