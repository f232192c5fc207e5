#pragma once
// "RELATÓRIO DE CONTAS A PAGAR" (repCPagar, A4 portrait): the payables of the control screen's list
// as filtered, one line each (launch, due and payment dates, supplier, bill, document, amount,
// paid), the filter's description above the captions and the totals at the end.

#include <memory>
#include <string>

#include "base/DataSet.h"
#include "report/PreparedReport.h"
#include "report/ReportModel.h"

namespace vantre {

// The template; its records are the list's rows (ConsultaContasPagar's columns).
std::unique_ptr<TReport> ModeloRelatorioContasPagar();

// The report of `linhas` with `sInfoFiltro` ("Situação: ... | Período de ...").
TPreparedReport PreparaRelatorioContasPagar(TDataSet& linhas, const std::string& sInfoFiltro);

}  // namespace vantre
