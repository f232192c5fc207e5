/*
 * Runs SQL text with named parameters and gives the returned rows as typed values. Each edit of
 * the text raises a version number, and the next use of the parameters or the next run translates
 * the text again if that number has changed. Both ways of running go through Executa, which drops
 * the previous rows first; Open then keeps the result and describes its columns, while ExecSQL
 * keeps just the count. Values are decoded from the server's text each time they are read, at the
 * current row.
 */
#include "shell/db/Query.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/SqlParametros.h"

namespace vantre {
namespace {

// Column type OIDs of the server's built-in types (pg_type.dat).
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kTimeTz = 1266, kNumeric = 1700,
    kBpchar = 1042, kVarchar = 1043
};

// Types not listed, such as text, uuid or json, are read as String. A numeric becomes a double,
// which holds about 15 significant digits.
TFieldType TipoCampo(Oid oid) {
    switch (oid) {
        case kInt2: case kInt4: case kInt8: case kOid: return TFieldType::Integer;
        case kFloat4: case kFloat8: case kNumeric: return TFieldType::Float;
        case kBool: return TFieldType::Boolean;
        case kDate: case kTime: case kTimestamp: case kTimestampTz: case kTimeTz: return TFieldType::DateTime;
        case kBytea: return TFieldType::Blob;
        default: return TFieldType::String;
    }
}

[[noreturn]] void ValorInvalido(const char* texto, const std::string& campo) {
    throw EDatabaseError("Valor \"" + std::string(texto) + "\" do campo " + campo + " não pôde ser lido");
}

}  // namespace

// ---- TSqlTexto ----

void TSqlTexto::Clear() {
    lines_.clear();
    // The new number is what makes TQuery::Sincroniza notice the edit; any method that changes the
    // lines has to raise it.
    ++versao_;
}

void TSqlTexto::Add(const std::string& linha) {
    lines_.push_back(linha);
    ++versao_;
}

void TSqlTexto::SetText(const std::string& texto) {
    lines_.clear();
    size_t start = 0;
    while (start <= texto.size()) {
        size_t eol = texto.find('\n', start);
        if (eol == std::string::npos) eol = texto.size();
        std::string linha = texto.substr(start, eol - start);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        // Keeps blank lines inside the text but adds none for a final line break: "a\n\nb\n" gives
        // "a", "" and "b".
        if (eol < texto.size() || !linha.empty()) lines_.push_back(std::move(linha));
        start = eol + 1;
    }
    ++versao_;
}

std::string TSqlTexto::Text() const {
    std::string s;
    for (const auto& l : lines_) {
        s += l;
        // Ends the last line too, so a text set as "a" comes back as "a\n".
        s += '\n';
    }
    return s;
}

// ---- TQuery ----

TQuery::TQuery(TConexao& conexao) : conexao_(&conexao) {}

void TQuery::SetConnection(TConexao& conexao) {
    // The open rows came from the former connection and are dropped; the SQL text and the
    // parameter values stay.
    Close();
    conexao_ = &conexao;
}

void TQuery::Sincroniza() const {
    if (versaoParams_ == SQL.Versao()) return;
    auto t = TraduzParametros(SQL.Text());
    std::vector<TParam> novos;
    novos.reserve(t->Nomes.size());
    for (const auto& nome : t->Nomes) {
        TParam p{nome, Variant()};
        // Values are carried over by name, not by position: going from ":a, :b" to ":b, :c" keeps
        // the value of b, leaves c empty and forgets a.
        for (const auto& antigo : params_)
            if (SameText(antigo.Name, nome)) p.Value = antigo.Value;
        novos.push_back(std::move(p));
    }
    // References and pointers obtained earlier from Params, ParamByName or FindParam are no longer
    // valid after this, so fetch them again once the text has changed.
    params_ = std::move(novos);
    sqlServidor_ = t->Sql;
    // Set last, so that if a step above throws, the next call translates the text again.
    versaoParams_ = SQL.Versao();
}

int TQuery::ParamCount() const {
    Sincroniza();
    return int(params_.size());
}

const TParam& TQuery::Params(int index) const {
    Sincroniza();
    if (index < 0 || index >= int(params_.size()))
        throw EDatabaseError("Parâmetro " + std::to_string(index) + " fora da lista de parâmetros da consulta");
    return params_[size_t(index)];
}

// as_const selects the const overload, which does the checks; without it this method would call
// itself without end.
TParam& TQuery::Params(int index) { return const_cast<TParam&>(std::as_const(*this).Params(index)); }

// Gives nullptr for an unknown name, where ParamByName raises an error.
TParam* TQuery::FindParam(const std::string& name) {
    Sincroniza();
    for (auto& p : params_)
        if (SameText(p.Name, name)) return &p;
    return nullptr;
}

TParam& TQuery::ParamByName(const std::string& name) {
    if (TParam* p = FindParam(name)) return *p;
    throw EDatabaseError("Parâmetro '" + name + "' não encontrado");
}

