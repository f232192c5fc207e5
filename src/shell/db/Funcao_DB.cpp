/*
 * Runs the program's SQL through TQuery objects and turns the outcome into plain values, flags and
 * error texts. Lookups, opens and inserts take named parameters filled by position and share a
 * small set of private steps, so failures reach the operator as "Error: ..." while a conflict
 * between sessions passes through unchanged for a retry. The allocation of new ids goes another
 * way: it talks to the connection directly with $n values, and takes a lock on the group of rows
 * before reading its highest id. The one state kept here is a replaceable source of the server's
 * date and time, guarded by a mutex.
 */
#include "shell/db/Funcao_DB.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "shell/db/SqlParametros.h"
#include "shell/db/Transacao.h"

namespace vantre {
namespace {

constexpr const char* kQuebra = "\n";

// Fills by position, not by name: valores[0] goes to the first parameter whatever it is called.
// The SQL must be in the query before this runs, as both callers see to.
void PreencheParametros(TQuery& query, const VariantArray& valores) {
    for (size_t i = 0; i < valores.size(); ++i) query.Params(int(i)) = valores[i];
}

// AbreSQL's open: a failure of the Exception family is logged and raised again as "Error: ". The
// connection has logged a statement the server refused, with the server's own words.
bool AbreComLog(TQuery& query, const VariantArray* parametros) {
    try {
        // Null means the caller has set the parameters itself, as ProximoCodigo does by name.
        if (parametros) PreencheParametros(query, *parametros);
        query.Open();
    } catch (const EPgError& e) {
        // EPgError is an Exception too, so its handler has to stand first. A conflict keeps its
        // type here, because the plain Exception raised below carries no SQLSTATE to decide a
        // retry on.
        if (e.Conflito()) throw;  // its text is the operator's already
        throw Exception("Error: " + e.Message());
    } catch (const Exception& e) {
        // This path is for failures without a server error, such as a value that could not be
        // bound; their statement is logged here.
        GravaLogErroSql(query);
        throw Exception("Error: " + e.Message());
    }
    return query.RecordCount() > 0;
}

// The first column of the first row of `sql`; false (and the box when asked) when there is none.
bool BuscaPrimeiro(Variant& valor, const std::string& sql, const VariantArray* parametros, const std::string& nome,
                   bool mostra_mensagem, TConexao& conexao) {
    TQuery q(conexao);
    DefineSQL(q, sql);
    if (AbreComLog(q, parametros) && q.FieldCount() > 0) {
        // A row counts as found whatever its first column holds, NULL included. Further rows and
        // columns are ignored.
        valor = q.Field(0).Value();
        return true;
    }
    if (mostra_mensagem) MessageBox(nome + " não encontrada(o)!", "Atenção", DialogIcon::Warning);
    return false;
}

// A lookup of one value: `converte` reads the found value; without a row `valor` takes `semLinha`
// when there is one, else stays as it was.
template <class T, class Converte>
bool BuscaValor(T& valor, const std::string& sql, const VariantArray& parametros, const std::string& nome,
                bool mostra_mensagem, TConexao& conexao, Converte converte, std::optional<std::type_identity_t<T>> semLinha) {
    Variant v;
    if (BuscaPrimeiro(v, sql, &parametros, nome, mostra_mensagem, conexao)) {
        // std::invoke lets `converte` be either a member function such as &Variant::AsString or a
        // lambda.
        valor = std::invoke(converte, v);
        return true;
    }
    // With `valor` at 7 and no row, BuscaValorInteiro leaves 0, while BuscaValorFloat, which
    // passes no `semLinha`, leaves the 7.
    if (semLinha) valor = *semLinha;
    return false;
}

std::mutex fonteMutex;
// Shared by all threads and read or replaced under fonteMutex. Empty means the database is asked.
std::function<TDateTime()> fonteDataHora;

// The lock of one group of a table, taken before the statement that reads its highest id, so
// that statement's snapshot already sees every row committed by the previous holder.
void BloqueiaGrupo(TConexao& conexao, const std::string& tabela, const ValoresColunas& grupo) {
    // A group of empresa 3 and serie A gives "empresa=3\x1fserie=A\x1f"; the separator marks where
    // one value ends. The key follows the order and spelling of the columns, so callers that must
    // exclude each other have to list the same group in the same way.
    std::string chave;
    for (const auto& [coluna, valor] : grupo) {
        chave += coluna + "=" + valor.ToSqlText() + "\x1f";
    }
    // Waits until the transaction holding the same key ends, and is itself held until this one
    // ends; there is no separate unlock. Two groups whose hashes coincide merely wait for each
    // other.
    conexao.ExecutaPreparado("SELECT pg_advisory_xact_lock(hashtext($1), hashtext($2))", {tabela, chave});
}

// " WHERE g1 = $k AND g2 = $k+1 ..." with the group's values appended to `valores`.
std::string CondicaoGrupo(const ValoresColunas& grupo, std::vector<ValorSql>& valores) {
    // An empty group gives no WHERE at all, so the whole table is numbered as one group.
    std::string s;
    for (const auto& [coluna, valor] : grupo) {
        // A comparison with NULL is never true: such a group would look empty and its next id
        // would be 1 whatever the table holds.
        if (valor.IsEmpty()) throw EDatabaseError("O grupo do código novo não tem valor em " + coluna);
        valores.emplace_back(valor.ToSqlText());
        // The number is the size of `valores` after the append, so the text and the list stay in
        // step: the first value of an empty list is $1.
        s += (s.empty() ? " WHERE " : " AND ") + ValidaIdentificador(coluna) + " = $" + std::to_string(valores.size());
    }
    return s;
}

int64_t PrimeiroInteiro(const PgResult& r) {
    if (PQntuples(r.get()) < 1 || PQgetisnull(r.get(), 0, 0)) throw EDatabaseError("O código novo não foi obtido");
    return std::atoll(PQgetvalue(r.get(), 0, 0));
}

}  // namespace

// Logs the statement with its parameter names, not the values bound to them.
std::string GravaLogErroSql(const TQuery& query) {
    std::string texto;
    for (const auto& linha : query.SQL.Lines()) texto += linha + kQuebra;
    return GravaLogErroSql(texto);
}

void ReabreQuery(TQuery& query) {
    query.Close();
    query.Open();
}

std::unique_ptr<TQuery> CriaQuery(TConexao& conexao) { return std::make_unique<TQuery>(conexao); }

// Builds one insert and runs it once per row of the dataset, matching columns by name. No
// transaction is opened here, so a caller that wants all the rows or none opens one around the
// call. A dataset without rows gives false.
bool InsereDataSet(TDataSet& dataset, const std::string& tabela, TConexao& conexao) {
    std::string campos, parametros;
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        if (i > 0) campos += ",", parametros += ",";
        campos += ValidaIdentificador(dataset.FieldDef(i).Name);
        // For the fields id and nome the lists become "id,nome" and ":par0,:par1"; parameter i
        // takes field i, so both loops must follow the same order.
        parametros += ":par" + std::to_string(i);
    }
    const std::string sql = " insert into " + ValidaIdentificador(tabela) + " ( " + campos + ") values (" +
                            parametros + ")";
    VariantArray valores(size_t(dataset.FieldCount()));
    bool inseriu = false;
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        for (int i = 0; i < dataset.FieldCount(); ++i) valores[size_t(i)] = dataset.Field(i).Value();
        inseriu = ExecutaSQLParametros(sql, valores, conexao) > 0;
    }
    return inseriu;
}

