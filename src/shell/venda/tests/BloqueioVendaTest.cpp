// The hold of a sale between two sessions (two workstations, or two windows of one), and what the
// database layer does with a conflict between sessions: the operator's text, the server's in the
// SQL error log, and the bounded retry of a transaction that is ours.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <set>

#include "BancoTeste.h"
#include "base/FileUtils.h"
#include "base/ProgramFolder.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/db/Transacao.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

class BloqueioVendaTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        ConectaTeste(outra);
        Sql("drop table if exists bv_item; create table bv_item (n int primary key)");
    }
    void TearDown() override {
        outra.Disconnect();
        BancoTeste::TearDown();
    }
    int Linhas() {
        int n = 0;
        BuscaValorInteiro(n, "select count(*) from bv_item", {}, "", false, outra);
        return n;
    }
    TConexao outra;  // the other workstation
    TempFolder pasta;
    ScriptedDialogs dialogs;
};

TEST_F(BloqueioVendaTest, EachSaleHasAKeyOfItsOwn) {
    std::set<int64_t> chaves;
    const std::pair<int, int> vendas[] = {{1, 1}, {1, 2}, {2, 1}, {1, INT_MAX}, {INT_MAX >> 1, 1}, {(1 << 30) - 1, INT_MAX}};
    for (const auto& [emp, venda] : vendas) {
        const int64_t k = ChaveBloqueioVenda(emp, venda);
        EXPECT_GT(k, 0);
        chaves.insert(k);
    }
    EXPECT_EQ(chaves.size(), std::size(vendas));
    // The locked-id helpers' two-key space never meets it: the same 64 bits as two keys are free.
    TBloqueioVenda fechamento(outra, 1, 2);
    ASSERT_TRUE(fechamento.Bloqueia());
    const int64_t k = ChaveBloqueioVenda(1, 2);
    bool livre = false;
    BuscaValorBoolean(livre, "select pg_try_advisory_xact_lock(:a, :b)", {int(k >> 32), int(k & 0xFFFFFFFF)}, "", false);
    EXPECT_TRUE(livre);
}

TEST_F(BloqueioVendaTest, AClosingHoldsTheSaleAgainstWritesAndOtherClosingsUntilItEnds) {
    {
        TBloqueioVenda fechamento(outra, 1, 7);
        ASSERT_TRUE(fechamento.Bloqueia());

        // A write of that sale is refused at once, shown once its transaction is undone.
        try {
            EscreveVenda(conexao, 1, 7, [&] { ExecutaSQL("insert into bv_item values (1)"); });
            ADD_FAILURE() << "not refused";
        } catch (const EVendaRecusada& e) {
            EXPECT_FALSE(e.Encerrada());
        }
        EXPECT_EQ(dialogs.LastMessage(), "Esta venda está sendo encerrada em outra estação!");
        EXPECT_EQ(conexao.NivelTransacao(), 0);
        EXPECT_EQ(Linhas(), 0);
        // Another sale is not held.
        EscreveVenda(conexao, 1, 8, [&] { ExecutaSQL("insert into bv_item values (8)"); });
        EXPECT_EQ(Linhas(), 1);

        // A second closing waits its moment, then gives up.
        TBloqueioVenda segundo(conexao, 1, 7);
        const auto antes = std::chrono::steady_clock::now();
        EXPECT_FALSE(segundo.Bloqueia(150));
        EXPECT_GE(std::chrono::steady_clock::now() - antes, std::chrono::milliseconds(140));
    }  // the first closing ends: the sale is free
    TBloqueioVenda segundo(conexao, 1, 7);
    EXPECT_TRUE(segundo.Bloqueia(0));
    segundo.Libera();

    // A write under way keeps a closing out until it commits; a closing cut off (its session
    // gone) leaves nothing held.
    {
        TTransacao escrita(conexao);
        BloqueiaVendaEscrita(conexao, 1, 7);
        TBloqueioVenda fechamento(outra, 1, 7);
        EXPECT_FALSE(fechamento.Bloqueia(50));
        escrita.Commit();
        EXPECT_TRUE(fechamento.Bloqueia(50));
        outra.Disconnect();
    }
    // The server ends the cut-off session a moment after its client is gone.
    TBloqueioVenda depois(conexao, 1, 7);
    EXPECT_TRUE(depois.Bloqueia(2000));
}

