/*
 * Holds a fixed table describing the register list screens and looks an entry up by its screen
 * class name. A caller takes the entry, then combines its Sql with the text Filtro returns.
 * Neither the queries nor the conditions contain the word "where" or an order, so whoever runs
 * them has to supply both. The entries are constant and shared, and only the company id in Filtro
 * changes with the login.
 */
#include "shell/forms/ConsultasCadastro.h"

#include "shell/db/uProjeto.h"

namespace vantre {

// Appends the company id straight after the condition, so a Condicao used with PorEmpresa has to
// end in "column=". With company 3, "sit_001 = 4 and emp_001=" becomes "sit_001 = 4 and
// emp_001=3". With PorEmpresa false the condition comes back as it is, which is empty for the
// cities and NCM lists.
std::string TConsultaCadastro::Filtro() const {
    // The id is read from ProjetoAtual at each call, so the result should be asked for when the
    // list runs and not kept across logins.
    return PorEmpresa ? Condicao + std::to_string(ProjetoAtual().iEmp) : Condicao;
}

const TConsultaCadastro* ConsultaCadastro(const std::string& classe) {
    // The numbers in CamposVisiveis and CamposFiltro are zero-based positions in the select list,
    // so adding or moving a selected column means renumbering both. Captions pair with
    // CamposVisiveis by order, not by column number: in TfrmConsCliente the second caption,
    // "Nome", belongs to column 2, Cli_002, because column 1, emp_001, is read but not shown. Both
    // lists must therefore have the same length. An entry that stops after Condicao keeps
    // PorEmpresa true, so a list shared by all companies has to give false explicitly.
    static const std::vector<TConsultaCadastro> lista = {
        {"TfrmConsCliente", "Clientes",
         "select cli_001, emp_001, Cli_002,  CLI_012, CLI_013, codigo_fidelidade, cidade_desc,  cast(fn_situacoes(SIT_001) as varchar(100)) as situacao from clientes",
         {0, 2, 3, 4, 5, 6, 7}, {"Código", "Nome", "Telefone 1", "Telefone 2", "Cód. Fidelidade", "Cidade", "Status"},
         {0, 2, 3, 4, 5, 6}, 1, " emp_001="},
        {"TfrmConsComposicao", "Ingredientes",
         " SELECT id_composicao, descricao, valor_custo, estoque_minimo,  cast(fn_situacoes(id_situacao) as varchar(200)) as staus_desc FROM composicao",
         {0, 1, 2, 3, 4}, {"Código", "Descrição", "Valor Custo", "Estoque Min.", "Status"}, {0, 1}, 1, " id_empresa="},
        {"TfrmConsFornecedor", "Fornecedores",
         "select id_fornecedor, nome_fantasia, razao_social,  cast(case when tipo_pessoa='J' then 'Jurídica' else 'Física' end as varchar(10)) as tipo_p,  cnpj, cpf, nome_contato1, telefone1, telefone2, celular1,  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao from fornecedor ",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {"Código", "Fornecedor", "Razão Social", "Tipo", "CNPJ", "CPF", "Contato", "Telefone 1", "Telefone 2", "Celular", "Status"},
         {0, 1, 2, 4, 5, 6, 7}, 1, " id_empresa="},
        {"TfrmConsMesas", "Mesas", "select mes_001, emp_001, mes_002, mes_003 from mesa", {0, 2, 3},
         {"Código", "Descrição", "Número"}, {0, 2, 3}, 1, "sit_001 = 4 and emp_001="},
        {"TfrmConsUnidade", "Unidades de Medida", " select uni_001,uni_002,uni_003 from unidades ", {0, 1, 2},
         {"Código", "Unidade", "Sigla"}, {0, 1, 2}, 1, " emp_001="},
        {"TfrmConsFormaPgto", "Formas de Pagamento",
         "select for_001, for_002, cast(fn_situacoes(sit_001)  as varchar(100)) as desc_status from formapgto", {0, 1, 2},
         {"Código", "Descrição", "Status"}, {0, 1}, 1, " emp_001="},
        {"TfrmConsCidade", "Cidades",
         "select c.cid_001, c.cid_002, c.cid_003, e.est_003 from cidades c join estados e on c.est_001=e.est_001",
         {0, 1, 2, 3}, {"Código", "Cidade", "Código IBGE", "UF"}, {1, 2}, 0, "", false},
        {"TfrmConsTara", "Tara", "select tar_001, emp_001, descricao, peso, sit_001 from tara", {0, 2},
         {"Código", "Descrição"}, {0, 2}, 1, " emp_001="},
        {"TfrmConsComanda", "Comandas", "select com_001, emp_001, com_002, com_003 from comanda", {0, 2, 3},
         {"Código", "Descrição", "Número"}, {0, 2, 3}, 1, "sit_001 = 4 and emp_001="},
        {"TfrmConsBairro", "Bairros",
         "select bai_001, emp_001, bai_002, bai_003,sit_001,  fn_situacoes(sit_001) as situacao_desc from bairro",
         {0, 2, 3, 5}, {"Código", "Bairro", "Taxa", "Status"}, {0, 2, 3}, 1, " emp_001="},
        {"TfrmConsOpcionais", "Consulta de Opcionais",
         " select id_opcional, descricao, valor,  cast(fn_situacoes(id_situacao) as varchar(200)) as staus_desc from opcional",
         {0, 1, 2, 3}, {"Código", "Descrição", "Valor", "Status"}, {0, 1, 2}, 1, " id_empresa="},
        {"TfrmConsConta", "Contas",
         "select c.id_conta, c.descricao,  cast(case when c.b_pagar then 'SIM' else 'NÃO' end as varchar(3))as b_pagar,  cast(case when c.b_receber then 'SIM' else 'NÃO' end as varchar(3)) as  b_receber,  cast(fn_situacoes(c.id_situacao) as varchar(100)) as status  from conta  c ",
         {0, 1, 2, 3, 4}, {"Código", "Conta", "C. Pagar", "C. Receber", "Status"}, {0, 1}, 1, " id_empresa="},
        {"TfrmConsContaCorrente", "Contas Correntes",
         "select id_contacorrente, agencia, conta, banco, saldo,  cast(fn_situacoes(id_situacao) as varchar(100)) as status from contacorrente",
         {0, 1, 2, 3, 4, 5}, {"Código", "Agência", "Conta", "Banco", "Saldo", "Status"}, {0, 1, 2, 3}, 1, " id_empresa="},
        {"TfrmConsCondicaoPagamento", "Condições de Pagamento",
         " select id_condicaopagamento, descricao, numero_parcelas,  fn_situacoes(id_situacao) as desc_situacao  from condicaopagamento",
         {0, 1, 2, 3}, {"Código", "Descrição", "Nro. Parcelas", "Status"}, {0, 1}, 1, " id_empresa="},
        {"TfrmConsCategoria", "Categoria", "select cat_001,cat_002 from categoria", {0, 1}, {"Código", "Descrição"},
         {0, 1}, 1, " emp_001="},
        {"TfrmConsIBPT", "NCM", "select ibpt_001, ncm, descricao from IBPT", {1, 2}, {"NCM", "Descrição"}, {1, 2}, 1, "",
         false},
        {"TfrmConsSetor", "Setores de Estoque",
         "select id_setor, descricao,  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao  from setor_estoque",
         {0, 1, 2}, {"Código", "Setor", "Status"}, {0, 1}, 1, "id_empresa="},
    };
    // Names are compared exactly, including case, and the first match wins. The address returned
    // stays valid until the program ends, because the table is static and is not changed after its
    // first use; callers must not free it.
    for (const auto& c : lista)
        if (c.Classe == classe) return &c;
    return nullptr;
}

}  // namespace vantre
