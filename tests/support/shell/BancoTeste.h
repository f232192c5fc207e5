#pragma once
// The shell tests' database: a connection to the test executable's private database, registered
// as the shared connection for the test's lifetime.

#include <gtest/gtest.h>

#include <string>

#include "shell/db/Conexao.h"
#include "shell/db/Funcao_DB.h"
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
    // The first column of the first row of `sql`; -99999 (or empty) when there is no row.
    double Valor(const std::string& sql) {
        double v = -99999;
        BuscaValorFloat(v, sql, "", false);
        return v;
    }
    int Inteiro(const std::string& sql) {
        int v = -99999;
        BuscaValorInteiro(v, sql, "", false);
        return v;
    }
    std::string Texto(const std::string& sql) {
        std::string v;
        BuscaValorString(v, sql, "", false);
        return v;
    }

    TConexao conexao;
};

}  // namespace vantre::test