int ProximoCodigo(const std::string& tabela, const std::string& campo, int id_empresa,
                  const std::string& campo_empresa, const std::string& filtro, TConexao& conexao) {
    // The condition follows an "and", so a blank filter needs a neutral term to keep the SQL
    // valid. A filter given by the caller therefore starts without its own AND.
    const std::string condicao = Trim(filtro).empty() ? " true " : filtro;
    TQuery q(conexao);
    // Existing codes 1, 2 and 7 give 8, as gaps are not filled; a company without rows gives 1
    // through the coalesce.
    DefineSQL(q, "select coalesce(max(" + ValidaIdentificador(campo) + ") ,0)+1 from " + ValidaIdentificador(tabela) +
                     " where " + ValidaIdentificador(campo_empresa) + "=:id_empresa and " + condicao);
    q.ParamByName("id_empresa") = id_empresa;
    if (!AbreComLog(q, nullptr)) return 0;
    return q.Field(0).AsInteger();
}

bool BuscaValorString(std::string& valor, const std::string& sql, const VariantArray& parametros,
                      const std::string& nome, bool mostra_mensagem, TConexao& conexao) {
    return BuscaValor(valor, sql, parametros, nome, mostra_mensagem, conexao, &Variant::AsString,
                      std::optional<std::string>(""));
}

