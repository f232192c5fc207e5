#pragma once
// The snack bar with closed sales written as a closing leaves them (the sale with its line, its
// closing and payment line, its cash movements), a recipe for X-BURGUER, a snapshot of every table
// of the database, and workstations racing each other, for the reprint, cancellation and returns
// tests.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "EncerraVendaTeste.h"
#include "base/DateTime.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "ui/tests/Artefato.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {

class VendasFechadasTeste : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        // X-BURGUER takes one bread of the kitchen stock.
        Sql("insert into setor_estoque (id_setor, id_empresa, descricao) values (2, 1, 'COZINHA');"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, rendimento, id_setor)"
            " values (1, 1, 'PAO', 0.5, 0, 2);"
            "insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade) values (1, 1, 1, 1)");
    }
    void TearDown() override {
        // The ingredient would keep its company from being removed by the next test.
        Sql("delete from materiais_composicao; delete from composicao");
        EncerraVendaTeste::TearDown();
    }

    // A closed sale as a closing leaves it.
    struct VendaMes {
        const char* tipo = "B";
        TDateTime fechamento;
        double total = 20;
        int sit = 1;
        std::vector<int> caixas = {1};  // the shifts its cash went into (split equally)
        int mesa = 0;
        int comanda = 0;
        const char* tipofiscal = nullptr;
        int emp = 1;
        int produto = kXBurguer;
        double quantidade = 1;
        int cliente = 0;
    };
    int Venda(const VendaMes& m) {
        const std::string e = std::to_string(m.emp);
        const int id = Inteiro("select coalesce(max(ven_001), 0) + 1 from venda where emp_001 = " + e);
        const int enc = Inteiro("select coalesce(max(enc_001), 0) + 1 from encerravenda where emp_001 = " + e);
        auto nulo = [](int v) { return v ? Variant(v) : Variant(Null); };
        ExecutaSQLParametros(
            "insert into venda (ven_001, emp_001, ven_029, ven_004, ven_024, sit_001, ven_009, numero_cupom, ven_025,"
            " ven_026, tipofiscal, ven_038, dat_001_1, usu_001_1, cli_001, id_caixa_abertura) values (:id, :emp, :nro,"
            " :data, :tipo, :sit, :total, :cupom, :mesa, :comanda, :fiscal, :chave, :data2, 2, :cli, 1)",
            VariantArray{id, m.emp, id, m.fechamento, std::string(m.tipo), m.sit, m.total, 1000 + id, nulo(m.mesa),
                         nulo(m.comanda), m.tipofiscal ? Variant(std::string(m.tipofiscal)) : Variant(Null),
                         m.tipofiscal ? Variant(std::string("3526121122233300018165001000000") + std::to_string(id))
                                      : Variant(Null),
                         m.fechamento, nulo(m.cliente)});
        ExecutaSQLParametros(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_012)"
            " values (:emp, :id, 1, :mat, :q, :p, :t, 4, 'S')",
            VariantArray{m.emp, id, m.produto, m.quantidade, m.total / m.quantidade, m.total});
        ExecutaSQLParametros(
            "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, for_001, sit_001)"
            " values (:enc, :emp, :id, :data, :total, 1, :sit)",
            VariantArray{enc, m.emp, id, m.fechamento, m.total, m.sit == 2 ? 2 : 1});
        ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
                             " values (:emp, :enc, 1, :total, 1)",
                             VariantArray{m.emp, enc, m.total});
        for (int caixa : m.caixas)
            ExecutaSQLParametros(
                "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
                " id_encerravenda, item_encerravenda, classificacao, data, hora) select :caixa, :emp,"
                " coalesce(max(item), 0) + 1, 'E', :valor, 1, :id, :enc, 1, 'V', :data, cast(:data2 as time)"
                " from caixaitem where id_empresa = :emp2 and id_caixa = :caixa2",
                VariantArray{caixa, m.emp, m.total / double(m.caixas.size()), id, enc, m.fechamento, m.fechamento, m.emp,
                             caixa});
        return id;
    }

    // Shows the screen under the real window (offscreen), checks that it fits 1366 x 768 and saves it
    // as artifacts/sales/<nome>.png under the build folder.
    static void SalvaArtefato(QWidget& tela, const char* nome) {
        ASSERT_TRUE(ShowActive(tela));
        QApplication::processEvents();
        EXPECT_LE(tela.width(), 1366);
        EXPECT_LE(tela.height(), 768);
        ASSERT_TRUE(test::SalvaArtefato(tela, "sales", nome));
    }

    // Runs `estacao` at the same moment as two workstations; the lines they returned, sorted.
    std::vector<std::string> DuasEstacoes(const std::function<std::string()>& estacao) {
        auto resultados = Estacoes(2, [&](int) { return estacao(); });
        std::sort(resultados.begin(), resultados.end());
        return resultados;
    }

    // Every table of the database, each as a digest of its rows: equal snapshots, nothing written.
    std::vector<std::string> Tabelas() {
        std::string sql;
        BuscaValorString(sql,
                         "select string_agg(format('select %L || '' '' || md5(coalesce(string_agg(t::text, ''|'' order"
                         " by t::text), '''')) from %I t', tablename, tablename), ' union all ' order by tablename)"
                         " from pg_tables where schemaname = 'public'",
                         "", false);
        TQuery q;
        AbreSQL(q, sql);
        std::vector<std::string> linhas;
        for (q.First(); !q.Eof(); q.Next()) linhas.push_back(q.Field(0).AsString());
        return linhas;
    }
};

}  // namespace vantre::test
