#pragma once
// The money rules every scenario of the finance and sale tests must leave standing, refused and
// cut-off ones included: a list of named checks, each one SQL query that returns the rows breaking
// it (one text per row saying which and by how much), over every company of the database.
//
//     ConfereInvariantesFinanceiros();   // a failure of the test for each broken rule
//
// Add a rule as one more entry of InvariantesFinanceiros(): its query returns a single text column
// "problema", and no row while the rule holds.

#include <string>
#include <vector>

#include "shell/db/Conexao.h"

namespace vantre::test {

struct InvarianteFinanceiro {
    std::string nome;       // short, for the failure's first line
    std::string descricao;  // the rule in words
    std::string sql;        // the rows that break it, as "problema"
};

const std::vector<InvarianteFinanceiro>& InvariantesFinanceiros();

// A bank account's opening balance is what its balance was, less what entered it since (its
// movements, cleared postings, transfers and card credits), when this is called (default: 0 for
// every account): for tests whose accounts start with a balance of their own.
void MarcaAberturaContasCorrentes(TConexao& conexao = ConexaoPadrao());

// The broken rules, each as "<nome>: <descricao>" and its rows; empty when every rule holds.
std::vector<std::string> VerificaInvariantesFinanceiros(TConexao& conexao = ConexaoPadrao());

// Fails the running test (ADD_FAILURE) once per broken rule.
void ConfereInvariantesFinanceiros(TConexao& conexao = ConexaoPadrao());

}  // namespace vantre::test