bool BuscaValorFloat(double& valor, const std::string& sql, const VariantArray& parametros, const std::string& nome,
                     bool mostra_mensagem, TConexao& conexao) {
    // std::nullopt says nothing about the type, so T is deduced from `valor` alone; the
    // type_identity_t in BuscaValor makes that possible.
    return BuscaValor(valor, sql, parametros, nome, mostra_mensagem, conexao, &Variant::AsFloat, std::nullopt);
}

bool BuscaValorInteiro(int& valor, const std::string& sql, const VariantArray& parametros, const std::string& nome,
                       bool mostra_mensagem, TConexao& conexao) {
    return BuscaValor(valor, sql, parametros, nome, mostra_mensagem, conexao, &Variant::AsInteger,
                      std::optional<int>(0));
}

bool BuscaValorVariant(Variant& valor, const std::string& sql, const VariantArray& parametros,
                       const std::string& nome, bool mostra_mensagem, TConexao& conexao) {
    return BuscaValor(valor, sql, parametros, nome, mostra_mensagem, conexao, [](const Variant& v) { return v; },
                      std::optional<Variant>(Variant()));
}

bool BuscaValorBoolean(bool& valor, const std::string& sql, const VariantArray& parametros, const std::string& nome,
                       bool mostra_mensagem, TConexao& conexao) {
    return BuscaValor(valor, sql, parametros, nome, mostra_mensagem, conexao, &Variant::AsBoolean, std::nullopt);
}

bool BuscaValorString(std::string& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem) {
    // The overloads without parameters pass an empty array and leave the connection to the
    // declaration's default.
    return BuscaValorString(valor, sql, {}, nome, mostra_mensagem);
}
bool BuscaValorFloat(double& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem) {
    return BuscaValorFloat(valor, sql, {}, nome, mostra_mensagem);
}
bool BuscaValorInteiro(int& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem) {
    return BuscaValorInteiro(valor, sql, {}, nome, mostra_mensagem);
}
bool BuscaValorVariant(Variant& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem) {
    return BuscaValorVariant(valor, sql, {}, nome, mostra_mensagem);
}
bool BuscaValorBoolean(bool& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem) {
    return BuscaValorBoolean(valor, sql, {}, nome, mostra_mensagem);
}

void DefineSQL(TQuery& query, const std::string& sql) {
    query.Close();
    query.SQL.Clear();
    query.SQL.Add(sql);
}

bool AbreSQL(TQuery& query, const std::string& sql) {
    DefineSQL(query, sql);
    return AbreComLog(query, nullptr);
}

bool AbreSQL(TQuery& query, const std::string& sql, const VariantArray& parametros) {
    DefineSQL(query, sql);
    return AbreComLog(query, &parametros);
}

bool AbreSQLSemJit(TQuery& query, const std::string& sql, const VariantArray& parametros) {
    // Switches off PostgreSQL's just-in-time compilation for this read, leaving the session's
    // setting as it was.
    return AbreSQLComAjustes(query, sql, parametros, {{"jit", "off"}});
}

bool AbreSQLComAjustes(TQuery& query, const std::string& sql, const VariantArray& parametros,
                       const std::vector<std::pair<std::string, std::string>>& ajustes) {
    TConexao& conexao = query.Connection();
    // Opened even for a single read: a setting local to the transaction would otherwise end with
    // the statement that made it, before the query ran.
    TTransacao t(conexao);
    // set_config(name, value, true) lasts to the end of the outermost transaction: inside the
    // caller's, the values before are read first and set again after the read.
    const bool interna = conexao.NivelTransacao() > 1;
    // For {"jit", "off"} these become "select set_config(:nome0, :valor0, true)" and "select
    // current_setting(:nome0)". The values are pushed in the order the names appear, since they
    // are bound by position.
    std::string muda = "select ", devolve = "select ";
    VariantArray valores, antes;
    for (size_t i = 0; i < ajustes.size(); ++i) {
        const std::string n = std::to_string(i);
        muda += std::string(i ? ", " : "") + "set_config(:nome" + n + ", :valor" + n + ", true)";
        devolve += std::string(i ? ", " : "") + "current_setting(:nome" + n + ")";
        valores.push_back(ajustes[i].first);
        valores.push_back(ajustes[i].second);
        antes.push_back(ajustes[i].first);
    }
    std::vector<std::string> anteriores;
    if (interna) {
        TQuery q(conexao);
        AbreSQL(q, devolve, antes);
        // Column i of this row is the setting ajustes[i], the pairing the restore below relies on.
        for (size_t i = 0; i < ajustes.size(); ++i) anteriores.push_back(q.Field(int(i)).AsString());
    }
    ExecutaSQLParametros(muda, valores, conexao);
    const bool achou = AbreSQL(query, sql, parametros);
    // The same statement runs again with the old values: a caller's "on" becomes "off" for the
    // read, then "on". When the server refuses the read this is skipped, since the failed
    // transaction has to be rolled back and PostgreSQL undoes the settings with it.
    if (interna) {
        VariantArray de_volta;
        for (size_t i = 0; i < ajustes.size(); ++i) {
            de_volta.push_back(ajustes[i].first);
            de_volta.push_back(anteriores[i]);
        }
        ExecutaSQLParametros(muda, de_volta, conexao);
    }
    t.Commit();
    return achou;
}

