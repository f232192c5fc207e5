#pragma once
// The procedures through which screens and helpers run SQL: open a query from text, run a
// statement with or without values, read one value, the next code number, whether a row exists,
// the server's clock, copying an in-memory table into a table; and the locked "highest plus one"
// id for rows inserted from several workstations at once.
//
// Unless given a connection they run on ConexaoPadrao() (the main window's), from the main
// thread. Every statement commits by itself, unless a TTransacao scope is open on the connection:
// then it joins the scope.
//
// Errors: every statement the server refuses is written to the SQL error log by the connection,
// with the server's own words; the database's message is the operator's Portuguese text of the
// failure's kind (MensagemBanco.h). The query-opening path (AbreSQL and what is built on it:
// ProximoCodigo, BuscaValor*) also logs the SQL text of any other failure and raises Exception
// "Error: " + the message. ExecutaSQLParametros raises "Error: " + the message, which names the
// failing field or rule but never the values, as an EPgError with the server's SQLSTATE when the
// server refused the statement. ExecutaSQL, DataHoraServidor and ExisteRegistro pass the database
// error through unchanged. A conflict between sessions (EPgError::Conflito: deadlock,
// serialisation failure, lock time-out) always passes through unchanged, with its Portuguese
// text and its SQLSTATE, so that the owner of the transaction can run it again
// (RepeteEmConflito, Transacao.h).
//
// Values always travel as parameters. Table and column names (and the filters of ProximoCodigo
// and ExisteRegistro) are SQL text of our own, never text typed or read from outside; names are
// checked as identifiers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/DataSet.h"
#include "base/DateTime.h"
#include "base/Variant.h"
#include "shell/db/Conexao.h"
#include "shell/db/Query.h"

