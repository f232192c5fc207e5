#pragma once
// The cash tickets as reports, for a cash printer that is not a receipt printer (the workstation's
// print mode other than 1): the opening/closing ticket on an 80 mm page and the supply/withdrawal
// ticket on a 100 mm page, printed on the workstation's cash printer queue.

#include <string>
#include <vector>

#include "report/PreparedReport.h"

namespace vantre {

struct DadosTicketCaixa;
struct TotalFormaPagamento;

// The opening or closing ticket; the payment-form totals are shown only at closing.
TPreparedReport RelatorioAberturaFechamentoCaixa(const DadosTicketCaixa& d,
                                                 const std::vector<TotalFormaPagamento>& totais);

struct DadosMovimentoCaixa {
    std::string titulo, usuario, data_hora, descricao, valor, hora_abertura, data_abertura, forma;
};
TPreparedReport RelatorioMovimentoCaixa(const DadosMovimentoCaixa& d);

// Prints on the queue of the workstation key CAMIMPCAIXA (empty: the default queue). A failure is
// told to the user and answered false; it never undoes what the ticket records.
bool ImprimeRelatorioTicketCaixa(const TPreparedReport& relatorio, const std::string& titulo);

}  // namespace vantre
