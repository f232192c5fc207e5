/*
 * Builds equal rounded instalments first, then corrects the last one by the difference that
 * DiferencaParcelas finds between their sum and the total.
 */
#include "finance/ParcelasMensais.h"

#include "base/Format.h"
#include "base/Rounding.h"

namespace vantre {

std::vector<ParcelaMensal> GeraParcelasMensais(double total, int quantidade, TDateTime base, int primeiro_mes,
                                               const std::string& documento) {
    std::vector<ParcelaMensal> parcelas;
    if (quantidade < 1) return parcelas;
    const double valor = RoundHalfEven(total / quantidade, 2);
    std::vector<double> valores;
    for (int i = 1; i <= quantidade; ++i) {
        ParcelaMensal p;
        p.nro_parcela = i;
        // Counted from base, not from the previous due date, so a clamped day recovers: from 31
        // January, 28 February is followed by 31 March.
        p.data_vencimento = IncMonth(base, primeiro_mes + i - 1);
        p.documento = documento.empty() ? std::to_string(i) : Format("%s/%d", {documento, i});
        p.valor = valor;
        parcelas.push_back(p);
        valores.push_back(valor);
    }
    // 100.00 in 3 gives 33.33 each, d is -0.01 and the last becomes 33.34; 200.00 in 3 gives 66.67
    // each, d is 0.01 and the last becomes 66.66.
    if (const double d = DiferencaParcelas(valores, total); d != 0) parcelas.back().valor = RoundHalfEven(valor - d, 2);
    return parcelas;
}

double DiferencaParcelas(const std::vector<double>& valores, double total) {
    double soma = 0;
    for (double v : valores) soma += v;
    return RoundHalfEven(soma - total, 2);
}

}  // namespace vantre
