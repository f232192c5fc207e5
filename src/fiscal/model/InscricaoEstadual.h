#pragma once
// State registration (inscrição estadual) check per federative unit, by each state's published
// check-digit rule (docs/ie-states.md lists the rules and their sources).

#include <string>
#include <string_view>

namespace vantre {

// The empty text when `ie` is a valid registration of state `uf`, else the reason in Portuguese.
// "ISENTO" (any case) is accepted for every state; dots, hyphens, slashes and blanks are ignored;
// an SP rural producer keeps its leading "P".
std::string ErroInscricaoEstadual(std::string_view ie, std::string_view uf);

bool ValidarIE(std::string_view ie, std::string_view uf);

// The printed mask of a registration of state `uf` with `digitos` digits ("9" a digit, as
// AplicaMascara takes it); empty when the state writes no registration of that length.
std::string MascaraInscricaoEstadual(std::string_view uf, size_t digitos);

}  // namespace vantre
