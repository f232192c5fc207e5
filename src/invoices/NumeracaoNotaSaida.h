#pragma once
// The NF-e numbers of a company's outgoing invoices. The company row's counter (numero_nfe, the
// last number used; series serie_nfe) is read and moved under the lock of that row, inside the
// transaction that inserts the invoice, so two workstations never take the same number; the
// counter only moves forward, and a number already held by an invoice of the series is refused
// (the table's unique company, series and number keeps it so even against other writers).

#include "shell/db/Conexao.h"

namespace vantre {

struct NumeroNotaSaida {
    int numero = 0;
    int serie = 1;
};

// The number a new invoice would take now (the counter plus one, a null counter being 0) and the
// series, for showing before the invoice is stored; the number is only taken by TomarNumeroNotaSaida.
NumeroNotaSaida ProximoNumeroNotaSaida(int id_empresa, TConexao& conexao = ConexaoPadrao());

// Takes the number of a new invoice, in the caller's open transaction (EDatabaseError-like
// Exception when none is open), which must insert the invoice before it commits. `numero_pedido`
// 0 takes the next free number (above the counter and above every number of the series already
// stored); a positive one (typed in the editor) is taken as it is unless an invoice of the company
// and series already holds it: then Exception "O número <n> da série <s> já pertence a outra nota
// fiscal. Informe outro número." The counter becomes the greater of itself and the number.
// `serie` 0 is the company's series (serie_nfe); an invoice typed in another series is checked in
// its own series and leaves the counter, which counts the company's series only, where it is.
NumeroNotaSaida TomarNumeroNotaSaida(TConexao& conexao, int id_empresa, int numero_pedido = 0, int serie = 0);

}  // namespace vantre
