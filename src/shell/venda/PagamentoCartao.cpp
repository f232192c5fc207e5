#include "shell/venda/PagamentoCartao.h"

namespace vantre {

namespace {
PagamentoCartao* g_pagamento = nullptr;
}

PagamentoCartao* PagamentoCartaoAtual() { return g_pagamento; }
void DefinePagamentoCartao(PagamentoCartao* pagamento) { g_pagamento = pagamento; }

}  // namespace vantre
