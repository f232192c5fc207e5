/*
 * Feeds a grid from a query read in pages, keeping every row read in memory. Abre stores the
 * query's text and parameters and reads the first page; Fetch and Localiza then ask LeServidor for
 * more when the rows in memory do not suffice. Two positions are kept apart: the rows in linhas_
 * are those read from the server, while visiveis_ counts those already handed to the grid.
 */
#include "shell/forms/CursorRowSource.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/Exception.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

namespace {
// Incremented before use, so the first source gets number 1; being atomic, it gives distinct
// numbers to sources created on different threads.
std::atomic<uint64_t> g_cursores{0};
}

CursorRowSource::CursorRowSource(TConexao& conexao) : conexao_(&conexao), numero_(++g_cursores) {}

CursorRowSource::~CursorRowSource() = default;

// An empty nome_ marks the source as closed and stops further reads. The rows in linhas_ are kept,
// so Value still answers for them until the next Abre.
void CursorRowSource::Fecha() {
    nome_.clear();
    sql_.clear();
    parametros_.clear();
    fim_ = true;
}

void CursorRowSource::Abre(const TQuery& consulta, const std::string& ordem) {
    Fecha();
    linhas_.Clear();
    visiveis_ = 0;
    // Text and parameters are copied because later pages run the query again, when `consulta` may
    // have changed or gone.
    for (const std::string& linha : consulta.SQL.Lines()) sql_ += linha + "\n";
    if (!ordem.empty()) sql_ += ordem + "\n";
    for (int i = 0; i < consulta.ParamCount(); ++i) parametros_.emplace_back(consulta.Params(i).Name, consulta.Params(i).Value);
    nome_ = "vantre_lista_" + std::to_string(numero_);
    fim_ = false;
    LeServidor(PaginaServidor);
}

bool CursorRowSource::LeServidor(int quantas) {
    if (fim_ || nome_.empty()) return false;
    quantas = std::max(1, quantas);
    TQuery q(*conexao_);
    q.SQL.Add(sql_);
    // The offset is the number of rows already read, so after a first page of 50 the next one asks
    // for "limit 50 offset 50". This works only while linhas_ holds the rows from the very start,
    // without gaps.
    q.SQL.Add(" limit " + std::to_string(quantas) + " offset " + std::to_string(linhas_.RecordCount()));
    for (const auto& [nome, valor] : parametros_)
        if (TParam* p = q.FindParam(nome)) p->Value = valor;
    try {
        q.Open();
    } catch (const Exception& e) {
        // A conflict is passed on unchanged and leaves the source open; other errors are logged,
        // close it and are raised again with the "Error: " prefix.
        if (const auto* pg = dynamic_cast<const EPgError*>(&e); pg && pg->Conflito()) throw;
        GravaLogErroSql(q);
        Fecha();
        throw Exception("Error: " + e.Message());
    }
    if (linhas_.FieldCount() == 0)
        for (int f = 0; f < q.FieldCount(); ++f) linhas_.AddField(q.FieldDef(f).Name, q.FieldDef(f).Type, q.FieldDef(f).Size);
    for (q.First(); !q.Eof(); q.Next()) {
        linhas_.Append();
        for (int f = 0; f < q.FieldCount(); ++f) linhas_.SetValue(f, q.Value(f));
    }
    // A short page proves the end. When the total is an exact multiple, such as 100 rows, one more
    // query returning nothing is needed to find it.
    if (q.RecordCount() < quantas) fim_ = true;
    return q.RecordCount() > 0;
}

int CursorRowSource::Fetch(int count) {
    const int antes = visiveis_;
    const int quer = visiveis_ + std::max(0, count);
    // With 40 rows shown, 50 read and 20 wanted, 10 are missing, but a whole page of 50 is read.
    // After Reset the rows come from memory first.
    while (linhas_.RecordCount() < quer && LeServidor(std::max(quer - linhas_.RecordCount(), PaginaServidor))) {
    }
    visiveis_ = std::min(quer, linhas_.RecordCount());
    return visiveis_ - antes;
}

Variant CursorRowSource::Value(int row, int field) const {
    if (row < 0 || row >= linhas_.RecordCount() || field < 0 || field >= linhas_.FieldCount()) return Variant(Null);
    return linhas_.Row(row)[size_t(field)];
}

int CursorRowSource::Localiza(const std::string& campo, const Variant& valor) {
    const int f = linhas_.FieldIndex(campo);
    if (f < 0) return -1;
    for (int linha = 0;; ++linha) {
        // The search may go past the rows the grid has fetched and does not move visiveis_, so the
        // caller may still have to fetch up to the row returned. A value that does not exist
        // causes the whole result to be read.
        if (linha >= linhas_.RecordCount() && !LeServidor(PaginaServidor)) return -1;
        if (linha < linhas_.RecordCount() && linhas_.Row(linha)[size_t(f)].ToSqlText() == valor.ToSqlText())
            return linha;
    }
}

}  // namespace vantre
