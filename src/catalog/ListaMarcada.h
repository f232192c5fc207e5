#pragma once
// The ticked lists of the product tools: the rows a search read, copied into an in-memory table,
// every row ticked, shown in a grid whose first column holds the ticks (the operator ticks rows
// off there); and the company's categories as a filter list.

#include <string>
#include <vector>

#include "base/DataSet.h"

class QComboBox;
class QTableWidget;

namespace vantre {

// A shown column: its field, caption, a FormatFloat mask for numbers (empty: the text as it is),
// a text after the value, and a highlighted background (values the operator may change).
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
    // The rows of `origem` (its fields), every row ticked, shown.
    void Carrega(TDataSet& origem);
    // No list any more (an empty grid).
    void Fecha();
    void MarcaTodos(bool marcado);
    // The grid from the rows and ticks.
    void Mostra();

private:
    QTableWidget& grade_;
    std::vector<TColunaMarcada> colunas_;
};

// The company's categories (by name, the id as the item's value) after a first item `primeiro`
// of value 0 ("(TODAS)", "TODOS"); none chosen.
void PreencheCategorias(QComboBox* lista, const std::string& primeiro);

}  // namespace vantre
