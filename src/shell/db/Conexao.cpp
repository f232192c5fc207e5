#include "shell/db/Conexao.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>

#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "shell/db/MensagemBanco.h"

namespace vantre {
namespace {

std::atomic<TConexao*> conexaoPadrao{nullptr};

void IgnoraAvisos(void*, const char*) {}

std::string MensagemResultado(const PGresult* r, PGconn* c) {
    std::string m = r ? PQresultErrorMessage(r) : "";
    if (m.empty() && c) m = PQerrorMessage(c);
    return TrimRight(m);
}

std::string CampoErro(const PGresult* r, int campo) {
    const char* v = r ? PQresultErrorField(r, campo) : nullptr;
    return v ? v : "";
}

// The server's own words of a failure: its text, then its detail and context.
std::string TextoOriginal(const std::string& servidor, const PGresult* r) {
    std::string t = servidor;
    if (const std::string d = CampoErro(r, PG_DIAG_MESSAGE_DETAIL); !d.empty()) t += "\nDETAIL: " + d;
    if (const std::string h = CampoErro(r, PG_DIAG_MESSAGE_HINT); !h.empty()) t += "\nHINT: " + h;
    if (const std::string c = CampoErro(r, PG_DIAG_CONTEXT); !c.empty()) t += "\nCONTEXT: " + c;
    return t;
}

// The SQL error log of a failed statement: its text, then the SQLSTATE and the server's own words
// as comment lines. A log that cannot be written raises its own error in place of the statement's,
// except for a conflict between sessions, which must reach its retry (and a connection's failure,
// told as it is).
void GravaFalha(const std::string& sql, const std::string& sqlState, const std::string& original, bool ignoraErro) {
    std::string log = sql;
    if (!log.empty() && log.back() != '\n') log += '\n';
    log += "-- SQLSTATE " + (sqlState.empty() ? std::string("(nenhum)") : sqlState) + "\n";
    for (const std::string& linha : SeparaTexto(original, "\n")) log += "-- " + linha + "\n";
    try {
        GravaLogErroSql(log);
    } catch (const std::exception&) {
        if (!ignoraErro) throw;
    }
}

}  // namespace

bool ConflitoConcorrencia(const std::string& sqlState) {
    return sqlState == "40P01" || sqlState == "40001" || sqlState == "55P03";
}

std::string GravaLogErroSql(const std::string& texto) {
    const TDateTime agora = Clock::Now();
    const std::string nome = "Erro_" + SomenteNumeros(DateToStr(agora)) + "_" + SomenteNumeros(TimeToStr(agora));
    std::string linhas = texto;
    if (!linhas.empty() && linhas.back() != '\n') linhas += '\n';
    return GravaArquivoUnico(ProgramFolder::File("LogErroSql"), nome, ".txt", ToCodePage(linhas, "CP1252"));
}

void PgResultDeleter::operator()(pg_result* r) const { PQclear(r); }

TConexao::TConexao() = default;

TConexao::~TConexao() { Disconnect(); }

void TConexao::Connect() {
    Disconnect();
    const std::string timeout = std::to_string(std::max(2, TempoLimiteConexao));
    std::vector<const char*> keys, values;
    auto add = [&](const char* k, const std::string& v) {
        if (v.empty()) return;
        keys.push_back(k);
        values.push_back(v.c_str());
    };
    add("host", Server);
    add("port", Port);
    add("dbname", Database);
    add("user", UserName);
    add("password", Password);
    add("connect_timeout", timeout);
    static const std::string encoding = "UTF8", application = "Vantre", options = "-c DateStyle=ISO,DMY";
    add("client_encoding", encoding);
    add("application_name", application);
    add("options", options);
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!c) throw EDatabaseError("Sem memória para a conexão com o banco de dados");
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string m = TrimRight(PQerrorMessage(c));
        PQfinish(c);
        GravaFalha("-- conexão: servidor " + Server + ", porta " + Port + ", banco " + Database + ", usuário " + UserName,
                   "", m, true);
        throw EDatabaseError(MensagemErroConexao(m));
    }
    PQsetNoticeProcessor(c, IgnoraAvisos, nullptr);
    conn_ = c;
    servidorConectado_ = Server;
    nivelTransacao_ = 0;
    ++sessao_;
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            Disconnect();
            throw;
        }
    }
}

