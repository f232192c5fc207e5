#pragma once
// The instalment generator of an outgoing invoice: the amount still to bill split into an optional
// entry payment and the instalments of a payment condition, and their insertion as the invoice's
// instalments (nota_saida_duplicata). Amounts are held in cents, so the remaining balance is
// compared exactly with zero.

#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

struct ParcelaGerada {
    std::string documento;  // "<invoice number>-<row number>"
    TDateTime vencimento;
    double valor = 0;
    bool b_entrada = false;
    int item = 0;
    int tipo_pagamento = 15;  // 1 the entry, 15 the instalments
};

// The rows of "Gerar Parcelas". `a_faturar`: the amount still to bill (before the entry); `entrada`
// above 0 gives the entry row of today; `dias_prazo`: the instalment days of the chosen condition
// (empty: no condition, or one without rows, counts as one instalment); `periodicidade_inicio`
// above 0: the day of the month of the first due date (clipped to February's 28 and to 30 in the
// months of 30 days; a day already past moves a month on), each further instalment a calendar
// month later; 0 or less: today plus each row's days. Each instalment is the amount over their
// number rounded half-even to the cent; what that leaves goes to the row whose number equals
// their number.
std::vector<ParcelaGerada> GeraParcelas(const std::string& numero_fatura, double a_faturar, double entrada,
                                        bool com_condicao, int periodicidade_inicio,
                                        const std::vector<int>& dias_prazo, TDateTime hoje);

// The amount to bill minus every row's value (the entry's too), in cents.
double SaldoRestante(double vlrAFaturar, const std::vector<ParcelaGerada>& parcelas);

// Writes the rows as the invoice's instalments in one transaction, after deleting the invoice's
// existing ones when `apaga_existentes`; any failure writes nothing and raises "Erro ao inserir
// duplicatas da NF-e!".
void InsereDuplicatasNota(int id_nota, int id_empresa, const std::vector<ParcelaGerada>& parcelas,
                          bool apaga_existentes);

}  // namespace vantre
