#include "fiscal/model/GTIN.h"

#include <string>

#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

namespace {

struct Faixa {
    int De, Ate;
};

// Three-digit GS1 prefixes assigned to member organisations and the ISBN/ISSN ranges (of the
// GTIN-13 form). Restricted-circulation (020-029, 040-049, 200-299), coupon (050-059, 981-999)
// and unassigned prefixes are left out.
constexpr Faixa kPrefixos[] = {
    {0, 19},    {30, 39},   {60, 139},  {300, 379}, {380, 380}, {383, 383}, {385, 385}, {387, 387},
    {389, 389}, {400, 440}, {450, 459}, {460, 469}, {470, 471}, {474, 489}, {490, 499}, {500, 509},
    {520, 521}, {528, 531}, {535, 535}, {539, 539}, {540, 549}, {560, 560}, {569, 569}, {570, 579},
    {590, 590}, {594, 594}, {599, 601}, {603, 604}, {608, 609}, {611, 611}, {613, 613}, {615, 631},
    {640, 649}, {680, 681}, {690, 699}, {700, 709}, {729, 729}, {730, 746}, {750, 750}, {754, 755},
    {759, 759}, {760, 771}, {773, 773}, {775, 775}, {777, 780}, {784, 784}, {786, 786}, {789, 790},
    {800, 839}, {840, 849}, {850, 850}, {858, 860}, {865, 865}, {867, 870}, {871, 880}, {883, 885},
    {888, 888}, {890, 890}, {893, 893}, {896, 896}, {899, 919}, {930, 939}, {940, 949}, {950, 951},
    {955, 955}, {958, 958}, {960, 969}, {977, 979}};

}  // namespace

bool ValidarGTIN(std::string_view gtin) {
    const std::string d(gtin);
    if (!TextoSoDigitos(d) || (d.size() != 8 && d.size() != 12 && d.size() != 13 && d.size() != 14)) return false;
    int soma = 0;
    int peso = 3;  // from the digit left of the check digit: 3, 1, 3, 1 ...
    for (size_t i = d.size() - 1; i-- > 0;) {
        soma += (d[i] - '0') * peso;
        peso = 4 - peso;
    }
    return (10 - soma % 10) % 10 == d.back() - '0';
}

bool ValidarPrefixoGTIN(std::string_view gtin) {
    std::string d(gtin);
    if (!TextoSoDigitos(d)) return false;
    if (d.size() == 14) d.erase(0, 1);       // the packaging indicator
    else if (d.size() == 12) d = "0" + d;    // UPC-A in the GTIN-13 form
    else if (d.size() != 13 && d.size() != 8) return false;
    const int prefixo = std::stoi(d.substr(0, 3));
    for (const Faixa& f : kPrefixos)
        if (prefixo >= f.De && prefixo <= f.Ate) return true;
    return false;
}

}  // namespace vantre