TEST_F(BloqueioVendaTest, AWriteWhoseStatementTouchesNothingIsRefusedWhole) {
    Sql("insert into empresas (emp_001, emp_002) values (93, 'BV') on conflict do nothing;"
        "delete from venda where emp_001=93;"
        "insert into venda (ven_001, emp_001, sit_001, ven_024) values (1, 93, 1, 'B')");
    try {
        EscreveVenda(conexao, 93, 1, [&] {
            ExecutaSQL("insert into bv_item values (1)");
            ConfereEscritaVenda(ExecutaSQL("update venda set ven_009=5 where emp_001=93 and ven_001=1 and sit_001=0"));
        });
        ADD_FAILURE() << "not refused";
    } catch (const EVendaRecusada& e) {
        EXPECT_TRUE(e.Encerrada());
    }
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada em outra estação!");
    EXPECT_EQ(Linhas(), 0);
    // The same with the sale's row checked and locked for a write of several statements.
    EXPECT_THROW(EscreveVenda(conexao, 93, 1, [&] { ConfereSituacaoVenda(conexao, 93, 1, kVendaAberta); }),
                 EVendaRecusada);
    Sql("update venda set sit_001=0 where emp_001=93");
    EscreveVenda(conexao, 93, 1, [&] {
        ConfereSituacaoVenda(conexao, 93, 1, kVendaEmDigitacao);
        ExecutaSQL("insert into bv_item values (2)");
    });
    EXPECT_EQ(Linhas(), 1);
    Sql("delete from venda where emp_001=93; delete from empresas where emp_001=93");
}

TEST_F(BloqueioVendaTest, AConflictBetweenSessionsSpeaksPortugueseLogsTheServerAndIsRunAgainWhenOurs) {
    Sql("insert into bv_item values (1)");
    // The other session holds the row; ours gives up after its lock time-out.
    TTransacao dela(outra);
    outra.Executa("select * from bv_item where n = 1 for update");
    conexao.Executa("set lock_timeout = 50");
    try {
        ExecutaSQLParametros("update bv_item set n = 2 where n = :n", Variant(1));
        ADD_FAILURE() << "no time-out";
    } catch (const EPgError& e) {
        // Through the helpers it keeps its SQLSTATE and carries the operator's text only.
        EXPECT_EQ(e.SqlState(), "55P03");
        EXPECT_TRUE(e.Conflito());
        EXPECT_EQ(e.Message(), "Os dados estão em uso por outra estação neste momento. Tente novamente em instantes.");
    }
    const auto logs = ListaArquivos(ProgramFolder::File("LogErroSql/*.txt"));
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = pasta.Read("LogErroSql/" + logs.front());
    EXPECT_NE(log.find("55P03"), std::string::npos) << log;
    EXPECT_NE(log.find("update bv_item"), std::string::npos) << log;
    conexao.Executa("reset lock_timeout");
    dela.Rollback();

    // A transaction of ours is run again on a conflict, a bounded few times; a conflict of a
    // transaction that is not ours reaches its owner at once.
    int vezes = 0;
    RepeteEmConflito(conexao, [&] {
        ExecutaSQL("insert into bv_item values (10)");
        if (++vezes < 3) throw EPgError("deadlock", "40P01");
    });
    EXPECT_EQ(vezes, 3);
    EXPECT_EQ(Linhas(), 2);  // one insert: the two before were undone
    vezes = 0;
    EXPECT_THROW(RepeteEmConflito(conexao, [&] {
                     ++vezes;
                     throw EPgError("serialization", "40001");
                 }),
                 EPgError);
    EXPECT_EQ(vezes, kTentativasConflito);
    vezes = 0;
    EXPECT_THROW(RepeteEmConflito(conexao, [&] {
                     ++vezes;
                     throw EPgError("unique", "23505");
                 }),
                 EPgError);
    EXPECT_EQ(vezes, 1);
    {
        TTransacao externa(conexao);
        vezes = 0;
        EXPECT_THROW(RepeteEmConflito(conexao, [&] {
                         ++vezes;
                         throw EPgError("deadlock", "40P01");
                     }),
                     EPgError);
        EXPECT_EQ(vezes, 1);
    }
}

}  // namespace
}  // namespace vantre::test
