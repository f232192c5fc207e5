#pragma once
// A transaction scope on one connection. The first open scope of a connection sends BEGIN; a
// scope opened inside it is a savepoint. Commit() ends the scope keeping its work (COMMIT, or
// RELEASE SAVEPOINT for an inner scope); a scope that ends without Commit() rolls back its work
// only (ROLLBACK, or ROLLBACK TO SAVEPOINT), so an error caught around an inner scope leaves the
// outer scope free to go on and commit. Every statement run on the connection while a scope is
// open belongs to it; without a scope every statement commits by itself.
//
// Scopes end in the reverse order of their creation (they are local objects). Isolation is the
// server's default, READ COMMITTED, which the locked-id helpers rely on.
//
//     TTransacao t;                 // on ConexaoPadrao()
//     ExecutaSQLParametros(...);    // joins the scope
//     t.Commit();

#include "shell/db/Conexao.h"

namespace vantre {

class TTransacao {
public:
    explicit TTransacao(TConexao& conexao = ConexaoPadrao());
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    // Keeps the scope's work. EDatabaseError when an inner scope is still open or the scope ended.
    void Commit();
    // Undoes the scope's work now (the destructor does it for a scope not committed).
    void Rollback();

    bool Ativa() const { return ativa_; }
    TConexao& Conexao() const { return conexao_; }

private:
    void Encerra(bool manter);
    TConexao& conexao_;
    int nivel_;
    uint64_t sessao_;
    bool ativa_ = true;
};

}  // namespace vantre
