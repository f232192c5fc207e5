#pragma once
// The records of a report's datasets: each dataset's SQL runs on the program's connection,
// never on connection values of its own, as exactly one statement through the extended protocol
// with its parameters as $1, $2 ... values, inside a transaction of its own that is READ ONLY,
// has already run a query (so it can no longer be made writable) and carries a statement
// time-out. The transaction is always rolled back: a report can never write, and a statement
// that tries (or that returns no rows) fails with the server's message.

#include <memory>
#include <string>
#include <vector>

#include "report/ReportModel.h"
#include "shell/db/Conexao.h"

namespace vantre {

// Seconds a report's statement may run before the server cancels it.
constexpr int kTempoLimiteRelatorio = 60;

// Runs one dataset with the given values in order ($1 the first) and keeps its rows in memory (a
// NULL reads as an empty text). EDatabaseError when a
// transaction scope is open on the connection (the read-only transaction must be its own);
// EPgError from the server (a write in a read-only transaction, a time-out, several statements).
std::unique_ptr<TMemRecordSource> AbreDataSetRelatorio(TConexao& conexao, const std::string& sql,
                                                       const std::vector<ValorSql>& valores,
                                                       int tempoLimite = kTempoLimiteRelatorio);

// The values of a dataset's parameters from the report's parameters and variables: a date typed
// "dd/mm/yyyy" goes as "yyyy-mm-dd", an empty value as NULL. EReportError for a name the report
// does not define.
std::vector<ValorSql> ValoresDataSet(const TReport& report, const TReportDataSet& dataset);

// Opens every dataset of the report and binds each by name; the sources live in `fontes`.
void AbreDataSetsRelatorio(TConexao& conexao, TReport& report,
                           std::vector<std::unique_ptr<TMemRecordSource>>& fontes);

}  // namespace vantre
