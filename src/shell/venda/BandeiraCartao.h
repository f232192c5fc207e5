#pragma once
// The card brand (and, when asked, the authorisation number) of a payment taken on a card machine
// that is not linked to TEF (a payment form with `b_pos`): the closing screens ask it through this
// question, which the program installs (the "Modo Cartão" dialog of the fiscal emission).

#include <string>

namespace vantre {

struct BandeiraCartaoPOS {
    std::string codbandeira;   // two digits, "01" to "27" or "99"
    std::string descbandeira;  // as chosen or typed
    std::string autorizacao;   // only when it was asked for
};

using TPerguntaBandeiraCartao = bool (*)(bool comAutorizacao, BandeiraCartaoPOS& resposta);
void DefinePerguntaBandeiraCartao(TPerguntaBandeiraCartao pergunta);

// Asks the operator. False when no brand was given: the window closed without an answer ("Bandeira
// não definida." shown) or the operator cancelled; the payment line is then not taken. With no
// question installed: false after "Bandeira não definida.".
bool PerguntaBandeiraCartao(bool comAutorizacao, BandeiraCartaoPOS& resposta);

}  // namespace vantre
