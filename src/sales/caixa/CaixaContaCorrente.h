#pragma once
// The company's cash bank account mirrors the cash register: the opening float leaves it, the
// closing's counted cash and its difference enter it. The movements an opening or closing writes
// are linked to their shift, so that a reopening takes exactly the closing's movements back out.
// Company and user of the login record; the workstation's date and time.

#include <string>

namespace vantre {

// What a linked bank movement stands for.
inline constexpr const char* kEventoAbertura = "A";
inline constexpr const char* kEventoFechamento = "F";
inline constexpr const char* kEventoDiferenca = "D";
inline constexpr const char* kEventoEstorno = "X";

// One movement of `id_contacorrente` (MovimentaContaCorrente) linked to the shift and the event.
void MovimentaContaCorrenteCaixa(int id_contacorrente, double valor, const std::string& tipo_movimento,
                                 const std::string& observacao, int id_caixa, const char* evento);

// Takes the closing's movements of the shift that were not yet taken back out of their accounts
// with the opposite movement each ("Estorno " + the movement's note) and marks them. Run inside the
// reopening's transaction. The number of movements taken back.
int EstornaFechamentoContaCorrente(int id_caixa);

}  // namespace vantre
