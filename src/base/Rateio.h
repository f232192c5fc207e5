#pragma once
// Sharing an amount of money over the lines of a document (a sale's discount or surcharge, an
// invoice's freight and insurance): each line's share rounded to the cent on its own, then what
// the rounding left over, or took too much, moved cent by cent so that the shares add up to the
// amount exactly. The leftover goes to the line with the largest weight that can take it (the
// first of equal ones), never making a share negative nor, where a ceiling is given, larger than
// its line.

#include <vector>

namespace vantre {

// `partes` made to add up to `total` (both to the cent): the difference goes cent by cent to the
// line of largest `pesos[i]` that can take it, then to the next one: adding only while the share
// stays within `tetos[i]` (no ceiling when `tetos` is empty), taking away only while it stays at 0
// or more. When no line can take it within its ceiling, the line of largest weight takes the
// rest. `pesos` and `tetos` (when given) have one element per share.
void AcertaRateio(std::vector<double>& partes, double total, const std::vector<double>& pesos,
                  const std::vector<double>& tetos = {});

// `valor` (0 or more) shared in proportion to `bases` (each 0 or more): base / sum x valor rounded
// half-even to the cent, adjusted by AcertaRateio with the bases as weights and, when `limitado`,
// as ceilings (a discount never larger than its line). All zeros when the bases add up to 0.
std::vector<double> RateiaProporcional(double valor, const std::vector<double>& bases, bool limitado);

}  // namespace vantre
