/*
 * Prints what a sale leaves on paper: the receipt, the queue ticket, the card slips and one ticket
 * per product unit. The receipt starts in ImprimeCupomVenda, which opens the sale's rows and then
 * sends them either to the POS printer or through a template of the Relatorios folder. The report
 * route gathers variables and row sources, prepares the pages once and prints them as separate
 * jobs. Company and operator come from ProjetoAtual(). In the report route an unreadable template
 * or a failed print is told to the operator and not thrown, because the sale itself is already
 * recorded.
 */
#include "sales/CupomVenda.h"

#include "sales/TamanhoVenda.h"
#include <cmath>
#include <memory>

#include <QDialog>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "report/ReportEngine.h"
#include "report/ReportPrinter.h"
#include "report/ReportTemplate.h"
#include "sales/TamanhoVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/printing/CupomPOS.h"
#include "shell/printing/ImpressoraPOS.h"

namespace vantre {

namespace {

// ---- The sale's datasets of the receipt ----

// The lines of the sale that the receipt shows: not being entered, closed, cancelled or deleted.
const char* const kLinhaAtiva = " vi.emp_001 = :emp and vi.ven_001 = :venda and vi.sit_001 not between 0 and 3 ";
// Lines of no fraction group with a unit price above 0.01 (the gifts of 0.01 are left out).
const char* const kLinhaSimples = " and vi.ite_003 > 0.01 and coalesce(vi.item_fracionado, 0) = 0 ";
// Unlike the simple lines, the lines of a fraction group have no lowest price.
const char* const kLinhaFracionada = " and coalesce(vi.item_fracionado, 0) <> 0 ";

// Builds the line query for one kind of line; `filtro` is SQL that continues the where clause and
// may use the alias vi. The callers give the values in the order factor, company, sale, which is
// the order in which the parameter names first appear in the text.
std::string SqlLinhas(const char* filtro, bool fracionada) {
    // An SQL expression, not a value: it is pasted in wherever the size name is needed and relies
    // on the alias t of the left join below, which keeps the lines of a company that has no size
    // names.
    const std::string tamanho = SqlNomeTamanho("vi.tamanho", "t");
    // The discount is a percentage: 2 units at 10.00 with 5 give 1.00. `:fator` is 1 or 0 and
    // switches the ten percent charge: a line of 50.00 shows 5.00 and 55.00, or 0 and 50.00.
    // `ordem_item` numbers the rows that passed the filter without gaps, while `nro_item` keeps
    // the line number of the sale. The fraction text compares at three decimals, so 0.333 gives
    // "1/3", and a quantity other than a half, a third or a quarter gives an empty text.
    return std::string(
               "select vi.ite_001 as nro_item, vi.ite_002 as qtdevenda, vi.ite_003 as vlrvenda,"
               " m.mat_003 as descricao_item_sem_tamanho, coalesce(") +
           tamanho + ", '') as desc_tamanho, cast(trim(m.mat_003 || case when vi.b_venda_tamanho and " + tamanho +
           " is not null then ' (' || " + tamanho +
           " || ')' else '' end) as varchar(100)) as descricao_item,"
           " vi.ite_006 as observacao, vi.data_hora_lancamento, vi.sit_001 as cod_status,"
           " fn_situacoes(vi.sit_001) as status, vi.desconto,"
           " vi.ite_002 * vi.ite_003 * vi.desconto * 0.01 as valor_desconto, vi.ite_005 as valor_total,"
           " vi.ite_005 * 0.1 * :fator as valor_taxa10, vi.ite_005 + vi.ite_005 * 0.1 * :fator as valor_total_taxa10,"
           " row_number() over (order by vi.ite_001) as ordem_item, vi.mat_001 as id_material, vi.item_fracionado" +
           (fracionada ? std::string(
                             ", case round(vi.ite_002, 3) when round(1/2.0, 3) then '1/2' when round(1/3.0, 3) then '1/3'"
                             " when round(1/4.0, 3) then '1/4' else '' end as qtd_fracao")
                       : std::string()) +
           " from vendaitem vi join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
           " left join desc_tamanho_material t on t.id_empresa = vi.emp_001"
           " where" + kLinhaAtiva + filtro + " order by vi.ite_001";
}

// The simple lines of a table's receipt: above 0.01 of line total; with grouping, the lines with
// options stay one row each and the others make one row per product, size, unit price,
// observation, status and discount (line number minus the product, the sale's time, last in the
// order of the lines).
const char* const kLinhaSimplesMesa = " and vi.ite_005 > 0.01 and coalesce(vi.item_fracionado, 0) = 0 ";
std::string SqlLinhasMesa(bool agrupa) {
    // Without grouping the table differs from other sales only in its filter, which looks at the
    // line total instead of the unit price.
    if (!agrupa) return SqlLinhas(kLinhaSimplesMesa, false);
    const std::string tamanho = SqlNomeTamanho("vi.tamanho", "t");
    // Lines with a surcharge above 0 are the ones kept apart; the second half of the union takes
    // those at or below 0, so that no line is counted twice.
    const std::string comOpcionais = SqlLinhas(" and vi.ite_005 > 0.01 and coalesce(vi.item_fracionado, 0) = 0 and vi.acrescimo > 0 ", false);
    // The first half loses its closing "order by", which may not stand before a union; rfind finds
    // that one and not the one inside row_number(). Both halves must list the same columns in the
    // same order with matching types, hence the casts on 999 and null, so a column added to
    // SqlLinhas has to be added here too. Three lines of product 7 with quantities 1, 1 and 2 and
    // all else equal become one row numbered -7 with quantity 4. The negative numbers sort before
    // the lines with options.
    return "select * from (" + comOpcionais.substr(0, comOpcionais.rfind(" order by")) +
           " union all select -vi.mat_001 as nro_item, sum(vi.ite_002) as qtdevenda, vi.ite_003 as vlrvenda,"
           " m.mat_003 as descricao_item_sem_tamanho, coalesce(" + tamanho + ", '') as desc_tamanho,"
           " cast(trim(m.mat_003 || case when vi.b_venda_tamanho and " + tamanho + " is not null then ' (' || " + tamanho +
           " || ')' else '' end) as varchar(100)) as descricao_item, vi.ite_006 as observacao,"
           " v.ven_004 as data_hora_lancamento, vi.sit_001 as cod_status, fn_situacoes(vi.sit_001) as status, vi.desconto,"
           " sum(vi.ite_002 * vi.ite_003 * vi.desconto * 0.01) as valor_desconto, sum(vi.ite_005) as valor_total,"
           " sum(vi.ite_005) * 0.1 * :fator as valor_taxa10, sum(vi.ite_005) + sum(vi.ite_005) * 0.1 * :fator as"
           " valor_total_taxa10, 999::bigint as ordem_item, vi.mat_001 as id_material, null::integer as item_fracionado"
           " from vendaitem vi join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
           " join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001"
           " left join desc_tamanho_material t on t.id_empresa = vi.emp_001"
           " where" + kLinhaAtiva + kLinhaSimplesMesa + " and vi.acrescimo <= 0"
           " group by vi.mat_001, m.mat_003, vi.b_venda_tamanho, " + tamanho + ", vi.ite_003, vi.ite_006, vi.sit_001,"
           " vi.desconto, v.ven_004) x order by nro_item";
}

// "Opcional: " + the option + " (Valor: " + the amount + ")", the amount in the database's format.
std::string TextoOpcional(const std::string& valor) {
    // `valor` is an SQL expression, so the caller can pass a plain product or a sum over a group.
    return "cast('Opcional: ' || o.descricao || ' (Valor: ' || to_char(" + valor +
           ", '99999990D99') || ')' as varchar(300))";
}
// Shared from and join part of both option queries. The inner joins yield one row per option of a
// line and nothing for a line without options; the callers add the columns before it and the where
// clause after it.
const char* const kOpcionaisDaLinha =
    " from vendaitem vi join vendaitemopcional vio on vio.id_empresa = vi.emp_001 and vio.id_venda = vi.ven_001"
    " and vio.id_vendaitem = vi.ite_001"
    " join opcional o on o.id_empresa = vio.id_empresa and o.id_opcional = vio.id_opcional";

// Comes first in both unions, so its column names are the ones of the result. The 0 in `ord` puts
// a line's observation above its options, which carry 1. Blank observations give no row.
std::string SqlObservacoes(const char* filtro) {
    return std::string("select vi.ite_001 as id_vendaitem, cast('Obs: ' || vi.ite_006 as varchar(300)) as descricao,"
                       " 0.0 as valor, 0 as ord, 0 as tipo from vendaitem vi where") +
           kLinhaAtiva + filtro + " and coalesce(trim(vi.ite_006), '') <> ''";
}

// Each line's observation and options.
std::string SqlOpcionais() {
    // The option's price is multiplied by the line's quantity: 3.00 on a line of 2 shows 6.00.
    const std::string texto = TextoOpcional("o.valor * vi.ite_002");
    // The filter on simple lines is repeated in both halves, so no row refers to a line that the
    // item query leaves out.
    return "select * from (" + SqlObservacoes(kLinhaSimples) + " union all select vi.ite_001, " + texto +
           ", o.valor * vi.ite_002, 1, o.tipo" + kOpcionaisDaLinha + " where" + kLinhaAtiva + kLinhaSimples +
           ") x order by id_vendaitem, ord, tipo, descricao";
}

// The fraction groups' options once per group, summed over its lines and shown under its highest
// line; the observations per line.
std::string SqlOpcionaisFracionados() {
    // Options on several lines of a group add up: a 4.00 option on two lines of 0.5 shows once, as
    // 4.00.
    const std::string texto = TextoOpcional("sum(o.valor * vi.ite_002)");
    return "select * from (" + SqlObservacoes(kLinhaFracionada) + " union all select g.ultimo, " + texto +
           ", sum(o.valor * vi.ite_002), 1, o.tipo" + kOpcionaisDaLinha +
           " join (select vi.item_fracionado, max(vi.ite_001) as ultimo from vendaitem vi where" + kLinhaAtiva +
           kLinhaFracionada + " group by vi.item_fracionado) g on g.item_fracionado = vi.item_fracionado where" +
           kLinhaAtiva + kLinhaFracionada +
           " group by g.ultimo, o.id_opcional, o.descricao, o.tipo) x order by id_vendaitem, ord, tipo, descricao";
}

// The coalesce calls matter because joining a null to a text gives null, which would lose the
// whole address when one part is missing.
const char* const kSqlCliente =
    "select c.cli_002 as nome, cast(coalesce(c.cep_004, '') || ' ' || coalesce(c.cli_008, '') as varchar(100))"
    " as endereco, c.cep_003 as bairro, c.cidade_desc, c.cli_012 as telefone1, c.cli_004 as cpf"
    " from clientes c where c.emp_001 = :emp and c.cli_001 = :cli";
const char* const kSqlReceber =
    "select documento, data_vencimento, valor from creceber where id_empresa = :emp and id_venda = :venda"
    " order by documento";

// The datasets of one sale's receipt, opened on the shared connection.
struct DadosVenda : LinhasCupomVenda {
    // The base class is built before this member, so the line queries are already open when the
    // constructor body runs.
    std::unique_ptr<TQuery> cliente = CriaQuery();
    DadosVenda(const TDataSet& cdsVenda, const OpcoesCupom& opcoes)
        : LinhasCupomVenda(AbreLinhasCupomVenda(cdsVenda.FieldByName("id_venda").AsInteger(), opcoes.bTaxaAdicional)) {
        const int emp = ProjetoAtual().iEmp;
        // A customer number without a matching row leaves the query open and empty.
        AbreSQL(*cliente, kSqlCliente, {emp, cdsVenda.FieldByName("cli_001").AsInteger()});
        // A table's lines above 0.01 of line total, grouped when asked.
        if (opcoes.mesa)
            AbreSQL(*itens, SqlLinhasMesa(opcoes.agrupa_itens),
                    {opcoes.bTaxaAdicional ? 1.0 : 0.0, emp, cdsVenda.FieldByName("id_venda").AsInteger()});
    }
};

// "COMANDA: " and the sale number for a counter sale with the queue panel.
std::string MensagemComanda(const TDataSet& cdsVenda, const OpcoesCupom& opcoes) {
    // The comparison ignores case and surrounding blanks in the sale type.
    if (opcoes.utiliza_painel_senha && UpperCase(Trim(cdsVenda.FieldByName("tipo_venda").AsString())) == "B")
        return "COMANDA: " + cdsVenda.FieldByName("nro_venda").AsString();
    // An empty text still goes to the report as sNroComanda, so the variable is defined for every
    // sale type.
    return {};
}

// ---- Reports on the cash printer ----

std::string TextoCampo(const TFieldRef& f) { return TextoCampoRelatorio(f); }
std::unique_ptr<TMemRecordSource> Fonte(TDataSet& ds) { return FonteRelatorio(ds); }

// A template of the program folder's Relatorios folder; nullptr (after telling the operator) when
// it is missing or is not one of ours.
std::unique_ptr<TReport> CarregaModelo(const std::string& nome) {
    // The name ends in .fr3, but the content has to be the program's own XML format;
    // LoadReportTemplate throws on anything else, and the handler below turns that into a message.
    const std::string arquivo = ProgramFolder::File("Relatorios/" + nome + ".fr3");
    try {
        std::string xml;
        // A file that can't be read is told apart from one that is read but refused, as the
        // operator needs a different remedy for each.
        if (!ReadWholeFile(arquivo, xml)) {
            MessageBox("O modelo de relatório \"" + arquivo + "\" não foi encontrado. Nada foi impresso.", "Atenção",
                       DialogIcon::Warning);
            return nullptr;
        }
        return LoadReportTemplate(xml);
    } catch (const std::exception& e) {
        MessageBox("Não foi possível ler o modelo de relatório \"" + arquivo + "\".\n\n" + e.what(), "Atenção",
                   DialogIcon::Warning);
        return nullptr;
    }
}

// Prints the prepared report `copias` times, one job each, on the queue. A failure is told: the
// sale is closed by then and stays so.
void ImprimeNaFila(const TPreparedReport& relatorio, const std::string& fila, const std::string& titulo, int copias) {
    try {
        // The first failure ends the loop: copies already sent stay queued, the rest are not tried
        // and the operator sees one message. With 0 copies nothing is printed.
        for (int i = 0; i < copias; ++i) PrintReport(relatorio, {fila, 1, false, titulo});
    } catch (const std::exception& e) {
        MessageBox("Não foi possível imprimir \"" + titulo + "\" na impressora \"" + fila + "\".\n\n" + e.what(),
                   "Atenção", DialogIcon::Warning);
    }
}

// The variables carry the names of the company fields, so a template refers to them by those
// names.
void VariaveisEmpresa(TReport& rep) {
    const ContextoCupomPOS c = ContextoCupomAtual();
    rep.SetVariable("emp_003", c.emp_003);
    rep.SetVariable("cep_004", c.cep_004);
    rep.SetVariable("emp_007", c.emp_007);
    rep.SetVariable("cep_003", c.cep_003);
    rep.SetVariable("emp_013", c.emp_013);
}

// Collects what the template route needs from the sale's header and hands over to
// ImprimeRelatorioCupomVenda. The surcharge line is put together here: a table with a service fee
// of 8.00 and a cover of 10.00 shows 18.00, while a sale that is neither table nor tab shows its
// `acrescimo` alone.
void ImprimeRelatorioCupom(const TDataSet& cdsVenda, TDataSet& cdsParcelasPagamentos, const OpcoesCupom& opcoes,
                           DadosVenda& dados, bool relatorio2, int numero_vias) {
    const std::string tipo = UpperCase(Trim(cdsVenda.FieldByName("tipo_venda").AsString()));
    // The surcharge of a counter or checkout sale is its `acrescimo` (its service fee is always 0);
    // tables and tabs show their service fee, delivery its fee.
    const bool taxa = tipo == "M" || tipo == "C";
    // A table's receipt shows the cover with the service charge on the service line.
    const double acrescimo = cdsVenda.FieldByName(taxa ? "valor_tx" : "acrescimo").AsFloat() +
                             (opcoes.mesa ? cdsVenda.FieldByName("total_couvert").AsFloat() : 0.0);
    RelatorioCupomVenda r;
    // The second report has a fixed template; only the first one follows the options.
    r.modelo = relatorio2 ? "RepFechaConta2" : opcoes.modelo_relatorio;
    r.impressora = opcoes.impressora_caixa;
    r.titulo = "Cupom da venda " + cdsVenda.FieldByName("nro_venda").AsString();
    // sAcrescimo goes in already formatted, since the template only inserts the text.
    r.variaveis = {{"sNomeOperador", ProjetoAtual().sUsuario},
                   {"sMensagemTxServico", opcoes.mensagem_txservico},
                   {"sMensagemCouvert", opcoes.mensagem_couvert},
                   {"sNroComanda", MensagemComanda(cdsVenda, opcoes)},
                   {"sAcrescimo", FormatFloat("###,###,##0.00", acrescimo)}};
    // The second report comes out once, whatever number of copies was asked.
    ImprimeRelatorioCupomVenda(r, cdsVenda, *dados.cliente, dados, cdsParcelasPagamentos, relatorio2 ? 1 : numero_vias);
}

}  // namespace

// ---- The receipt ----

LinhasCupomVenda AbreLinhasCupomVenda(int id_venda, bool taxa_adicional) {
    // The queries belong to the returned structure and are still open, so the caller can walk them
    // and they close with it.
    LinhasCupomVenda l{CriaQuery(), CriaQuery(), CriaQuery(), CriaQuery(), CriaQuery()};
    const int emp = ProjetoAtual().iEmp;
    // Multiplies the ten percent columns in SQL, so that the same query serves sales with and
    // without the charge.
    const double fator = taxa_adicional ? 1.0 : 0.0;
    // The two line queries take the factor first because `:fator` stands in their column list,
    // before the where clause. The queries after them have no factor and take company and sale
    // only.
    AbreSQL(*l.itens, SqlLinhas(kLinhaSimples, false), {fator, emp, id_venda});
    AbreSQL(*l.fracionados, SqlLinhas(kLinhaFracionada, true), {fator, emp, id_venda});
    AbreSQL(*l.opcionais, SqlOpcionais(), {emp, id_venda});
    AbreSQL(*l.opcionais_fracionados, SqlOpcionaisFracionados(), {emp, id_venda});
    AbreSQL(*l.receber, kSqlReceber, {emp, id_venda});
    return l;
}

void ImprimeRelatorioCupomVenda(const RelatorioCupomVenda& relatorio, const TDataSet& cdsVenda, TDataSet& dsCliente,
                                LinhasCupomVenda& linhas, TDataSet& cdsParcelasPagamentos, int numero_vias) {
    // The operator has already been told why when there is no template, so nothing more is said
    // here.
    std::unique_ptr<TReport> rep = CarregaModelo(relatorio.modelo);
    if (!rep) return;
    // Each column of the sale's header becomes a variable under its own name, so a template can
    // write the field name in brackets.
    for (int i = 0; i < cdsVenda.FieldCount(); ++i)
        rep->SetVariable(cdsVenda.FieldDef(i).Name, TextoCampo(cdsVenda.Field(i)));
    VariaveisEmpresa(*rep);
    for (const auto& [nome, valor] : relatorio.variaveis) rep->SetVariable(nome, valor);
    // These sources are locals whose addresses are bound to the report below. They have to live
    // until Prepare has finished; the printing afterwards works on the prepared pages alone.
    auto cliente = Fonte(dsCliente);
    auto itens = Fonte(*linhas.itens);
    auto fracionados = Fonte(*linhas.fracionados);
    // Ties the options to the line source, not to the query, through the pair `nro_item` and
    // `id_vendaitem`. The line source must therefore exist first, and the option queries must keep
    // naming their key `id_vendaitem`.
    TFonteDetalheRelatorio opcionais(*linhas.opcionais, *itens, "nro_item", "id_vendaitem");
    TFonteDetalheRelatorio opcionais_fracionados(*linhas.opcionais_fracionados, *fracionados, "nro_item", "id_vendaitem");
    auto pagamentos = Fonte(cdsParcelasPagamentos);
    auto receber = Fonte(*linhas.receber);
    // The names bound here are the dataset names that the receipt templates use; changing one
    // means changing the templates too.
    rep->BindSource("qrDadosCliente", cliente.get());
    rep->BindSource("qrVendaItemRep", itens.get());
    rep->BindSource("qrVendaItemOpcional", &opcionais);
    rep->BindSource("qrVendaItemFracionadoRep", fracionados.get());
    rep->BindSource("qrVendaItemFracionadoOpcional", &opcionais_fracionados);
    rep->BindSource("cdsParcelasPagamentos", pagamentos.get());
    rep->BindSource("qrCreceberFiado", receber.get());
    // Prepared once and reused for every copy, so the copies are alike and the queries are read a
    // single time.
    const TPreparedReport preparado = TReportEngine().Prepare(*rep);
    ImprimeNaFila(preparado, relatorio.impressora, relatorio.titulo, numero_vias);
}


// An empty header with the fields that the receipt reads. The code here uses a few of them by
// name, such as id_venda, cli_001, tipo_venda, valor_tx and total_couvert; in the template route
// all of them also reach the template as variables, so renaming a field affects the templates as
// well.
TMemDataSet CdsVendaCupom() {
    return TMemDataSet({{"id_venda", TFieldType::Integer},
                            {"nro_venda", TFieldType::Integer},
                            {"tipo_venda", TFieldType::String, 1},
                            {"cli_001", TFieldType::Integer},
                            {"nome_cliente", TFieldType::String, 100},
                            {"cpf_cliente", TFieldType::String, 14},
                            {"nome_vendedor", TFieldType::String, 30},
                            {"id_caixa", TFieldType::Integer},
                            {"total_itens", TFieldType::Float},
                            {"valor_desconto_itens", TFieldType::Float},
                            {"nro_itens", TFieldType::Integer},
                            {"desconto", TFieldType::Float},
                            {"acrescimo", TFieldType::Float},
                            {"desconto_acrescimo", TFieldType::Float},
                            {"valor_total_venda", TFieldType::Float},
                            {"valor_pag1", TFieldType::Float},
                            {"valor_pag2", TFieldType::Float},
                            {"valor_pag3", TFieldType::Float},
                            {"cod_pag1", TFieldType::Integer},
                            {"cod_pag2", TFieldType::Integer},
                            {"cod_pag3", TFieldType::Integer},
                            {"total_pago", TFieldType::Float},
                            {"valor_restante", TFieldType::Float},
                            {"valor_troco", TFieldType::Float},
                            {"total_couvert", TFieldType::Float},
                            {"nro_couvert_m", TFieldType::Integer},
                            {"nro_couvert_f", TFieldType::Integer},
                            {"couvert_m", TFieldType::Float},
                            {"couvert_f", TFieldType::Float},
                            {"nro_pessoas", TFieldType::Integer},
                            {"valor_pessoa", TFieldType::Float},
                            {"valor_tx", TFieldType::Float},
                            {"numero_cupom", TFieldType::Integer},
                            {"data_atual", TFieldType::DateTime},
                            {"data_abertura", TFieldType::DateTime},
                            {"obs_mesa", TFieldType::String, 200},
                            {"nro_nome_mesa", TFieldType::String, 50},
                            {"descricao_mesa", TFieldType::String, 50},
                            {"nro_mesa", TFieldType::Integer},
                            {"id_mesa", TFieldType::Integer},
                            {"b_taxa_entrega", TFieldType::Boolean},
                        {"valor_pessoa_total", TFieldType::Float}});
}

// The payment rows, filled by the caller and bound to the templates as cdsParcelasPagamentos; the
// POS route receives the same dataset.
TMemDataSet CdsParcelasCupom() {
    return TMemDataSet({{"id_formapgto", TFieldType::Integer},
                                         {"desc_formapag", TFieldType::String, 100},
                                         {"valor", TFieldType::Float},
                                         {"nro_autorizacao", TFieldType::String, 20},
                                         {"dinheiro", TFieldType::Boolean},
                                         {"antecipado", TFieldType::Boolean},
                                         {"fiado", TFieldType::Boolean},
                                         {"codbandeira", TFieldType::String, 10},
                                         {"descbandeira", TFieldType::String, 50}});
}


void ImprimeCupomVenda(const TDataSet& cdsVenda, TDataSet& cdsParcelasPagamentos, const OpcoesCupom& opcoes,
                       bool relatorio2, int numero_vias) {
    // The rows are read before the route is chosen, so both routes print from the same queries.
    DadosVenda dados(cdsVenda, opcoes);
    if (opcoes.impressora_modo_pos) {
        // The POS route goes to the printer known as "CAIXA" and not to `impressora_caixa`, and it
        // passes on the number of copies for the second report too, where the template route
        // prints one.
        ImprimeCupomPOS(&cdsVenda, dados.cliente.get(), dados.itens.get(), dados.opcionais.get(),
                        dados.fracionados.get(), dados.opcionais_fracionados.get(), &cdsParcelasPagamentos,
                        dados.receber.get(), relatorio2 ? 2 : 1, opcoes.mensagem_couvert, opcoes.mensagem_txservico,
                        MensagemComanda(cdsVenda, opcoes), false, "", "CAIXA", numero_vias, false, false);
        return;
    }
    ImprimeRelatorioCupom(cdsVenda, cdsParcelasPagamentos, opcoes, dados, relatorio2, numero_vias);
}

void GravaComprovantesTefFechamento(const std::string& texto, bool impressora_modo_pos,
                                    const std::string& impressora_caixa) {
    std::string arquivo;
    // Rewrites line feeds as CR LF and ends the last line as well: "A\nB" becomes two complete
    // lines. An empty text skips the loop, which would otherwise add one blank line.
    if (!texto.empty()) {
        size_t inicio = 0;
        for (;;) {
            const size_t fim = texto.find('\n', inicio);
            arquivo += texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio) + "\r\n";
            if (fim == std::string::npos) break;
            inicio = fim + 1;
        }
    }
    // Written even when there are no slips, so that the file doesn't keep those of an earlier
    // sale, and written before printing, so that a printer error can't prevent it.
    WriteFileAtomically(ProgramFolder::File("Tef.txt"), ToCodePage(arquivo, "CP1252"));
    // A text of blanks alone is saved but not printed.
    if (!Trim(texto).empty())
        ImprimeComprovanteTef(impressora_modo_pos, texto, impressora_modo_pos ? "CAIXA" : impressora_caixa);
}