// Errors leave as they were raised, without the "Error: " prefix that ExecutaSQLParametros adds.
int ExecutaSQL(const std::string& sql, TConexao& conexao) {
    TQuery q(conexao);
    DefineSQL(q, sql);
    return q.ExecSQL();
}

// Replaces `texto` with a heading, a blank line and one line per parameter, such as "par0 : 5".
// The values appear in full.
void ListaParametrosSQL(const TQuery& query, std::string& texto) {
    texto = std::string("Debug Params") + kQuebra + kQuebra;
    for (int i = 0; i < query.ParamCount(); ++i) {
        const TParam& p = query.Params(i);
        texto += p.Name + " : " + p.Value.AsString() + kQuebra;
    }
}

int ExecutaSQLParametros(const std::string& sql, const VariantArray& valores, TConexao& conexao) {
    TQuery q(conexao);
    try {
        DefineSQL(q, sql);
        PreencheParametros(q, valores);
        return q.ExecSQL();
    } catch (const EPgError& e) {
        // Passed on untouched, so that the code owning the transaction can test Conflito() and run
        // it again.
        if (e.Conflito()) throw;
        // Still the database's error, with its SQLSTATE: a screen tells a refusal (a row in use,
        // a duplicate) from other failures.
        throw EPgError("Error: " + e.Message(), e.SqlState(), e.TextoServidor(), e.Parametro());
    } catch (const Exception& e) {
        // The operator reads which field or rule failed, never the values typed or stored (a
        // password hash, a protected secret): they are not listed.
        throw Exception("Error: " + e.Message());
    }
}

int ExecutaSQLParametros(const std::string& sql, const Variant& valor, TConexao& conexao) {
    return ExecutaSQLParametros(sql, VariantArray{valor}, conexao);
}

TDateTime DataHoraServidor(TConexao& conexao) {
    std::function<TDateTime()> fonte;
    {
        std::lock_guard lock(fonteMutex);
        // Copied under the lock and called outside it, so a source that is slow, or that itself
        // replaces the source, does not block on this mutex.
        fonte = fonteDataHora;
    }
    if (fonte) return fonte();
    TQuery q(conexao);
    // The cast rounds to whole seconds, 10:15:30.7 becoming 10:15:31, and gives the time in the
    // session's time zone. NOW() is the start of the transaction, so repeated calls inside one
    // return the same moment.
    DefineSQL(q, " SELECT NOW()::TIMESTAMP(0) AS DATA");
    q.Open();
    return q.FieldByName("DATA").AsDateTime();
}

// An empty function brings back the database's clock.
void DefineFonteDataHoraServidor(std::function<TDateTime()> fonte) {
    std::lock_guard lock(fonteMutex);
    fonteDataHora = std::move(fonte);
}

bool ExisteRegistro(TConexao& conexao, const std::string& tabela, const std::vector<std::string>& campos,
                    const VariantArray& valores, const std::string& filtro) {
    if (campos.size() != valores.size())
        throw EDatabaseError("ExisteRegistro: " + std::to_string(campos.size()) + " campos e " +
                             std::to_string(valores.size()) + " valores");
    TQuery q(conexao);
    q.SQL.Add(" SELECT COUNT(1) AS CONTADOR ");
    q.SQL.Add(" FROM " + ValidaIdentificador(tabela));
    for (size_t i = 0; i < campos.size(); ++i) {
        const std::string& nome = ValidaIdentificador(campos[i]);
        // The parameter bears the column's name, which is how the values are matched below; a
        // column is therefore listed once.
        q.SQL.Add((i == 0 ? " WHERE " : "   AND ") + nome + " = :" + nome);
    }
    // Added as it stands, so it has to bring its own AND, or WHERE when `campos` is empty.
    if (!filtro.empty()) q.SQL.Add(filtro);
    for (size_t i = 0; i < campos.size(); ++i) q.ParamByName(campos[i]) = valores[i];
    q.Open();
    return q.FieldByName("CONTADOR").AsInt64() >= 1;
}

