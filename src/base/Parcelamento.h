#pragma once
// Splitting an amount into instalments and their due dates, as the credit-sale dialog, the
// receivables and payables typed by hand and the invoice's instalments do it. Amounts go through whole cents,
// so the instalments always add up to the amount exactly.

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

// The amount rounded half-even to the cent, as whole cents; and back.
int64_t Centavos(double valor);
double Reais(int64_t centavos);

// `valor` in `n` instalments (n below 1 counts as 1): each the amount over n rounded half-even to
// the cent, the last one taking what that leaves (100.00 in 3: 33.33, 33.33, 33.34).
std::vector<double> DivideParcelas(double valor, int n);

// The instalments' sum less `valor`, to the cent: 0 when they add up.
double DiferencaParcelas(const std::vector<double>& valores, double valor);

// A bill split month after month: `n` instalments of DivideParcelas, the i-th (from 1) due
// `primeiro_mes` + i - 1 months after `base` (the day kept, clamped to a shorter month's last),
// documented "<documento>/<i>", or "<i>" without a document. None when n is below 1.
struct ParcelaMensal {
    int nro_parcela = 0;
    TDateTime data_vencimento;
    std::string documento;
    double valor = 0;
};
std::vector<ParcelaMensal> ParcelasMensais(double valor, int n, TDateTime base, int primeiro_mes,
                                           const std::string& documento);

// The first due date of a plan whose instalments fall on the day `dia` of the month: in February a
// day above 28 becomes 28 (also in leap years), in April, June, September and November a day above
// 30 becomes 30; that day of the month of `hoje`, or of the next month when it has already passed
// (today itself stays).
TDateTime PrimeiroVencimentoDia(TDateTime hoje, int dia);

// The due dates of a payment condition's plan from `hoje`: with a due day above 0, the first due
// date above and one calendar month more for each further instalment (the day kept, clamped to a
// shorter month's last); otherwise today plus each instalment's days. One date per element of
// `dias_prazo`.
std::vector<TDateTime> VencimentosPlano(TDateTime hoje, int dia_vencimento, const std::vector<int>& dias_prazo);

}  // namespace vantre
