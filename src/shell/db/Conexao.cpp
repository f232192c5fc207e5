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
#include "shell/db/PoderesPapel.h"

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

// The server's own words of a failure, as the log keeps them: its severity and message, its hint,
// its context, and the names of the table, column and constraint it names. Never its detail,
// which may quote whole rows ("Failing row contains (...)": password hashes, protected values)
// and the values of keys; nor a context line that quotes a parameter's value.
std::string TextoOriginal(const std::string& mensagem, const PGresult* r) {
    const std::string severidade = CampoErro(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    const std::string primaria = CampoErro(r, PG_DIAG_MESSAGE_PRIMARY);
    std::string t = primaria.empty() ? mensagem : (severidade.empty() ? "ERROR" : severidade) + ":  " + primaria;
    if (const std::string h = CampoErro(r, PG_DIAG_MESSAGE_HINT); !h.empty()) t += "\nHINT:  " + h;
    for (const std::string& linha : SeparaTexto(CampoErro(r, PG_DIAG_CONTEXT), "\n"))
        if (!linha.empty() && !(linha.find("parameter $") != std::string::npos && linha.find(" = ") != std::string::npos))
            t += "\nCONTEXT:  " + linha;
    for (const auto& [campo, nome] : {std::pair{PG_DIAG_TABLE_NAME, "TABLE"}, std::pair{PG_DIAG_COLUMN_NAME, "COLUMN"},
                                      std::pair{PG_DIAG_CONSTRAINT_NAME, "CONSTRAINT"}})
        if (const std::string v = CampoErro(r, campo); !v.empty()) t += std::string("\n") + nome + ":  " + v;
    return t;
}

// The position of the value the server could not take, from its context ("unnamed portal
// parameter $3"); 0 when it names none.
int ParametroDoContexto(const PGresult* r) {
    const std::string contexto = CampoErro(r, PG_DIAG_CONTEXT);
    const size_t p = contexto.find("parameter $");
    if (p == std::string::npos) return 0;
    int n = 0;
    for (size_t i = p + 11; i < contexto.size() && i < p + 16 && contexto[i] >= '0' && contexto[i] <= '9'; ++i)
        n = n * 10 + (contexto[i] - '0');
    return n;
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

// The values as libpq takes them (NULL for no value). A NUL byte would cut a value where it
// stands, so such a value is refused before anything is sent.
std::vector<const char*> ValoresLibpq(const std::vector<ValorSql>& valores) {
    std::vector<const char*> p;
    p.reserve(valores.size());
    for (size_t i = 0; i < valores.size(); ++i) {
        const ValorSql& v = valores[i];
        if (v && v->find('\0') != std::string::npos)
            throw EValorComNulo("O valor do parâmetro $" + std::to_string(i + 1) +
                                " contém um caractere nulo (código 0), que o banco de dados não aceita.");
        p.push_back(v ? v->c_str() : nullptr);
    }
    return p;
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
    return GravaArquivoUnico(ProgramFolder::File("LogErroSql"), nome, ".txt", ToCodePage(linhas, "CP1252"), 0600);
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
    try {
        VerificaPapel();
        if (AfterConnect) AfterConnect(*this);
    } catch (...) {
        Disconnect();
        throw;
    }
}

void TConexao::VerificaPapel() {
    PgResult r = Executa(kSqlPoderesPapel, {std::nullopt});
    if (PQntuples(r.get()) != 1) throw EDatabaseError("O usuário do banco de dados desta conexão não foi encontrado.");
    const std::string recusa = MensagemPoderesPapel([&](int c) { return std::string(PQgetvalue(r.get(), 0, c)); });
    if (!recusa.empty()) throw EPapelPrivilegiado(recusa);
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

void TConexao::Prepara() {
    if (!conn_) throw EDatabaseError("Não há conexão com o banco de dados");
    // What the server sent while the connection was idle (the notice of a restart, the end of
    // the stream) is read first, so that a session it closed is seen before anything is sent:
    // one read takes its last message, the next meets the end of the stream.
    for (int i = 0; i < 2 && PQstatus(conn_) == CONNECTION_OK; ++i) PQconsumeInput(conn_);
    if (PQstatus(conn_) != CONNECTION_BAD) return;
    // Lost since the last statement (the server restarted, the network failed): this action
    // connects again, to the same server, port and database, as the same user. A transaction
    // still open went with the old session and is never carried on in a new one.
    if (nivelTransacao_ > 0) throw EDatabaseError(MensagemConexaoPerdida(true));
    PQreset(conn_);
    preparados_.clear();
    ++sessao_;
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string m = TrimRight(PQerrorMessage(conn_));
        GravaFalha("-- nova conexão: servidor " + servidorConectado_ + ", porta " + std::string(PQport(conn_)) +
                       ", banco " + std::string(PQdb(conn_)),
                   "", m, true);
        throw EDatabaseError(MensagemServidorSemResposta(m));
    }
    try {
        VerificaPapel();
    } catch (const EPapelPrivilegiado&) {
        Disconnect();
        throw;
    }
    if (AfterConnect) AfterConnect(*this);
}

PgResult TConexao::Roda(const std::string& sql, const std::vector<ValorSql>& valores, bool estendido) {
    Prepara();
    const std::vector<const char*> p = ValoresLibpq(valores);
    // Without values the simple protocol runs the text, which may hold several statements.
    return Resultado(PgResult(!estendido ? PQexec(conn_, sql.c_str())
                                         : PQexecParams(conn_, sql.c_str(), int(p.size()), nullptr, p.data(),
                                                        nullptr, nullptr, 0)),
                     sql);
}

PgResult TConexao::ExecutaPreparado(const std::string& sql, const std::vector<ValorSql>& valores) {
    Prepara();
    const std::vector<const char*> p = ValoresLibpq(valores);
    auto it = preparados_.find(sql);
    if (it == preparados_.end()) {
        const std::string nome = "vantre_" + std::to_string(preparados_.size() + 1);
        Resultado(PgResult(PQprepare(conn_, nome.c_str(), sql.c_str(), int(valores.size()), nullptr)), sql);
        it = preparados_.emplace(sql, nome).first;
    }
    return Resultado(PgResult(PQexecPrepared(conn_, it->second.c_str(), int(p.size()), p.data(), nullptr, nullptr, 0)),
                     sql);
}

void TConexao::ExecutaPorLinha(const std::string& sql, const std::vector<ValorSql>& valores,
                               const std::function<bool(const pg_result*)>& linha) {
    Prepara();
    const std::vector<const char*> p = ValoresLibpq(valores);
    if (!PQsendQueryParams(conn_, sql.c_str(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0))
        Resultado(PgResult(nullptr), sql);
    PQsetSingleRowMode(conn_);
    PgResult erro;
    bool parou = false;
    // Every result is read to the end, so the connection is free again whatever happened.
    while (PgResult r{PQgetResult(conn_)}) {
        if (parou || erro) continue;
        const ExecStatusType st = PQresultStatus(r.get());
        if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
            if (!linha(r.get())) {
                parou = true;
                if (PGcancel* c = PQgetCancel(conn_)) {
                    char buf[256];
                    PQcancel(c, buf, sizeof buf);
                    PQfreeCancel(c);
                }
            }
        } else {
            erro = std::move(r);
        }
    }
    if (erro && !parou) Resultado(std::move(erro), sql);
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
    const NomesErroServidor nomes{CampoErro(r.get(), PG_DIAG_TABLE_NAME), CampoErro(r.get(), PG_DIAG_COLUMN_NAME),
                                  CampoErro(r.get(), PG_DIAG_CONSTRAINT_NAME)};
    // A session the server ended (a restart: 57P01) or lost on the way is told as a lost
    // connection, whatever the server said first.
    const std::string texto = PQstatus(conn_) == CONNECTION_BAD ? MensagemConexaoPerdida(nivelTransacao_ > 0)
                              : !state.empty() ? MensagemErroServidor(state, primaria.empty() ? mensagem : primaria, nomes)
                                               : MensagemErroServidor(state, mensagem);
    throw EPgError(texto, state, original, ParametroDoContexto(r.get()));
}

TConexao& ConexaoPadrao() {
    TConexao* c = conexaoPadrao.load();
    if (!c) throw EDatabaseError("Nenhuma conexão com o banco de dados foi definida");
    return *c;
}

void DefineConexaoPadrao(TConexao* conexao) { conexaoPadrao.store(conexao); }

}  // namespace vantre
