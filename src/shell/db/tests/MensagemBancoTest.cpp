/*
 * Checks the operator's messages at two levels. The first two tests hand fixed texts to
 * MensagemErroServidor and MensagemErroConexao and compare whole sentences, with no database
 * involved. The fixture's tests then provoke real failures through TConexao, compare the message
 * of the exception caught and look in the SQL error log, under the temporary folder, for the
 * original words.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BancoTeste.h"
#include "base/FileUtils.h"
#include "shell/db/MensagemBanco.h"
#include "support/PgRecusaSenha.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

// The words of the server and of libpq that must never reach the operator.
bool TemTextoIngles(const std::string& m) {
    // The match is a case-sensitive substring: "Connection refused" is caught by "refused", not by
    // "connection", and the Portuguese "servidor" does not contain "server".
    for (const char* t : {"ERROR", "FATAL", "failed", "refused", "does not exist", "password", "deadlock", "could not",
                          "server", "syntax", "violates", "duplicate", "denied", "connection", "relation", "invalid"})
        if (m.find(t) != std::string::npos) return true;
    return false;
}

TEST(MensagemBanco, CadaSqlStateTemSeuTextoEmPortugues) {
    struct Caso {
        const char* estado;
        const char* servidor;
        const char* esperado;
    };
    // The SQLSTATE picks the sentence, and the server's text only supplies details: the 42P01 row
    // carries "vendas" over from between the quotes. P0001 passes its text through unchanged, and
    // XX000, which has no sentence of its own, gets the general one with the code in it.
    const Caso casos[] = {
        {"40P01", "ERROR:  deadlock detected",
         "Outra estação alterou os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente."},
        {"55P03", "ERROR:  could not obtain lock on row",
         "Os dados estão em uso por outra estação neste momento. Tente novamente em instantes."},
        {"23505", "ERROR:  duplicate key value violates unique constraint \"usuarios_pkey\"",
         "Já existe um registro com estes dados (valor repetido)."},
        {"23503", "ERROR:  update or delete on table \"x\" violates foreign key constraint",
         "O registro está ligado a outros dados do sistema e não pode ser excluído ou alterado."},
        {"22P02", "ERROR:  invalid input syntax for type integer: \"x\"",
         "Um valor informado não é válido para o banco de dados."},
        {"42P01", "ERROR:  relation \"vendas\" does not exist", "A tabela \"vendas\" não existe no banco de dados."},
        {"42703", "ERROR:  column \"valorx\" does not exist", "A coluna \"valorx\" não existe."},
        {"42601", "ERROR:  syntax error at or near \"selec\"", "O comando SQL tem um erro de sintaxe."},
        {"25006", "ERROR:  cannot execute INSERT in a read-only transaction",
         "Uma consulta somente de leitura tentou alterar dados."},
        {"57014", "ERROR:  canceling statement due to statement timeout", "A consulta demorou demais e foi interrompida."},
        {"P0001", "Saldo insuficiente na conta", "Saldo insuficiente na conta"},  // our own functions' text
        {"XX000", "ERROR:  internal error",
         "O banco de dados recusou a operação (código XX000). Os detalhes foram gravados no log de erros SQL."},
    };
    for (const Caso& c : casos) EXPECT_EQ(MensagemErroServidor(c.estado, c.servidor), c.esperado) << c.estado;
}

TEST(MensagemBanco, FalhasDeConexaoPorTipo) {
    struct Caso {
        const char* libpq;
        const char* esperado;
    };
    // A failed connection brings no SQLSTATE here, so the words decide. Four rows share the
    // opening "connection to server at", so it is the part after "failed:" that tells them apart.
    // The last row has no known phrase and gets the general sentence.
    const Caso casos[] = {
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for user \"a\"",
         "O usuário ou a senha do banco de dados não foram aceitos pelo servidor."},
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running on that host?",
         "O servidor do banco de dados não está recebendo conexões (serviço parado ou porta errada)."},
        {"could not translate host name \"srvbanco\" to address: Name or service not known",
         "O nome do servidor do banco de dados não foi encontrado na rede."},
        {"connection to server at \"10.0.0.9\", port 5432 failed: timeout expired",
         "O servidor do banco de dados não respondeu a tempo (verifique a rede)."},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  database \"vantrex\" does not exist",
         "O banco de dados informado não existe no servidor."},
        {"server closed the connection unexpectedly", "A conexão com o banco de dados foi perdida."},
        {"falha desconhecida", "Não foi possível conectar ao banco de dados. Os detalhes foram gravados no log de erros SQL."},
    };
    for (const Caso& c : casos) EXPECT_EQ(MensagemErroConexao(c.libpq), c.esperado) << c.libpq;
}

// Real failures: a stopped server, a refused password, a deadlock between two sessions. The operator
// reads Portuguese; libpq's and the server's words are in the SQL error log.
class MensagemBancoReal : public BancoTeste {
protected:
    // ListaArquivos gives bare names, so the folder is put back in front of each before reading.
    // The tests only search the joined text, so the order of the files does not matter.
    std::string Logs() {
        std::string t;
        for (const auto& f : ListaArquivos(pasta.File("LogErroSql/*"))) t += pasta.Read("LogErroSql/" + f);
        return t;
    }
    TempFolder pasta;
};

TEST_F(MensagemBancoReal, ServidorParadoESenhaRecusada) {
    TConexao parado;
    parado.Server = "127.0.0.1";
    // Nothing normally listens on port 1, so the local machine refuses at once, just as it does
    // when the server is stopped.
    parado.Port = "1";
    parado.Database = "vantre";
    parado.UserName = "vantre";
    const auto inicio = std::chrono::steady_clock::now();
    try {
        parado.Connect();
        // FAIL records the failure and returns from the test; it throws nothing, so the catch
        // below cannot hide it.
        FAIL() << "conectou";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "O servidor do banco de dados não está recebendo conexões (serviço parado ou porta errada).");
    }
    // A refusal must reach the operator promptly, not after a long wait or a series of retries.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    EXPECT_FALSE(parado.Connected());

    // Declared before the connection that uses it, so it is destroyed after it.
    PgRecusaSenha servidor;
    TConexao errada;
    errada.Server = "127.0.0.1";
    errada.Port = std::to_string(servidor.Port());
    errada.Database = "vantre";
    errada.UserName = "vantre";
    errada.Password = "senha errada";
    try {
        errada.Connect();
        FAIL() << "conectou";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "O usuário ou a senha do banco de dados não foram aceitos pelo servidor.");
        EXPECT_FALSE(TemTextoIngles(e.Message()));
    }
    // Read once, after both failures, so the same text must hold the two original causes. The
    // password typed must appear nowhere in it.
    const std::string log = Logs();
    EXPECT_NE(log.find("Connection refused"), std::string::npos) << log;
    EXPECT_NE(log.find("password authentication failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("senha errada"), std::string::npos) << "a password in the log";
}

TEST_F(MensagemBancoReal, DeadlockEntreDuasEstacoes) {
    // The table may remain from an earlier run, so it is emptied before rows 1 and 2 go in;
    // otherwise the primary key would reject them.
    Sql("create table if not exists mb_linha (n int primary key); delete from mb_linha; insert into mb_linha values (1), (2)");
    TConexao outra;
    ConectaTeste(outra);
    // One string for each session. The thread writes only mensagemOutra, and this side reads it
    // only after the join, so no lock is needed.
    std::string mensagemOutra;
    std::string mensagem;
    // Each session holds one row and then asks for the other's: the server undoes one of them, whose
    // session rolls back at once so the other goes on.
    conexao.Executa("begin");
    outra.Executa("begin");
    // Setting n to itself changes no value but still locks the row until the transaction ends.
    conexao.Executa("update mb_linha set n = n where n = 1");
    outra.Executa("update mb_linha set n = n where n = 2");
    // This update waits for row 1, held by conexao, so it needs a thread of its own while the test
    // goes on to ask for row 2.
    std::thread t([&] {
        try {
            outra.Executa("update mb_linha set n = n where n = 1");
        } catch (const EPgError& e) {
            mensagemOutra = e.Message();
        }
        // Runs whether the update failed or went through, so this session ends with no open
        // transaction and no row held.
        outra.Executa("rollback");
    });
    // Gives the thread time to start waiting. The deadlock does not depend on it: both first locks
    // are already held, so whichever second update comes last closes the circle.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    try {
        conexao.Executa("update mb_linha set n = n where n = 2");
    } catch (const EPgError& e) {
        // Checked only when the server picks this session to undo; when it picks the other, this
        // update succeeds and mensagem stays empty.
        EXPECT_TRUE(e.Conflito());
        mensagem = e.Message();
    }
    // Comes before the join so the thread is not left waiting for a row this session still holds.
    conexao.Executa("rollback");
    t.join();
    // Takes the message of whichever session was undone. If neither failed, both are empty and the
    // comparison below fails.
    const std::string texto = mensagem.empty() ? mensagemOutra : mensagem;
    EXPECT_EQ(texto, "Outra estação alterou os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente.");
    EXPECT_NE(Logs().find("40P01"), std::string::npos);
}

}  // namespace
}  // namespace vantre::test
