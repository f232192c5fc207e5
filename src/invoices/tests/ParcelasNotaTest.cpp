// The instalment generator: shares and their cents, due dates by start day and instalment days,
// the entry row, and the balance compared exactly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Format.h"
#include "invoices/ParcelasNota.h"

namespace vantre {
namespace {

// Puts the rows into one text so that a case compares numbers, dates, cents and order at once. A
// row reads item, document, due date, value, an E for the entry, and payment type, as in "1 42-1
// 15/04/2026 10,00 E 1".
std::string Linhas(const std::vector<ParcelaGerada>& ps) {
    std::string r;
    for (const ParcelaGerada& p : ps) {
        if (!r.empty()) r += "; ";
        r += std::to_string(p.item) + " " + p.documento + " " + FormatDateTime("dd/mm/yyyy", p.vencimento) + " " +
             FormatFloat("0.00", p.valor) + (p.b_entrada ? " E" : "") + " " + std::to_string(p.tipo_pagamento);
    }
    return r;
}

// With an entry of 20.00, the remaining 80.00 / 3 rounds to 26.67, and 80.00 - 2 * 26.67 leaves
// 26.66. That remainder goes to the row numbered 3, the count of instalments, which is not the
// last row because the entry took number 1.
TEST(ParcelasNota, CasosDoGerador) {
    const TDateTime abril15 = EncodeDateTime(2026, 4, 15, 10, 0, 0);
    const TDateTime marco20 = EncodeDate(2026, 3, 20);
    const TDateTime fev10 = EncodeDate(2026, 2, 10);
    const struct {
        const char* caso;
        double a_faturar, entrada;
        // When false, only the entry row is generated and the instalment days are ignored.
        bool condicao;
        // Zero counts the days from hoje. Otherwise it is a day of the month, cut to the month's
        // length (31 becomes 30/04, 30 becomes 28/02) and moved to the next month if already past
        // or if there is an entry.
        int inicio;
        // An empty list still gives one instalment, due on hoje.
        std::vector<int> dias;
        TDateTime hoje;
        const char* esperado;
    } casos[] = {
        {"três parcelas, o resto na terceira", 100.00, 0, true, 0, {30, 60, 90}, abril15,
         "1 42-1 15/05/2026 33,33 15; 2 42-2 14/06/2026 33,33 15; 3 42-3 14/07/2026 33,34 15"},
        {"entrada de 10.00", 100.00, 10.00, true, 0, {30, 60, 90}, abril15,
         "1 42-1 15/04/2026 10,00 E 1; 2 42-2 15/05/2026 30,00 15; 3 42-3 14/06/2026 30,00 15;"
         " 4 42-4 14/07/2026 30,00 15"},
        {"entrada de 20.00, o resto na linha de número igual ao de parcelas", 100.00, 20.00, true, 0, {30, 60, 90},
         abril15,
         "1 42-1 15/04/2026 20,00 E 1; 2 42-2 15/05/2026 26,67 15; 3 42-3 14/06/2026 26,66 15;"
         " 4 42-4 14/07/2026 26,67 15"},
        {"dia 31 em abril", 90.00, 0, true, 31, {30, 60, 90}, abril15,
         "1 42-1 30/04/2026 30,00 15; 2 42-2 30/05/2026 30,00 15; 3 42-3 30/06/2026 30,00 15"},
        {"dia 31 em abril com entrada", 100.00, 10.00, true, 31, {30, 60, 90}, abril15,
         "1 42-1 15/04/2026 10,00 E 1; 2 42-2 30/05/2026 30,00 15; 3 42-3 30/06/2026 30,00 15;"
         " 4 42-4 30/07/2026 30,00 15"},
        {"dia 10 já passado", 50.00, 0, true, 10, {30}, marco20, "1 42-1 10/04/2026 50,00 15"},
        {"dia 30 em fevereiro", 50.00, 0, true, 30, {30}, fev10, "1 42-1 28/02/2026 50,00 15"},
        {"dia 0: hoje mais os dias", 50.00, 0, true, 0, {30, 60}, marco20,
         "1 42-1 19/04/2026 25,00 15; 2 42-2 19/05/2026 25,00 15"},
        {"condição sem parcelas: uma", 50.00, 0, true, 0, {}, marco20, "1 42-1 20/03/2026 50,00 15"},
        {"sem condição: só a entrada", 50.00, 5.00, false, 0, {30}, marco20, "1 42-1 20/03/2026 5,00 E 1"},
        {"entrada cobre tudo", 50.00, 50.00, true, 0, {30}, marco20, "1 42-1 20/03/2026 50,00 E 1"},
    };
    for (const auto& c : casos) {
        const auto ps = GeraParcelas("42", c.a_faturar, c.entrada, c.condicao, c.inicio, c.dias, c.hoje);
        EXPECT_EQ(Linhas(ps), c.esperado) << c.caso;
        // Without a condition the rows hold just the entry, 5.00 of 50.00 in the case above, so
        // the balance would not be zero.
        if (c.condicao) {
            EXPECT_EQ(SaldoRestante(c.a_faturar, ps), 0.0) << c.caso;
        }
    }
}

// Three shares of 0.10 added as doubles give slightly more than 0.3, so a plain sum would fail the
// comparison with exactly 0.0.
TEST(ParcelasNota, OSaldoEComparadoExatamente) {
    auto ps = GeraParcelas("7", 0.3, 0, true, 0, {10, 20, 30}, EncodeDate(2026, 1, 5));
    EXPECT_EQ(SaldoRestante(0.3, ps), 0.0);
    // One cent too much in the rows makes the balance negative.
    ps[0].valor += 0.01;
    EXPECT_EQ(FormatFloat("0.00", SaldoRestante(0.3, ps)), "-0,01");
    // From 0.11 down to 0.09: the rows now add up to 0.29 and the missing cent is positive.
    ps[0].valor -= 0.02;
    EXPECT_EQ(FormatFloat("0.00", SaldoRestante(0.3, ps)), "0,01");
}

}  // namespace
}  // namespace vantre
