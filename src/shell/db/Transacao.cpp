#include "shell/db/Transacao.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "shell/db/MensagemBanco.h"

namespace vantre {
namespace {

std::string Savepoint(int nivel) { return "vantre_sp_" + std::to_string(nivel); }

}  // namespace

TTransacao::TTransacao(TConexao& conexao) : conexao_(conexao), nivel_(conexao.nivelTransacao_ + 1) {
    conexao_.Executa(nivel_ == 1 ? std::string("BEGIN") : "SAVEPOINT " + Savepoint(nivel_));
    conexao_.nivelTransacao_ = nivel_;
    sessao_ = conexao_.sessao_;
}

TTransacao::~TTransacao() {
    if (!ativa_) return;
    try {
        Encerra(false);
    } catch (...) {
        // A rollback that fails (connection lost) leaves nothing to keep: the server discards an
        // unfinished transaction with its session.
    }
}

void TTransacao::Commit() { Encerra(true); }

void TTransacao::Rollback() { Encerra(false); }

void TTransacao::Encerra(bool manter) {
    if (!ativa_) throw EDatabaseError("A transação já foi encerrada");
    if (conexao_.sessao_ != sessao_) {
        // The connection was closed or reconnected under the scope: the server discarded its work.
        ativa_ = false;
        if (manter) throw EDatabaseError(MensagemConexaoPerdida(true));
        return;
    }
    if (conexao_.nivelTransacao_ != nivel_) throw EDatabaseError("Há uma transação interna ainda aberta");
    ativa_ = false;
    conexao_.nivelTransacao_ = nivel_ - 1;
    if (!conexao_.Connected()) {
        // Lost under the scope: the server discarded its work with the session, and the
        // connection is opened again by the next action, not by this rollback.
        if (manter) throw EDatabaseError(MensagemConexaoPerdida(true));
        return;
    }
    if (nivel_ == 1) {
        PgResult r = conexao_.Executa(manter ? "COMMIT" : "ROLLBACK");
        // The server answers COMMIT of a transaction that an error aborted with a rollback.
        if (manter && std::string(PQcmdStatus(r.get())) == "ROLLBACK")
            throw EDatabaseError("A transação foi desfeita porque um comando dela falhou");
    } else if (manter) {
        conexao_.Executa("RELEASE SAVEPOINT " + Savepoint(nivel_));
    } else {
        conexao_.Executa("ROLLBACK TO SAVEPOINT " + Savepoint(nivel_));
        conexao_.Executa("RELEASE SAVEPOINT " + Savepoint(nivel_));
    }
}

void EsperaAntesDeRepetir(int tentativa) {
    thread_local std::minstd_rand gerador{std::random_device{}()};
    const int limite = 5 * (1 << std::min(std::max(tentativa - 1, 0), 4));  // 5, 10, 20 ... ms
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + int(gerador() % unsigned(limite))));
}

}  // namespace vantre
