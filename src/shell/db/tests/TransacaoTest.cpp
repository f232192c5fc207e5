/*
 * Checks transaction scopes from both sides: the scopes work on the fixture's conexao, while a
 * second connection, outra, reads the table and so sees only what was committed. A TTransacao that
 * ends without Commit undoes its work, and one opened inside another undoes only its own part.
 */
#include <gtest/gtest.h>

#include "BancoTeste.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"

namespace vantre::test {
namespace {

class TransacaoTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        ConectaTeste(outra);
        Sql("drop table if exists tr_item; create table tr_item (n int primary key)");
    }
    // The rows as another workstation sees them.
    std::string Visiveis() {
        // string_agg over no rows gives null, which coalesce turns into an empty text; the
        // ordering makes the result comparable.
        TQuery q(outra);
        AbreSQL(q, "select coalesce(string_agg(n::text, ',' order by n), '') from tr_item");
        return q.Field(0).AsString();
    }
    TConexao outra;
};

TEST_F(TransacaoTest, EscopoInternoDesfazSoOSeuTrecho) {
    {
        TTransacao externa;
        ExecutaSQLParametros("insert into tr_item values (:n)", Variant(1));
        try {
            // When the duplicate throws, this scope is destroyed before the catch body runs, so
            // row 2 is already undone and the outer transaction can go on.
            TTransacao interna;
            ExecutaSQL("insert into tr_item values (2)");
            ExecutaSQL("insert into tr_item values (1)");  // duplicate: fails inside the inner scope
            interna.Commit();
        } catch (const EPgError& e) {
            EXPECT_EQ(e.SqlState(), "23505");
        }
        {
            TTransacao interna;
            ExecutaSQL("insert into tr_item values (3)");
            {
                TTransacao terceira;
                ExecutaSQL("insert into tr_item values (4)");
            }  // not committed: 4 goes
            interna.Commit();
        }
        ExecutaSQL("insert into tr_item values (5)");
        // Both inner scopes have closed, leaving only externa open.
        EXPECT_EQ(conexao.NivelTransacao(), 1);
        EXPECT_EQ(Visiveis(), "");  // nothing before the commit
        externa.Commit();
    }
    EXPECT_EQ(conexao.NivelTransacao(), 0);
    // Row 2 went with the failed scope and 4 with the third one; 1, 3 and 5 were committed
    // together by externa.
    EXPECT_EQ(Visiveis(), "1,3,5");
}

TEST_F(TransacaoTest, SemCommitNadaFicaESemEscopoCadaComandoVale) {
    {
        TTransacao t;
        ExecutaSQL("insert into tr_item values (1)");
    }
    EXPECT_EQ(Visiveis(), "");
    ExecutaSQL("insert into tr_item values (7)");
    EXPECT_EQ(Visiveis(), "7");
}

TEST_F(TransacaoTest, CommitQueNaoPodeValerEhErro) {
    {
        TTransacao externa;
        TTransacao interna;
        // The refusal leaves both scopes as they were, which is why interna can still commit on
        // the next line.
        EXPECT_THROW(externa.Commit(), EDatabaseError);  // the inner scope is still open
        interna.Commit();
        ExecutaSQL("insert into tr_item values (1)");
        // No inner scope is open now, so there is no smaller part to undo and the whole
        // transaction is lost.
        EXPECT_THROW(ExecutaSQL("insert into tr_item values (1)"), EPgError);
        // The failed statement aborted the transaction: its commit is a rollback, never a success.
        EXPECT_THROW(externa.Commit(), EDatabaseError);
        EXPECT_THROW(externa.Commit(), EDatabaseError);  // already ended
    }
    EXPECT_EQ(conexao.NivelTransacao(), 0);
    EXPECT_EQ(Visiveis(), "");
    ExecutaSQL("insert into tr_item values (2)");  // the connection works on
    EXPECT_EQ(Visiveis(), "2");
}

TEST_F(TransacaoTest, EscopoDeUmaConexaoQueCaiuNaoMexeNaNova) {
    {
        TTransacao antiga;
        ExecutaSQL("insert into tr_item values (1)");
        // Ending the session makes the server discard row 1, while antiga still exists in the
        // program.
        conexao.Disconnect();
        ConectaTeste(conexao);
        TTransacao nova;
        ExecutaSQL("insert into tr_item values (2)");
        EXPECT_THROW(antiga.Commit(), EDatabaseError);  // its work went with the old session
        // Only nova counts on the new session; the refused commit of antiga must not end it.
        EXPECT_EQ(conexao.NivelTransacao(), 1);
    }
    EXPECT_EQ(conexao.NivelTransacao(), 0);
    EXPECT_EQ(Visiveis(), "");
}

}  // namespace
}  // namespace vantre::test
