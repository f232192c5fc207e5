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

#include <utility>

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

// How many times in all RepeteEmConflito runs a transaction that conflicts with other sessions.
constexpr int kTentativasConflito = 4;
// A short pause of random length before attempt `tentativa` (2, 3 ...), growing with it, so that
// the sessions of a deadlock do not meet again at once.
void EsperaAntesDeRepetir(int tentativa);

// Runs `tentativa` (a statement that is a transaction by itself, or a whole transaction) again when
// the server undoes it for a conflict with another session (EPgError::Conflito: deadlock,
// serialisation failure, lock time-out), kTentativasConflito times in all; the last conflict is
// raised (its text is Portuguese). `tentativa` must do nothing outside the database that a second
// run would repeat.
template <class F>
void RepeteTentativaEmConflito(F&& tentativa) {
    for (int n = 1;; ++n) {
        try {
            tentativa();
            return;
        } catch (const EPgError& e) {
            if (!e.Conflito() || n >= kTentativasConflito) throw;
        }
        EsperaAntesDeRepetir(n + 1);
    }
}

// Runs `escrita` as one transaction of its own on `conexao` and commits it, again on a conflict
// (RepeteTentativaEmConflito). Inside a transaction already open on the connection the whole
// transaction is not ours: `escrita` then runs once, in it, and a conflict reaches its owner.
template <class F>
void RepeteEmConflito(TConexao& conexao, F&& escrita) {
    if (conexao.NivelTransacao() != 0) {
        escrita();
        return;
    }
    RepeteTentativaEmConflito([&] {
        TTransacao t(conexao);
        escrita();
        t.Commit();
    });
}

}  // namespace vantre