// ---- The queue ticket ----

void ImprimePainelSenhaVenda(const TDataSet& cdsVenda, const OpcoesCupom& opcoes) {
    const std::string nro_venda = cdsVenda.FieldByName("nro_venda").AsString();
    // The template is used without POS mode, and also in POS mode when ATIVASATCARTAO is set.
    if (!opcoes.impressora_modo_pos || LerLogicoXML("ATIVASATCARTAO", ArquivoConfiguracao(), false)) {
        std::unique_ptr<TReport> rep = CarregaModelo("repPainelSenha");
        if (!rep) return;
        rep->SetVariable("sEmpresa", ProjetoAtual().sEmpFantasia);
        rep->SetVariable("sNroVenda", nro_venda);
        ImprimeNaFila(TReportEngine().Prepare(*rep), opcoes.impressora_caixa, "Senha " + nro_venda, 1);
        return;
    }
    ImprimeTextoPOS("CAIXA", "</zera>\r\n</linha_dupla>\r\n</fn></ce><n>" + ProjetoAtual().sEmpFantasia +
                                 "\r\n\r\n<e>COMANDA: " + nro_venda + "\r\n\r\n</n></e></ae></linha_dupla>\r\n</corte_total>");
}

// ---- The payments of a reprint ----

std::vector<ParcelaReimpressao> ParcelasReimpressao(int id_venda) {
    auto q = CriaQuery();
    // The change is added back to the recorded amount to give what was handed over: 45.00 recorded
    // with 5.00 change reads 50.00. The 0.01 limit looks at the recorded amount, before the change
    // is added. Here `:venda` comes before `:emp`, so the values are in the opposite order to the
    // receipt queries.
    AbreSQL(*q,
            " select evi.id_formapgto, f.for_002 as desc_fpag,  (evi.ite_003+ coalesce(evi.troco_dinheiro, 0.0))  as"
            " valor,  coalesce(evi.troco_dinheiro, 0.0) as troco_dinheiro   from encerravendaitem evi   join"
            " encerravenda e on  e.enc_001=evi.enc_001 and e.emp_001=evi.emp_001  join venda v on v.ven_001=e.ven_001"
            " and e.emp_001=v.emp_001  join formapgto f on f.for_001=evi.id_formapgto and f.emp_001 = evi.emp_001 "
            " where v.ven_001=:venda  and v.emp_001=:emp and evi.ite_003 > 0.01 order by evi.enc_001, evi.ite_001",
            {id_venda, ProjetoAtual().iEmp});
    std::vector<ParcelaReimpressao> parcelas;
    for (q->First(); !q->Eof(); q->Next())
        parcelas.push_back({q->FieldByName("id_formapgto").AsInteger(), q->FieldByName("desc_fpag").AsString(),
                            q->FieldByName("valor").AsFloat(), q->FieldByName("troco_dinheiro").AsFloat()});
    return parcelas;
}

