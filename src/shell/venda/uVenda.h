#pragma once
// The sale's vocabulary shared by every sale screen: its kind (venda.ven_024) and the status codes
// of the column sit_001 (sales, lines and register rows).

#include <string>
#include <string_view>

namespace vantre {

enum class TTipoVenda { tvBalcao, tvPDV, tvMesa, tvComanda, tvDelivery };

// The one-letter code stored in ven_024: "B", "P", "M", "C", "D".
std::string CodigoTipoVenda(TTipoVenda tipo);
// The kind of a stored code; false for any other code.
bool TipoVendaDoCodigo(std::string_view codigo, TTipoVenda& tipo);
// The list text of a stored code: "Balcão", "PDV", "Mesa", "Comanda", "Delivery", else "Outro".
std::string TextoTipoVenda(std::string_view codigo);
// The word that names a sale kind in column and setting names: "mesa" ("M"), "comanda" ("C"),
// "delivery" ("D"), "balcao" ("B"), "pdv" (any other letter); the code is compared upper-cased.
std::string SufixoTipoVenda(std::string_view codigo);

enum TSituacaoVenda : int {
    svEmDigitacao = 0,
    svFechada = 1,
    svCancelada = 2,
    svExcluida = 3,
    svAtiva = 4,
    svBloqueada = 5,
    svEmTransito = 6,
    svEmProcesso = 8,
    svAguardandoLiberacao = 15,  // never stored: a closed table not yet released
    svAgendada = 19,
    svEmEspera = 21,
};

}  // namespace vantre
