/*
 * Finds the walk-in customer with one query over both name columns; when companies share the
 * lowest cli_001, the lowest emp_001 decides.
 */
#include "shell/venda/uUtilitarios.h"

#include "shell/db/Funcao_DB.h"

namespace vantre {

int ClienteConsumidor() {
    int id = 0;
    BuscaValorInteiro(id,
                      "select cli_001 from clientes where upper(cli_002) like '%CONSUMIDOR%' "
                      "or upper(coalesce(cli_003, '')) like '%CONSUMIDOR%' order by cli_001, emp_001 limit 1",
                      VariantArray{}, "", false);
    return id;
}

}  // namespace vantre
