/*
 * Keeps the installed card-payment manager and maps payment form kinds to payment codes, and those
 * to operations.
 */
#include "shell/venda/PagamentoCartao.h"

namespace vantre {

namespace {
PagamentoCartao* g_pagamento = nullptr;
}

PagamentoCartao* PagamentoCartaoAtual() { return g_pagamento; }
void DefinePagamentoCartao(PagamentoCartao* pagamento) { g_pagamento = pagamento; }

std::string CodigoPagamentoCartao(int sfi_codigo) {
    if (sfi_codigo == 3) return "03";
    if (sfi_codigo == 11 || sfi_codigo == 12) return "05";
    return "04";
}

// Instant payment shares the debit operation: kind 11 gives "05", then 20.
int OperacaoPagamentoCartao(const std::string& codigo) { return codigo == "03" ? 10 : 20; }

}  // namespace vantre