namespace vantre {

// Writes the query's SQL text to the SQL error log (GravaLogErroSql of Conexao.h). Returns the path.
std::string GravaLogErroSql(const TQuery& query);

// Closes the query and opens it again (same text and parameters).
void ReabreQuery(TQuery& query);

// A new query on `conexao`; the caller owns it.
std::unique_ptr<TQuery> CriaQuery(TConexao& conexao = ConexaoPadrao());

// Copies every row of `dataset`, from the first, into `tabela` (one parameter per field, each row
// committing by itself). True when the last row's insert touched a row; false for an empty table.
// An error stops the copy with the error of ExecutaSQLParametros; earlier rows stay inserted.
bool InsereDataSet(TDataSet& dataset, const std::string& tabela, TConexao& conexao = ConexaoPadrao());

// "select coalesce(max(campo) ,0)+1 from tabela where campo_empresa=<id_empresa> and <filtro>"
// (a blank filtro is " true "): the next code of a table for one company, 1 for a company without
// rows, 0 when no row came back. The company id goes as a parameter.
int ProximoCodigo(const std::string& tabela, const std::string& campo, int id_empresa,
                  const std::string& campo_empresa, const std::string& filtro,
                  TConexao& conexao = ConexaoPadrao());

// The single-value lookups: the first column of the first row of `sql` into `valor` and true;
// with no row, false and (mostra_mensagem) the box "Atenção" / warning: nome + " não encontrada(o)!".
// With no row `valor` becomes "" (String), 0 (Inteiro), unassigned (Variant), or stays as it was
// (Float, Boolean). The forms with `parametros` fill the ":name" parameters of `sql` in order.
bool BuscaValorString(std::string& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem);
bool BuscaValorFloat(double& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem);
bool BuscaValorInteiro(int& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem);
bool BuscaValorVariant(Variant& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem);
bool BuscaValorBoolean(bool& valor, const std::string& sql, const std::string& nome, bool mostra_mensagem);
bool BuscaValorString(std::string& valor, const std::string& sql, const VariantArray& parametros,
                      const std::string& nome, bool mostra_mensagem, TConexao& conexao = ConexaoPadrao());
bool BuscaValorFloat(double& valor, const std::string& sql, const VariantArray& parametros, const std::string& nome,
                     bool mostra_mensagem, TConexao& conexao = ConexaoPadrao());
bool BuscaValorInteiro(int& valor, const std::string& sql, const VariantArray& parametros, const std::string& nome,
                       bool mostra_mensagem, TConexao& conexao = ConexaoPadrao());
bool BuscaValorVariant(Variant& valor, const std::string& sql, const VariantArray& parametros,
                       const std::string& nome, bool mostra_mensagem, TConexao& conexao = ConexaoPadrao());
bool BuscaValorBoolean(bool& valor, const std::string& sql, const VariantArray& parametros, const std::string& nome,
                       bool mostra_mensagem, TConexao& conexao = ConexaoPadrao());

// Closes the query, clears its text and sets `sql` as its text.
void DefineSQL(TQuery& query, const std::string& sql);
// DefineSQL, then opens the query; true when it has a row. The form with `parametros` fills the
// ":name" parameters in order before opening.
bool AbreSQL(TQuery& query, const std::string& sql);
bool AbreSQL(TQuery& query, const std::string& sql, const VariantArray& parametros);
// AbreSQL for a read by key whose estimated cost would make the server compile it to machine code
// (its JIT), which then takes longer than running it: the read runs in a transaction of its own
// (a savepoint inside an open one) with the JIT off.
bool AbreSQLSemJit(TQuery& query, const std::string& sql, const VariantArray& parametros);
// AbreSQL with planner settings of the server (name, value) changed for this read only: the read
// runs in a transaction of its own, and inside an open one (a savepoint) the settings are given
// back before it ends, so the caller's transaction goes on with its own.
bool AbreSQLComAjustes(TQuery& query, const std::string& sql, const VariantArray& parametros,
                       const std::vector<std::pair<std::string, std::string>>& ajustes);

// Runs one statement; the rows it affected.
int ExecutaSQL(const std::string& sql, TConexao& conexao = ConexaoPadrao());

// "Debug Params", a line break, an empty line, then "<name> : <value>" and a line break for each
// parameter of the query in order (for a developer's eyes: it holds the values).
void ListaParametrosSQL(const TQuery& query, std::string& texto);

// Runs one statement whose parameters take the values in order (element 0 the first parameter);
// a single value fills the first parameter. The rows affected.
int ExecutaSQLParametros(const std::string& sql, const VariantArray& valores, TConexao& conexao = ConexaoPadrao());
int ExecutaSQLParametros(const std::string& sql, const Variant& valor, TConexao& conexao = ConexaoPadrao());

// The database server's date and time in whole seconds (" SELECT NOW()::TIMESTAMP(0) AS DATA").
TDateTime DataHoraServidor(TConexao& conexao = ConexaoPadrao());
// Tests put a clock of their own in place of the server's; an empty function restores it.
void DefineFonteDataHoraServidor(std::function<TDateTime()> fonte);

// True when a row of `tabela` has campos[i] = valores[i] for every i and satisfies `filtro`, SQL
// of our own added as one line with its own connector (" AND id <> 5", or " WHERE ..." when
// there are no names).
bool ExisteRegistro(TConexao& conexao, const std::string& tabela, const std::vector<std::string>& campos,
                    const VariantArray& valores, const std::string& filtro);

// `valor` with `decimais` decimals, padded on the left with "0" to `largura` characters (a longer
// text stays whole), with the decimal comma: (8, 2, 12.5) gives "00012,50".
void FormataNumeroZeros(int largura, int decimais, std::string& texto, double valor);

// ---- Ids as "highest plus one" that never collide between workstations ----

using ValoresColunas = std::vector<std::pair<std::string, Variant>>;

// Inserts one row into `tabela` whose `campoId` is coalesce(max(campoId),0)+1 among the rows with
// the same `grupo` values (the company; a parent for line numbers), and returns that id. The id is
// computed inside the INSERT under pg_advisory_xact_lock of the table and the group, in the open
// TTransacao scope of the connection (as one of its statements) or in a scope of its own. `grupo` and `colunas` give the
// other columns' values (the group columns are stored too). Requires READ COMMITTED.
// `condicao`, when given, is SQL of our own that may use the group's values as $1, $2 ... (in the
// order of `grupo`): the row is inserted only when it holds, else nothing is and the result is 0
// ("exists (select 1 from venda where emp_001 = $1 and ven_001 = $2 and sit_001 = 0)").
int64_t InsereComProximoId(TConexao& conexao, const std::string& tabela, const std::string& campoId,
                           const ValoresColunas& grupo, const ValoresColunas& colunas,
                           const std::string& condicao = {});

// The next id of the group under the same lock, for rows whose id must be known before the row is
// written (it goes into other columns or other rows first). Only inside an open TTransacao scope
// (EDatabaseError otherwise): the lock holds until that scope ends, so insert the row in it.
int64_t ProximoIdBloqueado(TConexao& conexao, const std::string& tabela, const std::string& campoId,
                           const ValoresColunas& grupo);

}  // namespace vantre
