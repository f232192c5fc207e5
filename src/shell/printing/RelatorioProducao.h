#pragma once
// The production ticket as a report: the template "repImpressaoCozinha" of the program folder's
// Relatorios/, filled with the ticket's four datasets (dbImpressaoCozinha, dbImpressaoCozinhaIngr,
// dbImpressaoCozinhaObs, dbImpressaoCozinhaCli) and the variable sDataHora, printed on a printer
// queue of the system.

#include <string>

#include "report/PreparedReport.h"
#include "shell/printing/TicketProducao.h"

namespace vantre {

// The ticket laid out by the template (raises when it is missing or damaged).
TPreparedReport PreparaRelatorioProducao(const TicketProducao& ticket, const std::string& emissao);

// Prints `vias` copies on the queue `impressora`. Raises when the template is missing or damaged
// or the queue refuses the job.
void ImprimeRelatorioProducao(const TicketProducao& ticket, const std::string& impressora,
                              const std::string& emissao, int vias);

}  // namespace vantre
