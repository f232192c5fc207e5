/*
 * Splits amounts into instalments and works out their due dates. Amounts are turned into whole
 * cents before they are divided or compared, so binary fractions do not build up, and back into a
 * double at the end. Dates are counted from one fixed starting date.
 */
#include "base/Parcelamento.h"

#include <cmath>

#include "base/Rounding.h"

namespace vantre {

// The product can fall just short of a whole number (0.29 * 100.0 is 28.999...), so llround is
// needed where a plain cast would lose a cent.
int64_t Centavos(double valor) { return int64_t(std::llround(RoundHalfEven(valor, 2) * 100.0)); }

double Reais(int64_t centavos) { return double(centavos) / 100.0; }

std::vector<double> DivideParcelas(double valor, int n) {
    if (n < 1) n = 1;
    const int64_t total = Centavos(valor);
    const int64_t parcela = Centavos(Reais(total) / n);
    std::vector<double> r(size_t(n), Reais(parcela));
    // The remainder may be negative: 200.00 in 3 gives 6667 cents each, 20001 in all, so the last
    // is 66.66.
    r.back() = Reais(parcela + (total - n * parcela));
    return r;
}

double DiferencaParcelas(const std::vector<double>& valores, double valor) {
    int64_t soma = 0;
    for (double v : valores) soma += Centavos(v);
    return Reais(soma - Centavos(valor));
}

std::vector<ParcelaMensal> ParcelasMensais(double valor, int n, TDateTime base, int primeiro_mes,
                                           const std::string& documento) {
    std::vector<ParcelaMensal> r;
    if (n < 1) return r;
    const std::vector<double> valores = DivideParcelas(valor, n);
    for (int i = 1; i <= n; ++i)
        r.push_back({i, IncMonth(base, primeiro_mes + i - 1),
                     documento.empty() ? std::to_string(i) : documento + "/" + std::to_string(i), valores[size_t(i - 1)]});
    return r;
}

TDateTime PrimeiroVencimentoDia(TDateTime hoje, int dia) {
    // Without the time of day, a due date falling today compares equal to today and is kept.
    hoje = DateOf(hoje);
    const DateParts p = DecodeDateTime(hoje);
    if (p.Month == 2 && dia > 28) dia = 28;
    if ((p.Month == 4 || p.Month == 6 || p.Month == 9 || p.Month == 11) && dia > 30) dia = 30;
    // The day is cut to the current month's length before encoding; days below 1 are not adjusted.
    // On 10 March, day 5 has passed and gives 5 April.
    const TDateTime primeiro = EncodeDate(p.Year, p.Month, dia);
    return primeiro.Value < hoje.Value ? IncMonth(primeiro, 1) : primeiro;
}

std::vector<TDateTime> VencimentosPlano(TDateTime hoje, int dia_vencimento, const std::vector<int>& dias_prazo) {
    hoje = DateOf(hoje);
    std::vector<TDateTime> r;
    // Each later date is counted from this one, not from the one before, so a short month does not
    // shift the rest: 31 January, 28 February, 31 March.
    const TDateTime primeiro = dia_vencimento > 0 ? PrimeiroVencimentoDia(hoje, dia_vencimento) : hoje;
    for (size_t k = 0; k < dias_prazo.size(); ++k)
        r.push_back(dia_vencimento > 0 ? IncMonth(primeiro, int(k)) : hoje + double(dias_prazo[k]));
    return r;
}

}  // namespace vantre
