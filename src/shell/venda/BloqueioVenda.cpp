/*
 * Keeps two stations from closing or changing the same sale at once, through PostgreSQL advisory
 * locks on a key made of company and sale. The station closing a sale holds the lock for its
 * session in TBloqueioVenda, while each writer takes a shared lock on the same key inside its
 * transaction. The checks on the sale's status and on affected rows turn a lost race into
 * EVendaRecusada.
 */
#include "shell/venda/BloqueioVenda.h"

#include <libpq-fe.h>

#include <string>

#include "base/Dialogs.h"

namespace vantre {

const char* const kMsgVendaEmEncerramento = "Esta venda está sendo encerrada em outra estação!";
const char* const kMsgVendaJaEncerrada = "Esta venda já foi encerrada em outra estação!";
const char* const kMsgItensAlterados =
    "Os itens desta venda foram alterados em outro terminal. Confira os itens e confirme novamente.";

const char* const kSqlStateVendaComDocumento = "VT001";

// Conditions written to follow an "and" in a query on venda. A null sit_001 satisfies none of
// them.
const char* const kVendaEmDigitacao = "sit_001 = 0";
const char* const kVendaAberta = "sit_001 not in (1, 2, 3)";
const char* const kVendaNaoCancelada = "sit_001 not in (2, 3)";

namespace {

// The kind of hold in the two highest bits of the key (1: a sale), so other holds of the 64-bit
// space can be told apart.
constexpr int64_t kTipoVenda = int64_t(1) << 62;

// True only for a first cell holding "t", PostgreSQL's text for true; no row or a null counts as
// false.
bool Verdadeiro(const PgResult& r) {
    return PQntuples(r.get()) > 0 && !PQgetisnull(r.get(), 0, 0) && std::string(PQgetvalue(r.get(), 0, 0)) == "t";
}

}  // namespace

int64_t ChaveBloqueioVenda(int id_empresa, int id_venda) {
    // The company takes bits 32 to 61 and the sale the low 32: company 1, sale 5 gives 2^62 + 2^32
    // + 5. The mask keeps the company out of the kind bits, and the unsigned casts stop a negative
    // number from spreading over the higher ones.
    return kTipoVenda | (int64_t(uint32_t(id_empresa) & 0x3FFFFFFFu) << 32) | int64_t(uint32_t(id_venda));
}

EVendaRecusada::EVendaRecusada(bool encerrada, const std::string& mensagem)
    : EAbort(!mensagem.empty() ? mensagem : encerrada ? kMsgVendaJaEncerrada : kMsgVendaEmEncerramento),
      encerrada_(encerrada) {}

TBloqueioVenda::TBloqueioVenda(TConexao& conexao, int id_empresa, int id_venda)
    : conexao_(conexao), chave_(ChaveBloqueioVenda(id_empresa, id_venda)) {}

TBloqueioVenda::~TBloqueioVenda() {
    try {
        Libera();
    } catch (...) {
        // A connection lost meanwhile took the lock with it.
    }
}

bool TBloqueioVenda::Bloqueia(int espera_ms) {
    // Session advisory locks are counted, so taking it twice would need two unlocks; Libera does
    // one.
    if (bloqueada_) return true;
    if (conexao_.NivelTransacao() != 0)
        throw EDatabaseError("O bloqueio do encerramento de uma venda não pode ser tomado dentro de uma transação");
    bloqueada_ = Verdadeiro(conexao_.Executa("select fn_bloqueio_sessao($1, $2)",
                                             {std::to_string(chave_), std::to_string(espera_ms)}));
    return bloqueada_;
}

void TBloqueioVenda::Libera() {
    if (!bloqueada_) return;
    // Cleared before the unlock, so a failed call is not repeated by the destructor.
    bloqueada_ = false;
    if (conexao_.Connected()) conexao_.Executa("select pg_advisory_unlock($1)", {std::to_string(chave_)});
}

void BloqueiaVendaEscrita(TConexao& conexao, int id_empresa, int id_venda) {
    if (conexao.NivelTransacao() == 0)
        throw EDatabaseError("A gravação de uma venda precisa de uma transação aberta");
    // Does not wait. Shared holds let several writers work together, and the server releases them
    // when the transaction ends.
    if (!Verdadeiro(conexao.Executa("select pg_try_advisory_xact_lock_shared($1)",
                                    {std::to_string(ChaveBloqueioVenda(id_empresa, id_venda))})))
        throw EVendaRecusada(false);
}

// Takes the row count of a statement conditioned on the sale's status: zero means no row met the
// condition, and the sale is refused as already closed.
int ConfereEscritaVenda(int linhas) {
    if (linhas <= 0) throw EVendaRecusada(true);
    return linhas;
}

void ConfereSituacaoVenda(TConexao& conexao, int id_empresa, int id_venda, const char* situacao) {
    // "for share" keeps other transactions from changing the row until this one ends, so the
    // status checked still holds for the writes that follow.
    const PgResult r = conexao.Executa(
        std::string("select 1 from venda where emp_001 = $1 and ven_001 = $2 and ") + situacao + " for share",
        {std::to_string(id_empresa), std::to_string(id_venda)});
    ConfereEscritaVenda(PQntuples(r.get()));
}

void MostraRecusaVenda(const EVendaRecusada& e) { MessageBox(e.Message(), "Atenção", DialogIcon::Information); }

void RecusaVendaComDocumento(const EPgError& e) {
    // Any other error returns normally, so the caller still has to deal with it.
    if (e.SqlState() != kSqlStateVendaComDocumento) return;
    std::string m = e.Message();
    // Drops the seven characters of "Error: " so that the operator sees only the message.
    if (m.rfind("Error: ", 0) == 0) m.erase(0, 7);
    throw EVendaRecusada(false, m);
}

}  // namespace vantre
