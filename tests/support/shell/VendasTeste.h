/*
 * Puts the same company, people, products and accounts in the database before each test and takes
 * them out afterwards. SetUp saves the login record, fixes the clock, clears leftovers and then
 * seeds; TearDown clears again and puts the login record and the clock back. The cleaning works by
 * company number, so rows of other companies stay untouched.
 */
#pragma once
// A small seeded company for the sale, stock and money tests: company 71 with user 71 logged in,
// a cash shift open, payment forms, a customer, bank accounts, and products with a recipe and a
// combo. Every test starts from the same rows.

#include <string>

#include "BancoTeste.h"
#include "base/Clock.h"
#include "base/DateTime.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre::test {

class VendasTeste : public BancoTeste {
protected:
    // The SQL below writes 71 out literally, so changing these constants alone would log in a
    // company that has no seeded rows.
    static constexpr int kEmp = 71;
    static constexpr int kUsuario = 71;

    void SetUp() override {
        BancoTeste::SetUp();
        // Saved before the fields are changed, because TearDown puts this copy back.
        salvo_ = ProjetoAtual();
        ProjetoAtual().iEmp = kEmp;
        ProjetoAtual().iUsuario = kUsuario;
        // Code that asks Clock for the time gets the same moment in every run.
        Clock::SetFixed(EncodeDateTime(2026, 12, 15, 19, 30, 0));
        // Rows left by a run that was cut off would otherwise meet the plain inserts below.
        Limpa();
        // Limpa leaves the company and the users alone, so their inserts tolerate existing rows,
        // and the update then forces both flags even on an old company row. One combo (3) takes
        // one of product 1 and two of product 2, and product 1 in turn takes 0.2 of composition 10
        // and 1 of composition 11. Account 7101 starts at 500 with no movement behind it, so a
        // test that checks the financial invariants must call MarcaAberturaContasCorrentes after
        // this.
        Sql("insert into empresas (emp_001, emp_002) values (71, 'EMPRESA TESTE VENDAS') on conflict do nothing;"
            "update empresas set b_atualiza_custo_material_composicao=false,"
            " b_considera_rendimento_entrada_composicao=false where emp_001=71;"
            "insert into usuarios (usu_001, usu_002, usu_003) values (71, 'OPERADOR', 'a2operador'),"
            " (72, 'GERENTE', 'a2gerente') on conflict do nothing;"
            "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (1, 71, 71, 0), (2, 71, 71, 0);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 71, 'GERAL'), (5, 71, 'COZINHA');"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, rendimento, id_setor) values"
            " (10, 71, 'CARNE', 30, 80, 5), (11, 71, 'PAO', 0.5, 0, 5);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_008, mat_012, mat_014, id_setor, utiliza_combo) values"
            " (1, 71, 'X-BURGUER', 20, 0, 0, 1, false), (2, 71, 'REFRIGERANTE', 6, 3, 10, 1, false),"
            " (3, 71, 'COMBO', 24, 0, 0, 1, true), (4, 71, 'AGUA', 0, 0, 0, 1, false);"
            "insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade) values"
            " (1, 10, 71, 0.2), (1, 11, 71, 1);"
            "insert into materiais_combo (id_material, id_produto_combo, id_empresa, quantidade) values"
            " (3, 1, 71, 1), (3, 2, 71, 2);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_tef, b_fiado, utiliza_controle_cartao,"
            " id_contacorrente, taxa_cartao) values (1, 71, 'DINHEIRO', 1, 'F', false, false, null, null),"
            " (2, 71, 'CARTAO CREDITO', 3, 'T', false, true, 7101, 3), (3, 71, 'FIADO', 5, 'F', true, false, null, null),"
            " (4, 71, 'CARTAO POS', 3, 'F', false, true, 7101, null);"
            "insert into contacorrente (id_contacorrente, id_empresa, descricao, saldo) values"
            " (7101, 71, 'BANCO', 500), (7102, 71, 'CAIXA', 0);"
            "insert into clientes (cli_001, emp_001, cli_002, limite_credito, saldo_atual, em_haver, b_limite_fiado)"
            " values (1, 71, 'CLIENTE X', 100, 0, null, true);");
    }
    void TearDown() override {
        // Other tests of the program clear companies and users: leave none of ours behind.
        Limpa();
        // Limpa does not delete these, so they go here, after the rows that carry their numbers.
        Sql("delete from empresas where emp_001=71; delete from usuarios where usu_001 in (71, 72)");
        Clock::Reset();
        // SetUp installs no such source; this call is for a test that set one of its own.
        DefineFonteDataHoraServidor(nullptr);
        ProjetoAtual() = salvo_;
        BancoTeste::TearDown();
    }


private:
    // Runs at both ends of a test. A test that writes to a table not listed here has to clear it
    // itself.
    void Limpa() {
        // Detail rows go before their owners, such as sale lines before sales and shift items
        // before shifts; keep that order when adding a table.
        Sql("delete from caixaitem where id_empresa=71; delete from venda_pag_antecipado where id_empresa=71;"
            "delete from encerravenda where emp_001=71; delete from vendaitem where emp_001=71;"
            "delete from trocogarcom where id_empresa=71; delete from venda where emp_001=71;"
            "delete from caixa where id_empresa=71; delete from movimentoestoque where id_empresa=71;"
            "delete from movimento_estoque_composicao where id_empresa=71;"
            "delete from setor_estoque_material where id_empresa=71; delete from setor_estoque_composicao where id_empresa=71;"
            "delete from materiais_combo where id_empresa=71; delete from materiais_composicao where id_empresa=71;"
            "delete from promocao where id_empresa=71; delete from materiais where emp_001=71;"
            "delete from composicao where id_empresa=71; delete from setor_estoque where id_empresa=71;"
            "delete from movimentocontacliente where id_empresa=71; delete from clientes where emp_001=71;"
            "delete from movimentocontacorrente where id_empresa=71; delete from contacorrente where id_empresa=71;"
            "delete from creceber where id_empresa=71; delete from formapgto where emp_001=71;");
    }

    Projeto salvo_;
};

}  // namespace vantre::test
