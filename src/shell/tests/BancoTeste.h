#pragma once
// The shell tests' database: a connection to the test executable's private database, registered
// as the shared connection for the test's lifetime.

#include <gtest/gtest.h>

#include <string>

#include "shell/Conexao.h"
#include "support/PgTestDatabase.h"

namespace vantre::test {

inline void ConectaTeste(TConexao& c) {
    auto& db = PgTestDatabase::Instance();
    c.Server = db.Host();
    c.Port = db.Port();
    c.UserName = db.User();
    c.Database = db.Name();
    c.Connect();
}

class BancoTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ConectaTeste(conexao);
        DefineConexaoPadrao(&conexao);
    }
    void TearDown() override { DefineConexaoPadrao(nullptr); }
    // Runs SQL of the test's own set-up on the shared connection.
    void Sql(const std::string& sql) { conexao.Executa(sql); }

    TConexao conexao;
};

}  // namespace vantre::test
