#pragma once
// A grid's rows read from the server a page at a time: the query (in its order) is read by pages
// (limit and offset), the first page when it opens, before the grid shows, and the next pages as
// the grid scrolls. Only the pages read so far travel to the program, and the server computes no
// more than them: a cursor WITH HOLD would compute the whole result at once when it is declared,
// which makes a search of a short prefix over a large table slow at every keystroke. Rows that
// other workstations add or remove meanwhile may shift the later pages by as many rows.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/DataSet.h"
#include "base/Variant.h"
#include "shell/db/Conexao.h"
#include "ui/RowSource.h"

namespace vantre {

class TQuery;

class CursorRowSource final : public RowSource {
public:
    static constexpr int PaginaServidor = 50;

    explicit CursorRowSource(TConexao& conexao = ConexaoPadrao());
    ~CursorRowSource() override;
    CursorRowSource(const CursorRowSource&) = delete;
    CursorRowSource& operator=(const CursorRowSource&) = delete;

    // Opens the source over the query's text and parameters (":name"), with `ordem` (SQL of our
    // own, " order by ...", which must order the rows completely) as its last line, and reads the
    // first page. Errors as AbreSQL (logged, "Error: " + the server's message).
    void Abre(const TQuery& consulta, const std::string& ordem = {});
    void Fecha();
    bool Aberto() const { return !nome_.empty(); }

    // The rows read so far (every column), for the screen's own lookups.
    const TMemDataSet& Linhas() const { return linhas_; }
    // The row whose `campo` equals `valor`, reading further pages while needed; -1 when none.
    int Localiza(const std::string& campo, const Variant& valor);

    int FieldCount() const override { return linhas_.FieldCount(); }
    const TFieldDef& FieldDef(int field) const override { return linhas_.FieldDef(field); }
    int FetchedRows() const override { return visiveis_; }
    bool AtEnd() const override { return fim_ && visiveis_ >= linhas_.RecordCount(); }
    int Fetch(int count) override;
    void Reset() override { visiveis_ = 0; }
    Variant Value(int row, int field) const override;

private:
    // Reads up to `quantas` rows more from the server into linhas_; false at the end.
    bool LeServidor(int quantas);

    TConexao* conexao_;
    std::string nome_, sql_;
    std::vector<std::pair<std::string, Variant>> parametros_;
    uint64_t numero_;
    TMemDataSet linhas_;
    int visiveis_ = 0;
    bool fim_ = true;
};

}  // namespace vantre
