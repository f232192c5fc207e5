#pragma once
// The thirteen stock listings: for each, its query built from the screen's choices (set-based,
// every value a parameter) and its report template (our engine's model, A4, each page ending
// with "Página [PAGE#] de [TOTALPAGES#]").

#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Variant.h"
#include "report/ReportModel.h"
#include "shell/db/Query.h"

namespace vantre {

// The reports in the order of the screen's list (index 0 is report 1).
enum TRelatorioEstoque {
    reEstoqueAtual, reMovimento, reMovimentoDetalhado, reIngredientes, reFiscal, reResumido, reMinimo,
    reNotasEntrada, rePrecoVenda, reInventario, reSetorProduto, reSetorComposicao, reSituacoes
};
constexpr int kQuantidadeRelatoriosEstoque = 13;

// The names of the screen's list, in order.
const std::vector<std::string>& NomesRelatoriosEstoque();

// What the screen's filter groups hold.
struct FiltroRelatorioEstoque {
    int id_empresa = 0;
    TDateTime inicio, fim;           // days; the period runs to the start of the day after `fim`
    int id_categoria = 0;            // 0 "Todas"
    std::string categoria;           // the chosen category's name (report 9 compares names)
    std::string tipo_movimento;      // "" "Todos", "E", "S"
    int id_fornecedor = 0;           // 0 none
    int id_setor = 0;                // 0 "Todos"
    int situacao = 0;                // 0 "Positivo", 1 "Negativo", 2 "Zerado"
};

struct ConsultaRelatorioEstoque {
    std::string sql;        // with :named parameters
    VariantArray valores;   // by position of first appearance
};

ConsultaRelatorioEstoque ConsultaRelatorio(int relatorio, const FiltroRelatorioEstoque& filtro);

// Opens the listing into `q` (true when it has rows), with memory enough for the server to sort
// a large listing without spilling to disk.
bool AbreConsultaRelatorio(TQuery& q, const ConsultaRelatorioEstoque& consulta);

// The report's template; its rows are bound to the report's own Source by the caller.
std::unique_ptr<TReport> ModeloRelatorioEstoque(int relatorio);

}  // namespace vantre
