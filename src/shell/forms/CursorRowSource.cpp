#include "shell/forms/CursorRowSource.h"

#include <algorithm>
#include <atomic>

#include "base/Exception.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

namespace {
std::atomic<uint64_t> g_cursores{0};
}

CursorRowSource::CursorRowSource(TConexao& conexao) : conexao_(&conexao), numero_(++g_cursores) {}

CursorRowSource::~CursorRowSource() {
    try {
        Fecha();
    } catch (...) {
    }
}

void CursorRowSource::Fecha() {
    if (nome_.empty()) return;
    const std::string nome = nome_;
    nome_.clear();
    fim_ = true;
    // A connection closed or renewed meanwhile has no cursor left to close.
    if (conexao_->Connected()) {
        try {
            conexao_->Executa("close " + nome);
        } catch (const EDatabaseError&) {
        }
    }
}

void CursorRowSource::Abre(const TQuery& consulta, const std::string& ordem) {
    Fecha();
    linhas_.Clear();
    visiveis_ = 0;
    const std::string nome = "vantre_lista_" + std::to_string(numero_);
    TQuery declara(*conexao_);
    declara.SQL.Add("declare " + nome + " no scroll cursor with hold for");
    for (const std::string& linha : consulta.SQL.Lines()) declara.SQL.Add(linha);
    if (!ordem.empty()) declara.SQL.Add(ordem);
    for (int i = 0; i < consulta.ParamCount(); ++i)
        if (TParam* p = declara.FindParam(consulta.Params(i).Name)) p->Value = consulta.Params(i).Value;
    try {
        declara.ExecSQL();
    } catch (const Exception& e) {
        if (const auto* pg = dynamic_cast<const EPgError*>(&e); pg && pg->Conflito()) throw;
        GravaLogErroSql(declara);
        throw Exception("Error: " + e.Message());
    }
    nome_ = nome;
    fim_ = false;
    LeServidor(PaginaServidor);
}

bool CursorRowSource::LeServidor(int quantas) {
    if (fim_ || nome_.empty()) return false;
    TQuery q(*conexao_);
    q.SQL.Add("fetch forward " + std::to_string(std::max(1, quantas)) + " from " + nome_);
    q.Open();
    if (linhas_.FieldCount() == 0)
        for (int f = 0; f < q.FieldCount(); ++f) linhas_.AddField(q.FieldDef(f).Name, q.FieldDef(f).Type, q.FieldDef(f).Size);
    for (q.First(); !q.Eof(); q.Next()) {
        linhas_.Append();
        for (int f = 0; f < q.FieldCount(); ++f) linhas_.SetValue(f, q.Value(f));
    }
    if (q.RecordCount() < quantas) fim_ = true;
    return q.RecordCount() > 0;
}

int CursorRowSource::Fetch(int count) {
    const int antes = visiveis_;
    const int quer = visiveis_ + std::max(0, count);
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
        if (linha >= linhas_.RecordCount() && !LeServidor(PaginaServidor)) return -1;
        if (linha < linhas_.RecordCount() && linhas_.Row(linha)[size_t(f)].ToSqlText() == valor.ToSqlText())
            return linha;
    }
}

}  // namespace vantre
