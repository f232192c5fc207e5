#pragma once
// The records of a report's datasets: each dataset's SQL runs on the connection given (the user
// reports' own one, ConexaoRelatorios of udtmGerador.h; the program's connection for its own
// reports), never on connection values of its own. Before anything is sent it must be a single
// query (ConsultaSomenteLeitura); it then runs as exactly one statement through the extended
// protocol with its parameters as $1, $2 ... values, inside a transaction of its own that is READ
// ONLY, has already run a query (so it can no longer be made writable) and carries a statement
// time-out. The transaction is always rolled back: a report can never write, and a statement
// that tries (or that returns no rows) fails.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "report/ReportModel.h"
#include "shell/db/Conexao.h"

namespace vantre {

// Seconds a report's statement may run before the server cancels it.
constexpr int kTempoLimiteRelatorio = 60;

// What one report may read over all its datasets: rows, and bytes of values. The rows arrive one
// at a time, so a report that would exceed either stops there ("O relatório excedeu o limite de
// ...") with no more memory taken. Set by the workstation keys below (megabytes for the bytes); a
// missing or non-positive key takes the default.
struct LimiteRelatorio {
    int64_t Linhas;
    int64_t Bytes;
};
inline constexpr const char* kChaveLimiteLinhasRelatorio = "EDLIMITELINHASRELATORIO";
inline constexpr const char* kChaveLimiteMBRelatorio = "EDLIMITEMBRELATORIO";
inline constexpr int kLimiteLinhasRelatorio = 1000000;
inline constexpr int kLimiteMBRelatorio = 256;
LimiteRelatorio LimiteRelatorioConfigurado();

// True when `sql` is one query that only reads: a SELECT, or WITH ... SELECT whose parts are all
// queries, with no INTO, no row locking (FOR UPDATE, FOR SHARE ...) and no second statement
// (a trailing ";" is allowed). Comments, string and dollar-quoted constants and quoted names are
// read as such. Otherwise false with the reason in `motivo`. A first wall only: the reports'
// database role and the read-only transaction are the real one.
bool ConsultaSomenteLeitura(const std::string& sql, std::string& motivo);

// Runs one dataset with the given values in order ($1 the first) and keeps its rows in memory (a
// NULL reads as an empty text). `restante`: what the report may still read, lessened by what this
// dataset read (none: the configured limit for this dataset alone). EDatabaseError when a
// transaction scope is open on the connection (the read-only transaction must be its own) or the
// limit is exceeded; EPgError from the server (a write in a read-only transaction, a time-out,
// several statements).
std::unique_ptr<TMemRecordSource> AbreDataSetRelatorio(TConexao& conexao, const std::string& sql,
                                                       const std::vector<ValorSql>& valores,
                                                       int tempoLimite = kTempoLimiteRelatorio,
                                                       LimiteRelatorio* restante = nullptr);

// The values of a dataset's parameters from the report's parameters and variables: a date typed
// "dd/mm/yyyy" goes as "yyyy-mm-dd", an empty value as NULL. EReportError for a name the report
// does not define.
std::vector<ValorSql> ValoresDataSet(const TReport& report, const TReportDataSet& dataset);

// A field as report text: numbers with the decimal comma, dates "dd/mm/yyyy" with " hh:nn" when
// they carry a time of day; a NULL is empty.
std::string TextoCampoRelatorio(const TFieldRef& campo);
// The field names of a dataset and its rows as report texts (the current row is kept).
std::vector<std::string> ColunasRelatorio(const TDataSet& ds);
std::vector<std::vector<std::string>> LinhasRelatorio(TDataSet& ds);
// The dataset's rows as a report's records.
std::unique_ptr<TMemRecordSource> FonteRelatorio(TDataSet& ds);

// The rows of a detail dataset that belong to the master's current record (the detail's field
// `campo` equal to the master's `campo_mestre`), as a sub-report walks them. The rows are copied
// when it is built; the master must outlive it.
class TFonteDetalheRelatorio : public TRecordSource {
public:
    TFonteDetalheRelatorio(TDataSet& ds, const TRecordSource& mestre, std::string campo_mestre,
                           const std::string& campo);
    void First() override;
    void Next() override;
    bool Eof() const override { return pos_ >= linhas_.size(); }
    int RecNo() const override { return int(pos_) + 1; }
    bool FieldText(const std::string& nome, std::string& texto) const override;

private:
    void Pula();
    std::vector<std::string> colunas_;
    std::vector<std::vector<std::string>> linhas_;
    const TRecordSource& mestre_;
    std::string campo_mestre_;
    int chave_ = 0;
    size_t pos_ = 0;
};

// Opens every dataset of the report and binds each by name, all of them within one configured
// limit; the sources live in `fontes`. Then releases every session lock the datasets' functions
// may have taken on the connection (the user reports' own connection: a report never holds
// anything).
void AbreDataSetsRelatorio(TConexao& conexao, TReport& report,
                           std::vector<std::unique_ptr<TMemRecordSource>>& fontes);

}  // namespace vantre
