/*
 * Turns a vehicle's fuel code into its descriptive label, and fills a TNFe from XML text through a
 * TNFeR reader bound to it.
 */
#include "fiscal/model/pcnNFe.h"

#include <charconv>

#include "base/Text.h"
#include "fiscal/model/pcnNFeR.h"

namespace vantre {

std::string TveicProd::CombDescricao() const {
    // Position is the code minus one, so entries must stay in code order: "02" parses to 2 and
    // picks index 1.
    static constexpr const char* kDescricoes[] = {
        "01 - ALCOOL",
        "02 - GASOLINA",
        "03 - DIESEL",
        "04 - GASOGENIO",
        "05 - GAS METANO",
        "06 - ELETRICO/FONTE INTERNA",
        "07 - ELETRICO/FONTE EXTERNA",
        "08 - GASOL/GAS NATURAL COMBUSTIVEL",
        "09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
        "10 - DIESEL/GAS NATURAL COMBUSTIVEL",
        "11 - VIDE/CAMPO/OBSERVACAO",
        "12 - ALCOOL/GAS NATURAL VEICULAR",
        "13 - GASOLINA/GAS NATURAL VEICULAR",
        "14 - DIESEL/GAS NATURAL VEICULAR",
        "15 - GAS NATURAL VEICULAR",
        "16 - ALCOOL/GASOLINA",
        "17 - GASOLINA/ALCOOL/GAS NATURAL",
        "18 - GASOLINA/ELETRICO",
    };
    const std::string codigo = Trim(tpComb);
    int n = 0;
    const auto [fim, erro] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), n);
    // from_chars stops at the first non-digit, so "16X" would leave 16 in n; requiring the whole
    // text consumed sends it to the raw tpComb instead.
    if (erro != std::errc() || fim != codigo.data() + codigo.size()) n = 0;
    if (n >= 1 && n <= 18) return kDescricoes[n - 1];
    return tpComb;
}

void TNFe::SetXMLString(const std::string& AValue) {
    TNFeR leitor(*this);
    leitor.Leitor.CarregarXML(DecodeText(AValue));
    leitor.LerXml();
    // Keeps the text as received, before DecodeText; not reached when CarregarXML refuses the
    // document with ELeitorErro.
    XMLOriginal = AValue;
}

}  // namespace vantre