void TConexao::Disconnect() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    preparados_.clear();
    servidorConectado_.clear();
    nivelTransacao_ = 0;
    ++sessao_;
}

bool TConexao::Connected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

const std::string& TConexao::ServidorAtual() const { return conn_ ? servidorConectado_ : Server; }

PgResult TConexao::Executa(const std::string& sql, const std::vector<ValorSql>& valores) {
    return Roda(sql, valores, !valores.empty());
}

PgResult TConexao::ExecutaUmComando(const std::string& sql, const std::vector<ValorSql>& valores) {
    return Roda(sql, valores, true);
}

PgResult TConexao::Roda(const std::string& sql, const std::vector<ValorSql>& valores, bool estendido) {
    if (!conn_) throw EDatabaseError("Não há conexão com o banco de dados");
    std::vector<const char*> p;
    p.reserve(valores.size());
    for (const auto& v : valores) p.push_back(v ? v->c_str() : nullptr);
    // Without values the simple protocol runs the text, which may hold several statements.
    return Resultado(PgResult(!estendido ? PQexec(conn_, sql.c_str())
                                         : PQexecParams(conn_, sql.c_str(), int(p.size()), nullptr, p.data(),
                                                        nullptr, nullptr, 0)),
                     sql);
}

PgResult TConexao::ExecutaPreparado(const std::string& sql, const std::vector<ValorSql>& valores) {
    if (!conn_) throw EDatabaseError("Não há conexão com o banco de dados");
    auto it = preparados_.find(sql);
    if (it == preparados_.end()) {
        const std::string nome = "vantre_" + std::to_string(preparados_.size() + 1);
        Resultado(PgResult(PQprepare(conn_, nome.c_str(), sql.c_str(), int(valores.size()), nullptr)), sql);
        it = preparados_.emplace(sql, nome).first;
    }
    std::vector<const char*> p;
    p.reserve(valores.size());
    for (const auto& v : valores) p.push_back(v ? v->c_str() : nullptr);
    return Resultado(PgResult(PQexecPrepared(conn_, it->second.c_str(), int(p.size()), p.data(), nullptr, nullptr, 0)),
                     sql);
}

PgResult TConexao::Resultado(PgResult r, const std::string& sql) {
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
    // The operator reads a Portuguese text of the failure's kind; the server's own words go to the
    // SQL error log with the statement, and stay with the error for the code that needs them.
    const std::string state = CampoErro(r.get(), PG_DIAG_SQLSTATE);
    const std::string mensagem = MensagemResultado(r.get(), conn_);
    const std::string original = TextoOriginal(mensagem, r.get());
    GravaFalha(sql, state, original, ConflitoConcorrencia(state));
    const std::string primaria = CampoErro(r.get(), PG_DIAG_MESSAGE_PRIMARY);
    const std::string texto = !state.empty() ? MensagemErroServidor(state, primaria.empty() ? mensagem : primaria)
                              : PQstatus(conn_) == CONNECTION_BAD ? MensagemErroConexao(mensagem)
                                                                  : MensagemErroServidor(state, mensagem);
    throw EPgError(texto, state, original);
}

TConexao& ConexaoPadrao() {
    TConexao* c = conexaoPadrao.load();
    if (!c) throw EDatabaseError("Nenhuma conexão com o banco de dados foi definida");
    return *c;
}

void DefineConexaoPadrao(TConexao* conexao) { conexaoPadrao.store(conexao); }

}  // namespace vantre
