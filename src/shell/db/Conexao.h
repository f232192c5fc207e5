#pragma once
// The program's connection to the shared PostgreSQL database (libpq).
//
// The main window owns the shared connection (its `conexao`) and registers it with
// DefineConexaoPadrao; every helper of the program runs on ConexaoPadrao() unless it is given
// another one (a screen or a timer thread with a connection of its own).
//
// A connection is used by one thread at a time: the main window's by the main thread only; a
// thread that needs the database opens its own TConexao.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Exception.h"

struct pg_conn;
struct pg_result;

namespace vantre {

// True for the SQLSTATEs of a transaction the server undid because another session held what it
// needed at the same moment: a deadlock (40P01), a serialisation failure (40001) and a lock
// time-out (55P03). Running the whole transaction again may succeed.
bool ConflitoConcorrencia(const std::string& sqlState);

// An error reported by the server for one statement; SqlState() is its SQLSTATE ("23505" ...).
// Its message is the operator's Portuguese text of the failure's kind (MensagemBanco.h), naming
// the constraint or the column the server names; the server's own words (its message, hint and
// context, never the detail, which may quote whole rows), as the SQL error log holds them with
// the statement, are TextoServidor(). Parametro(): the 1-based position of the value the server
// could not take ($n), 0 when it names none.
class EPgError : public EDatabaseError {
public:
    EPgError(std::string message, std::string sqlState, std::string textoServidor = {}, int parametro = 0)
        : EDatabaseError(std::move(message)), sqlState_(std::move(sqlState)), textoServidor_(std::move(textoServidor)),
          parametro_(parametro) {}
    const std::string& SqlState() const { return sqlState_; }
    const std::string& TextoServidor() const { return textoServidor_; }
    int Parametro() const { return parametro_; }
    bool Conflito() const { return ConflitoConcorrencia(sqlState_); }
    std::string ClassName() const override { return "EPgError"; }

private:
    std::string sqlState_;
    std::string textoServidor_;
    int parametro_;
};

// A connection refused because its role has power over the server, of its own or through any role
// it is a member of (a superuser, a role that creates roles or databases, starts replication or
// bypasses row security, a member of the roles that read or write the server's files or run its
// programs): the program works only as its own role, made by "vantre-setup banco".
VANTRE_EXCEPTION(EPapelPrivilegiado, EDatabaseError);

// A text value that holds a NUL byte, refused before the statement is sent (libpq would cut the
// value there).
VANTRE_EXCEPTION(EValorComNulo, EDatabaseError);

struct PgResultDeleter {
    void operator()(pg_result* r) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultDeleter>;

// A parameter value as it travels: its text, or no value for NULL.
using ValorSql = std::optional<std::string>;

class TConexao {
public:
    // Set before Connect().
    std::string Server;    // host name, IPv4 address, or a socket folder ("/...")
    std::string Port;      // empty: the default port
    std::string Database;
    std::string UserName;
    std::string Password;
    // Seconds a connect may wait for the server (libpq connect_timeout; at least 2). The main
    // window sets it from the workstation's settings.
    int TempoLimiteConexao = 10;

    // Runs after every successful connect (the start-up's version check). An exception from it
    // makes Connect fail and leaves the connection closed.
    std::function<void(TConexao&)> AfterConnect;

    TConexao();
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Connects with the values above (closing an open connection first). EDatabaseError with the
    // operator's text of the failure's kind when the server refuses or cannot be reached (libpq's
    // own message goes to the SQL error log); EPapelPrivilegiado, and no connection, when the role
    // has power over the server (read from the server right after connecting).
    void Connect();
    void Disconnect();
    bool Connected() const;
    // The server of the open connection (the status bar's "SERVIDOR: "); Server when closed.
    const std::string& ServidorAtual() const;

    // Runs one statement with text parameters ($1..$n, types inferred by the server); a text
    // without values may hold several statements (the result is the last one's).
    // EPgError on failure (the statement and the server's own text go to the SQL error log); a
    // connection lost while it runs fails it, told as lost (never run again by itself).
    // EDatabaseError when not connected; EValorComNulo, before anything is sent, for a value
    // holding a NUL byte.
    // A connection lost before a statement is opened again first, with the parameters of the last
    // Connect() (same server, port, database and user; its checks run again), outside a
    // transaction only: one lost under an open scope fails the statement, the work of the scope
    // lost. EDatabaseError saying what to check when the server does not answer yet.
    PgResult Executa(const std::string& sql, const std::vector<ValorSql>& valores = {});
    // Runs the text as exactly one statement through the extended protocol, even without values
    // (a text with several statements is refused by the server).
    PgResult ExecutaUmComando(const std::string& sql, const std::vector<ValorSql>& valores = {});
    // The same as a statement prepared once per session and text (the server plans it once and
    // may keep a generic plan): for the statements a screen runs again and again, whose planning
    // costs more than their run. Parameter types are inferred when it is prepared.
    PgResult ExecutaPreparado(const std::string& sql, const std::vector<ValorSql>& valores);
    // Runs one query as ExecutaUmComando and hands its rows to `linha` one at a time, as they
    // arrive (each result holds one row), then a last result without rows (so that the columns of
    // a query without rows are known too). When `linha` returns false the server is told to stop and the rest is
    // discarded: the client never holds more than one row it did not ask for. Errors as Executa.
    void ExecutaPorLinha(const std::string& sql, const std::vector<ValorSql>& valores,
                         const std::function<bool(const pg_result*)>& linha);

    // Depth of the open transaction scopes (0: every statement commits by itself).
    int NivelTransacao() const { return nivelTransacao_; }

private:
    friend class TTransacao;
    PgResult Roda(const std::string& sql, const std::vector<ValorSql>& valores, bool estendido);
    PgResult Resultado(PgResult r, const std::string& sql);
    void VerificaPapel();
    void Prepara();  // connected, or connected again (see Executa)
    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> preparados_;  // text -> statement name, this session
    std::string servidorConectado_;
    int nivelTransacao_ = 0;
    uint64_t sessao_ = 0;  // changes with every connect and disconnect
};

// The SQL error log: writes `texto`, one line per line in CP1252, to a new file (mode 0600: a
// statement may quote what only the program's users may read)
// <program folder>/LogErroSql/Erro_<digits of DateToStr(now)>_<digits of TimeToStr(now)>.txt
// (a second failure in the same second gets its own file: "_2", "_3" ...). Returns the path.
std::string GravaLogErroSql(const std::string& texto);

// The shared connection; EDatabaseError when none is registered.
TConexao& ConexaoPadrao();
// Registers the shared connection (nullptr unregisters). The owner keeps it alive.
void DefineConexaoPadrao(TConexao* conexao);

}  // namespace vantre
