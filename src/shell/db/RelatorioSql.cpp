#include "shell/db/RelatorioSql.h"

#include <libpq-fe.h>

#include <algorithm>

#include "shell/db/Transacao.h"

namespace vantre {

std::unique_ptr<TMemRecordSource> AbreDataSetRelatorio(TConexao& conexao, const std::string& sql,
                                                       const std::vector<ValorSql>& valores, int tempoLimite) {
    if (conexao.NivelTransacao() != 0)
        throw EDatabaseError("Os dados de um relatório não podem ser lidos dentro de uma transação aberta");
    TTransacao t(conexao);  // never committed: ends with ROLLBACK
    conexao.Executa("SET TRANSACTION READ ONLY");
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
    auto fonte = std::make_unique<TMemRecordSource>(std::move(colunas));
    for (int l = 0; l < linhas; ++l) {
        std::vector<std::string> linha;
        linha.reserve(size_t(campos));
        for (int c = 0; c < campos; ++c) linha.emplace_back(PQgetvalue(r.get(), l, c));  // NULL: ""
        fonte->AddRow(std::move(linha));
    }
    return fonte;
}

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
        if (valor.empty()) {
            valores.emplace_back(std::nullopt);
            continue;
        }
        if (tipo == "date" && valor.size() == 10 && valor[2] == '/' && valor[5] == '/')
            valor = valor.substr(6, 4) + "-" + valor.substr(3, 2) + "-" + valor.substr(0, 2);
        valores.emplace_back(std::move(valor));
    }
    return valores;
}

void AbreDataSetsRelatorio(TConexao& conexao, TReport& report, std::vector<std::unique_ptr<TMemRecordSource>>& fontes) {
    for (const TReportDataSet& ds : report.DataSets) {
        fontes.push_back(AbreDataSetRelatorio(conexao, ds.SQL, ValoresDataSet(report, ds)));
        report.BindSource(ds.Name, fontes.back().get());
    }
}

}  // namespace vantre
