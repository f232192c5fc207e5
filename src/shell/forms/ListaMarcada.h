#pragma once
// The ticked lists (the product tools, the payables control): the rows a search read, copied into
// an in-memory table, shown in a grid whose first column holds the ticks, which the operator sets
// and clears there.

#include <string>
#include <vector>

#include "base/DataSet.h"

class QTableWidget;

namespace vantre {

// A shown column: its field, caption, a mask (FormatFloat for numbers, FormatDateTime for dates;
// empty: the text as it is), a text after the value, and a highlighted background (values the
// operator may change).
struct TColunaMarcada {
    std::string Campo, Caption, Mascara, Sufixo;
    bool Destaque = false;
};

class TListaMarcada {
public:
    // The grid gets the tick column and one column per column given.
    TListaMarcada(QTableWidget& grade, std::vector<TColunaMarcada> colunas);

    TMemDataSet Linhas;           // no fields while there is no list
    std::vector<bool> Marcados;   // one tick per row

    bool Carregada() const { return Linhas.FieldCount() > 0; }
    // The rows of `origem` (its fields), every row ticked (or none), shown.
    void Carrega(TDataSet& origem, bool marcados = true);
    // No list any more (an empty grid).
    void Fecha();
    void MarcaTodos(bool marcado);
    // The grid from the rows and ticks.
    void Mostra();

private:
    QTableWidget& grade_;
    std::vector<TColunaMarcada> colunas_;
};

}  // namespace vantre
