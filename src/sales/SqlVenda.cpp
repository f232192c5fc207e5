/*
 * Builds a SQL CASE from the sale model's own codes and names; a null or unlisted code falls to
 * the else branch, which gives the text of an empty code.
 */
#include "sales/SqlVenda.h"

#include "shell/venda/uVenda.h"

namespace vantre {

std::string SqlTextoTipoVenda(const std::string& coluna) {
    std::string sql = "case " + coluna;
    for (TTipoVenda t : {TTipoVenda::tvMesa, TTipoVenda::tvBalcao, TTipoVenda::tvComanda, TTipoVenda::tvDelivery,
                         TTipoVenda::tvPDV}) {
        const std::string codigo = CodigoTipoVenda(t);
        sql += " when '" + codigo + "' then '" + TextoTipoVenda(codigo) + "'";
    }
    return sql + " else '" + TextoTipoVenda("") + "' end";
}

}  // namespace vantre
