/*
 * Splits an amount into instalment rows and stores them. GeraParcelas works in whole cents and
 * returns the entry row first, then one row per term day. SaldoRestante subtracts such rows from
 * the amount to bill, and InsereDuplicatasNota writes them in one transaction.
 */
#include "invoices/ParcelasNota.h"

#include <cmath>
#include <cstdint>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Parcelamento.h"
#include "base/Rounding.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"

namespace vantre {

std::vector<ParcelaGerada> GeraParcelas(const std::string& numero_fatura, double a_faturar, double entrada,
                                        bool com_condicao, int periodicidade_inicio,
                                        const std::vector<int>& dias_prazo, TDateTime hoje) {
    hoje = DateOf(hoje);
    std::vector<ParcelaGerada> r;
    const int64_t valor_entrada = entrada > 0 ? Centavos(entrada) : 0;
    const int64_t a = Centavos(a_faturar) - valor_entrada;
    int i = 1;
    if (valor_entrada > 0) {
        r.push_back({Format("%s-%d", {numero_fatura, 1}), hoje, Reais(valor_entrada), true, 1, 1});
        i = 2;
    }
    // An entry that covers the whole amount leaves no instalments; without an entry either, the
    // list is empty.
    if (!com_condicao || a <= 0) return r;
    const std::vector<int> dias = dias_prazo.empty() ? std::vector<int>{0} : dias_prazo;
    const int n = int(dias.size());
    const int64_t parcela = Centavos(Reais(a) / n);
    // The rest can have either sign: 100.00 in three gives 3333 cents each and a rest of 1, while
    // 200.00 in three gives 6667 each and a rest of -1.
    const int64_t resto = a - n * parcela;
    // The row numbers count the entry: the due dates and the rest follow those numbers.
    const int d = periodicidade_inicio;
    const TDateTime primeiro = d > 0 ? PrimeiroVencimentoDia(hoje, d) : hoje;
    for (int dia : dias) {
        // Counting from primeiro, not from the row before, keeps a date clipped in a short month
        // from shifting later ones. After an entry, i starts at 2, so the first instalment falls a
        // month after primeiro.
        const TDateTime vencimento = d > 0 ? IncMonth(primeiro, i - 1) : hoje + double(dia);
        // With an entry and three instalments the rows are 2 to 4, and row 3 takes the rest. A
        // single instalment after an entry never equals n, but its rest is zero.
        r.push_back({Format("%s-%d", {numero_fatura, i}), vencimento, Reais(parcela + (i == n ? resto : 0)), false, i,
                     15});
        ++i;
    }
    return r;
}

// Positive means an amount still to be allocated, negative means the rows exceed it.
double SaldoRestante(double vlrAFaturar, const std::vector<ParcelaGerada>& parcelas) {
    int64_t saldo = Centavos(vlrAFaturar);
    for (const ParcelaGerada& p : parcelas) saldo -= Centavos(p.valor);
    return Reais(saldo);
}

void InsereDuplicatasNota(int id_nota, int id_empresa, const std::vector<ParcelaGerada>& parcelas,
                          bool apaga_existentes) {
    try {
        // The delete and the inserts share this transaction, so a row that fails also keeps the
        // old instalments in place.
        TTransacao t;
        if (apaga_existentes)
            ExecutaSQLParametros("DELETE FROM NOTA_SAIDA_DUPLICATA WHERE id_nota_saida = :id and id_empresa = :emp",
                                 {id_nota, id_empresa});
        for (const ParcelaGerada& p : parcelas) {
            std::string tipo;
            FormataNumeroZeros(2, 0, tipo, p.tipo_pagamento);
            ExecutaSQLParametros(
                "insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata, data_vencimento,"
                " valor, id_situacao, b_entrada, tipo_pagamento) values (:id, :emp, :item, :numero, :venc, :valor, 4,"
                " :entrada, :tipo)",
                {id_nota, id_empresa, p.item, p.documento, p.vencimento, p.valor, p.b_entrada, tipo});
        }
        t.Commit();
    } catch (const EAbort&) {
        // EAbort passes through unchanged and must be caught before the general handler, which
        // replaces the error's own text with one fixed message.
        throw;
    } catch (const std::exception&) {
        throw Exception("Erro ao inserir duplicatas da NF-e!");
    }
}

}  // namespace vantre
