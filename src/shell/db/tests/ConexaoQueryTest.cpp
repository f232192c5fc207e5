/*
 * Checks the connection and query classes against a live PostgreSQL server: the connect hook, the
 * refusal of powerful roles, typed columns, bound values, cursor movement and prepared statements.
 * The tests of suite Conexao that connect build a TConexao of their own, while those on QueryTest
 * share the fixture's connection and its helpers Sql, Inteiro and Texto. Tests that need a table
 * drop and create it first, so one left by an interrupted run does no harm. The order of steps
 * inside a test matters, since later checks often count on rows or parameter values left by
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>

#include "BancoTeste.h"
#include "base/Format.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"

namespace vantre::test {
namespace {

// The hook runs when the session is already open, so an exception from it has to close the
// connection again. The same object must then be able to connect once the hook is gone.
TEST(Conexao, ErroDoAposConectarDeixaAConexaoFechada) {
    TConexao c;
    bool conectadaNoGancho = false;
    c.AfterConnect = [&](TConexao& cx) {
        conectadaNoGancho = cx.Connected();
        throw Exception("versão");
    };
    EXPECT_THROW(ConectaTeste(c), Exception);
    // Proves that the hook was reached with an open session, so the exception above is its own and
    // not that of a failed connect.
    EXPECT_TRUE(conectadaNoGancho);
    EXPECT_FALSE(c.Connected());

    // With the hook still set the second connect would throw like the first.
    c.AfterConnect = nullptr;
    ConectaTeste(c);
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.ServidorAtual(), PgTestDatabase::Instance().Host());
    TQuery q(c);
    // The accented literal makes the round trip to the server and back, so it would come out
    // changed if the session's encoding were not that of the source text.
    q.SQL.Add("select current_setting('application_name') as app, current_setting('client_encoding') as enc, "
              "'Ação çé' as txt");
    q.Open();
    // The column is named app in lower case: field names are found whatever their case.
    EXPECT_EQ(q.FieldByName("APP").AsString(), "Vantre");
    EXPECT_EQ(q.FieldByName("enc").AsString(), "UTF8");
    EXPECT_EQ(q.FieldByName("txt").AsString(), "Ação çé");
    c.Disconnect();
    EXPECT_FALSE(c.Connected());
    // The query object outlives the session. Opening it again raises an error and does not
    // reconnect by itself.
    EXPECT_THROW(q.Open(), EDatabaseError);
}

// The program works only as a role without power over the server, of its own or through any role
// it is a member of: each such role is refused right after connecting, by name and power (and the
// role that gives it), with the way out; the version check never runs on it and the connection is
// closed. Roles of no power connect (the program's own, the reports', a plain one, a member of a
// group of no power).
TEST(Conexao, UmPapelComPoderesSobreOServidorERecusadoAoConectar) {
    // Roles belong to the whole server and not to one database, so the process id in the names
    // keeps two test runs on the same server apart.
    auto& db = PgTestDatabase::Instance();
    const std::string sufixo = "_" + std::to_string(getpid());
    struct Caso {
        std::string papel;
        std::string criacao;  // CREATE ROLE <papel> ...; "{s}" is the suffix (empty: the role exists)
        const char* poder;    // the power named; null: connects
        const char* via;      // the role named as the one that gives it
    };
    // The table below keeps admin.c_str() in `via`, so this string must live as long as the table
    // and must not change.
    const std::string admin = db.AdminUser();
    // Order matters: CREATE ROLE ... IN ROLE needs the group to exist, so each group stands before
    // its members. The NOLOGIN rows are there for the rows after them and are never connected.
    const std::vector<Caso> casos = {
        {admin, "", "é superusuário", nullptr},
        {"r3_cria_banco" + sufixo, "LOGIN CREATEDB", "cria bancos de dados", nullptr},
        {"r3_cria_papel" + sufixo, "LOGIN CREATEROLE", "cria usuários", nullptr},
        {"r6_replica" + sufixo, "LOGIN REPLICATION", "inicia replicação", nullptr},
        {"r6_sem_rls" + sufixo, "LOGIN BYPASSRLS", "ignora a segurança por linha", nullptr},
        {"r3_le_arquivo" + sufixo, "LOGIN IN ROLE pg_read_server_files", "lê arquivos do servidor", nullptr},
        {"r3_grava_arquivo" + sufixo, "LOGIN IN ROLE pg_write_server_files", "grava arquivos do servidor", nullptr},
        {"r3_executa" + sufixo, "LOGIN IN ROLE pg_execute_server_program", "executa programas no servidor", nullptr},
        {"r3_grupo" + sufixo, "NOLOGIN IN ROLE pg_read_server_files", nullptr, nullptr},
        {"r3_membro" + sufixo, "LOGIN IN ROLE r3_grupo{s}", "lê arquivos do servidor", nullptr},
        // Power through a membership: "SET ROLE" reaches it, inherited or not.
        {"r6_membro_super" + sufixo, "LOGIN INHERIT IN ROLE " + admin, "é superusuário", admin.c_str()},
        {"r6_membro_super_sem_heranca" + sufixo, "LOGIN NOINHERIT IN ROLE " + admin, "é superusuário", admin.c_str()},
        {"r6_grupo_cria" + sufixo, "NOLOGIN CREATEROLE", nullptr, nullptr},
        {"r6_membro_cria" + sufixo, "LOGIN IN ROLE r6_grupo_cria{s}", "cria usuários", "r6_grupo_cria"},
        {"r6_grupo_neto" + sufixo, "NOLOGIN IN ROLE r6_grupo_cria{s}", nullptr, nullptr},
        {"r6_membro_neto" + sufixo, "LOGIN IN ROLE r6_grupo_neto{s}", "cria usuários", "r6_grupo_cria"},
        {"r6_grupo_comum" + sufixo, "NOLOGIN", nullptr, nullptr},
        {"r6_membro_comum" + sufixo, "LOGIN IN ROLE r6_grupo_comum{s}", nullptr, nullptr},
        {"r3_comum" + sufixo, "LOGIN", nullptr, nullptr},
        {db.User(), "", nullptr, nullptr},
        {db.ReportUser(), "", nullptr, nullptr},
    };
    // With process id 4321, "LOGIN IN ROLE r3_grupo{s}" becomes "LOGIN IN ROLE r3_grupo_4321". The
    // 3 is the length of "{s}"; the loop ends because the suffix does not contain that mark.
    auto comSufixo = [&](std::string t) {
        for (size_t p; (p = t.find("{s}")) != std::string::npos;) t.replace(p, 3, sufixo);
        return t;
    };
    // Creates the whole set before the first connect. The DROP clears a role left by an earlier
    // run that had the same process id, and roles with an empty `criacao` are left as they are.
    for (const Caso& c : casos)
        if (!c.criacao.empty())
            db.Admin("SET client_min_messages = warning; DROP ROLE IF EXISTS " + c.papel + "; CREATE ROLE " + c.papel +
                     " " + comSufixo(c.criacao));
    for (const Caso& c : casos) {
        if (c.criacao.rfind("NOLOGIN", 0) == 0) continue;  // a group of the roles below
        SCOPED_TRACE(c.papel);
        TConexao con;
        con.Server = db.Host();
        con.Port = db.Port();
        con.Database = db.Name();
        con.UserName = c.papel;
        bool verificouVersao = false;
        // Stands in for the version check: the flag tells whether AfterConnect ran, which must not
        // happen for a refused role.
        con.AfterConnect = [&](TConexao&) { verificouVersao = true; };
        if (!c.poder) {
            con.Connect();
            EXPECT_TRUE(con.Connected());
            EXPECT_TRUE(verificouVersao);
            continue;
        }
        try {
            con.Connect();
            // ADD_FAILURE records the fault without leaving the test, so the remaining roles are
            // still tried and the DROP loop still runs.
            ADD_FAILURE() << "connected";
        } catch (const EPapelPrivilegiado& e) {
            EXPECT_NE(e.Message().find("\"" + c.papel + "\" tem poderes sobre o servidor ("), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.poder), std::string::npos) << e.Message();
            // `via` has no suffix and the text searched for has no closing quote, so
            // "r6_grupo_cria" also matches "r6_grupo_cria_4321". For r6_membro_neto the role named
            // is the one that holds the power, two steps away, not the r6_grupo_neto in between.
            if (c.via) {
                EXPECT_NE(e.Message().find(std::string(", por ser membro de \"") + c.via), std::string::npos) << e.Message();
            }
            EXPECT_NE(e.Message().find("\"vantre-setup banco\""), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(con.Connected());
        EXPECT_FALSE(verificouVersao);
    }
    // Goes backwards, so members are dropped before the groups they belong to. Roles that existed
    // before the test have an empty `criacao` and are kept.
    for (auto it = casos.rbegin(); it != casos.rend(); ++it)
        if (!it->criacao.empty()) db.Admin("DROP ROLE IF EXISTS " + it->papel);
}

// With no default defined, asking for it raises an error the caller can catch, since a reference
// cannot stand for "none".
TEST(Conexao, SemConexaoPadraoDefinida) {
    DefineConexaoPadrao(nullptr);
    EXPECT_THROW(ConexaoPadrao(), EDatabaseError);
}

using QueryTest = BancoTeste;

// One row with a column for each server type, compared with the field type and the value expected.
// The last rows of the table cover typed nulls, which keep the type of their column.
TEST_F(QueryTest, CamposTipadosPelaColunaENulos) {
    TQuery q;
    q.SQL.Add("select 1::int2 as a, 2::int4 as b, 9000000000::int8 as c, 12.34::numeric(15,2) as d, 1.5::float8 as e,");
    q.SQL.Add(" true as f, false as g, '2026-12-15 10:20:30'::timestamp as h, '2026-12-15'::date as i,");
    // The doubled backslash reaches the server as \x00ff41, the hex form of a bytea of three
    // bytes. The char(3) column pads 'x' with two blanks, and they are expected back.
    q.SQL.Add(" '10:20:30'::time as j, 'abc'::varchar(10) as k, 'x'::char(3) as l, '\\x00ff41'::bytea as m,");
    q.SQL.Add(" null::int as n, null::text as o, '2026-12-15 10:20:30.250'::timestamptz as p");
    q.Open();
    ASSERT_TRUE(q.Active());
    ASSERT_EQ(q.RecordCount(), 1);
    struct Esperado {
        const char* campo;
        TFieldType tipo;
        Variant valor;
    };
    // The value 9000000000 does not fit 32 bits, so it shows that an int8 arrives whole. The Blob
    // gives its length, 3, because its first byte is a NUL, and its literal is split because
    // "\xffA" would be read as one longer hex escape.
    const Esperado esperados[] = {
        {"a", TFieldType::Integer, 1},
        {"b", TFieldType::Integer, 2},
        {"C", TFieldType::Integer, 9000000000LL},
        {"d", TFieldType::Float, 12.34},
        {"e", TFieldType::Float, 1.5},
        {"f", TFieldType::Boolean, true},
        {"g", TFieldType::Boolean, false},
        {"h", TFieldType::DateTime, EncodeDateTime(2026, 12, 15, 10, 20, 30)},
        {"i", TFieldType::DateTime, EncodeDate(2026, 12, 15)},
        {"j", TFieldType::DateTime, EncodeTime(10, 20, 30)},
        {"k", TFieldType::String, "abc"},
        {"l", TFieldType::String, "x  "},
        {"m", TFieldType::Blob, std::string("\0\xff" "A", 3)},
        {"n", TFieldType::Integer, Null},
        {"o", TFieldType::String, Null},
        {"p", TFieldType::DateTime, EncodeDateTime(2026, 12, 15, 10, 20, 30, 250)},
    };
    for (const auto& e : esperados) {
        SCOPED_TRACE(e.campo);
        EXPECT_EQ(q.FieldByName(e.campo).Def().Type, e.tipo);
        EXPECT_EQ(q.FieldByName(e.campo).Value(), e.valor);
    }
    EXPECT_EQ(q.FieldByName("k").Def().Size, 10);
    EXPECT_EQ(q.FieldDef(0).Name, "a");
    EXPECT_TRUE(q.FieldByName("n").IsNull());
    // A null reads as 0 through AsInteger, so IsNull is what tells it from a stored zero.
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

TEST_F(QueryTest, ParametrosPorNomeEPosicaoVaoComoValores) {
    Sql("drop table if exists q_param; create table q_param (id int primary key, nome text, "
        "valor numeric(15,2), quando timestamp, ativo boolean)");
    TQuery q;
    q.SQL.Add("insert into q_param values (:id, :nome, :valor, :quando, :ativo)");
    // The parameters are known as soon as the text is added, before anything runs.
    ASSERT_EQ(q.ParamCount(), 5);
    q.ParamByName("ID") = 1;
    // Spliced into the statement, this text would end the literal and run a second command. It
    // must come back below character for character.
    q.ParamByName("nome") = "O'Brien'); drop table q_param; --";
    // Positions count from zero, so 2 is :valor. The double nearest to 2.675 lies slightly below
    // it, yet 2.68 is read back: the column rounds the decimal 2.675, half away from zero.
    q.Params(2) = 2.675;
    q.Params(3) = EncodeDateTime(2026, 1, 2, 3, 4, 5, 600);
    q.ParamByName("ativo") = true;
    EXPECT_EQ(q.ExecSQL(), 1);
    // Parameters keep their values between runs: `quando` and `ativo` are not set again, and the
    // second row gets those of the first.
    q.ParamByName("id") = 2;
    q.ParamByName("nome") = Null;
    q.Params(2) = Variant();
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_THROW(q.ParamByName("outro"), EDatabaseError);
    // Five parameters have positions 0 to 4, so 5 is the first one out of range.
    EXPECT_THROW(q.Params(5), EDatabaseError);

    // A new text keeps the values of the names it still has.
    q.SQL.Clear();
    q.SQL.Add("select nome, valor, quando, ativo from q_param where id = :id or nome = :nome order by id");
    EXPECT_EQ(q.ParamCount(), 2);
    // Still the Null of the second insert. A comparison with null is never true in SQL, so the
    // condition on `nome` selects nothing and the row found comes from id = 1 alone.
    EXPECT_TRUE(q.ParamByName("nome").Value.IsNull());
    q.ParamByName("id") = 1;
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("nome").AsString(), "O'Brien'); drop table q_param; --");
    EXPECT_EQ(q.FieldByName("valor").AsFloat(), 2.68);
    EXPECT_EQ(q.FieldByName("quando").AsDateTime(), EncodeDateTime(2026, 1, 2, 3, 4, 5, 600));
    EXPECT_TRUE(q.FieldByName("ativo").AsBoolean());

    q.SQL.SetText("update q_param set ativo = false");
    // Both rows inserted above are updated. The query was open until now; running a statement this
    // way leaves it closed.
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.Open(), EDatabaseError);  // a statement without rows cannot be opened
}

// A NUL byte would cut a text where it stands ("AB\0CD" stored as "AB"): such a value is refused
// before the statement, in Portuguese, naming its field (or its position, for values sent by
// position), and nothing is written.
TEST_F(QueryTest, UmTextoComCaractereNuloERecusadoAntesDoComandoNomeandoOCampo) {
    Sql("drop table if exists q_nulo; create table q_nulo (id int, nome text)");
    // The length is given because a string built from the bare literal would stop at the NUL and
    // hold just "AB".
    const std::string comNulo("AB\0CD", 5);
    struct Caso {
        const char* como;
        std::function<void()> roda;
        const char* campo;
    };
    // Each entry sends the same value by a different route. Routes with named parameters must
    // report the name, those that take $1 must report the position.
    const Caso casos[] = {
        {"a named parameter", [&] { ExecutaSQLParametros("insert into q_nulo values (:id, :nome)", VariantArray{1, comNulo}); },
         "campo \"nome\""},
        {"a prepared query",
         [&] {
             TQuery q;
             q.Preparada = true;
             q.SQL.Add("insert into q_nulo values (:id, :descricao)");
             q.ParamByName("id") = 2;
             q.ParamByName("descricao") = comNulo;
             q.ExecSQL();
         },
         "campo \"descricao\""},
        {"a lookup's value", [&] { std::string v; BuscaValorString(v, "select nome from q_nulo where nome = :n", {comNulo}, "", false); },
         "campo \"n\""},
        {"a value by position", [&] { conexao.Executa("insert into q_nulo values (3, $1)", {comNulo}); }, "parâmetro $1"},
        {"a prepared value by position", [&] { conexao.ExecutaPreparado("insert into q_nulo values (4, $1)", {comNulo}); },
         "parâmetro $1"},
        {"a row by row read", [&] { conexao.ExecutaPorLinha("select $1::text", {comNulo}, [](const pg_result*) { return true; }); },
         "parâmetro $1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        try {
            c.roda();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // The message is checked in two parts, which field and what is wrong with it, so the
            // wording between them is free to change.
            EXPECT_NE(e.Message().find(c.campo), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("contém um caractere nulo"), std::string::npos) << e.Message();
        }
    }
    // None of the refused inserts left a row, and the count itself shows that the connection still
    // answers.
    EXPECT_EQ(Inteiro("select count(*) from q_nulo"), 0);
    // The connection goes on; a text without NUL is stored whole.
    ExecutaSQLParametros("insert into q_nulo values (:id, :nome)", VariantArray{5, "AB CD"});
    EXPECT_EQ(Texto("select nome from q_nulo"), "AB CD");
}

TEST_F(QueryTest, NavegacaoEFechamento) {
    TQuery q;
    q.SQL.Add("select g as n from generate_series(1, 3) g order by g");
    q.Open();
    int soma = 0;
    // The loop adds 1 + 2 + 3 and leaves the cursor past the last row. There a field can still be
    // asked for and reads as null, unlike after Close, where asking for it raises an error.
    for (q.First(); !q.Eof(); q.Next()) soma += q.FieldByName("n").AsInteger();
    EXPECT_EQ(soma, 6);
    EXPECT_TRUE(q.FieldByName("n").IsNull());  // past the end
    q.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_THROW(q.FieldByName("n"), EDatabaseError);
}

TEST_F(QueryTest, APreparedQueryRunsAgainWithNewValuesAndSurvivesWhatItsSessionDoes) {
    Sql("drop table if exists q_preparada; create table q_preparada (n int primary key, nome text)");
    TQuery q;
    q.Preparada = true;
    // RETURNING makes the insert give back a row, so it is run with Open and the result read like
    // that of a select.
    q.SQL.Add("insert into q_preparada (n, nome) values (:n, :nome) returning n * 10 as dez");
    for (int n : {1, 2, 3}) {
        q.ParamByName("n") = n;
        // Leaves N1, null and N3 in the table. The counts further down rely on it: two names from
        // n = 1 on, one from n = 3 on.
        q.ParamByName("nome") = n == 2 ? Variant(Null) : Variant("N" + std::to_string(n));
        q.Open();
        EXPECT_EQ(q.FieldByName("dez").AsInteger(), n * 10);
    }
    // A refused row: the server's error with its state; the statement stays usable.
    q.ParamByName("n") = 1;
    try {
        q.Open();
        ADD_FAILURE() << "duplicate accepted";
    } catch (const EPgError& e) {
        // 23505 is the server's code for a repeated key: n = 1 was inserted by the loop.
        EXPECT_EQ(e.SqlState(), "23505");
    }
    // Prepared inside a transaction that is undone: still there for the next run.
    TQuery contagem;
    contagem.Preparada = true;
    contagem.SQL.Add("select count(*) as c from q_preparada where nome is not null and n >= :desde");
    {
        // The scope ends without Commit and is rolled back. PostgreSQL keeps a prepared statement
        // through a rollback, so the next Open can use it again.
        TTransacao t(conexao);
        contagem.ParamByName("desde") = 1;
        contagem.Open();
        EXPECT_EQ(contagem.FieldByName("c").AsInteger(), 2);
    }
    contagem.ParamByName("desde") = 3;
    contagem.Open();
    EXPECT_EQ(contagem.FieldByName("c").AsInteger(), 1);
    // A new session prepares it again.
    conexao.Disconnect();
    // Prepared statements end with their session, so the query has to notice the new one and
    // prepare again. Its parameter is still 3, hence the same count of 1.
    ConectaTeste(conexao);
    contagem.Open();
    EXPECT_EQ(contagem.FieldByName("c").AsInteger(), 1);
    Sql("drop table q_preparada");
}

}  // namespace
}  // namespace vantre::test
