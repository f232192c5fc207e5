/*
 * Gathers the pre-bill of a table or tab sale from six queries and sends it to a text coupon or to
 * a report laid out by the template in this file. ImprimeVenda picks the table or the tab
 * settings, puts them in one parameter set, opens the queries with it and stops when there is
 * nothing to charge. The queries are members of the form, so both print routes read the rows just
 * opened, and ImprimeRelatorio depends on that having happened. Options are tied to their line by
 * number: id_vendaitem in the option queries equals nro_item in the line queries.
 */
#include "service/mesa/uControleMesaRelatorios.h"

#include <functional>
#include <map>
#include <memory>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "report/ReportEngine.h"
#include "report/ReportPrinter.h"
#include "report/ReportScreens.h"
#include "report/ReportTemplate.h"
#include "sales/TamanhoVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"
#include "shell/db/uProjeto.h"
#include "shell/printing/CupomPOS.h"
#include "shell/printing/ImpressaoProducao.h"

namespace vantre {

namespace {

// The lines a pre-bill counts: neither being typed, closed, cancelled nor deleted.
const char* const kLinhaConta = " vi.emp_001 = :emp and vi.ven_001 = :venda and vi.sit_001 not between 0 and 3 ";
// The lines its totals count: active, above the 0.01 of a gift.
const char* const kLinhaCobrada = " vi.emp_001 = :emp and vi.ven_001 = :venda and vi.sit_001 = 4 and vi.ite_003 > 0.01 ";
// The rate and the service flag of the print.
const char* const kTaxa = " cast(:tx_ad as numeric) * cast(:flag_taxa_10 as integer) ";
// The advance payments in force (a reversed one no longer counts).
const char* const kAntecipadoValido = " a.id_empresa = :emp and a.id_venda = :venda and a.id_situacao = 4 ";

// The columns of a printed line over `vi` (a line or a merged row with the line's columns).
std::string ColunasLinha(const std::string& valor_desconto, const std::string& extra) {
    // The size name is an SQL expression over the alias `t`, so the text returned here works only
    // with a FROM that names the lines `vi` and adds kJuntaProduto for `m` and `t`.
    const std::string tamanho = SqlNomeTamanho("vi.tamanho", "t");
    // The size is appended only when the line is sold by size and the size has a name: "Pizza"
    // with size "Grande" gives "Pizza (Grande)", otherwise plain "Pizza". The null test matters
    // because joining text with a null would blank the whole name. `extra` stands in the middle of
    // the column list, so it must end with a comma. The service columns take a fixed 0.1 of the
    // line: 50.00 gives 5.00 and 55.00, or 0 and 50.00 when the flag is 0.
    return "select vi.emp_001 as id_empresa, vi.ven_001 as id_venda, vi.ite_001 as nro_item, vi.ite_002 as qtdevenda,"
           " vi.ite_003 as vlrvenda, m.mat_003 as descricao_item_sem_tamanho, coalesce(" + tamanho +
           ", '') as desc_tamanho, cast(trim(m.mat_003 || case when vi.b_venda_tamanho and " + tamanho +
           " is not null then ' (' || " + tamanho + " || ')' else '' end) as varchar(100)) as descricao_item,"
           " vi.ite_006 as observacao, vi.data_hora_lancamento, vi.sit_001 as cod_status,"
           " fn_situacoes(vi.sit_001) as status, vi.desconto, " + valor_desconto + " as valor_desconto,"
           " vi.ite_005 as valor_total, vi.ite_005 * 0.1 * cast(:flag_taxa_10 as integer) as valor_taxa10,"
           " vi.ite_005 + vi.ite_005 * 0.1 * cast(:flag_taxa_10 as integer) as valor_total_taxa10, " + extra +
           " vi.mat_001 as id_material, vi.item_fracionado";
}
// The product is an inner join, so a line whose product is absent does not come out; the size
// names are a left join, so a company without them still gets its lines, with an empty size.
const char* const kJuntaProduto =
    " join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
    " left join desc_tamanho_material t on t.id_empresa = vi.emp_001";

// One row per line of no fraction group; with grouping the lines without options merge per
// product, size, price, observation, status and discount (their number minus the product's id,
// the sale's time, order 999), so the merged rows come first.
std::string SqlLinhas() {
    // A line has options when it carries an increase or has an option row. Such lines must stay
    // single even with grouping on: a merged row has no line number of its own for the options to
    // be matched to.
    const std::string opcional =
        "(vi.acrescimo > 0 or exists (select 1 from vendaitemopcional o where o.id_empresa = vi.emp_001"
        " and o.id_venda = vi.ven_001 and o.id_vendaitem = vi.ite_001))";
    return "with l as (select vi.*, " + opcional + " as com_opcional, 0 as ordem_fixa from vendaitem vi where" +
           kLinhaConta + " and coalesce(vi.item_fracionado, 0) = 0),"
           " r as (select emp_001, ven_001, ite_001, ite_002, ite_003, mat_001, tamanho, b_venda_tamanho, ite_006,"
           " data_hora_lancamento, sit_001, desconto, ite_005, item_fracionado, ordem_fixa from l"
           " where ite_003 > 0.01 and (cast(:agrupar_itens as integer) = 0 or com_opcional)"
           " union all select l.emp_001, l.ven_001, -l.mat_001, sum(l.ite_002), l.ite_003, l.mat_001, l.tamanho,"
           " bool_or(l.b_venda_tamanho), l.ite_006, min(v.ven_004), l.sit_001, l.desconto, sum(l.ite_005), null, 999"
           " from l join venda v on v.ven_001 = l.ven_001 and v.emp_001 = l.emp_001"
           " where cast(:agrupar_itens as integer) = 1 and not l.com_opcional and l.ite_005 > 0.01"
           " group by l.emp_001, l.ven_001, l.mat_001, l.tamanho, l.ite_003, l.ite_006, l.sit_001, l.desconto) " +
           ColunasLinha("vi.desconto",
                        "case when vi.ordem_fixa = 999 then 999 else row_number() over (order by vi.ite_001) end"
                        " as ordem_item,") +
           " from r vi" + kJuntaProduto + " order by vi.ite_001";
}

// Lines that belong to a fraction group, which SqlLinhas leaves out by its item_fracionado = 0
// test; together the two queries share out the lines without printing one twice.
std::string SqlFracionados() {
    // The share is printed as text by comparing three decimals: 0.333 equals 1/3 rounded and gives
    // '1/3', 0.5 gives '1/2', 0.25 gives '1/4', and another quantity such as 0.2 gives an empty
    // text. Rounding both sides is needed because a third has no exact decimal value.
    return ColunasLinha("vi.ite_002 * vi.ite_003 * vi.desconto * 0.01",
                        "row_number() over (order by vi.ite_001) as ordem_item,"
                        " case round(vi.ite_002, 3) when round(1/2.0, 3) then '1/2' when round(1/3.0, 3) then '1/3'"
                        " when round(1/4.0, 3) then '1/4' else '' end as qtd_fracao,") +
           " from vendaitem vi" + kJuntaProduto + " where" + kLinhaConta + " and vi.item_fracionado > 0" +
           " order by vi.ite_001";
}

// `valor` is pasted in as SQL, so it must be an expression of this file and not data; the query
// using it must name the option table `o`.
std::string TextoOpcional(const std::string& valor) {
    // The 0 before D keeps the leading zero of values under 1, D takes the decimal mark of the
    // database locale, and trim removes the padding of to_char. An option of 2.50 reads "(Valor:
    // 2,50)" where that mark is a comma. The cast cuts the text at 200 characters.
    return "cast('Opcional: ' || o.descricao || ' (Valor: ' || trim(to_char(" + valor +
           ", '99999990D99')) || ')' as varchar(200))";
}
// Inner joins, so lines without options give no row. Name and value are read from `opcional`, not
// from the sale. The text ends before WHERE, which lets SqlOpcionaisFracionados add one more join.
const char* const kOpcionaisDaLinha =
    " from vendaitem vi join vendaitemopcional vio on vio.id_empresa = vi.emp_001 and vio.id_venda = vi.ven_001"
    " and vio.id_vendaitem = vi.ite_001"
    " join opcional o on o.id_empresa = vio.id_empresa and o.id_opcional = vio.id_opcional";

// The options of the lines outside fraction groups, one row per option.
std::string SqlOpcionais() {
    // The option's value is multiplied by the line's quantity: 2.50 on a line of 3 gives 7.50.
    // `ord` is the constant 1 here, so the order is in effect line, then type. The item_fracionado
    // test mirrors the one in SqlLinhas, so each option row belongs to the same family of lines.
    return "select vi.ite_001 as id_vendaitem, " + TextoOpcional("o.valor * vi.ite_002") +
           " as descricao, o.valor * vi.ite_002 as valor, 1 as ord, o.tipo" + kOpcionaisDaLinha + " where" +
           kLinhaConta + " and coalesce(vi.item_fracionado, 0) = 0 order by vi.ite_001, ord, o.tipo";
}

// A fraction group's options summed once per option, under the group's highest line.
std::string SqlOpcionaisFracionados() {
    return "select g.ultimo as id_vendaitem, " + TextoOpcional("sum(o.valor * vi.ite_002)") +
           " as descricao, sum(o.valor * vi.ite_002) as valor, 1 as ord, o.tipo" + kOpcionaisDaLinha +
           " join (select vi.item_fracionado, max(vi.ite_001) as ultimo from vendaitem vi where" + kLinhaConta +
           " and vi.item_fracionado > 0 group by vi.item_fracionado) g on g.item_fracionado = vi.item_fracionado"
           " where" + kLinhaConta + " and vi.item_fracionado > 0"
           " group by g.ultimo, o.id_opcional, o.descricao, o.tipo order by 1, 4, o.tipo";
}

// One row of heading and totals. `c` and `a` are sums without GROUP BY, so each yields exactly one
// row even with no lines or payments, and the cross joins neither lose nor multiply the sale. A
// sale without chargeable lines therefore comes back with nro_itens 0, which ImprimeVenda tests.
// The left join keeps a tab, which has no table row.
std::string SqlVendaMesa() {
    // Items of 100.00 at a rate of 0.10 give valor_tx 10.00; two men at 10.00 and one woman at
    // 5.00 give a cover of 25.00, so the total is 135.00. With 35.00 paid in advance and 4
    // persons, valor_pessoa is (135.00 - 35.00) / 4 = 25.00. A count of persons that is null or 0
    // is taken as 1, which avoids dividing by zero. Type 'M' shows the table's name, another type
    // "COMANDA" and ven_026.
    return std::string(
               "with c as (select coalesce(sum(vi.ite_005), 0) as itens, coalesce(sum(vi.desconto), 0) as desconto,"
               " count(*) as nro_itens from vendaitem vi where") +
           kLinhaCobrada + "), a as (select coalesce(sum(a.valor), 0) as valor from venda_pag_antecipado a where" +
           kAntecipadoValido +
           "), x as (select v.*, c.itens * " + kTaxa + " as valor_tx,"
           " case when cast(:flag_couvert_mesa as integer) = 1 then cast(:valor_couvert_masc as numeric) *"
           " coalesce(v.nro_couvert_m, 0) + cast(:valor_couvert_fem as numeric) * coalesce(v.nro_couvert_f, 0)"
           " else 0 end as total_couvert from venda v cross join c where v.ven_001 = :venda and v.emp_001 = :emp)"
           " select case when x.ven_024 = 'M' then coalesce(m.mes_001, 0) else 0 end as id_mesa, x.ven_001 as id_venda,"
           " case when x.ven_024 = 'M' then m.mes_003 else x.ven_026 end as nro_mesa,"
           " cast(case when x.ven_024 = 'M' then m.mes_002 else 'COMANDA ' || x.ven_026 end as varchar(40))"
           " as descricao_mesa, x.ven_027 as obs_mesa, x.dat_001_1 as data_abertura, x.nro_pessoas, x.nro_couvert_m,"
           " x.nro_couvert_f, x.cpf_cliente, x.tx_servico, x.ven_024 as tipo_venda, a.valor as valor_antecipado,"
           " x.total_couvert, c.itens + x.valor_tx + x.total_couvert as valor_total_venda,"
           " c.desconto as valor_desconto, c.desconto as valor_desconto_itens, c.itens as valor_venda,"
           " c.itens as total_itens, x.valor_tx, c.nro_itens,"
           " (c.itens + x.valor_tx + x.total_couvert - a.valor) / greatest(coalesce(x.nro_pessoas, 1), 1)"
           " as valor_pessoa, cast(:data_atual as timestamp) as data_atual"
           " from x cross join c cross join a left join mesa m on m.mes_001 = x.ven_025 and m.emp_001 = x.emp_001";
}

// The valid advance payments, then what is still to pay (without the cover).
std::string SqlPagAntecipado() {
    // The pending row is produced even when nothing was paid in advance, and ord 1 keeps it last.
    // With items of 100.00, a rate of 0.10 and 35.00 paid it shows 75.00. Its sums use the same
    // conditions as SqlVendaMesa, so a change to what is charged has to go through the shared
    // constants, or the two amounts on the paper would drift apart.
    return std::string("select id_formapgto, valor, desc_formapag from (select a.id_formapgto, a.valor,"
                       " f.for_002 as desc_formapag, 0 as ord, a.id_venda_pag_antecipado as id"
                       " from venda_pag_antecipado a left join formapgto f on f.for_001 = a.id_formapgto"
                       " and f.emp_001 = a.id_empresa where") +
           kAntecipadoValido +
           " union all select 0, (select coalesce(sum(vi.ite_005 + vi.ite_005 * " + kTaxa +
           "), 0) from vendaitem vi where" + kLinhaCobrada +
           ") - (select coalesce(sum(a.valor), 0) from venda_pag_antecipado a where" + kAntecipadoValido +
           "), 'PAGAMENTO PENDENTE', 1, 0) p order by ord, id";
}

// Opens `q` with `sql`, each parameter taking its value by name.
void Abre(TQuery& q, const std::string& sql, const std::map<std::string, Variant>& valores) {
    // The SQL is set first so that the query knows its parameters; the values are then lined up in
    // the query's own order.
    DefineSQL(q, sql);
    VariantArray a;
    for (int i = 0; i < q.ParamCount(); ++i) {
        // Names are compared in lower case, so the keys in Valores must be lower case. A name
        // without a value throws before the query is opened, while a value that the query does not
        // use is simply ignored; that is what lets one map serve all six queries.
        const auto it = valores.find(LowerCase(q.Params(i).Name));
        if (it == valores.end()) throw EDatabaseError("Parâmetro sem valor: " + q.Params(i).Name);
        a.push_back(it->second);
    }
    AbreSQL(q, sql, a);
}

std::map<std::string, Variant> Valores(const ParametrosPreConta& p) {
    // Flags travel as 1 or 0 because the SQL casts them to integer and multiplies by them. tx_ad
    // is a fraction, 0.10 for ten percent. The time comes from the server and is read once per
    // map, so queries opened with the same map agree on it.
    return {{"emp", p.id_empresa},
            {"venda", p.id_venda},
            {"tx_ad", p.tx_ad},
            {"flag_taxa_10", p.flag_taxa_10},
            {"agrupar_itens", p.agrupar_itens ? 1 : 0},
            {"flag_couvert_mesa", p.flag_couvert_mesa ? 1 : 0},
            {"valor_couvert_masc", p.valor_couvert_masc},
            {"valor_couvert_fem", p.valor_couvert_fem},
            {"data_atual", DataHoraServidor()}};
}

// The pre-bill on an 80 mm roll, kept with this form.
const char* const kModeloPreConta = R"(<?xml version="1.0" encoding="UTF-8"?>
<vantre-report version="1" name="repPreConta" title="Pré-conta">
  <page width="302" height="0" left="11" top="11" right="11" bottom="11"/>
  <font name="Arial" size="8"/>
  <band kind="title" height="150">
    <text left="0" top="0" width="280" height="12" halign="center" bold="1">*** CUPOM PARA SIMPLES CONFERENCIA *** </text>
    <text left="0" top="12" width="280" height="12" halign="center" bold="1">*** NAO É DOCUMENTO FISCAL ***</text>
    <text left="0" top="28" width="280" height="12" halign="center" bold="1">[emp_003]</text>
    <text left="0" top="40" width="280" height="12" halign="center">[cep_004], [emp_007]</text>
    <text left="0" top="52" width="280" height="12" halign="center">[cep_003]</text>
    <text left="0" top="64" width="280" height="12" halign="center">Fone.: [emp_013]</text>
    <text left="0" top="80" width="280" height="12" bold="1">[descricao_mesa]</text>
    <text left="0" top="92" width="280" height="12">Cliente: [obs_mesa]</text>
    <text left="0" top="104" width="280" height="12">Abertura: [data_abertura]</text>
    <text left="0" top="116" width="280" height="12">Fechamento: [data_atual]</text>
    <line left="0" top="130" width="280" height="1"/>
    <text left="0" top="133" width="130" height="12" bold="1">Descrição dos produtos</text>
    <text left="130" top="133" width="45" height="12" bold="1" halign="right">Valor</text>
    <text left="175" top="133" width="45" height="12" bold="1" halign="right">Qtde.</text>
    <text left="220" top="133" width="60" height="12" bold="1" halign="right">Total</text>
    <line left="0" top="147" width="280" height="1"/>
  </band>
  <band kind="detail" height="12" dataset="qrVendaItemRep">
    <text left="0" top="0" width="130" height="12" wrap="1" autogrow="1">[descricao_item]</text>
    <text left="130" top="0" width="45" height="12" halign="right">[vlrvenda:#,##0.00]</text>
    <text left="175" top="0" width="45" height="12" halign="right">[qtdevenda:0.000]</text>
    <text left="220" top="0" width="60" height="12" halign="right">[valor_total:#,##0.00]</text>
    <subreport dataset="qrVendaItemOpcional">
      <band kind="detail" height="12">
        <text left="10" top="0" width="270" height="12" wrap="1" autogrow="1" font-size="7">[descricao]</text>
      </band>
    </subreport>
  </band>
  <band kind="summary" top="0" height="0">
    <subreport dataset="qrVendaItemFracionadoRep">
      <band kind="group-header" height="16" group-field="item_fracionado">
        <text left="0" top="3" width="280" height="12" halign="center" shrink="1">- - - - - - - - - - - - - - Item Fracionado - - - - - - - - - - - - - -</text>
      </band>
      <band kind="detail" height="12">
        <text left="0" top="0" width="130" height="12" wrap="1" autogrow="1">[descricao_item]</text>
        <text left="130" top="0" width="45" height="12" halign="right">[vlrvenda:#,##0.00]</text>
        <text left="175" top="0" width="45" height="12" halign="right">[qtd_fracao]</text>
        <text left="220" top="0" width="60" height="12" halign="right">[valor_total:#,##0.00]</text>
        <subreport dataset="qrVendaItemFracionadoOpcional">
          <band kind="detail" height="12">
            <text left="10" top="0" width="270" height="12" wrap="1" autogrow="1" font-size="7">[descricao]</text>
          </band>
        </subreport>
      </band>
      <band kind="group-footer" height="14" group-field="item_fracionado">
        <text left="0" top="1" width="280" height="12" halign="center" shrink="1">- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -</text>
      </band>
    </subreport>
  </band>
  <band kind="summary" top="1" height="100">
    <line left="0" top="2" width="280" height="1"/>
    <text left="60" top="6" width="150" height="12" halign="right">Sub Total:</text>
    <text left="210" top="6" width="70" height="12" halign="right">[valor_venda:#,##0.00]</text>
    <text left="60" top="18" width="150" height="12" halign="right">Taxa de Serviço (+):</text>
    <text left="210" top="18" width="70" height="12" halign="right">[valor_tx:#,##0.00]</text>
    <text left="60" top="30" width="150" height="12" halign="right">[sMensagemCouvert]</text>
    <text left="210" top="30" width="70" height="12" halign="right">[total_couvert:#,##0.00]</text>
    <text left="60" top="42" width="150" height="12" halign="right" bold="1">Total:</text>
    <text left="210" top="42" width="70" height="12" halign="right" bold="1">[valor_total_venda:#,##0.00]</text>
    <text left="60" top="54" width="150" height="12" halign="right">Desconto nos itens (-):</text>
    <text left="210" top="54" width="70" height="12" halign="right">[valor_desconto:#,##0.00]</text>
    <text left="60" top="66" width="150" height="12" halign="right">Qtde. de Pessoas:</text>
    <text left="210" top="66" width="70" height="12" halign="right">[nro_pessoas]</text>
    <text left="60" top="78" width="150" height="12" halign="right">Total por pessoa:</text>
    <text left="210" top="78" width="70" height="12" halign="right">[valor_pessoa:#,##0.00]</text>
    <text left="60" top="90" width="150" height="12" halign="right" visible="0">Qtde. de itens:</text>
    <text left="210" top="90" width="70" height="12" halign="right" visible="0">[nro_itens]</text>
    <subreport dataset="qrVendaPagAntecipado">
      <band kind="detail" height="12">
        <text left="0" top="0" width="210" height="12">[desc_formapag]</text>
        <text left="210" top="0" width="70" height="12" halign="right">[valor:#,##0.00]</text>
      </band>
    </subreport>
  </band>
  <band kind="summary" top="2" height="34">
    <line left="0" top="4" width="280" height="1"/>
    <text left="0" top="8" width="280" height="12" halign="center" wrap="1" autogrow="1">[sMensagemTxServico]</text>
    <line left="0" top="26" width="280" height="1"/>
  </band>
</vantre-report>
)";

}  // namespace

// Gives other code the same totals row as the pre-bill, so it must fill the parameters in the same
// way, tx_ad as a fraction included. agrupar_itens has no effect here, since this query does not
// use it.
void AbreVendaMesaRep(TQuery& q, const ParametrosPreConta& p) { Abre(q, SqlVendaMesa(), Valores(p)); }

// The settings read here hold for the life of the object; a change made later is seen by a new
// one. ImprimeVenda reads the service rate and the print mode itself at each call.
TfrmControleMesaRelatorios::TfrmControleMesaRelatorios(QWidget* owner) : QDialog(owner) {
    setObjectName("frmControleMesaRelatorios");
    const std::string cfg = ArquivoConfiguracao();
    // A missing setting falls back to an empty text, false or 0, so an unconfigured cover is not
    // charged.
    auto texto = [&cfg](const char* k) { return LerTextoXML(k, cfg, ""); };
    auto logico = [&cfg](const char* k) { return LerLogicoXML(k, cfg, false); };
    auto numero = [&cfg](const char* k) { return LerFloatXML(k, cfg, 0); };
    sCamImpCaixa = texto("CAMIMPCAIXA");
    sMensagemTxServicoMesa = texto("EDMENSAGEMTXSERVICO");
    sMensagemTxServicoComanda = texto("EDMENSAGEMTXSERVICOCOMANDA");
    sMensagemCouvertMesa = texto("EDMENSAGEMCOUVERTMESA");
    sMensagemCouvertComanda = texto("EDMENSAGEMCOUVERTCOMANDA");
    bCouvertMesa = logico("CKCOUVERTMESA");
    bCouvertComanda = logico("CKCOUVERTCOMANDA");
    fValorCouvertMascMesa = numero("EDVALORCOUVERTMASC");
    fValorCouvertFemMesa = numero("EDVALORCOUVERTFEM");
    fValorCouvertMascComanda = numero("EDVALORCOUVERTMASCCOMANDA");
    fValorCouvertFemComanda = numero("EDVALORCOUVERTFEMCOMANDA");
    agrupa_itens_mesa = logico("CKAGRUPARITENSIGUAISIMPRESSAOMESA");
    agrupa_itens_comanda = logico("CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA");
    bTaxaAdicionalMesa = logico("TAXAADICIONAL");
    bTaxaAdicionalComanda = logico("TAXAADICIONALCOMANDA");
}

// True means the pre-bill was handed to the coupon or the report, not that paper came out. False
// means the sale was not found, the user declined a reprint or there was nothing to charge; the
// caller gets no reason. The reprint question is asked for a sale in status 21 unless its
// imprimir_prefechamento_mobile is set.
bool TfrmControleMesaRelatorios::ImprimeVenda(int id_venda, bool pre_visualizar) {
    const int emp = ProjetoAtual().iEmp;
    auto q = CriaQuery();
    // 1.
    if (!AbreSQL(*q,
                 "select sit_001 as status, ven_024 as tipo_venda, imprimir_prefechamento_mobile,tx_servico from venda"
                 " where ven_001=:venda and emp_001=:emp ",
                 {id_venda, emp}))
        return false;
    // 2.
    const bool mesa = q->FieldByName("tipo_venda").AsString() == "M";
    const std::string cfg = ArquivoConfiguracao();
    ParametrosPreConta p;
    p.id_empresa = emp;
    p.id_venda = id_venda;
    // The setting is a percentage and the SQL expects a fraction: 10 becomes 0.10.
    p.tx_ad = LerFloatXML(mesa ? "EDTXMESA" : "EDTXCOMANDA", cfg, 0) / 100;
    // Whether service is charged is decided by the sale, how much by the settings: with tx_servico
    // off the rate is multiplied by 0.
    p.flag_taxa_10 = q->FieldByName("tx_servico").AsBoolean() ? 1 : 0;
    // From here each value comes from the table or the tab side of the settings; a new setting
    // needs both sides.
    p.agrupar_itens = mesa ? agrupa_itens_mesa : agrupa_itens_comanda;
    p.flag_couvert_mesa = mesa ? bCouvertMesa : bCouvertComanda;
    p.valor_couvert_masc = mesa ? fValorCouvertMascMesa : fValorCouvertMascComanda;
    p.valor_couvert_fem = mesa ? fValorCouvertFemMesa : fValorCouvertFemComanda;
    const std::string mensagem_tx = mesa ? sMensagemTxServicoMesa : sMensagemTxServicoComanda;
    // Not const, as a blank text is replaced by a default label just below; the service message
    // may stay blank.
    std::string mensagem_couvert = mesa ? sMensagemCouvertMesa : sMensagemCouvertComanda;
    // 3.
    if (Trim(mensagem_couvert).empty()) mensagem_couvert = "Couvert (+):";
    // 4.
    if (q->FieldByName("status").AsInteger() == 21 && !q->FieldByName("imprimir_prefechamento_mobile").AsBoolean() &&
        MessageBox("Esta venda já está fechada, gostaria de reimprimir?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // 5.
    const auto valores = Valores(p);
    // All six share one value map, so lines, options and totals describe the same sale with the
    // same rate. They are opened before the test for an empty bill because that test reads the
    // totals row.
    Abre(qrVendaItemRep, SqlLinhas(), valores);
    Abre(qrVendaItemFracionadoRep, SqlFracionados(), valores);
    Abre(qrVendaMesaRep, SqlVendaMesa(), valores);
    Abre(qrVendaPagAntecipado, SqlPagAntecipado(), valores);
    Abre(qrVendaItemOpcional, SqlOpcionais(), valores);
    Abre(qrVendaItemFracionadoOpcional, SqlOpcionaisFracionados(), valores);
    // 6.
    if (qrVendaMesaRep.IsEmpty() || qrVendaMesaRep.FieldByName("nro_itens").AsInteger() == 0 ||
        qrVendaMesaRep.FieldByName("valor_total_venda").AsFloat() == 0)
        return false;
    // 7.
    if (LerOpcaoXML("CXMODOIMPCAIXA", cfg, 0) == 1) {
        // The coupon route takes the open queries as they are, with no template or data sources,
        // and deals with the preview itself through the last argument.
        ImprimeCupomPOS(&qrVendaMesaRep, nullptr, &qrVendaItemRep, &qrVendaItemOpcional, &qrVendaItemFracionadoRep,
                        &qrVendaItemFracionadoOpcional, &qrVendaPagAntecipado, nullptr, 1, mensagem_couvert,
                        mensagem_tx, "", false, "", "CAIXA", 1, true, pre_visualizar);
        return true;
    }
    // 8.
    ImprimeRelatorio(mensagem_tx, mensagem_couvert, pre_visualizar);
    return true;
}

// Needs the six member queries open and the totals query on its row, as ImprimeVenda leaves them.
void TfrmControleMesaRelatorios::ImprimeRelatorio(const std::string& mensagem_tx, const std::string& mensagem_couvert,
                                                  bool pre_visualizar) {
    // Parsed anew at each print, so no variable or source of an earlier sale is left in the
    // report.
    std::unique_ptr<TReport> rep = LoadReportTemplate(kModeloPreConta);
    // Each column of the totals row becomes a variable of the same name, which the template picks
    // up as [valor_venda] or [nro_pessoas]. Renaming a column in SqlVendaMesa therefore means
    // renaming it in the template too.
    for (int i = 0; i < qrVendaMesaRep.FieldCount(); ++i)
        rep->SetVariable(qrVendaMesaRep.FieldDef(i).Name, TextoCampoRelatorio(qrVendaMesaRep.Field(i)));
    // The company's heading is not in the sale's row, so it comes from the coupon context; the
    // variable names must match the template's.
    const ContextoCupomPOS c = ContextoCupomAtual();
    rep->SetVariable("emp_003", c.emp_003);
    rep->SetVariable("cep_004", c.cep_004);
    rep->SetVariable("emp_007", c.emp_007);
    rep->SetVariable("cep_003", c.cep_003);
    rep->SetVariable("emp_013", c.emp_013);
    rep->SetVariable("sMensagemTxServico", mensagem_tx);
    rep->SetVariable("sMensagemCouvert", mensagem_couvert);
    // The report receives plain pointers to these sources, so they have to live until Prepare has
    // run.
    auto itens = FonteRelatorio(qrVendaItemRep);
    auto fracionados = FonteRelatorio(qrVendaItemFracionadoRep);
    auto pagamentos = FonteRelatorio(qrVendaPagAntecipado);
    TFonteDetalheRelatorio opcionais(qrVendaItemOpcional, *itens, "nro_item", "id_vendaitem");
    TFonteDetalheRelatorio opcionais_fracionados(qrVendaItemFracionadoOpcional, *fracionados, "nro_item",
                                                 "id_vendaitem");
    // The names must equal the `dataset` attributes in the template, since they are the link
    // between its bands and these sources.
    rep->BindSource("qrVendaItemRep", itens.get());
    rep->BindSource("qrVendaItemOpcional", &opcionais);
    rep->BindSource("qrVendaItemFracionadoRep", fracionados.get());
    rep->BindSource("qrVendaItemFracionadoOpcional", &opcionais_fracionados);
    rep->BindSource("qrVendaPagAntecipado", pagamentos.get());
    // The rows are read here; preview and printing then work from the prepared pages, so both show
    // the same content.
    const TPreparedReport preparado = TReportEngine().Prepare(*rep);
    // The title carries the table or tab, for example "Pré-conta COMANDA 12".
    const TReportPrintOptions opcoes{sCamImpCaixa, 1, false,
                                     "Pré-conta " + qrVendaMesaRep.FieldByName("descricao_mesa").AsString()};
    if (pre_visualizar)
        GetReportScreens().Preview(preparado, opcoes);
    else
        PrintReport(preparado, opcoes);
}

void InstalaPrefechamentoMobile() {
    // Must have run before a pre-closing request arrives, as it supplies the function that prints
    // one.
    DefinePrefechamentoMobile([](int id_venda) {
        // A new object for each request, so its settings are read again and its queries do not
        // outlive the print.
        TfrmControleMesaRelatorios relatorios;
        // Printed without preview. The result is dropped, so a sale with nothing to charge ends
        // quietly.
        relatorios.ImprimeVenda(id_venda, false);
    });
}

}  // namespace vantre