// ---- The product tickets ----

void ImprimeProdutosVenda(int id_venda) {
    // Prints one ticket for each whole unit of each active line. The queue comes from the
    // settings, not from receipt options, as the caller gives only the sale number.
    auto q = CriaQuery();
    AbreSQL(*q,
            "SELECT venda.ven_026 as comanda, vendaitem.ite_002 as quantidade, venda.ven_001, ven_004,"
            " materiais.mat_003 as produto, ite_006 FROM public.materiais, public.venda, public.vendaitem"
            " WHERE venda.ven_001 = vendaitem.ven_001 AND venda.emp_001 = vendaitem.emp_001"
            " AND vendaitem.mat_001 = materiais.mat_001 AND materiais.emp_001 = vendaitem.emp_001"
            " AND vendaitem.sit_001 not between 0 and 3 and venda.ven_001 = :venda AND venda.emp_001 = :emp"
            " ORDER BY vendaitem.ite_001",
            {id_venda, ProjetoAtual().iEmp});
    // Leaves before the template is read, so a sale without lines gives no message about a missing
    // file.
    if (q->IsEmpty()) return;
    const std::string fila = Trim(LerTextoExato("CAMIMPCAIXA", ArquivoConfiguracao(), ""));
    std::unique_ptr<TReport> rep = CarregaModelo("pedido");
    if (!rep) return;
    for (q->First(); !q->Eof(); q->Next()) {
        // The small addition saves a quantity stored just under a whole number: 2.9999999999 gives
        // 3 tickets, 2.5 gives 2 and 0.5 gives none.
        const int vias = int(std::floor(q->FieldByName("quantidade").AsFloat() + 1e-9));
        if (vias <= 0) continue;
        // One row stands for one ticket. `qtde` is fixed at 1 because each copy is for one unit,
        // while `quantidade` still holds the whole quantity of the line.
        TMemRecordSource ticket({"comanda", "quantidade", "qtde", "produto", "ven_001", "ven_004", "ite_006"});
        ticket.AddRow({TextoCampo(q->FieldByName("comanda")), TextoCampo(q->FieldByName("quantidade")), "1",
                       TextoCampo(q->FieldByName("produto")), TextoCampo(q->FieldByName("ven_001")),
                       TextoCampo(q->FieldByName("ven_004")), TextoCampo(q->FieldByName("ite_006"))});
        // The source lives for one pass of the loop only, so it has to be bound again for each
        // line before Prepare reads it.
        rep->BindSource("pedido", &ticket);
        // A template whose bands name no dataset gets the row as its main source directly.
        if (rep->DataSetName.empty()) rep->Source = &ticket;
        // A print failure is told for this product, and the loop goes on with the next line.
        ImprimeNaFila(TReportEngine().Prepare(*rep), fila, "Produto " + q->FieldByName("produto").AsString(), vias);
    }
}

// Reprints through the closing screen, which is created by name and isn't shown here. True means
// that its ReimpressaoCupom method was found and called, not that the paper came out.
bool ReimprimeCupomVenda(QWidget* owner, int id_venda) {
    std::unique_ptr<QDialog> tela = CriaTela("TfrmPDVFechamento", owner, {id_venda, false, 0.0});
    // The direct connection runs the method before the call returns, while the screen still
    // exists; a queued call would be lost when `tela` is destroyed at the return.
    if (tela && QMetaObject::invokeMethod(tela.get(), "ReimpressaoCupom", Qt::DirectConnection)) return true;
    MessageBox("Não foi possível reimprimir o cupom desta venda.", "Atenção", DialogIcon::Warning);
    return false;
}

}  // namespace vantre
