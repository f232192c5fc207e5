#pragma once
// The reports of a cash register shift (the status screen's report buttons): each a title, one
// query of the shift (parameters $1 the shift, $2 the company), its columns, an optional group and
// its totals, laid out as a report of our engine under the shift's head (opening and closing
// dates, title, opener, status, note).

#include <string>
#include <vector>

#include "report/PreparedReport.h"

namespace vantre {

struct ColunaRelatorioCaixa {
    std::string titulo;
    std::string texto;  // "[campo]" or "[campo:#,##0.00]" ...
    double largura;
    bool direita = false;
    bool so_com_cliente = false;  // printed only in the variant that names the customer
};

struct RelatorioCaixa {
    std::string botao, titulo, sql;
    std::vector<ColunaRelatorioCaixa> colunas;
    std::string grupo, cabecalho_grupo, rodape_grupo;  // group field and its header/footer texts
    std::string total;                                 // the summary line ("TOTAL [Sum(valor):#,##0.00]")
    std::string nota;
};

// The shift's reports, in the order of the screen's buttons.
const std::vector<RelatorioCaixa>& RelatoriosCaixa();

// The report `indice` of the shift, ready to preview, print or export; false (and nothing in
// `saida`) when its query has no rows. Without `nome_cliente` the customer column stays blank.
bool PreparaRelatorioCaixa(size_t indice, int id_caixa, int id_empresa, TPreparedReport& saida,
                           bool nome_cliente = true);

// Whether the report `indice` has a variant without the customer's name.
bool RelatorioCaixaTemCliente(size_t indice);

// The index of the cancelled-products report: its rows also carry the origin (`origem`), the
// shift opener (`usuario`) and the sale's opening time (`pedido`, "dd/mm/yyyy hh:mm").
constexpr size_t kRelatorioCancelamentos = 4;

}  // namespace vantre
