// The connection after the database server stops and starts again, on a cluster of the test's own
// (the shared one serves the other tests meanwhile): the action that meets the lost session fails
// with a message that says what to do, and is never run again by itself; the next action connects
// again to the same server and port, once the server answers; a transaction that was open is told
// lost, and its work is not in the database; a server back on another port is not reconnected to.

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include "shell/db/Conexao.h"
#include "shell/db/Transacao.h"
#include "support/PgClusterProprio.h"
#include "support/ScriptedDialogs.h"
#include "ui/EventBoundary.h"

namespace vantre::test {
namespace {

class Reconexao : public ::testing::Test {
protected:
    void SetUp() override {
        c.Server = "127.0.0.1";
        c.Port = cluster.Porta();
        c.Database = c.UserName = PgClusterProprio::kUsuario;
        c.TempoLimiteConexao = 2;
        c.AfterConnect = [this](TConexao&) { ++conexoes; };
        c.Connect();
        c.Executa("create table t (n int)");
    }
    // An action of a screen: its statements, a failure shown as the program shows it.
    bool Acao(const std::string& sql) {
        dialogs.Clear();
        return RunGuarded([&] { c.Executa(sql); });
    }
    std::string Valor(const std::string& sql) {
        PgResult r = c.Executa(sql);
        return PQgetvalue(r.get(), 0, 0);
    }
    bool Disse(const char* trecho) const { return dialogs.LastMessage().find(trecho) != std::string::npos; }

    PgClusterProprio cluster;
    ScriptedDialogs dialogs;
    TConexao c;
    int conexoes = 0;
};

TEST_F(Reconexao, TheNextActionAfterTheServerIsBackConnectsAgainAndNothingIsReplayed) {
    ASSERT_TRUE(Acao("insert into t values (1)"));
    const std::string sessao = Valor("select pg_backend_pid()");
    cluster.Para();
    // While it is down every action says so, with what to check.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Acao("insert into t values (2)"));
        EXPECT_TRUE(Disse("tentou refazer a conexão")) << dialogs.LastMessage();
        EXPECT_TRUE(Disse("Verifique se o servidor está ligado")) << dialogs.LastMessage();
    }
    cluster.Inicia();
    EXPECT_TRUE(Acao("insert into t values (3)")) << dialogs.LastMessage();
    EXPECT_TRUE(c.Connected());
    EXPECT_NE(Valor("select pg_backend_pid()"), sessao);
    EXPECT_EQ(Valor("select string_agg(n::text, ',' order by n) from t"), "1,3");
    EXPECT_EQ(conexoes, 2);  // the start-up's checks ran on the new session too

    // A session ended while its statement runs: that statement fails, told as lost; the next works.
    EXPECT_FALSE(Acao("select pg_terminate_backend(pg_backend_pid())"));
    EXPECT_TRUE(Disse("A conexão com o banco de dados foi perdida durante a operação")) << dialogs.LastMessage();
    EXPECT_TRUE(Acao("insert into t values (4)")) << dialogs.LastMessage();
}

TEST_F(Reconexao, ATransactionOpenWhenTheServerRestartsIsToldLostAndItsWorkIsNotKept) {
    EXPECT_FALSE(RunGuarded([&] {
        TTransacao tr(c);
        c.Executa("insert into t values (1)");
        cluster.Para();
        cluster.Inicia();
        c.Executa("insert into t values (2)");
        tr.Commit();
    }));
    EXPECT_TRUE(Disse("nada dela foi gravado")) << dialogs.LastMessage();
    EXPECT_EQ(c.NivelTransacao(), 0);
    EXPECT_TRUE(Acao("insert into t values (3)")) << dialogs.LastMessage();
    EXPECT_EQ(Valor("select string_agg(n::text, ',') from t"), "3");
}

TEST_F(Reconexao, AServerBackOnAnotherPortIsNotReconnectedTo) {
    cluster.Para();
    const std::string antiga = cluster.Porta();
    cluster.Inicia(PgClusterProprio::PortaLivre());
    EXPECT_FALSE(Acao("insert into t values (1)"));
    EXPECT_TRUE(Disse("porta errada")) << dialogs.LastMessage();
    EXPECT_FALSE(c.Connected());
    // The server's settings decide: connected with the new port, it works.
    c.Port = cluster.Porta();
    ASSERT_NE(c.Port, antiga);
    c.Connect();
    EXPECT_TRUE(Acao("insert into t values (2)")) << dialogs.LastMessage();
}

}  // namespace
}  // namespace vantre::test
