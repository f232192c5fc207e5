/*
 * Fills a category combo from the database, putting the caller's own entry ahead of the company's
 * categories.
 */
#include "catalog/FiltroCategoria.h"

#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uRegistroCadastro.h"

namespace vantre {

void PreencheCategorias(QComboBox* lista, const std::string& primeiro) {
    ItensLista categorias{{primeiro, Variant(0)}};
    TQuery q;
    AbreSQL(q, "select cat_001, cat_002 from categoria where emp_001 = :emp order by cat_002", {ProjetoAtual().iEmp});
    // Field 1, the name, becomes the item's text and Field 0, the id, its value.
    for (q.First(); !q.Eof(); q.Next()) categorias.emplace_back(q.Field(1).AsString(), q.Field(0).Value());
    PreencheLista(lista, categorias);
}

}  // namespace vantre
