/*
 * Runs the queries of a report's data sets and binds the results to the report. For each data set
 * the parameter names are turned into values, the query runs in its own read-only transaction, and
 * the rows are copied into memory as text, so reading them later needs no connection. The caller's
 * list owns the sources while the report receives bare pointers, so the list must outlive the
 * report's use of them.
 */
#include "shell/RelatorioSql.h"

#include <libpq-fe.h>

#include <algorithm>

#include "base/Text.h"
#include "shell/Transacao.h"

namespace vantre {

TSqlRecordSource::TSqlRecordSource(std::vector<std::string> columns,
                                   std::vector<std::vector<std::optional<std::string>>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

// False means only that no column has this name. A NULL, or a position past the last row, gives
// true with empty text.
bool TSqlRecordSource::FieldText(const std::string& name, std::string& text) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!SameText(columns_[i], name)) continue;
        text.clear();
        if (pos_ < rows_.size() && rows_[pos_][i]) text = *rows_[pos_][i];
        return true;
    }
    return false;
}

std::unique_ptr<TSqlRecordSource> AbreDataSetRelatorio(TConexao& conexao, const std::string& sql,
                                                       const std::vector<ValorSql>& valores, int tempoLimite) {
    // Inside an open transaction, the read-only mode and the timeout below would fall on the
    // caller's own work.
    if (conexao.NivelTransacao() != 0)
        throw EDatabaseError("Os dados de um relatório não podem ser lidos dentro de uma transação aberta");
    TTransacao t(conexao);  // never committed: ends with ROLLBACK
    conexao.Executa("SET TRANSACTION READ ONLY");
    // LOCAL ends the limit with this transaction. Seconds become milliseconds, 30 giving 30000;
    // the floor of 1 matters because PostgreSQL takes 0 as no limit.
    conexao.Executa("SET LOCAL statement_timeout = " + std::to_string(std::max(1, tempoLimite) * 1000));
    // A query has run: from here on the transaction can no longer be made writable.
    conexao.Executa("SELECT 1");
    PgResult r = conexao.ExecutaUmComando(sql, valores);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw EDatabaseError("O comando de um relatório deve ser uma consulta (select)");
    const int campos = PQnfields(r.get()), linhas = PQntuples(r.get());
    std::vector<std::string> colunas;
    colunas.reserve(size_t(campos));
    for (int c = 0; c < campos; ++c) colunas.emplace_back(PQfname(r.get(), c));
    auto dados = std::vector<std::vector<std::optional<std::string>>>(static_cast<size_t>(linhas));
    for (int l = 0; l < linhas; ++l) {
        auto& linha = dados[size_t(l)];
        linha.reserve(size_t(campos));
        for (int c = 0; c < campos; ++c)
            linha.push_back(PQgetisnull(r.get(), l, c) ? std::nullopt
                                                       : std::optional<std::string>(PQgetvalue(r.get(), l, c)));
    }
    return std::make_unique<TSqlRecordSource>(std::move(colunas), std::move(dados));
}

// Values follow the order of the data set's parameter names, and a repeated name yields its value
// again. A report parameter wins over a variable of the same name; variables count as strings, so
// their dates are not converted.
std::vector<ValorSql> ValoresDataSet(const TReport& report, const TReportDataSet& dataset) {
    std::vector<ValorSql> valores;
    for (const std::string& nome : dataset.Parameters) {
        std::string valor, tipo = "string";
        if (const TReportParameter* p = report.FindParameter(nome)) {
            valor = p->Value;
            tipo = p->Type;
        } else if (auto v = report.Variables.find(nome); v != report.Variables.end()) {
            valor = v->second;
        } else {
            throw EReportError("O parâmetro \"" + nome + "\" do conjunto de dados \"" + dataset.Name +
                               "\" não existe no relatório");
        }
        // An empty value is sent as NULL, not as an empty string.
        if (valor.empty()) {
            valores.emplace_back(std::nullopt);
            continue;
        }
        // "31/12/2024" becomes "2024-12-31". Only the length and the slashes are checked; other
        // forms pass unchanged.
        if (tipo == "date" && valor.size() == 10 && valor[2] == '/' && valor[5] == '/')
            valor = valor.substr(6, 4) + "-" + valor.substr(3, 2) + "-" + valor.substr(0, 2);
        valores.emplace_back(std::move(valor));
    }
    return valores;
}

void AbreDataSetsRelatorio(TConexao& conexao, TReport& report, std::vector<std::unique_ptr<TSqlRecordSource>>& fontes) {
    for (const TReportDataSet& ds : report.DataSets) {
        // If a query throws, the sources opened before it stay in the list and bound.
        fontes.push_back(AbreDataSetRelatorio(conexao, ds.SQL, ValoresDataSet(report, ds)));
        report.BindSource(ds.Name, fontes.back().get());
    }
}

}  // namespace vantre