// For width 8, 2 decimals and 12.5 the mask is "0.00", the number has 5 characters and 3 zeros go
// in front: 00012.50, with the program's decimal separator. The separator counts towards the
// width, and a longer number is not cut.
void FormataNumeroZeros(int largura, int decimais, std::string& texto, double valor) {
    std::string mascara = "0";
    if (decimais > 0) mascara += "." + std::string(size_t(decimais), '0');
    texto = Trim(FormatFloat(mascara, valor));
    if (int(Utf8Length(texto)) < largura) texto.insert(0, size_t(largura) - Utf8Length(texto), '0');
    for (char& c : texto)
        if (c == ',' || c == '.') c = DecimalSeparator;
}

int64_t InsereComProximoId(TConexao& conexao, const std::string& tabela, const std::string& campoId,
                           const ValoresColunas& grupo, const ValoresColunas& colunas, const std::string& condicao) {
    // Names cannot travel as parameters and are joined into the SQL text, so they are checked
    // before any of it is built.
    ValidaIdentificador(tabela);
    ValidaIdentificador(campoId);
    std::vector<ValorSql> valores;
    // Comes first so that the WHERE takes the lowest numbers. With group empresa 3 and column
    // total 10 the values are 3, 3, 10: $1 filters, $2 and $3 are inserted.
    const std::string filtro = CondicaoGrupo(grupo, valores);
    std::string nomes = campoId, selecao = "coalesce(max(" + campoId + "),0)+1";
    auto acrescenta = [&](const ValoresColunas& lista) {
        for (const auto& [coluna, valor] : lista) {
            // An empty value is stored as NULL. For the group's columns this cannot happen, as
            // CondicaoGrupo has already refused it.
            valores.emplace_back(valor.IsEmpty() ? ValorSql() : ValorSql(valor.ToSqlText()));
            nomes += ", " + ValidaIdentificador(coluna);
            selecao += ", $" + std::to_string(valores.size());
        }
    };
    acrescenta(grupo);
    acrescenta(colunas);
    // An aggregate without GROUP BY gives one row even over no rows: HAVING drops it when the
    // caller's condition fails, and nothing is inserted.
    const std::string sql = "INSERT INTO " + tabela + " (" + nomes + ") SELECT " + selecao + " FROM " + tabela +
                            filtro + (condicao.empty() ? "" : " HAVING " + condicao) + " RETURNING " + campoId;
    // Inside the caller's scope the insert is one of its statements (a failure fails that scope);
    // alone it is a scope of its own, so the lock ends with it.
    std::optional<TTransacao> t;
    // Must precede the lock, which would otherwise be released as soon as its own statement ended.
    if (conexao.NivelTransacao() == 0) t.emplace(conexao);
    BloqueiaGrupo(conexao, tabela, grupo);
    // Prepared once per session and text: the lock of the group is held while it runs.
    const PgResult r = conexao.ExecutaPreparado(sql, valores);
    // 0 means the caller's condition failed and nothing was inserted. Without a condition a
    // missing row is an error, raised by PrimeiroInteiro.
    const int64_t id = condicao.empty() || PQntuples(r.get()) > 0 ? PrimeiroInteiro(r) : 0;
    if (t) t->Commit();
    return id;
}

int64_t ProximoIdBloqueado(TConexao& conexao, const std::string& tabela, const std::string& campoId,
                           const ValoresColunas& grupo) {
    // The lock lasts as long as the caller's transaction, so the caller inserts the row with this
    // id before committing; the next session then reads a maximum that includes it.
    if (conexao.NivelTransacao() == 0)
        throw EDatabaseError("ProximoIdBloqueado precisa de uma transação aberta na conexão");
    ValidaIdentificador(tabela);
    ValidaIdentificador(campoId);
    std::vector<ValorSql> valores;
    const std::string condicao = CondicaoGrupo(grupo, valores);
    // Uses the same key as InsereComProximoId, so the two exclude each other on one group.
    BloqueiaGrupo(conexao, tabela, grupo);
    return PrimeiroInteiro(
        conexao.ExecutaPreparado("SELECT coalesce(max(" + campoId + "),0)+1 FROM " + tabela + condicao, valores));
}

}  // namespace vantre
