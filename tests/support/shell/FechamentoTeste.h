#pragma once
// A counter sale closed by the sales folder's closing engine, as another workstation closes one
// while a register screen is open (for the test programs that link the sales folder): sale 1 of
// company 1 with one line of product 1, on the open shift 1 of user 1.

#include <string>

#include "BancoTeste.h"
#include "sales/EncerraVenda.h"
#include "sales/tests/EncerraVendaTeste.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre::test {

// Writes the sale worth `total` and fills the headless closing screen `t` for it, paid with
// `valor` in the payment form `forma`, for the customer `cliente` (0: none).
inline void PreparaVendaBalcao(TelaEncerramentoTeste& t, double total, int forma, double valor, int cliente = 0) {
    ExecutaSQLParametros("insert into materiais (mat_001, emp_001, mat_003, mat_008) values (1, 1, 'X-BURGUER', :t)"
                         " on conflict do nothing",
                         VariantArray{total});
    ExecutaSQL("insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (1, 1, 1, 0);"
               "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, id_caixa_abertura)"
               " values (1, 1, 1, 'B', 0, 1)");
    ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005)"
                         " values (1, 1, 1, 1, 1, :t, :t)",
                         VariantArray{total});
    ProjetoAtual().iIDCaixa = 1;
    t.d.id_venda = 1;
    t.d.nro_venda = 1;
    t.d.tipo_venda = "B";
    t.d.id_caixa = 1;
    t.d.cli_001 = cliente;
    t.d.total_itens = total;
    t.d.pagamentos[0] = {forma, valor};
    t.CalculaValorPago();
}

}  // namespace vantre::test
