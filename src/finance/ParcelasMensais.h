#pragma once
// A bill split into monthly instalments as the payables and receivables entries generate them:
// each instalment the total divided by their number, rounded to the cent (a half to the even
// cent), the rounding's remainder on the last one; due dates month after month (the day kept,
// clamped to the end of a shorter month); documents "<number>/<i>", or "<i>" without a number.

#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

struct ParcelaMensal {
    int nro_parcela = 0;  // from 1
    TDateTime data_vencimento;
    std::string documento;
    double valor = 0;
};

// `quantidade` instalments of `total`; the i-th (from 1) falls due `primeiro_mes` + i - 1 months
// after `base`. None when the quantity is below 1.
std::vector<ParcelaMensal> GeraParcelasMensais(double total, int quantidade, TDateTime base, int primeiro_mes,
                                               const std::string& documento);

// The instalments' sum less the total, rounded to the cent: 0 when they add up.
double DiferencaParcelas(const std::vector<double>& valores, double total);

}  // namespace vantre
