#pragma once
// What the invoice screens and the sale import add to the invoice's arithmetic over the stored
// rows: the context a line's calculation reads of its invoice and a child row's removal with the
// renumbering, for either kind of invoice.

#include <string>

namespace vantre {

struct TipoNota;

struct ContextoLinhaNota {
    int regime_empresa = 0;  // crt_codigo; 3 selects CST codes, any other CSOSN codes
    std::string cfop_nota;
    int finalidade_nota = 0;
    bool mesma_uf_cliente = false;
};
// The company's regime, the invoice's CFOP and purpose, and whether the company's state (of its
// city) equals the customer's; zero, empty and false when the invoice has no customer row.
ContextoLinhaNota LeContextoLinhaNota(int id_nota, int id_empresa);
// The same for either kind: an incoming invoice has its supplier where the outgoing one has its
// customer (no purpose, no state comparison).
ContextoLinhaNota LeContextoLinhaNota(const TipoNota& tipo, int id_nota, int id_empresa);

// Deletes one row of a child table of the invoice (of either kind) and renumbers the rest, in one
// transaction.
void ExcluiItemNota(const std::string& tabela, int id_nota, int id_empresa, int item);

}  // namespace vantre