PgResult TQuery::Executa() {
    // Done before the run, so a statement that fails leaves no rows of the earlier one to be read
    // by mistake.
    Close();
    Sincroniza();
    std::vector<ValorSql> valores;
    valores.reserve(params_.size());
    for (const auto& p : params_) {
        // An empty value travels as SQL NULL.
        if (p.Value.IsEmpty()) {
            valores.emplace_back(std::nullopt);
            continue;
        }
        valores.emplace_back(p.Value.ToSqlText());
        // libpq takes text parameters as C strings, which end at the first zero byte, so the value
        // would arrive cut short. It is refused before anything is sent.
        if (valores.back()->find('\0') != std::string::npos)
            throw EValorComNulo("O valor do campo \"" + p.Name +
                                "\" contém um caractere nulo (código 0), que o banco de dados não aceita.");
    }
    try {
        PgResult r =
            Preparada ? conexao_->ExecutaPreparado(sqlServidor_, valores) : conexao_->Executa(sqlServidor_, valores);
        // PQcmdTuples gives an empty text for commands that have no row count, and atoi turns that
        // into 0. For a select it is the number of rows returned.
        rowsAffected_ = std::atoi(PQcmdTuples(r.get()));
        return r;
    } catch (const EPgError& e) {
        // The value the server could not take, by the name the statement gives it.
        const int n = e.Parametro();
        // The number counts from 1; outside the list there is no field to name, and the error goes
        // on as it came.
        if (n < 1 || size_t(n) > params_.size()) throw;
        std::string m = e.Message();
        const std::string campo = " (campo \"" + params_[size_t(n - 1)].Name + "\")";
        // Puts the field before the final full stop: "Um valor não é válido." becomes "Um valor
        // não é válido (campo "preco").".
        if (!m.empty() && m.back() == '.') m.insert(m.size() - 1, campo);
        else m += campo;
        // Keeps the SQLSTATE, so callers can still tell the kind of failure from the new error.
        throw EPgError(m, e.SqlState(), e.TextoServidor(), n);
    }
}

void TQuery::Open() {
    PgResult r = Executa();
    // Checked after the run: an UPDATE without RETURNING has already been executed when this
    // raises.
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw EDatabaseError("O comando não retorna um conjunto de registros para ser aberto");
    const int n = PQnfields(r.get());
    fields_.reserve(size_t(n));
    tipos_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const Oid oid = PQftype(r.get(), i);
        TFieldDef def{PQfname(r.get(), i), TipoCampo(oid), 0};
        const int mod = PQfmod(r.get(), i);
        // The server's modifier includes 4 extra bytes: varchar(40) comes as 44 and gives Size 40.
        // A column without a limit has -1 and keeps Size 0.
        if ((oid == kVarchar || oid == kBpchar) && mod > 4) def.Size = mod - 4;
        fields_.push_back(std::move(def));
        tipos_.push_back(oid);
    }
    rows_ = PQntuples(r.get());
    cur_ = 0;
    result_ = std::move(r);
}

int TQuery::ExecSQL() {
    Executa();
    return rowsAffected_;
}

// Leaves the SQL text, the parameters and the affected row count as they are.
void TQuery::Close() {
    result_.reset();
    fields_.clear();
    tipos_.clear();
    rows_ = 0;
    cur_ = 0;
}

const TFieldDef& TQuery::FieldDef(int index) const {
    if (index < 0 || index >= FieldCount()) throw EDatabaseError("Field index out of range");
    return fields_[size_t(index)];
}

void TQuery::SetRecNo(int row) {
    if (row < 0) row = 0;
    // A position equal to rows_ is allowed and means past the last row. With 3 rows, asking for 7
    // gives 3, where Value returns Null.
    if (row > rows_) row = rows_;
    cur_ = row;
}

Variant TQuery::Value(int field) const {
    // Comes before the row test, so a wrong column raises an error even when there are no rows.
    if (field < 0 || field >= FieldCount()) throw EDatabaseError("Field index out of range");
    if (cur_ < 0 || cur_ >= rows_) return Variant(Null);
    pg_result* r = result_.get();
    if (PQgetisnull(r, cur_, field)) return Variant(Null);
    const char* s = PQgetvalue(r, cur_, field);
    const int len = PQgetlength(r, cur_, field);
    const Oid oid = tipos_[size_t(field)];
    switch (TipoCampo(oid)) {
        case TFieldType::Integer: {
            int64_t v = 0;
            const auto [end, ec] = std::from_chars(s, s + len, v);
            // The whole text must be consumed; a number followed by anything else is an error, not
            // a shortened value.
            if (ec != std::errc() || end != s + len) ValorInvalido(s, fields_[size_t(field)].Name);
            return Variant(static_cast<long long>(v));
        }
        case TFieldType::Float: {
            double v = 0;
            // from_chars ignores the locale, so the server's decimal point is read correctly on a
            // station set to use a comma.
            const auto [end, ec] = std::from_chars(s, s + len, v);
            if (ec != std::errc() || end != s + len) ValorInvalido(s, fields_[size_t(field)].Name);
            return Variant(v);
        }
        case TFieldType::Boolean: return Variant(s[0] == 't');
        case TFieldType::DateTime: {
            TDateTime dt;
            // A time without a date is placed on day zero of TDateTime, so just the fraction of
            // the day remains: 06:00 gives 0.25.
            const std::string texto = (oid == kTime || oid == kTimeTz) ? "1899-12-30 " + std::string(s, size_t(len))
                                                                       : std::string(s, size_t(len));
            if (!TryIsoToDateTime(texto, dt)) ValorInvalido(s, fields_[size_t(field)].Name);
            return Variant(dt);
        }
        case TFieldType::Blob: {
            size_t n = 0;
            // libpq allocates this buffer, so the bytes are copied with their length, zero bytes
            // included, and the buffer is then released with PQfreemem.
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
            if (!bytes) ValorInvalido("bytea", fields_[size_t(field)].Name);
            std::string v(reinterpret_cast<const char*>(bytes), n);
            PQfreemem(bytes);
            return Variant(std::move(v));
        }
        default: return Variant(std::string(s, size_t(len)));
    }
}

}  // namespace vantre
