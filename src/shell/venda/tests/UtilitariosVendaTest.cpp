/*
 * Runs sale helpers against a test database and checks what they leave behind. One test drives
 * AvisaEsoqueMinimo through its key, its rounding and its comparison with the minimum, with
 * ScriptedDialogs recording the message boxes. The other calls ClienteConsumidor before and after
 * clients are added, then copies a query into an in-memory dataset with CopiaDataSet.
 */
#include <gtest/gtest.h>

#include <set>

#include "VendasTeste.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uUtilitarios.h"
#include "support/ScriptedDialogs.h"

namespace vantre::test {
namespace {

using UtilitariosVendaTest = VendasTeste;

TEST_F(UtilitariosVendaTest, AvisoDeEstoqueMinimoPelaChaveDoTipoDeVenda) {
    // The soft drink: minimum 10 in its sector 1.
    Sql("insert into setor_estoque_material values (2, 1, 71, 12.5), (2, 5, 71, 1000)");
    // With 12.5 in sector 1 and a minimum of 10, a sale of 2.5 leaves exactly 10 and must warn,
    // while 2.4994 counts as 2.499, leaves 10.001 and must not. The 1000 in sector 5 would silence
    // the warning if other sectors were counted.
    const struct {
        const char* tipo;
        const char* chave;
        double quantidade;
        bool avisa;
    } casos[] = {
        {"m", "CKAVISAESTOQUEMINIMOMESA", 2.5, true},      {"D", "CKAVISAESTOQUEMINIMODELIVERY", 2.5, true},
        {"C", "CKAVISAESTOQUEMINIMOCOMANDA", 2.4994, false}, {"B", "CKAVISAESTOQUEMINIMOBALCAO", 3, true},
        {"P", "CKAVISAESTOQUEMINIMOPDV", 1, false},        {"X", "CKAVISAESTOQUEMINIMOPDV", 2.5, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        ScriptedDialogs dialogs;
        std::string lida;
        AvisaEsoqueMinimo(2, c.tipo, c.quantidade, [&](const std::string& k) {
            lida = k;
            return true;
        });
        EXPECT_EQ(lida, c.chave);
        EXPECT_EQ(dialogs.Messages().size(), c.avisa ? 1u : 0u);
        if (c.avisa) {
            EXPECT_EQ(dialogs.LastMessage(), "O produto REFRIGERANTE atingiu seu estoque mínimo!\nEstoque atual: "
                                             "12,500\nEstoque mínimo: 10,000");
            EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");
            EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
        }
    }
    // The quantity counts to 3 decimals, as the pattern "0.###" wrote it.
    {
        ScriptedDialogs d;
        // 2.4996 rounds to 2.500, so 10.000 is left and the minimum is reached.
        AvisaEsoqueMinimo(2, "C", 2.4996, [](const std::string&) { return true; });
        EXPECT_EQ(d.Messages().size(), 1u);
    }
    // Key off, a product without minimum, or one without a balance row in its sector.
    ScriptedDialogs dialogs;
    AvisaEsoqueMinimo(2, "M", 100, [](const std::string&) { return false; });
    AvisaEsoqueMinimo(4, "M", 100, [](const std::string&) { return true; });
    Sql("update materiais set mat_014=0.5 where emp_001=71 and mat_001=1");
    // Product 1 has no balance row, so its stock counts as 0. `dialogs` gathers the messages of
    // the three calls, so finding this one alone also proves the first two silent.
    AvisaEsoqueMinimo(1, "M", 0.5, [](const std::string&) { return true; });
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{
                                      "O produto X-BURGUER atingiu seu estoque mínimo!\nEstoque atual: 0,000\nEstoque "
                                      "mínimo: 0,500"});
}

TEST_F(UtilitariosVendaTest, ClienteConsumidorECopiaDeDados) {
    EXPECT_EQ(ClienteConsumidor(), 0);
    Sql("insert into clientes (cli_001, emp_001, cli_002, cli_003) values (9, 71, 'JOAO', 'consumidor final'),"
        " (7, 71, 'Consumidor', null), (3, 71, 'CONSUMO', 'MERCADO')");
    EXPECT_EQ(ClienteConsumidor(), 7);

    TQuery q;
    AbreSQL(q, "select cli_001 as id, cli_002 as nome, limite_credito from clientes where emp_001=71 order by cli_001");
    // The fields differ from the query in order and letter case, so columns must be matched by
    // name without regard to case; `extra` has no source and stays null.
    TMemDataSet destino({{"nome", TFieldType::String, 100}, {"ID", TFieldType::Integer, 0},
                         {"limite_credito", TFieldType::Float, 0}, {"extra", TFieldType::String, 10}});
    destino.Append();
    destino.SetValue("nome", "antigo");
    CopiaDataSet(q, destino);
    // The query brings client 1 and the three added above, so a count of 4 shows that the row
    // "antigo" did not survive the copy.
    ASSERT_EQ(destino.RecordCount(), 4);
    destino.First();
    EXPECT_EQ(destino.FieldByName("id").AsInteger(), 1);
    EXPECT_EQ(destino.FieldByName("nome").AsString(), "CLIENTE X");
    EXPECT_DOUBLE_EQ(destino.FieldByName("limite_credito").AsFloat(), 100);
    EXPECT_TRUE(destino.FieldByName("extra").IsNull());
    destino.SetRecNo(3);
    EXPECT_EQ(destino.FieldByName("nome").AsString(), "JOAO");
    EXPECT_TRUE(destino.FieldByName("limite_credito").IsNull());

    // A source column without a destination field is an error, unlike a destination field without
    // a source.
    TMemDataSet curto({{"id", TFieldType::Integer, 0}});
    EXPECT_THROW(CopiaDataSet(q, curto), Exception);
}

}  // namespace
}  // namespace vantre::test
