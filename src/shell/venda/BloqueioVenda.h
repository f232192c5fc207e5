#pragma once
// The hold of one sale between workstations and program windows that share the database: one
// advisory lock of the server per sale, keyed by (company, sale) in the single 64-bit key space
// (the locked-id helpers of Funcao_DB use the two-key space, so the two never meet).
//
// - A closing holds its sale exclusively for its whole run (TBloqueioVenda), at session level,
//   because its steps commit one by one; it waits a moment for writes under way and refuses
//   ("Esta venda está sendo encerrada em outra estação!") when another closing holds the sale.
//   The lock dies with the session, so a closing cut off (a crash, a lost network) never leaves
//   the sale held.
// - Every write of a sale's lines or of its row is one transaction that holds the sale shared,
//   never waiting (EscreveVenda): while a closing runs it is refused with the same text. Its own
//   writing statement then checks the status it expects (kVendaEmDigitacao, kVendaAberta ...):
//   a statement that touched no row means the sale was closed or cancelled elsewhere ("Esta venda
//   já foi encerrada em outra estação!"), and nothing of the write stays.
// - From the moment a closing commits the rows its fiscal document is built from until it ends,
//   the sale carries what its document holds (venda.conteudo_documento,
//   db/schema/44_documento_venda.sql): a hold in the database itself, which outlives the closing's
//   session (a crash, a power cut), checked by the server's triggers on every write of the sale's
//   lines and advance payments (SQLSTATE kSqlStateVendaComDocumento). EscreveVenda refuses such a
//   write as a closing's (EVendaRecusada, not closed) with the server's message.
//
// So a line never lands on a sale whose closing runs or ran, and a closing never runs beside a
// write of its sale.

#include <cstdint>
#include <string>
#include <utility>

#include "base/Exception.h"
#include "shell/db/Conexao.h"
#include "shell/db/Transacao.h"

namespace vantre {

extern const char* const kMsgVendaEmEncerramento;  // "Esta venda está sendo encerrada em outra estação!"
extern const char* const kMsgVendaJaEncerrada;     // "Esta venda já foi encerrada em outra estação!"
// The lines of the sale changed since the screen read them.
extern const char* const kMsgItensAlterados;

// The status a write expects its sale in, as SQL of our own on the sale's column sit_001.
extern const char* const kVendaEmDigitacao;  // "sit_001 = 0": a counter or checkout sale being entered
extern const char* const kVendaAberta;       // not closed (1), cancelled (2) or deleted (3)
extern const char* const kVendaNaoCancelada;  // not cancelled (2) or deleted (3)

// The server's refusal of a write of the lines or advance payments of an open sale whose fiscal
// document is under way (its message is the operator's).
extern const char* const kSqlStateVendaComDocumento;  // "VT001"

// How long a closing waits for the hold of its sale.
constexpr int kEsperaBloqueioVenda = 2000;  // ms

// The sale's key: distinct for every company below 2^30 and every sale id that fits the column.
int64_t ChaveBloqueioVenda(int id_empresa, int id_venda);

// A write of a sale refused because a closing holds the sale (Encerrada() false) or because the
// sale is no longer in the status the write expected (Encerrada() true), with the message of the
// case (or the writer's own, more precise one). An EAbort: whoever refuses shows nothing (a
// transaction may still be open); EscreveVenda shows the message once its transaction is undone.
class EVendaRecusada : public EAbort {
public:
    explicit EVendaRecusada(bool encerrada, const std::string& mensagem = {});
    bool Encerrada() const { return encerrada_; }
    std::string ClassName() const override { return "EVendaRecusada"; }

private:
    bool encerrada_;
};

// The closing's hold: exclusive, at session level, released by Libera, by the destructor or when
// the session ends. Runs on a connection with no transaction open.
class TBloqueioVenda {
public:
    TBloqueioVenda(TConexao& conexao, int id_empresa, int id_venda);
    ~TBloqueioVenda();
    TBloqueioVenda(const TBloqueioVenda&) = delete;
    TBloqueioVenda& operator=(const TBloqueioVenda&) = delete;

    // Takes the hold, waiting at most `espera_ms` for the session that has it; false when that
    // session still has it (another closing, or a write that does not end).
    bool Bloqueia(int espera_ms = kEsperaBloqueioVenda);
    void Libera();
    bool Bloqueada() const { return bloqueada_; }

private:
    TConexao& conexao_;
    int64_t chave_;
    bool bloqueada_ = false;
};

// Inside an open transaction: holds the sale shared until that transaction ends, without
// waiting. EVendaRecusada (not closed) while a closing holds it.
void BloqueiaVendaEscrita(TConexao& conexao, int id_empresa, int id_venda);

// The rows the writing statement touched: none means that the sale was no longer in the status
// the statement expected: EVendaRecusada (closed). Returns `linhas`.
int ConfereEscritaVenda(int linhas);

// Inside the write's transaction: locks the sale's row (FOR SHARE, until the transaction ends)
// while it is in the status `situacao`; EVendaRecusada (closed) otherwise. For a write of several
// statements that cannot all carry the check themselves.
void ConfereSituacaoVenda(TConexao& conexao, int id_empresa, int id_venda, const char* situacao);

// The refusal's message in an "Atenção" box (information icon).
void MostraRecusaVenda(const EVendaRecusada& e);

// The server's refusal of a sale whose fiscal document is under way (an EPgError of
// kSqlStateVendaComDocumento) raised as EVendaRecusada (not closed) with the server's message;
// any other error returns.
void RecusaVendaComDocumento(const EPgError& e);
// Runs `escrita` with that refusal raised as EVendaRecusada.
template <class F>
void ComRecusaVendaComDocumento(F&& escrita) {
    try {
        escrita();
    } catch (const EPgError& e) {
        RecusaVendaComDocumento(e);
        throw;
    }
}

// One write of a sale's lines or of its row: `escrita` runs as one transaction of its own on
// `conexao` under the sale's shared hold, again when it conflicts with another session
// (RepeteEmConflito). A refusal (EVendaRecusada from the hold, ConfereEscritaVenda or
// ConfereSituacaoVenda) undoes the transaction, shows its message and is raised again. Needs a
// connection with no transaction open (the transaction must be the write's own).
template <class F>
void EscreveVenda(TConexao& conexao, int id_empresa, int id_venda, F&& escrita) {
    if (conexao.NivelTransacao() != 0)
        throw EDatabaseError("A gravação de uma venda precisa de uma transação própria");
    try {
        ComRecusaVendaComDocumento([&] {
            RepeteEmConflito(conexao, [&] {
                BloqueiaVendaEscrita(conexao, id_empresa, id_venda);
                escrita();
            });
        });
    } catch (const EVendaRecusada& e) {
        MostraRecusaVenda(e);
        throw;
    }
}

// EscreveVenda for callers that only need to know whether the write was done: false when it was
// refused (its message already shown).
template <class F>
bool EscreveVendaSeAceita(TConexao& conexao, int id_empresa, int id_venda, F&& escrita) {
    try {
        EscreveVenda(conexao, id_empresa, id_venda, std::forward<F>(escrita));
        return true;
    } catch (const EVendaRecusada&) {
        return false;
    }
}

}  // namespace vantre
