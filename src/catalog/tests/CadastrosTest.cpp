// Every register screen of the CADASTROS entries on the same road, one row of the table per
// register: a company's first code is 1 and the next 2; two workstations saving at once get two
// codes, the screen showing the one its own insert got; an edit, a delete, and a delete refused
// for a row in use that inactivates it instead; and another company's rows of the same codes are
// never touched.

#include <gtest/gtest.h>

#include <QLineEdit>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CadastrosTeste.h"
#include "catalog/TelasCatalog.h"
#include "catalog/uDetalheCondicaoPagamento.h"
#include "finance/TelasFinance.h"
#include "shell/db/Transacao.h"
#include "shell/forms/uModeloCadastroSimples.h"
#include "shell/tools/uDetalheTara.h"

namespace vantre::test {
namespace {

using Tela = TfrmModeloCadastroSimples;

// Runs one long scenario over a table of registers, each row supplying the table and column names,
// the SQL pieces and the callback that differ between them. The test body builds its queries from
// those names and works the screens through their common base, Tela. Its steps build on each
// other: codes 1 to 4 are created in order, then 1 is edited, 2 deleted and 3 put in use and
// inactivated. A new register joins by adding a row whose SQL fits these codes.
struct Registro {
    std::string Nome;       // the test's name
    std::string Classe;     // the record screen
    // Table, code column, company column and situation column. They are joined into the SQL text
    // unquoted, so they must be plain identifiers.
    std::string Tabela, Chave, Empresa, Status;
    std::string Texto;      // a text column the road names its rows by
    std::string Antes;      // rows the screen needs first (company 1)
    std::string Outra;      // company 2's rows of codes 1 and 2
    // Neither the code nor the company belongs here: InsereComProximoId finds the code and gets
    // the company apart. Other columns the table insists on must be listed, since this insert does
    // not pass through the screen.
    ValoresColunas Concorrente;            // what the other workstation's insert writes
    // Called with n from 1 to 3, after the text column is set and before the save. Registers whose
    // rows must differ in more than the name build their values from n.
    std::function<void(Tela&, int n)> Preenche;  // the other fields of the n-th new row
    std::string Uso;        // a row that uses code {id} of company 1; empty: nothing can use it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Registro. A failure then shows the register's name instead of the bytes of the struct.
void PrintTo(const Registro& r, std::ostream* os) { *os << r.Nome; }

std::string Substitui(std::string s, const std::string& de, const std::string& para) {
    // The search starts again from the beginning after each replacement. The loop would not end if
    // para contained de, or if de were empty.
    for (size_t p; (p = s.find(de)) != std::string::npos;) s.replace(p, de.size(), para);
    return s;
}

// Built at the first call and kept for the whole run. Where a row in Uso needs a code of its own
// it takes 900, well away from the codes 1 to 4 that the scenario creates.
const std::vector<Registro>& Registros() {
    static const std::vector<Registro> r = {
        {"Unidades", "TfrmDetalheUnidade", "unidades", "uni_001", "emp_001", "sit_001", "uni_002", "",
         "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 2, 'OUTRA', 'OU'), (2, 2, 'OUTRA', 'OU')",
         {{"uni_002", "LATA"}, {"uni_003", "LT"}}, [](Tela& t, int) { t.DefineCampo("uni_003", "UN"); },
         "insert into materiais (mat_001, emp_001, mat_003, uni_001) values (900, 1, 'USO', {id})"},
        {"Categorias", "TfrmDetalheCategoria", "categoria", "cat_001", "emp_001", "sit_001", "cat_002", "",
         "insert into categoria (cat_001, emp_001, cat_002) values (1, 2, 'OUTRA'), (2, 2, 'OUTRA')",
         {{"cat_002", "OUTRA ESTACAO"}}, [](Tela&, int) {},
         "insert into materiais (mat_001, emp_001, mat_003, cat_001) values (900, 1, 'USO', {id})"},
        {"Opcionais", "TfrmDetalheOpcional", "opcional", "id_opcional", "id_empresa", "id_situacao", "descricao", "",
         "insert into opcional (id_opcional, id_empresa, descricao) values (1, 2, 'OUTRA'), (2, 2, 'OUTRA')",
         {{"descricao", "OUTRA ESTACAO"}}, [](Tela& t, int) { t.DefineCampo("valor", 1.5); },
         "insert into materiais (mat_001, emp_001, mat_003) values (900, 1, 'USO');"
         " insert into materiais_opcional (id_material, id_opcional, id_empresa) values (900, {id}, 1)"},
        {"Ingredientes", "TfrmDetalheComposicao", "composicao", "id_composicao", "id_empresa", "id_situacao", "descricao",
         "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'QUILO', 'KG');"
         " insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL')",
         "insert into composicao (id_composicao, id_empresa, descricao) values (1, 2, 'OUTRA'), (2, 2, 'OUTRA')",
         {{"descricao", "OUTRA ESTACAO"}},
         [](Tela& t, int) {
             // The ingredient screen refuses a save without unit or sector. Code 1 of both comes
             // from this row's Antes.
             t.DefineCampo("id_unidade", 1);
             t.DefineCampo("id_setor", 1);
         },
         "insert into materiais (mat_001, emp_001, mat_003) values (900, 1, 'USO');"
         " insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade) values (900, {id}, 1, 1)"},
        {"Setores", "TfrmDetalheSetor", "setor_estoque", "id_setor", "id_empresa", "id_situacao", "descricao", "",
         "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 2, 'OUTRA'), (2, 2, 'OUTRA')",
         {{"descricao", "OUTRA ESTACAO"}}, [](Tela&, int) {},
         "insert into composicao (id_composicao, id_empresa, descricao, id_setor) values (900, 1, 'USO', {id})"},
        {"Fornecedores", "TfrmDetalheFornecedor", "fornecedor", "id_fornecedor", "id_empresa", "id_situacao",
         "nome_fantasia", "",
         "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj, id_usuario_cadastro)"
         " values (1, 2, 'OUTRA', 'OUTRA', '11222333000181', 1), (2, 2, 'OUTRA', 'OUTRA', '11444777000161', 1)",
         {{"nome_fantasia", "OUTRA ESTACAO"}, {"razao_social", "OUTRA ESTACAO"}, {"id_usuario_cadastro", 1}},
         [](Tela& t, int n) {
             // One number per new row: n = 1, 2, 3 takes index 0, 1, 2. The first two are also
             // those of company 2's suppliers, so the same number in another company must not stop
             // a save.
             static const char* const cnpjs[] = {"11222333000181", "11444777000161", "45723174000110"};
             t.DefineCampo("razao_social", "RAZAO " + std::to_string(n));
             t.DefineCampo("cnpj", cnpjs[(n - 1) % 3]);
         },
         "insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, data, id_fornecedor)"
         " values (1, 1, 1, 'E', localtimestamp, {id})"},
        {"FormasDePagamento", "TfrmDetalheFormaPgto", "formapgto", "for_001", "emp_001", "sit_001", "for_002", "",
         "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 2, 'OUTRA', 1), (2, 2, 'OUTRA', 1)",
         {{"for_002", "OUTRA ESTACAO"}, {"sfi_codigo", 1}},
         [](Tela& t, int) {
             t.DefineCampo("sfi_codigo", 1);
             t.DefineCampo("b_pos", false);
             t.DefineCampo("juros", 0.0);
         },
         "insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor) values (1, 1, 1, {id}, 10)"},
        {"CondicoesDePagamento", "TfrmDetalheCondicaoPagamento", "condicaopagamento", "id_condicaopagamento",
         "id_empresa", "id_situacao", "descricao", "",
         "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao) values (1, 2, 'OUTRA'),"
         " (2, 2, 'OUTRA')",
         {{"descricao", "OUTRA ESTACAO"}},
         [](Tela& t, int) { ASSERT_TRUE(dynamic_cast<TfrmDetalheCondicaoPagamento&>(t).btGerarParcelasClick()); },
         ""},
        {"Contas", "TfrmDetalheConta", "conta", "id_conta", "id_empresa", "id_situacao", "descricao", "",
         "insert into conta (id_conta, id_empresa, descricao) values (1, 2, 'OUTRA'), (2, 2, 'OUTRA')",
         {{"descricao", "OUTRA ESTACAO"}}, [](Tela&, int) {},
         "insert into creceber (id_empresa, id_conta, valor) values (1, {id}, 10)"},
        {"ContasCorrentes", "TfrmDetalheContaCorrente", "contacorrente", "id_contacorrente", "id_empresa",
         "id_situacao", "titular", "",
         "insert into contacorrente (id_contacorrente, id_empresa, banco, agencia, conta, titular) values"
         " (1, 2, 'BANCO', '1', '1', 'OUTRA'), (2, 2, 'BANCO', '2', '2', 'OUTRA')",
         {{"titular", "OUTRA ESTACAO"}, {"banco", "BANCO"}, {"agencia", "9"}, {"conta", "9"}},
         [](Tela& t, int n) {
             // Branch and account number change with n, so the three accounts of company 1 differ:
             // 01 with 1234-1, 02 with 1234-2 and so on. The other workstation uses 9 for both.
             t.DefineCampo("agencia", "0" + std::to_string(n));
             t.DefineCampo("conta", "1234-" + std::to_string(n));
             t.DefineCampo("banco", "BANCO DO BRASIL");
         },
         "insert into movimentocontacorrente (id_empresa, id_contacorrente, valor, tipo_movimento, data)"
         " values (1, {id}, 10, 'E', localtimestamp)"},
        {"Taras", "TfrmDetalheTara", "tara", "tar_001", "emp_001", "sit_001", "descricao", "",
         "insert into tara (tar_001, emp_001, descricao, peso) values (1, 2, 'OUTRA', 1), (2, 2, 'OUTRA', 1)",
         {{"descricao", "OUTRA"}, {"peso", 0.2}}, [](Tela& t, int) { t.DefineCampo("peso", 0.05); },
         "insert into materiais (mat_001, emp_001, mat_003, tar_001) values (900, 1, 'USO', {id})"},
    };
    return r;
}

class CadastrosRegistros : public CadastrosTeste, public ::testing::WithParamInterface<Registro> {
protected:
    // Screens are opened by the class name in the row, so all the groups are registered for
    // whichever register is running.
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasCatalog();
        RegistraTelasFinance();
        RegistraTelaId<TfrmDetalheTara>("TfrmDetalheTara");
    }
    // Company 2's rows as text: what no road of company 1 may change.
    std::string OutraEmpresa(const Registro& r) {
        // Casting the whole row to text covers all its columns without naming them. Sorting by
        // that text keeps the result the same when an update moves rows around in the table.
        return Texto("select string_agg(t::text, '|' order by t::text) from " + r.Tabela + " t where " + r.Empresa +
                     " = 2");
    }
    std::string Coluna(const Registro& r, const std::string& coluna, int id) {
        // A null comes back as "-", which keeps it apart from an empty text. The cast lets number
        // columns such as the situation be compared as text too.
        return Texto("select coalesce(" + coluna + "::text, '-') from " + r.Tabela + " where " + r.Empresa +
                     " = 1 and " + r.Chave + " = " + std::to_string(id));
    }
    // A new row named "ITEM <n>" saved on the screen; its code.
    int Grava(Tela& t, const Registro& r, int n) {
        t.DefineCampo(r.Texto, "ITEM " + std::to_string(n));
        // An ASSERT inside the callback leaves the callback alone, so the save below still runs.
        // For payment conditions the callback generates the plan, without which the save is
        // refused.
        r.Preenche(t, n);
        EXPECT_TRUE(t.btSalvarClick()) << r.Nome << ": " << dialogs.LastMessage();
        // Read after the save, because the code written may differ from the one proposed: for n =
        // 3 it is 4, not 3.
        return t.Campo(r.Chave).AsInteger();
    }
};

TEST_P(CadastrosRegistros, CodesOfTheCompanyTwoWorkstationsEditDeleteAndInactivation) {
    const Registro& r = GetParam();
    if (!r.Antes.empty()) Sql(r.Antes);
    // Company 2 gets its codes 1 and 2 before the screen opens. A proposal that forgot the company
    // would then be 3 and not 1.
    Sql(r.Outra);
    // Taken before the screen does anything and compared at the very end, so it covers the
    // inserts, the edit, the delete and the inactivation together.
    const std::string outra = OutraEmpresa(r);

    auto tela = Abre<Tela>(r.Classe, 0);
    ASSERT_TRUE(tela);
    ASSERT_EQ(tela->Estado(), Tela::TEstado::Inserindo);
    EXPECT_EQ(tela->Campo(r.Chave).AsInteger(), 1);  // the proposal
    EXPECT_EQ(Grava(*tela, r, 1), 1);
    EXPECT_EQ(tela->Estado(), Tela::TEstado::Navegando);
    EXPECT_EQ(Coluna(r, r.Texto, 1), "ITEM 1");
    ASSERT_TRUE(tela->btNovoClick());
    EXPECT_EQ(Grava(*tela, r, 2), 2);

    // Another workstation inserts while this screen saves: each gets a code of its own.
    std::promise<int64_t> inseriu;
    // The two promises fix the order: inseriu tells that the other row is in but not committed,
    // salvou that this screen's save has returned.
    std::promise<void> salvou;
    // The thread opens a connection of its own, since its transaction must stay apart from the
    // screen's. It captures the locals by reference and so has to be joined before they go.
    std::thread outraEstacao([&] {
        TConexao c;
        ConectaTeste(c);
        TTransacao t(c);
        ValoresColunas colunas = r.Concorrente;
        inseriu.set_value(InsereComProximoId(c, r.Tabela, r.Chave, {{r.Empresa, 1}}, colunas));
        // The limit matters. The save may be held up by this open transaction, and salvou is set
        // after the save returns, so waiting without a limit could leave both sides waiting for
        // each other. After 300 ms the commit lets the save go on.
        salvou.get_future().wait_for(std::chrono::milliseconds(300));  // still holding its transaction
        t.Commit();
    });
    // Waits until the other insert is done, so that the proposal below is made while that row
    // exists but is still uncommitted.
    const int64_t daOutra = inseriu.get_future().get();
    ASSERT_TRUE(tela->btNovoClick());
    // A proposal reserves nothing. Both workstations arrive at 3 here, and the save has to settle
    // on 4.
    const int proposta = tela->Campo(r.Chave).AsInteger();
    const int meu = Grava(*tela, r, 3);
    salvou.set_value();
    // After the join the other row is committed, so the checks below and the later delete of code
    // 3 can see it.
    outraEstacao.join();
    EXPECT_EQ(daOutra, 3);
    EXPECT_EQ(proposta, 3);  // the other's row was not committed yet
    EXPECT_EQ(meu, 4);
    EXPECT_EQ(tela->Campo(r.Texto).AsString(), "ITEM 3");  // the row it wrote, read back
    EXPECT_EQ(Coluna(r, r.Texto, 4), "ITEM 3");
    // Code 3 holds the other workstation's text, which varies by register, so the check is that it
    // is not this screen's.
    EXPECT_NE(Coluna(r, r.Texto, 3), "ITEM 3");

    // An edit of code 1 writes company 1's row only.
    auto edita = Abre<Tela>(r.Classe, 1);
    ASSERT_TRUE(edita && edita->btEditarClick());
    edita->DefineCampo(r.Texto, "EDITADO");
    ASSERT_TRUE(edita->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Coluna(r, r.Texto, 1), "EDITADO");

    // Code 2 deleted.
    auto exclui = Abre<Tela>(r.Classe, 2);
    ASSERT_TRUE(exclui);
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(exclui->btExcluirClick()) << r.Nome << ": " << dialogs.LastMessage();
    // The row must be gone, not merely inactivated as in the next step.
    EXPECT_EQ(Inteiro("select count(*) from " + r.Tabela + " where " + r.Empresa + " = 1 and " + r.Chave + " = 2"), 0);

    // Code 3 in use: the delete is refused and the row inactivated instead.
    if (!r.Uso.empty()) {
        // Code 3 is the row of the other workstation, so the screen also has to open a record it
        // did not write.
        Sql(Substitui(r.Uso, "{id}", "3"));
        auto usado = Abre<Tela>(r.Classe, 3);
        ASSERT_TRUE(usado);
        dialogs.Answer(DialogResult::Yes);  // confirms the delete
        dialogs.Answer(DialogResult::Yes);  // inactivates
        // False although the second Yes was carried out: the result tells whether the row was
        // deleted, and it was inactivated.
        EXPECT_FALSE(usado->btExcluirClick());
        EXPECT_EQ(dialogs.LastMessage(), "Erro ao excluir o registro. A exclusão não é possível caso o item já tenha "
                                         "sido usado no sistema. Gostaria de inativar o item?");
        EXPECT_EQ(Coluna(r, r.Status, 3), "3");
        // The open screen must show the new situation as well, not the one it loaded.
        EXPECT_EQ(usado->Campo(r.Status).AsInteger(), 3);
    }
    EXPECT_EQ(OutraEmpresa(r), outra);
}

// Nome becomes part of the test's name, where GoogleTest accepts only ASCII letters, digits and
// underscores, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Cadastros, CadastrosRegistros, ::testing::ValuesIn(Registros()),
                         [](const ::testing::TestParamInfo<Registro>& info) { return info.param.Nome; });

}  // namespace
}  // namespace vantre::test
