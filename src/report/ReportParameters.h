#pragma once
// Asking the operator for a report's parameters before a run (through the Dialogs interface).

#include "report/ReportModel.h"

namespace vantre {

// Asks every parameter marked Asked, one after the other, starting from its current value; a
// value that is not of the parameter's type ("date", "integer", "number") is refused with a
// message and asked again. False when the operator cancels (the values stay as they were).
bool PerguntaParametros(TReport& report);

// Whether the text is a valid value of the parameter's type; the normalised value in `value`
// (dates as "dd/mm/yyyy", numbers with a decimal point).
bool ValidaParametro(const TReportParameter& parameter, const std::string& text, std::string& value);

}  // namespace vantre
