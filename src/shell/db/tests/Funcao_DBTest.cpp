/*
 * Checks the database helper functions against a live server: how errors are worded and logged,
 * temporary settings, lookups, next codes, existence checks, the copying of datasets and the issue
 * of ids under concurrent use. FuncaoDBTest freezes the program's clock, recreates an empty table
 * before each test and reads the error logs from a temporary folder; ProximoIdTest recreates two
 * keyed tables. The failure tests look at both sides of an error, the Portuguese text raised to
 * the caller and the file in LogErroSql with the server's own words. The number formatting test
 * needs no database.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <set>
#include <thread>

#include "BancoTeste.h"
#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

// Fixture for the helpers that log or ask for the time. The clock and the server time source are
// shared by the whole process, so whatever a test sets there is undone in TearDown.
class FuncaoDBTest : public BancoTeste {
protected:
    // The base SetUp comes first because Sql needs its connection.
    void SetUp() override {
        BancoTeste::SetUp();
        // The log file names are built from this moment, 15/12/2026 09:05:07, which lets a test
        // compare them exactly.
        Clock::SetFixed(EncodeDateTime(2026, 12, 15, 9, 5, 7));
        Sql("drop table if exists fdb_cidade; create table fdb_cidade (id int, id_empresa int, nome text, "
            "taxa numeric(15,2), ativo boolean, criado timestamp)");
    }
    void TearDown() override {
        Clock::Reset();
        // Without this, a time source left by a test would go on answering DataHoraServidor in the
        // tests after it.
        DefineFonteDataHoraServidor(nullptr);
        BancoTeste::TearDown();
    }
    // Gives file names without their folder, which is why callers put "LogErroSql/" before them
    // when reading.
    std::vector<std::string> Logs() const { return ListaArquivos(pasta.File("LogErroSql/*")); }

    TempFolder pasta;
};

TEST_F(FuncaoDBTest, AbreSQLComErroGravaOTextoECadaFalhaTemSeuArquivo) {
    TQuery q;
    const std::string sql = "select nome\nfrom tabela_que_nao_existe -- ação";
    try {
        AbreSQL(q, sql);
        FAIL();
    } catch (const EPgError&) {
        // This handler has to stand before the one for Exception, which would take an EPgError as
        // well. AbreSQL must replace the database error by a plain Exception.
        FAIL() << "the error must be the general one";
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), "Exception");
        // The operator reads Portuguese; the server's own words go to the log.
        EXPECT_EQ(e.Message(), "Error: A tabela \"tabela_que_nao_existe\" não existe no banco de dados.");
    }
    EXPECT_THROW(AbreSQL(q, "selec 1"), Exception);
    const auto logs = Logs();
    // Both failures fall in the same frozen second, so the second file gets "_2" in its name and
    // the first is not overwritten.
    ASSERT_EQ(logs, (std::vector<std::string>{"Erro_15122026000000_090507.txt", "Erro_15122026000000_090507_2.txt"}));
    // Each file: the SQL text, then the SQLSTATE and the server's text as comment lines.
    const std::string log1 = pasta.Read("LogErroSql/" + logs[0]);
    // The log is written in CP1252, so the expected text is converted first; the accents in "ação"
    // have other bytes in UTF-8. rfind with position 0 tests just the beginning, leaving what
    // follows open.
    EXPECT_EQ(log1.rfind(ToCodePage(sql + "\n-- SQLSTATE 42P01\n-- ERROR:  relation \"tabela_que_nao_existe\" does not exist\n",
                                    "CP1252"),
                         0),
              0u)
        << log1;
    EXPECT_EQ(pasta.Read("LogErroSql/" + logs[1]).rfind("selec 1\n-- SQLSTATE 42601\n-- ERROR:  syntax error", 0), 0u);

    // The lookups and the next code go through the same path.
    int n = 5;
    EXPECT_THROW(BuscaValorInteiro(n, "select x from nada", "X", false), Exception);
    EXPECT_THROW(ProximoCodigo("fdb_cidade", "id", 1, "id_empresa", "coluna_inexistente = 1"), Exception);
    // Two files from the AbreSQL calls, one from the lookup and one from ProximoCodigo.
    EXPECT_EQ(Logs().size(), 4u);

    // A log folder that cannot be made: its error reaches the caller in place of the SQL error.
    TempFolder outra;
    // An ordinary file already has the folder's name, so the folder cannot be created.
    outra.Write("LogErroSql", "um arquivo no lugar da pasta");
    EXPECT_THROW(AbreSQL(q, "selec 2"), EInOutError);
}

// A refused statement on a row with a secret: the log keeps the statement, its SQLSTATE and the
// server's message once, never the server's detail ("Failing row contains (...)", the key's
// values), in a file only the program's user may read; the operator reads the rule or the column,
// never a value.
TEST_F(FuncaoDBTest, OLogDeErroGuardaOComandoEAMensagemSemOsValoresDasLinhas) {
    // The second table has one rule of each kind: unique, check, not null and foreign key. The row
    // already stored gives the repeated key something to clash with.
    Sql("drop table if exists fdb_segredo, fdb_grupo; create table fdb_grupo (id int primary key);"
        "create table fdb_segredo (id int primary key, login text unique check (length(login) < 20),"
        " hash text not null, grupo int references fdb_grupo (id)); insert into fdb_grupo values (1);"
        "insert into fdb_segredo values (1, 'ana', 'HASH-SECRETO-1', 1)");
    const std::string insere = "insert into fdb_segredo (id, login, hash, grupo) values (:id, :login, :hash, :grupo)";
    struct Caso {
        const char* como;
        VariantArray valores;
        const char* estado;
        std::string mensagem;
        const char* servidor;  // the server's message, kept once
    };
    // Each case breaks a single rule and respects the others, so the SQLSTATE is certain. For the
    // check, the login has 23 characters where at most 19 are allowed; for the foreign key, group
    // 77 does not exist.
    const std::vector<Caso> casos = {
        {"a repeated key", {2, "ana", "HASH-SECRETO-2", 1}, "23505",
         "Error: Já existe um registro com estes dados (valor repetido na regra \"fdb_segredo_login_key\").",
         "-- ERROR:  duplicate key value violates unique constraint \"fdb_segredo_login_key\"\n"},
        {"a missing value", {3, "bia", Null, 1}, "23502",
         "Error: O campo obrigatório \"hash\" da tabela \"fdb_segredo\" não foi preenchido.",
         "-- ERROR:  null value in column \"hash\" of relation \"fdb_segredo\" violates not-null constraint\n"},
        {"a broken check", {4, "um-login-longo-demais-x", "HASH-SECRETO-4", 1}, "23514",
         "Error: Um valor informado não é permitido para este campo (regra \"fdb_segredo_login_check\").",
         "-- ERROR:  new row for relation \"fdb_segredo\" violates check constraint \"fdb_segredo_login_check\"\n"},
        {"a missing parent", {5, "caio", "HASH-SECRETO-5", 77}, "23503",
         "Error: O registro está ligado a outros dados do sistema e não pode ser excluído ou alterado (regra "
         "\"fdb_segredo_grupo_fkey\").",
         "-- ERROR:  insert or update on table \"fdb_segredo\" violates foreign key constraint "
         "\"fdb_segredo_grupo_fkey\"\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        const auto antes = Logs();
        try {
            ExecutaSQLParametros(insere, c.valores);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
        const auto depois = Logs();
        // Exactly one new file per refusal. This is an ASSERT because back() below needs a list
        // that is not empty.
        ASSERT_EQ(depois.size(), antes.size() + 1);
        // With the clock frozen the names differ just by their numbered suffix, and the test takes
        // the last one listed as the newest.
        const std::string arquivo = pasta.File("LogErroSql/" + depois.back());
        const std::string log = pasta.Read("LogErroSql/" + depois.back());
        // The statement as the server got it: the values went apart.
        EXPECT_EQ(log.rfind("insert into fdb_segredo (id, login, hash, grupo) values ($1, $2, $3, $4)\n-- SQLSTATE " +
                                std::string(c.estado) + "\n" + c.servidor,
                            0),
                  0u)
            << log;
        size_t vezes = 0;
        // Counts the occurrences, starting again one character after each match. The check above
        // proves that the message is there; this one proves that it is not repeated.
        for (size_t p = log.find(c.servidor); p != std::string::npos; p = log.find(c.servidor, p + 1)) ++vezes;
        EXPECT_EQ(vezes, 1u) << log;
        // The search covers the whole log, the statement included, so a table or column name that
        // contains one of these words would make it fail.
        for (const char* nunca : {"DETAIL", "Failing row", "HASH-SECRETO", "Key (", "ana", "bia", "caio", "77"})
            EXPECT_EQ(log.find(nunca), std::string::npos) << nunca << " in " << log;
        struct stat st {};
        ASSERT_EQ(stat(arquivo.c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also carries. 0600 lets the owner read
        // and write and gives nobody else access.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Just the row inserted with the tables is left: no refused statement wrote anything.
    EXPECT_EQ(Inteiro("select count(*) from fdb_segredo"), 1);
    // Both tables go in one DROP, which lets the server settle the foreign key between them.
    Sql("drop table fdb_segredo, fdb_grupo");
}

TEST_F(FuncaoDBTest, ReabreQueryComOsMesmosParametros) {
    TQuery q;
    DefineSQL(q, "select count(*) from fdb_cidade where id_empresa = :e");
    q.ParamByName("e") = 4;
    q.Open();
    EXPECT_EQ(q.Field(0).AsInteger(), 0);
    ExecutaSQL("insert into fdb_cidade (id, id_empresa) values (1, 4), (2, 5)");
    // Runs the same text with e still 4. Two rows were inserted but one belongs to company 5, so
    // the count is 1; a lost parameter would not give that.
    ReabreQuery(q);
    EXPECT_EQ(q.Field(0).AsInteger(), 1);
}

TEST_F(FuncaoDBTest, AjustesDeUmaLeituraNaoFicamNaTransacaoDeQuemChama) {
    // Reads a setting with a query of its own, so it sees what is in force on the connection after
    // the helper has finished.
    auto valor = [](const char* nome) {
        TQuery q;
        AbreSQL(q, std::string("select current_setting('") + nome + "')");
        return q.Field(0).AsString();
    };
    const std::vector<std::pair<std::string, std::string>> ajustes = {{"enable_indexscan", "off"}, {"jit", "off"}};
    TQuery q;
    {
        TTransacao t;
        // The caller's own value, local to its transaction. The helper turns jit off for its read
        // and must bring back this one.
        ExecutaSQL("set local jit = on");
        // The two settings are joined in one text, so "off" and "off" read as "offoff".
        ASSERT_TRUE(AbreSQLComAjustes(q, "select current_setting('enable_indexscan') || current_setting('jit')", {},
                                      ajustes));
        EXPECT_EQ(q.Field(0).AsString(), "offoff");  // the read ran with them
        EXPECT_EQ(valor("enable_indexscan"), "on");  // the caller's transaction goes on with its own
        EXPECT_EQ(valor("jit"), "on");
        t.Commit();
    }
    // The same without an open transaction: the settings must not stay behind in the session
    // either.
    ASSERT_TRUE(AbreSQLComAjustes(q, "select current_setting('enable_indexscan')", {}, ajustes));
    EXPECT_EQ(q.Field(0).AsString(), "off");
    EXPECT_EQ(valor("enable_indexscan"), "on");
}

TEST_F(FuncaoDBTest, ExecutaSQLParametrosPreencheEmOrdemEFalhaNomeandoOCampoSemOsValores) {
    // A single value may be passed without an array around it.
    EXPECT_EQ(ExecutaSQLParametros("insert into fdb_cidade (id, nome) values (:id, 'só o primeiro')", Variant(7)), 1);
    EXPECT_EQ(ExecutaSQLParametros("insert into fdb_cidade (id, id_empresa, nome) values (:a, :b, :c)",
                                   VariantArray{8, 1, "Cuiabá"}),
              1);
    Variant v;
    ASSERT_TRUE(BuscaValorVariant(v, "select nome from fdb_cidade where id = 8", "", false));
    EXPECT_EQ(v, Variant("Cuiabá"));
    // Two rows exist by now, ids 7 and 8, and the statement has no condition.
    EXPECT_EQ(ExecutaSQLParametros("update fdb_cidade set taxa = :t", VariantArray{1.5}), 2);

    // The operator reads which field the server could not take, never the values.
    try {
        // The third value cannot be read as a timestamp. The message has to name :criado, though
        // the server is the one that refuses it.
        ExecutaSQLParametros("insert into fdb_cidade (id, nome, criado) values (:id, :nome, :criado)",
                             VariantArray{9, "João", "não é data"});
        FAIL();
    } catch (const EPgError& e) {
        // Still the database's error, with the server's SQLSTATE.
        EXPECT_EQ(e.SqlState(), "22007");
        EXPECT_EQ(e.Message(), "Error: Uma data ou hora informada não é válida (campo \"criado\").");
    }
    // More values than parameters fail the same way.
    try {
        // Two values for one parameter are refused before anything is sent, so this failure leaves
        // no log file and the count below is still 1.
        ExecutaSQLParametros("delete from fdb_cidade where id = :id", VariantArray{1, 2});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Error: ", 0), 0u);
    }
    // The statement the server refused is logged with its own words; the values never left the program.
    ASSERT_EQ(Logs().size(), 1u);
    const std::string log = pasta.Read("LogErroSql/" + Logs()[0]);
    EXPECT_NE(log.find("invalid input syntax for type timestamp"), std::string::npos);
    EXPECT_EQ(log.find("João"), std::string::npos) << log;
    // The listing stays for a developer's eyes.
    TQuery q;
    DefineSQL(q, "select :a, :b");
    q.ParamByName("a") = 1;
    q.ParamByName("b") = "x";
    std::string lista;
    ListaParametrosSQL(q, lista);
    // The names appear in the order of the statement, each with its value. Values are shown here,
    // unlike in the errors above.
    EXPECT_EQ(lista, "Debug Params\n\na : 1\nb : x\n");
}

TEST_F(FuncaoDBTest, ExecutaSQLEDataHoraServidorPassamOErroDoBanco) {
    EXPECT_EQ(ExecutaSQL("insert into fdb_cidade (id) values (1), (2)"), 2);
    try {
        ExecutaSQL("insert into fdb_cidade (id) values ('x')");
        FAIL();
    } catch (const EPgError& e) {
        // ExecutaSQL lets the database error through as it is, so the text has no "Error: " in
        // front, while ExecutaSQLParametros adds it.
        EXPECT_EQ(e.Message(), "Um valor informado não é válido para o banco de dados.");
        EXPECT_EQ(e.SqlState(), "22P02");
        EXPECT_EQ(e.TextoServidor().rfind("ERROR:  invalid input syntax for type integer", 0), 0u) << e.TextoServidor();
    }
    EXPECT_EQ(Logs().size(), 1u);

    const TDateTime servidor = DataHoraServidor();
    // Taken from the system and not from Clock, which this fixture holds at a fixed date.
    const TDateTime agora = FromLocalTimeT(std::time(nullptr));
    // A TDateTime counts days, so 5.0 / 86400 is five seconds, the difference allowed between the
    // two clocks.
    EXPECT_LT(std::abs(servidor - agora), 5.0 / 86400) << DateTimeToIso(servidor);
    EXPECT_EQ(DecodeDateTime(servidor).Millisecond, 0);
    // Once a source is defined its answer is used in place of the server's time.
    DefineFonteDataHoraServidor([] { return EncodeDateTime(2030, 1, 1, 12, 0, 0); });
    EXPECT_EQ(DataHoraServidor(), EncodeDateTime(2030, 1, 1, 12, 0, 0));
    conexao.Disconnect();
    // Taking the source away makes the function ask the server again, and with the connection
    // closed that has to fail.
    DefineFonteDataHoraServidor(nullptr);
    EXPECT_THROW(DataHoraServidor(), EDatabaseError);
}

TEST_F(FuncaoDBTest, ProximoCodigoPorEmpresaEFiltro) {
    EXPECT_EQ(ProximoCodigo("fdb_cidade", "id", 1, "id_empresa", ""), 1);
    ExecutaSQL("insert into fdb_cidade (id, id_empresa, ativo) values (41, 1, true), (3, 1, false), (90, 2, true)");
    // The highest id of company 1 is 41, so the next is 42; the 90 of company 2 does not count. A
    // filter of blanks is taken as no filter.
    EXPECT_EQ(ProximoCodigo("fdb_cidade", "id", 1, "id_empresa", "   "), 42);
    // With the filter just the row with id 3 is left, so the next code is 4.
    EXPECT_EQ(ProximoCodigo("fdb_cidade", "id", 1, "id_empresa", " not ativo "), 4);
    EXPECT_EQ(ProximoCodigo("fdb_cidade", "id", 2, "id_empresa", ""), 91);
    // A company without rows starts at 1.
    EXPECT_EQ(ProximoCodigo("fdb_cidade", "id", 3, "id_empresa", ""), 1);
    // A table name cannot be sent as a parameter and becomes part of the statement, so anything
    // that is not a plain name is refused.
    EXPECT_THROW(ProximoCodigo("fdb_cidade; drop table fdb_cidade", "id", 1, "id_empresa", ""), EDatabaseError);
    EXPECT_EQ(ProximoCodigo("fdb_cidade", "id", 1, "id_empresa", ""), 42);  // the table is still there
}

TEST_F(FuncaoDBTest, BuscasComESemLinha) {
    ExecutaSQL("insert into fdb_cidade values (1, 1, 'Cuiabá', 12.34, true, '2026-12-15 10:00:00'), "
               "(2, 1, null, null, null, null)");
    ScriptedDialogs dialogos;
    const std::string nenhuma = "select nome, taxa from fdb_cidade where id = 99";

    // Starting values chosen to show what a search without a result does to each variable.
    std::string s = "antes";
    double f = 7.5;
    int i = 9;
    Variant v = 3;
    bool b = true;
    // The one search without a row that asks for the warning, hence the single dialog expected
    // below.
    EXPECT_FALSE(BuscaValorString(s, nenhuma, "Cidade", true));
    EXPECT_FALSE(BuscaValorFloat(f, nenhuma, "Taxa", false));
    EXPECT_FALSE(BuscaValorInteiro(i, nenhuma, "Id", false));
    EXPECT_FALSE(BuscaValorVariant(v, nenhuma, "V", false));
    EXPECT_FALSE(BuscaValorBoolean(b, nenhuma, "B", false));
    // The types differ when no row is found: the text becomes empty, the integer 0 and the Variant
    // unassigned, while the double and the boolean keep what they had. A caller must look at the
    // returned value before using the variable.
    EXPECT_EQ(s, "");
    EXPECT_EQ(f, 7.5);
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(v.IsUnassigned());
    EXPECT_TRUE(b);
    ASSERT_EQ(dialogos.Shown().size(), 1u);
    EXPECT_EQ(dialogos.Shown()[0].Text, "Cidade não encontrada(o)!");
    EXPECT_EQ(dialogos.Shown()[0].Title, "Atenção");
    EXPECT_EQ(dialogos.Shown()[0].Icon, DialogIcon::Warning);

    // The select has two columns and the first one is taken.
    EXPECT_TRUE(BuscaValorString(s, "select nome, id from fdb_cidade where id = 1", "Cidade", true));
    EXPECT_EQ(s, "Cuiabá");
    EXPECT_TRUE(BuscaValorFloat(f, "select taxa from fdb_cidade where id = :id", {1}, "Taxa", true));
    EXPECT_EQ(f, 12.34);
    EXPECT_TRUE(BuscaValorBoolean(b, "select ativo from fdb_cidade where nome = :n", {"Cuiabá"}, "B", true));
    EXPECT_TRUE(b);
    EXPECT_TRUE(BuscaValorVariant(v, "select criado from fdb_cidade where id = 1", "V", false));
    EXPECT_EQ(v, Variant(EncodeDateTime(2026, 12, 15, 10, 0, 0)));
    // A row whose column is NULL is found; the value reads as the type's empty value.
    EXPECT_TRUE(BuscaValorVariant(v, "select nome from fdb_cidade where id = 2", "V", false));
    // Null here, but unassigned when there was no row: a Variant tells the two cases apart even
    // without the returned value.
    EXPECT_TRUE(v.IsNull());
    EXPECT_TRUE(BuscaValorInteiro(i, "select taxa from fdb_cidade where id = 2", "Id", false));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(BuscaValorString(s, "select nome from fdb_cidade where id = :id", {2}, "Cidade", false));
    EXPECT_EQ(s, "");
    // Still the one dialog from the start: a search that finds its row shows nothing, even when
    // the warning is asked for.
    EXPECT_EQ(dialogos.Shown().size(), 1u);
}

TEST_F(FuncaoDBTest, ExisteRegistroPorCamposEFiltro) {
    ExecutaSQL("insert into fdb_cidade (id, id_empresa, nome) values (1, 1, 'D''Ávila'), (2, 1, 'Sinop')");
    struct Caso {
        std::vector<std::string> campos;
        VariantArray valores;
        std::string filtro;
        bool existe;
    };
    // The filter is added after the conditions on the fields, so it starts with AND when there are
    // fields and with WHERE when there are none. The last case is compared as plain text; as part
    // of the statement it would match every row.
    const Caso casos[] = {
        {{"id_empresa", "nome"}, {1, "D'Ávila"}, "", true},
        {{"id_empresa", "nome"}, {2, "D'Ávila"}, "", false},
        {{"nome"}, {"D'Ávila"}, " AND id <> 1", false},
        {{"nome"}, {"Sinop"}, " AND id <> 1", true},
        {{}, {}, " WHERE id = 2", true},
        {{}, {}, " WHERE id = 3", false},
        {{"nome"}, {"x' or '1'='1"}, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtro);
        EXPECT_EQ(ExisteRegistro(conexao, "fdb_cidade", c.campos, c.valores, c.filtro), c.existe);
    }
    // Column names go into the statement itself. This one would make the condition always true, so
    // names are checked too.
    EXPECT_THROW(ExisteRegistro(conexao, "fdb_cidade", {"nome = nome or true"}, {"x"}, ""), EDatabaseError);
    // One field and no value: the two lists must have the same length.
    EXPECT_THROW(ExisteRegistro(conexao, "fdb_cidade", {"nome"}, {}, ""), EDatabaseError);
}

TEST_F(FuncaoDBTest, InsereDataSetCopiaCadaLinha) {
    TMemDataSet ds({{"id", TFieldType::Integer}, {"nome", TFieldType::String}, {"taxa", TFieldType::Float},
                    {"criado", TFieldType::DateTime}});
    // Nothing to copy gives false, and no error.
    EXPECT_FALSE(InsereDataSet(ds, "fdb_cidade"));
    ds.Append();
    ds.SetValue("id", 1);
    ds.SetValue("nome", "Várzea Grande");
    ds.SetValue("taxa", 0.1);
    ds.SetValue("criado", EncodeDateTime(2026, 12, 1, 8, 0, 0));
    ds.Append();
    // The second row sets just its id; the other columns have to arrive as null.
    ds.SetValue("id", 2);
    EXPECT_TRUE(InsereDataSet(ds, "fdb_cidade"));
    TQuery q;
    ASSERT_TRUE(AbreSQL(q, "select id, nome, taxa, criado from fdb_cidade order by id"));
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("nome").AsString(), "Várzea Grande");
    EXPECT_EQ(q.FieldByName("taxa").AsFloat(), 0.1);
    EXPECT_EQ(q.FieldByName("criado").AsDateTime(), EncodeDateTime(2026, 12, 1, 8, 0, 0));
    q.Next();
    EXPECT_TRUE(q.FieldByName("nome").IsNull());

    // A failing row stops the copy; the rows before it stay.
    ExecutaSQL("delete from fdb_cidade");
    ds.First();
    // Spoils the first of the two rows, because SetValue writes to the current one.
    ds.SetValue("criado", Variant("sem data"));
    ds.Next();
    ds.SetValue("id", 3);
    EXPECT_THROW(InsereDataSet(ds, "fdb_cidade"), Exception);
    // The copy stopped at the first row, so the second, valid in itself, was not inserted either.
    // AbreSQL returns false when there are no rows.
    EXPECT_FALSE(AbreSQL(q, "select 1 from fdb_cidade"));
}

TEST(FormataNumeroZeros, LarguraEDecimais) {
    struct Caso {
        int largura, decimais;
        double valor;
        const char* texto;
    };
    // The width counts the whole text with its comma: 12.5 in 8 places with 2 decimals is
    // "00012,50". It is a minimum, so 1234.5 in 3 places is not cut. Halves round away from zero,
    // 0.0005 to "00,001" and 2.675 to "2,68".
    const Caso casos[] = {
        {8, 2, 12.5, "00012,50"}, {5, 0, 7, "00007"},     {3, 2, 1234.5, "1234,50"},
        {6, 3, 0.0005, "00,001"}, {4, 2, 2.675, "2,68"}, {10, 2, 1234567.891, "1234567,89"},
    };
    for (const auto& c : casos) {
        std::string t;
        FormataNumeroZeros(c.largura, c.decimais, t, c.valor);
        EXPECT_EQ(t, c.texto) << c.largura << " " << c.decimais << " " << c.valor;
    }
}

// Both tables have the id in their primary key, so an id issued twice would show up as an error
// from the server and not pass unnoticed.
class ProximoIdTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        Sql("drop table if exists pid_linha; create table pid_linha (id_empresa int not null, id_pedido int not null, "
            "item int not null, descricao text, primary key (id_empresa, id_pedido, item))");
        Sql("drop table if exists pid_doc; create table pid_doc (id_empresa int not null, id int not null, "
            "nome text, primary key (id_empresa, id))");
    }
};

TEST_F(ProximoIdTest, DuasConexoesEmDuasThreadsNuncaColidem) {
    std::atomic<int> falhas{0};
    // Each thread opens a connection of its own. Both write to company 1, where they compete, and
    // each also writes to a company that is its own.
    auto insere = [&](int empresaExtra) {
        try {
            TConexao c;
            ConectaTeste(c);
            for (int i = 0; i < 200; ++i) {
                InsereComProximoId(c, "pid_doc", "id", {{"id_empresa", 1}}, {{"nome", "n" + std::to_string(i)}});
                // True for i = 0, 50, 100 and 150, so each thread's own company gets four rows.
                if (i % 50 == 0) InsereComProximoId(c, "pid_doc", "id", {{"id_empresa", empresaExtra}}, {});
            }
        } catch (const std::exception& e) {
            // An exception that left the thread function would end the whole process, so it is
            // recorded as a failure here.
            ADD_FAILURE() << e.what();
            ++falhas;
        }
    };
    std::thread a(insere, 2), b(insere, 3);
    a.join();
    b.join();
    // Stops here if a thread failed, since the counts below assume that both finished their 200
    // rounds.
    ASSERT_EQ(falhas, 0);
    TQuery q;
    AbreSQL(q, "select id_empresa, count(*), max(id), count(distinct id) from pid_doc group by 1 order by 1");
    ASSERT_EQ(q.RecordCount(), 3);
    // Two threads with 200 rows each. A count and a highest id of 400 together mean that the ids
    // run from 1 to 400 without gaps.
    EXPECT_EQ(q.Field(1).AsInteger(), 400);
    EXPECT_EQ(q.Field(2).AsInteger(), 400);
    q.Next();
    EXPECT_EQ(q.Field(2).AsInteger(), 4);  // each company counts on its own
}

TEST_F(ProximoIdTest, GrupoDeVariasColunasEEscopoDoChamador) {
    EXPECT_EQ(InsereComProximoId(conexao, "pid_linha", "item", {{"id_empresa", 1}, {"id_pedido", 10}},
                                 {{"descricao", "a"}}),
              1);
    EXPECT_EQ(InsereComProximoId(conexao, "pid_linha", "item", {{"id_empresa", 1}, {"id_pedido", 10}},
                                 {{"descricao", Null}}),
              2);
    // The group is the pair of company and order, so order 11 starts again at 1.
    EXPECT_EQ(InsereComProximoId(conexao, "pid_linha", "item", {{"id_empresa", 1}, {"id_pedido", 11}}, {}), 1);
    {
        TTransacao t;
        EXPECT_EQ(InsereComProximoId(conexao, "pid_linha", "item", {{"id_empresa", 1}, {"id_pedido", 10}}, {}), 3);
        // Sees the row with item 3 inserted just before in the same transaction, though it is not
        // committed. This call gives the number and inserts nothing.
        EXPECT_EQ(ProximoIdBloqueado(conexao, "pid_linha", "item", {{"id_empresa", 1}, {"id_pedido", 10}}), 4);
    }  // rolled back with the caller's scope
    // The rollback took item 3 away, so the number is given out again.
    EXPECT_EQ(InsereComProximoId(conexao, "pid_linha", "item", {{"id_empresa", 1}, {"id_pedido", 10}}, {}), 3);
    // The group must cover the rest of the primary key: without id_pedido the call is refused.
    EXPECT_THROW(ProximoIdBloqueado(conexao, "pid_linha", "item", {{"id_empresa", 1}}), EDatabaseError);
    EXPECT_THROW(InsereComProximoId(conexao, "pid_linha", "item", {{"id_empresa", Null}}, {}), EDatabaseError);
    EXPECT_THROW(InsereComProximoId(conexao, "pid_linha; --", "item", {{"id_empresa", 1}}, {}), EDatabaseError);
    // The refused calls have left no transaction open on the connection, so the next user starts
    // from level 0.
    EXPECT_EQ(conexao.NivelTransacao(), 0);
}

}  // namespace
}  // namespace vantre::test
