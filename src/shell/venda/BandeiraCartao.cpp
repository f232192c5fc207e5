/*
 * Keeps one question function for the whole program and passes each request to it; with none
 * installed, it shows a notice and answers false.
 */
#include "shell/venda/BandeiraCartao.h"

#include "base/Dialogs.h"

namespace vantre {

namespace {
TPerguntaBandeiraCartao g_pergunta = nullptr;
}

void DefinePerguntaBandeiraCartao(TPerguntaBandeiraCartao pergunta) { g_pergunta = pergunta; }

bool PerguntaBandeiraCartao(bool comAutorizacao, BandeiraCartaoPOS& resposta) {
    if (g_pergunta) return g_pergunta(comAutorizacao, resposta);
    MessageBox("Bandeira não definida.", "Atenção", DialogIcon::Information);
    return false;
}

}  // namespace vantre
