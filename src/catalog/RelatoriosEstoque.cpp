/*
 * Holds the stock reports as pairs: a query built by ConsultaRelatorio and a printed layout built
 * by ModeloRelatorioEstoque from the table in Definicoes, both chosen by the same report number.
 * The layouts refer to query columns by alias, and the grouped ones need the rows sorted by their
 * group, so a query and its definition must change together. Montagem collects the SQL text and
 * its values side by side, and AbreConsultaRelatorio runs the result in a transaction of its own
 * with a larger sort memory.
 */
#include "catalog/RelatoriosEstoque.h"

#include "base/Exception.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"

namespace vantre {

namespace {

constexpr const char* kDinheiro = "#,##0.00";

const char* const kTipoVenda =
    " case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda' when 'D' then 'Delivery'"
    " else '' end ";
// The company is the statement's own ":emp" in the joins to its small tables, so each is read for
// that company alone and joined by its code.
const char* const kUnidade = " left join unidades uni on uni.uni_001 = m.uni_001 and uni.emp_001 = :emp";
const char* const kCategoria = " left join categoria cat on cat.cat_001 = m.cat_001 and cat.emp_001 = :emp ";
// Unlike the two constants above, these are inner joins: a product without a unit or a category of
// this company drops out of the reports that use them.
const char* const kProdutoComCategoriaEUnidade =
    " join unidades uni on uni.uni_001 = m.uni_001 and uni.emp_001 = :emp"
    " join categoria cat on cat.cat_001 = m.cat_001 and cat.emp_001 = :emp ";
// The company test stands in the join and not in a where, so a product without a balance row is
// kept with null sector columns. A product with balances in three sectors gives three rows.
const char* const kSaldoProduto =
    " left join setor_estoque_material sem on sem.id_material = m.mat_001 and sem.id_empresa = :emp"
    " left join setor_estoque se on se.id_setor = sem.id_setor and se.id_empresa = :emp ";
// "Estoque atual" in the order of its unit's abbreviation, its code and its sector, both texts in the
// database's collation. The products come in code order from the company's code index, ranked as
// they come (tied codes share a rank), and the units and sectors are ranked among the company's
// few: the sort of all balances then compares one number per row, made of the three ranks, each
// below the next one's multiplier (a unit or sector missing, last: after every rank the company has).
const char* const kEstoqueAtual =
    "select m.mat_001 as id_produto, m.mat_004 as codigo, m.mat_003 as descricao, cat.cat_002 as categoria,"
    " uni.uni_003 as unidade, coalesce(sem.quantidade, 0) as estoque, coalesce(m.mat_015, 0) as"
    " estoque_maximo, coalesce(m.mat_014, 0) as estoque_minimo, se.descricao as descricao_setor"
    " from (select m.mat_001, m.mat_004, m.mat_003, m.cat_001, m.uni_001, m.mat_014, m.mat_015,"
    " dense_rank() over (order by m.mat_004) as ordem_codigo from materiais m";
// Closes the subquery that kEstoqueAtual opens; the where conditions go between the two, so
// products are filtered before their codes are ranked. A unit with a null abbreviation gets no
// rank, which lets the order clause put it last together with the products that have no unit.
const char* const kEstoqueAtualJuncoes =
    ") m left join (select u.uni_001, u.uni_003, case when u.uni_003 is not null then dense_rank() over"
    " (order by u.uni_003) end as ordem_unidade from unidades u where u.emp_001 = :emp) uni"
    " on uni.uni_001 = m.uni_001";
const char* const kEstoqueAtualSaldos =
    " left join setor_estoque_material sem on sem.id_material = m.mat_001 and sem.id_empresa = :emp"
    " left join (select s.id_setor, s.descricao, row_number() over (order by s.id_setor) as ordem_setor"
    " from setor_estoque s where s.id_empresa = :emp) se on se.id_setor = sem.id_setor";
// A product without a unit or abbreviation, and a balance without its sector, come last: their part is
// one past the company's count of units or sectors.
const char* const kEstoqueAtualOrdem =
    " order by ((coalesce(uni.ordem_unidade, (select count(*) from unidades u where u.emp_001 = :emp) + 1)"
    " * 4294967296 + m.ordem_codigo) * ((select count(*) from setor_estoque s where s.id_empresa = :emp) + 2)"
    " + coalesce(se.ordem_setor, (select count(*) from setor_estoque s where s.id_empresa = :emp) + 1))";

using Coluna = TReportColumn;

// The definitions below fill this by position, so a field inserted in the middle would shift the
// texts after it into the wrong place without a compile error where the types match.
struct Definicao {
    std::string nome, titulo;
    bool paisagem = false;
    std::vector<Coluna> colunas;
    std::string grupo;             // group field; the captions then head each group
    std::string cabecalho_grupo;   // a line above the captions of a group
    std::string subgrupo;          // a field constant within the group, whose footer closes it
    std::string rodape_grupo, rodape;
};

// Builds a field expression with its number mask: Valor("estoque") gives "[estoque:#,##0.00]", and
// Soma("estoque") gives "[Sum(estoque):#,##0.00]".
std::string Valor(const char* campo, const char* mascara = kDinheiro) {
    return std::string("[") + campo + ":" + mascara + "]";
}
std::string Soma(const char* campo) { return std::string("[Sum(") + campo + "):" + kDinheiro + "]"; }

// Built once, on first use. Entries are placed by report constant, so their order here is free,
// but each constant must be below kQuantidadeRelatoriosEstoque because the indexing is not
// checked.
const std::vector<Definicao>& Definicoes() {
    static const std::vector<Definicao> d = [] {
        std::vector<Definicao> r(kQuantidadeRelatoriosEstoque);
        // Grouped by unit, so that the quantities added in the footer share one unit; the query
        // sorts by unit first for the same reason.
        r[reEstoqueAtual] = {"Estoque atual", "RELATÓRIO DE ESTOQUE", false,
                             {{"CÓDIDO", "[codigo]", 9}, {"DESCRIÇÃO", "[descricao]", 25}, {"CATEGORIA", "[categoria]", 14},
                              {"SETOR", "[descricao_setor]", 14}, {"UN", "[unidade]", 5},
                              {"EST. MIN.", Valor("estoque_minimo"), 10, true},
                              {"EST. MAX.", Valor("estoque_maximo"), 10, true}, {"ESTOQUE", Valor("estoque"), 11, true}},
                             "unidade", "", "", "QTD. TOTAL " + Soma("estoque"), ""};
        const std::vector<Coluna> movimento = {
            {"CÓDIDO", "[cod_material]", 9}, {"DESCRIÇÃO", "[desc_material]", 28}, {"TIPO", "[tipo_mov]", 8},
            {"UN.", "[unidade]", 6}, {"QTD.", Valor("quantidade", "#,##0.000"), 10, true},
            {"USUÁRIO", "[usuario]", 16}, {"VENDA", "[cod_venda] [tipo_venda]", 14}};
        r[reMovimento] = {"Movimento de estoque", "RELATÓRIO DE MOVIMENTO DE ESTOQUE", false, movimento, "data",
                          "DATA DO MOVIMENTO: [data]", "", "", ""};
        // The columns fornecedor, valor_custo and valor_venda exist in the result only when
        // Movimentos is called with detalhado, so they cannot be added to the plain movement
        // report without changing that call.
        r[reMovimentoDetalhado] = {
            "Movimento de estoque detalhado", "RELATÓRIO DE MOVIMENTO DE ESTOQUE", true,
            {{"CÓDIDO", "[cod_material]", 8}, {"DESCRIÇÃO", "[desc_material]", 22}, {"TIPO", "[tipo_mov]", 7},
             {"UN.", "[unidade]", 5}, {"QTD.", Valor("quantidade", "#,##0.000"), 8, true},
             {"CUSTO", Valor("valor_custo"), 9, true}, {"V. VENDA", Valor("valor_venda"), 9, true},
             {"USUÁRIO", "[usuario]", 13}, {"FORNECEDOR", "[fornecedor]", 19}},
            "data", "DATA DO MOVIMENTO: [data]", "", "", ""};
        r[reIngredientes] = {"Estoque ingredientes (composição)", "RELATÓRIO DE INGREDIENTES (COMPOSIÇÃO)", false,
                             {{"CÓDIDO", "[id_composicao]", 8}, {"DESCRIÇÃO", "[descricao]", 28},
                              {"SETOR", "[setor_estoque]", 16}, {"UN", "[unidade]", 6},
                              {"EST. MIN.", Valor("estoque_minimo"), 13, true}, {"ESTOQUE", Valor("estoque"), 13, true},
                              {"VALOR CUSTO", Valor("valor_custo"), 16, true}},
                             "unidade", "", "",
                             "QTD. TOTAL " + Soma("estoque_minimo") + "   " + Soma("estoque") + "   " +
                                 Soma("valor_custo"),
                             ""};
        r[reFiscal] = {"Relatório de produtos com informações fiscais", "RELATÓRIO DE PRODUTOS COM INFORMAÇÕES FISCAIS",
                       false,
                       {{"CÓDIDO", "[mat_001]", 10}, {"DESCRIÇÃO", "[descricao]", 50}, {"CFOP", "[cfop_consumidor]", 13},
                        {"CSOSN", "[cso_codigo]", 13}, {"NCM", "[ncm]", 14}},
                       "", "", "", "", ""};
        // Has no group, so its totals go in the last field, the footer for the whole report,
        // instead of the group footer used by the grouped reports.
        r[reResumido] = {"Estoque resumido", "RELATÓRIO DE ESTOQUE", false,
                         {{"Código", "[codigo]", 10}, {"Descrição", "[descricao]", 28}, {"Categoria", "[categoria]", 15},
                          {"Setor", "[setor_estoque]", 15}, {"Unidade", "[unidade]", 8},
                          {"Vl. Estoque", Valor("valor"), 12, true}, {"Quantidade", Valor("quantidade"), 12, true}},
                         "", "", "", "", "TOTAL " + Soma("valor") + "   " + Soma("quantidade")};
        r[reMinimo] = {"Estoque minimo", "RELATÓRIO DE ESTOQUE", false,
                       {{"Código", "[codigo]", 12}, {"Descrição", "[descricao]", 40}, {"Categoria", "[categoria]", 20},
                        {"Unidade", "[unidade]", 12}, {"Estoq. Min.", Valor("estoque_minimo"), 16, true}},
                       "", "", "", "", ""};
        // The note's total is read from the note and repeated on each of its item rows. The footer
        // therefore prints the field itself; a Sum would multiply it by the number of items.
        r[reNotasEntrada] = {"Relatório notas de entrada", "RELATÓRIO NOTAS DE ENTRADA", false,
                             {{"Cód. Produto", "[codigo_produto]", 14}, {"Descrição", "[nome_produto]", 44},
                              {"Preço", Valor("preco_de_compra"), 14, true},
                              {"Quantidade", Valor("quantidade", "#,##0.000"), 14, true},
                              {"Total", Valor("valor_total"), 14, true}},
                             "id_nota_entrada",
                             "Número Da Nota: [numero_da_nota]   Nome Fantasia do Fornecedor: [nome_fantasia]   "
                             "Emissão: [data_emissao]   CFOP: [cfop]",
                             "valor_total_da_nota",
                             "Total de itens: [Count]   Valor total da Nota: " + Valor("valor_total_da_nota"), ""};
        r[rePrecoVenda] = {"Relatório de estoque com preço de venda", "RELATÓRIO DE ESTOQUE COM PREÇO", false,
                           {{"Código", "[codigo]", 12}, {"Descrição", "[descricao]", 40}, {"Categoria", "[categoria]", 20},
                            {"Unidade", "[unidade]", 12}, {"Valor", Valor("valor"), 16, true}},
                           "", "", "", "", "R$ " + Soma("valor")};
        r[reInventario] = {"Relatório de Inventário", "RELATÓRIO DE INVENTÁRIO", false,
                           {{"Código", "[codigo]", 11}, {"Descrição", "[descricao]", 37}, {"UNID", "[unidade]", 8},
                            {"QTD", Valor("quantidade", "#,##0.000"), 14, true}, {"Valor", Valor("valor"), 14, true},
                            {"V.TOTAL", Valor("valor_total"), 16, true}},
                           "", "", "", "", "VALOR TOTAL EM ESTOQUE R$ " + Soma("valor_total")};
        // Shared by the product and the ingredient report, so both queries must return the same
        // aliases. The ingredient query supplies an empty categoria for this.
        const std::vector<Coluna> setor = {{"Código", "[codigo]", 12}, {"Descrição", "[descricao]", 34},
                                           {"Categoria", "[categoria]", 16}, {"Unidade", "[unidade]", 10},
                                           {"Valor", Valor("valor"), 14, true}, {"Quantidade", Valor("quantidade"), 14, true}};
        r[reSetorProduto] = {"Estoque por setor produto", "ESTOQUE POR SETOR - PRODUTO", false, setor, "setor_estoque",
                             "Setor: [setor_estoque]", "", "Quantidade Total " + Soma("quantidade"), ""};
        r[reSetorComposicao] = {"Estoque por setor composição", "ESTOQUE POR SETOR - COMPOSIÇÃO", false, setor,
                                "setor_estoque", "Setor: [setor_estoque]", "", "Quantidade Total " + Soma("quantidade"),
                                ""};
        // Grouping by product code makes the detail lines the sectors of one product, and the
        // group footer adds its balance across them.
        r[reSituacoes] = {"Situações de Estoque", "RELATÓRIO DE ESTOQUE", false,
                          {{"CÓDIDO", "[codigo]", 9}, {"DESCRIÇÃO", "[descricao]", 27}, {"CATEGORIA", "[categoria]", 14},
                           {"SETOR", "[descricao_setor]", 14}, {"CUSTO", Valor("mat_012"), 12, true},
                           {"PR. VENDA", Valor("mat_008"), 12, true}, {"ESTOQUE", Valor("estoque"), 12, true}},
                          "codigo", "", "", "QTD. TOTAL " + Soma("estoque"), ""};
        return r;
    }();
    return d;
}

// The statement and its values, the values pushed in the order their names first appear.
class Montagem {
public:
    Montagem& operator<<(const std::string& texto) {
        sql_ += texto;
        return *this;
    }
    // Adds a condition and its value in one step so the two cannot drift apart. A name used again,
    // such as :emp in the joins, takes no second value; its value is pushed once, by the where
    // condition. That works because :emp is the first name to appear in each statement, so the
    // company must stay the first value pushed.
    Montagem& Parametro(const std::string& condicao, Variant valor) {
        sql_ += condicao;
        valores_.push_back(std::move(valor));
        return *this;
    }
    ConsultaRelatorioEstoque Consulta() const { return {sql_, valores_}; }

private:
    std::string sql_;
    VariantArray valores_;
};

// Builds both movement reports. A movement without a sale, user, unit or category is kept by the
// left joins, with an empty sale kind, while one whose product is not found in the company drops
// out. A movement type other than 'S' reads as "Entrada".
void Movimentos(Montagem& s, const FiltroRelatorioEstoque& f, bool detalhado) {
    s << "select me.data, me.id_material, m.mat_004 as cod_material, m.mat_003 as desc_material, cat.cat_002 as"
         " categoria, case when me.tipo_movimento = 'S' then 'Saída' else 'Entrada' end as tipo_mov, uni.uni_003 as"
         " unidade, me.quantidade, me.observacao,"
      << kTipoVenda << "as tipo_venda, v.ven_001 as cod_venda, u.usu_002 as usuario";
    // A cost or sale price that is null or zero on the movement is replaced by the product's
    // present one, so such rows follow later price changes: a movement with cost 0 for a product
    // now costing 12 shows 12.
    if (detalhado)
        s << ", fo.nome_fantasia as fornecedor, case when coalesce(me.valor_custo, 0) = 0 then m.mat_012 else"
             " me.valor_custo end as valor_custo, case when coalesce(me.valor_venda, 0) = 0 then m.mat_008 else"
             " me.valor_venda end as valor_venda";
    s << " from movimentoestoque me join materiais m on m.mat_001 = me.id_material and m.emp_001 = me.id_empresa"
      << kUnidade << kCategoria
      << " left join usuarios u on u.usu_001 = me.id_usuario"
         " left join venda v on v.ven_001 = me.id_venda and v.emp_001 = me.id_empresa";
    if (detalhado) s << " left join fornecedor fo on fo.id_fornecedor = me.id_fornecedor and fo.id_empresa = me.id_empresa";
    // The range runs from the start of the first day to before the day after the last, so times of
    // day on the last day are included. From the 10th to the 10th means >= the 10th and < the
    // 11th, one whole day.
    s.Parametro(" where me.id_empresa = :emp", f.id_empresa)
        .Parametro(" and me.data >= :inicio", DateOf(f.inicio))
        .Parametro(" and me.data < :fim", IncDay(DateOf(f.fim), 1));
    // Another value, such as an empty one, means both kinds. In the same way a supplier id of 0
    // below means no supplier filter, and no value is pushed for a name the text does not contain.
    if (f.tipo_movimento == "E" || f.tipo_movimento == "S") s.Parametro(" and me.tipo_movimento = :tipo", f.tipo_movimento);
    if (f.id_fornecedor > 0) s.Parametro(" and me.id_fornecedor = :fornecedor", f.id_fornecedor);
    // The id settles the order of movements with the same date, keeping the listing stable between
    // runs.
    s << " order by me.data, me.id_movimentoestoque";
}

}  // namespace

// A name's position is its report number, so an index chosen in this list can be passed straight
// to ConsultaRelatorio and ModeloRelatorioEstoque.
const std::vector<std::string>& NomesRelatoriosEstoque() {
    static const std::vector<std::string> nomes = [] {
        std::vector<std::string> n;
        for (const auto& d : Definicoes()) n.push_back(d.nome);
        return n;
    }();
    return nomes;
}

// Each case writes the select and joins first, then the where with the company, then the optional
// filters and the order. Filters with an id of 0 or less are left out. Fields of the filter that a
// report does not use are ignored without an error.
ConsultaRelatorioEstoque ConsultaRelatorio(int relatorio, const FiltroRelatorioEstoque& f) {
    Montagem s;
    switch (relatorio) {
        case reEstoqueAtual:
            s << kEstoqueAtual;
            s.Parametro(" where m.emp_001 = :emp", f.id_empresa);
            if (f.id_categoria > 0) s.Parametro(" and m.cat_001 = :categoria", f.id_categoria);
            // With 4 sectors, unit rank 2, code rank 5 and sector rank 1 sort by (2 * 4294967296 +
            // 5) * 6 + 1. Without a sector the last term is 5, still below the 7 that the next
            // code's first sector reaches, so a missing sector stays within its product.
            s << kEstoqueAtualJuncoes << kCategoria << kEstoqueAtualSaldos << kEstoqueAtualOrdem;
            break;
        case reMovimento:
        case reMovimentoDetalhado:
            Movimentos(s, f, relatorio == reMovimentoDetalhado);
            break;
        case reIngredientes:
            // Starts from the ingredients with left joins, so one without a balance is listed with
            // stock 0, and one held in several sectors takes a row for each balance.
            s << "select c.id_composicao, c.descricao, u.uni_003 as unidade, c.valor_custo, coalesce(sec.quantidade, 0)"
                 " as estoque, coalesce(c.estoque_minimo, 0) as estoque_minimo, se.descricao as setor_estoque"
                 " from composicao c left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa"
                 " left join setor_estoque_composicao sec on sec.id_composicao = c.id_composicao and sec.id_empresa ="
                 " c.id_empresa left join setor_estoque se on se.id_setor = sec.id_setor and se.id_empresa ="
                 " sec.id_empresa";
            s.Parametro(" where c.id_empresa = :emp", f.id_empresa);
            s << " order by u.uni_003, c.descricao, se.id_setor";
            break;
        case reFiscal:
            s << "select m.mat_001, m.emp_001, m.mat_003 as descricao, m.cfop_consumidor, m.cso_codigo, m.ncm"
                 " from materiais m";
            s.Parametro(" where m.sit_001 = 4 and m.emp_001 = :emp", f.id_empresa);
            s << " order by m.mat_001";
            break;
        case reResumido:
            // A negative balance is worth 0 but keeps its quantity: 10 units at 5 give 50, while
            // -3 units give 0 and still lower the quantity total by 3.
            s << "select m.mat_004 as codigo, m.mat_003 as descricao, case when coalesce(sem.quantidade, 0) > 0 then"
                 " sem.quantidade * m.mat_008 else 0 end as valor, coalesce(sem.quantidade, 0) as quantidade,"
                 " uni.uni_003 as unidade, cat.cat_002 as categoria, se.descricao as setor_estoque from materiais m"
              << kProdutoComCategoriaEUnidade << kSaldoProduto;
            s.Parametro(" where m.sit_001 = 4 and m.emp_001 = :emp", f.id_empresa);
            s << " order by m.mat_004, se.id_setor";
            break;
        case reMinimo:
            // No balance table is joined, so a product is not repeated for each sector.
            s << "select m.mat_004 as codigo, m.mat_003 as descricao, m.mat_008 as valor, uni.uni_003 as unidade,"
                 " cat.cat_002 as categoria, coalesce(m.mat_014, 0) as estoque_minimo from materiais m"
              << kProdutoComCategoriaEUnidade;
            s.Parametro(" where m.sit_001 = 4 and m.emp_001 = :emp", f.id_empresa);
            s << " order by m.mat_004";
            break;
        case reNotasEntrada:
            // The item's total is taken from nei.valor_base_pis_cofins and is not calculated from
            // price and quantity. The inner joins leave out notes without items or without a
            // supplier of the company.
            s << "select ne.id_nota_entrada, ne.id_empresa, ne.id_fornecedor, fo.nome_fantasia, ne.numero as"
                 " numero_da_nota, ne.data_emissao, ne.cfop, nei.id_material as codigo_produto,"
                 " nei.descricao_fornecedor as nome_produto, nei.valor_unitario as preco_de_compra, nei.quantidade,"
                 " nei.valor_base_pis_cofins as valor_total, ne.valor_total as valor_total_da_nota"
                 " from nota_entrada ne join nota_entrada_item nei on nei.id_nota_entrada = ne.id_nota_entrada and"
                 " nei.id_empresa = ne.id_empresa join fornecedor fo on fo.id_fornecedor = ne.id_fornecedor and"
                 " fo.id_empresa = ne.id_empresa";
            s.Parametro(" where ne.id_empresa = :emp", f.id_empresa);
            if (f.id_fornecedor > 0) s.Parametro(" and ne.id_fornecedor = :fornecedor", f.id_fornecedor);
            else s << " and ne.id_fornecedor >= 1";
            // Keeps the items of a note together, which its group in the layout depends on.
            s << " order by ne.id_nota_entrada, nei.id_material";
            break;
        case rePrecoVenda:
            s << "select m.mat_001 as id_produto, m.mat_004 as codigo, m.mat_003 as descricao, cat.cat_002 as"
                 " categoria, uni.uni_003 as unidade, se.descricao as descricao_setor, m.mat_008 as valor"
                 " from materiais m"
              << kUnidade << kCategoria << kSaldoProduto;
            s.Parametro(" where m.sit_001 = 4 and m.emp_001 = :emp", f.id_empresa);
            // The id decides whether the filter applies, but the comparison uses the name, so the
            // caller must fill f.categoria along with f.id_categoria. Once applied, it also
            // removes products without a category, despite the left join.
            if (f.id_categoria > 0) s.Parametro(" and cat.cat_002 = :categoria", f.categoria);
            s << " order by uni.uni_003, m.mat_004, se.id_setor";
            break;
        case reInventario:
            // The quantity has no coalesce here, so for a product without a balance row both
            // quantity and total are null, not 0, and add nothing to the sum.
            s << "select m.mat_001 as id_produto, m.mat_004 as codigo, cat.cat_002 as categoria, uni.uni_003 as"
                 " unidade, m.mat_012 as valor, m.mat_003 as descricao, sem.quantidade, sem.quantidade * m.mat_012 as"
                 " valor_total from materiais m"
              << kUnidade << kCategoria
              << " left join setor_estoque_material sem on sem.id_material = m.mat_001 and sem.id_empresa = m.emp_001";
            s.Parametro(" where m.sit_001 = 4 and m.emp_001 = :emp", f.id_empresa);
            s << " order by m.mat_012, m.mat_004, sem.id_setor";
            break;
        case reSetorProduto:
            s << "select m.mat_004 as codigo, m.mat_003 as descricao, m.mat_008 as valor, coalesce(sem.quantidade, 0)"
                 " as quantidade, uni.uni_003 as unidade, cat.cat_002 as categoria, coalesce(nullif(se.descricao, ''),"
                 " 'N/C') as setor_estoque from materiais m"
              << kProdutoComCategoriaEUnidade << kSaldoProduto;
            s.Parametro(" where m.sit_001 = 4 and m.emp_001 = :emp", f.id_empresa);
            // Without this filter a product that has no balance appears under 'N/C'. With it, the
            // null sector fails the test, so just products with a balance row in the chosen sector
            // remain.
            if (f.id_setor > 0) s.Parametro(" and sem.id_setor = :setor", f.id_setor);
            // The 7 is the position of setor_estoque in the select list, the field the layout
            // groups by. A column inserted before it would change the sort and split the sectors;
            // the ingredient query below keeps the same position.
            s << " order by 7, m.mat_004";
            break;
        case reSetorComposicao:
            s << "select c.codigo_ref as codigo, c.descricao, c.valor_custo as valor, coalesce(sec.quantidade, 0) as"
                 " quantidade, u.uni_003 as unidade, '' as categoria, coalesce(nullif(se.descricao, ''), 'N/C') as"
                 " setor_estoque from composicao c join unidades u on u.uni_001 = c.id_unidade and u.emp_001 ="
                 " c.id_empresa left join setor_estoque_composicao sec on sec.id_composicao = c.id_composicao and"
                 " sec.id_empresa = c.id_empresa left join setor_estoque se on se.id_setor = sec.id_setor and"
                 " se.id_empresa = sec.id_empresa";
            s.Parametro(" where c.id_situacao = 4 and c.id_empresa = :emp", f.id_empresa);
            if (f.id_setor > 0) s.Parametro(" and sec.id_setor = :setor", f.id_setor);
            s << " order by 7, c.codigo_ref, c.descricao";
            break;
        case reSituacoes:
            // Starts from the balances, not the products, so a product that never had a balance
            // row is absent even from the zero situation.
            s << "select m.mat_001 as id_produto, m.mat_004 as codigo, m.mat_003 as descricao, cat.cat_002 as categoria,"
                 " coalesce(sem.quantidade, 0) as estoque, se.descricao as descricao_setor, m.mat_008, m.mat_012"
                 " from setor_estoque_material sem join materiais m on m.mat_001 = sem.id_material and m.emp_001 ="
                 " sem.id_empresa left join categoria cat on cat.cat_001 = m.cat_001 and cat.emp_001 = m.emp_001"
                 " left join setor_estoque se on se.id_setor = sem.id_setor and se.id_empresa = sem.id_empresa";
            s.Parametro(" where sem.id_empresa = :emp", f.id_empresa);
            // Values 1 and 2 select negative and zero balances, and anything else positive ones. A
            // null quantity counts as 0, so it belongs to situation 2.
            s << (f.situacao == 1   ? " and coalesce(sem.quantidade, 0) < 0"
                  : f.situacao == 2 ? " and coalesce(sem.quantidade, 0) = 0"
                                    : " and coalesce(sem.quantidade, 0) > 0");
            s << " order by m.mat_004, se.id_setor";
            break;
        default:
            throw Exception("Relatório de estoque desconhecido.");
    }
    return s.Consulta();
}

// Builds the layout without touching the database and hands ownership to the caller. A number
// outside the table makes at() throw, including a negative one, which becomes a very large size_t.
std::unique_ptr<TReport> ModeloRelatorioEstoque(int relatorio) {
    const Definicao& d = Definicoes().at(size_t(relatorio));
    auto rep = std::make_unique<TReport>();
    rep->Name = d.nome;
    rep->Title = d.titulo;
    rep->Page = TReportPage::A4(d.paisagem);
    rep->Page.SetMarginsMM(10, 10, 10, 10);
    rep->SetVariable("sTituloRep", d.titulo);
    const double largura = rep->Page.Width - rep->Page.MarginLeft - rep->Page.MarginRight;
    // Captions and values go through the same column list and width, so they line up in whichever
    // band each is drawn.
    auto linha = [&](TReportBand& banda, double topo, bool captions) {
        AddColumnLine(*rep, banda, d.colunas, largura, topo, captions);
    };
    auto& topo = rep->AddBand(TBandKind::PageHeader, 40, "cabecalho");
    auto& titulo = rep->AddText(topo, "[sTituloRep]", 0, 0, largura, 20);
    titulo.Font.Bold = true;
    titulo.Font.Size = 12;
    titulo.HAlign = THAlign::Center;
    rep->AddText(topo, "[sPeriodo]", 0, 22, largura / 2, 14);
    rep->AddText(topo, "[Date] [Time]", largura / 2, 22, largura / 2, 14).HAlign = THAlign::Right;
    // Captions are placed once: in the column header when there is no group, otherwise inside each
    // group's header, below its heading line if it has one. That line moves the captions from 4 to
    // 20.
    if (d.grupo.empty()) {
        auto& cab = rep->AddBand(TBandKind::ColumnHeader, 18, "colunas");
        linha(cab, 0, true);
        auto& regua = cab.Add<TReportLine>();
        regua.Top = 16;
        regua.Width = largura;
    } else {
        auto& gh = rep->AddBand(TBandKind::GroupHeader, 36, "grupo");
        gh.GroupField = d.grupo;
        double y = 4;
        if (!d.cabecalho_grupo.empty()) {
            rep->AddText(gh, d.cabecalho_grupo, 0, y, largura, 14).Font.Bold = true;
            y += 16;
        }
        linha(gh, y, true);
        if (!d.subgrupo.empty()) {
            // A band of height 0 takes no room on the page; it is there to give the footer below a
            // group on the subgroup field.
            auto& sub = rep->AddBand(TBandKind::GroupHeader, 0, "subgrupo");
            sub.Top = 1;
            sub.GroupField = d.subgrupo;
        }
    }
    auto& det = rep->AddBand(TBandKind::Detail, 14, "detalhe");
    linha(det, 0, false);
    if (!d.rodape_grupo.empty()) {
        auto& gf = rep->AddBand(TBandKind::GroupFooter, 20, "rodape_grupo");
        // Must name the innermost group. For the entry notes that is valor_total_da_nota; the
        // other grouped reports have no subgroup and close on their group field.
        gf.GroupField = d.subgrupo.empty() ? d.grupo : d.subgrupo;
        auto& t = rep->AddText(gf, d.rodape_grupo, 0, 2, largura, 14);
        t.Font.Bold = true;
        t.HAlign = THAlign::Right;
    }
    // Filled by the ungrouped reports that print a total; the movement reports have neither
    // footer, so both blocks are skipped for them.
    if (!d.rodape.empty()) {
        auto& fim = rep->AddBand(TBandKind::Summary, 22, "total");
        auto& t = rep->AddText(fim, d.rodape, 0, 4, largura, 14);
        t.Font.Bold = true;
        t.HAlign = THAlign::Right;
    }
    auto& rodape = rep->AddBand(TBandKind::PageFooter, 18, "rodape");
    rep->AddText(rodape, "Página [PAGE#] de [TOTALPAGES#]", 0, 2, largura, 14).HAlign = THAlign::Right;
    return rep;
}

// The setting made with "set local" lasts until the transaction ends and has no effect outside
// one, so the transaction must be open first and the query must run before the commit. Other work
// on the connection then keeps its usual memory limit. The result of AbreSQL is held so the commit
// can come before the return; an exception in either statement leaves without committing.
bool AbreConsultaRelatorio(TQuery& q, const ConsultaRelatorioEstoque& consulta) {
    TTransacao t;
    ExecutaSQL("set local work_mem = '64MB'");
    const bool linhas = AbreSQL(q, consulta.sql, consulta.valores);
    t.Commit();
    return linhas;
}

}  // namespace vantre
