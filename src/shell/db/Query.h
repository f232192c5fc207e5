#pragma once
// A query on a connection: SQL text with ":name" parameters, opened into a TDataSet or run as a
// statement. Field types follow the result's column types (int2/4/8 Integer, numeric and float
// Float, bool Boolean, date/time/timestamp DateTime, bytea Blob, everything else String); a NULL
// reads as Null. Field names are the database's (lower case); lookups ignore case.
//
// The open result is held whole in memory (one PGresult); a paging reader for the grids replaces
// `result_` behind RecordCount()/Value() without changing this interface.

#include <cstdint>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "shell/db/Conexao.h"

namespace vantre {

// The SQL text of a query, a list of lines joined with line breaks.
class TSqlTexto {
public:
    void Clear();
    void Add(const std::string& linha);
    void SetText(const std::string& texto);  // one line per line of `texto`
    std::string Text() const;
    const std::vector<std::string>& Lines() const { return lines_; }
    int Count() const { return int(lines_.size()); }
    uint64_t Versao() const { return versao_; }  // changes with every edit

private:
    std::vector<std::string> lines_;
    uint64_t versao_ = 0;
};

struct TParam {
    std::string Name;
    Variant Value;  // unassigned and Null both go as NULL
    TParam& operator=(const Variant& v) {
        Value = v;
        return *this;
    }
};

class TQuery : public TDataSet {
public:
    explicit TQuery(TConexao& conexao = ConexaoPadrao());

    TSqlTexto SQL;
    // Run as a statement the connection prepares once (TConexao::ExecutaPreparado): for the
    // queries a screen repeats on every keystroke or refresh.
    bool Preparada = false;

    TConexao& Connection() const { return *conexao_; }
    void SetConnection(TConexao& conexao);

    // The parameters of the current SQL text, one per distinct ":name" in order of appearance.
    // Editing the text re-reads them, keeping the values of names that remain.
    int ParamCount() const;
    TParam& Params(int index);                  // EDatabaseError when out of range
    const TParam& Params(int index) const;
    TParam& ParamByName(const std::string& name);  // case-insensitive; EDatabaseError when missing
    TParam* FindParam(const std::string& name);

    // Runs the text and keeps its rows (the first row current). EPgError from the server (a value
    // the server could not take is named by its parameter: "(campo \"nome\")"); EValorComNulo,
    // before anything is sent, for a text value holding a NUL byte, naming its parameter;
    // EDatabaseError when the statement returns no rows set (it ran nonetheless).
    void Open();
    // Runs the text as a statement; returns the rows it affected.
    int ExecSQL();
    void Close();
    bool Active() const { return bool(result_); }
    int RowsAffected() const { return rowsAffected_; }

    int FieldCount() const override { return int(fields_.size()); }
    const TFieldDef& FieldDef(int index) const override;
    int RecordCount() const override { return rows_; }
    int RecNo() const override { return rows_ == 0 ? -1 : cur_; }
    void SetRecNo(int row) override;
    Variant Value(int field) const override;

private:
    void Sincroniza() const;
    PgResult Executa();

    TConexao* conexao_;
    mutable std::vector<TParam> params_;
    mutable std::string sqlServidor_;  // the text with $1..$n
    mutable uint64_t versaoParams_ = ~uint64_t(0);
    PgResult result_;
    std::vector<TFieldDef> fields_;
    std::vector<unsigned> tipos_;  // column type OIDs
    int rows_ = 0;
    int cur_ = 0;
    int rowsAffected_ = 0;
};

}  // namespace vantre
