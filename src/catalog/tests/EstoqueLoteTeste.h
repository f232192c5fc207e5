/*
 * Gives stock batch tests a seeded database and a few helpers to read and disturb it. SetUp builds
 * on the base fixture, registers the catalog screens and inserts one company's sectors, products,
 * ingredients and a first balance; TearDown undoes the clock and the failure trigger before the
 * base cleans up. A test can make one product's movements fail, run a batch, check the balances
 * with Saldo, then lift the failure and try again. Two static helpers find the artifact folder and
 * read expected files.
 */
#pragma once
// The stock batches' business: sectors GERAL (1) and COZINHA (2) of company 1, five products coded
// "1" to "5" and two ingredients "MUC" and "TOM", the logged-in user ANA without the stock right
// and BETO who holds it.

#include <QDir>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CadastrosTeste.h"
#include "base/Clock.h"
#include "catalog/TelasCatalog.h"

namespace vantre::test {

class EstoqueLoteTeste : public CadastrosTeste {
protected:
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasCatalog();
        CriaUsuario(2, "BETO", "beto", "b2", "b_permite_transferencia_estoque = true");
        Sql("insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (2, 1, 'COZINHA'),"
            " (3, 1, 'INATIVO')");
        // Only product 1 has a balance row, 12 in sector 1; products 2 to 5 start without one, so
        // batches meet both cases.
        Sql("update setor_estoque set id_situacao = 3 where id_setor = 3;"
            "insert into materiais (mat_001, emp_001, mat_004, mat_003, mat_008, mat_012, cat_001, uni_001, id_setor)"
            " select i, 1, i::text, 'PRODUTO ' || i, 10, 2, 1, 1, 1 from generate_series(1, 5) i;"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor, codigo_ref)"
            " values (1, 1, 'MUÇARELA', 30, 1, 2, 'MUC'), (2, 1, 'TOMATE', 5, 1, 2, 'TOM');"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (1, 1, 1, 12)");
    }
    void TearDown() override {
        Clock::Reset();
        Sql("drop trigger if exists falha_movimento on movimentoestoque; drop function if exists falha_movimento()");
        CadastrosTeste::TearDown();
    }
    // Movements of `id_material` fail from now on (a database failure in the middle of a batch).
    void FalhaMovimentoDe(int id_material) {
        // The function is created without "or replace", so a second call in one test needs
        // SemFalha first, or PostgreSQL refuses the duplicate name.
        Sql("create function falha_movimento() returns trigger language plpgsql as $$ begin if new.id_material = " +
            std::to_string(id_material) +
            " then raise exception 'falha injetada'; end if; return new; end $$;"
            "create trigger falha_movimento before insert on movimentoestoque for each row execute function"
            " falha_movimento()");
    }
    void SemFalha() {
        Sql("drop trigger if exists falha_movimento on movimentoestoque; drop function if exists falha_movimento()");
    }
    // A null quantity reads as -777, so it cannot pass for a real balance of 0.
    double Saldo(int material, int setor) {
        return Valor("select coalesce(quantidade, -777) from setor_estoque_material where id_material = " +
                     std::to_string(material) + " and id_setor = " + std::to_string(setor) + " and id_empresa = 1");
    }
    static QString PastaArtefatos() {
        const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/catalog";
        QDir().mkpath(pasta);
        return pasta;
    }
    static std::string Golden(const std::string& nome) {
        const char* fonte = std::getenv("VANTRE_SOURCE_DIR");
        const auto path = std::filesystem::path(fonte ? fonte : ".") / "src/catalog/tests/golden" / nome;
        // Binary mode keeps line ends as stored. A file that cannot be opened gives an empty
        // string.
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}  // namespace vantre::test
