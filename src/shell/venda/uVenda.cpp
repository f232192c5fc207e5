/*
 * Translates sale kinds between enum, stored letter, display text and column-name word. The first
 * three share one table scanned in order, so a new kind needs a row there; the column word has its
 * own chain of comparisons.
 */
#include "shell/venda/uVenda.h"

#include "base/Text.h"

namespace vantre {

namespace {
struct TipoInfo {
    TTipoVenda tipo;
    const char* codigo;
    const char* texto;
};
constexpr TipoInfo kTipos[] = {
    {TTipoVenda::tvBalcao, "B", "Balcão"}, {TTipoVenda::tvPDV, "P", "PDV"},
    {TTipoVenda::tvMesa, "M", "Mesa"},     {TTipoVenda::tvComanda, "C", "Comanda"},
    {TTipoVenda::tvDelivery, "D", "Delivery"},
};
}  // namespace

std::string CodigoTipoVenda(TTipoVenda tipo) {
    for (const auto& t : kTipos)
        if (t.tipo == tipo) return t.codigo;
    return {};
}

bool TipoVendaDoCodigo(std::string_view codigo, TTipoVenda& tipo) {
    for (const auto& t : kTipos)
        if (codigo == t.codigo) {
            tipo = t.tipo;
            return true;
        }
    return false;
}

std::string TextoTipoVenda(std::string_view codigo) {
    for (const auto& t : kTipos)
        if (codigo == t.codigo) return t.texto;
    return "Outro";
}

// Unlike the table lookups, which match the exact letter, this ignores case: "m" gives "mesa" here
// but "Outro" in TextoTipoVenda.
std::string SufixoTipoVenda(std::string_view codigo) {
    const std::string t = UpperCase(codigo);
    if (t == "M") return "mesa";
    if (t == "C") return "comanda";
    if (t == "D") return "delivery";
    if (t == "B") return "balcao";
    return "pdv";
}

}  // namespace vantre
