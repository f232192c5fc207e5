#pragma once
// The lines of the point-of-sale program's four fiscal reports, printed as management reports:
// payment means by day, issued DAVs, the program's identification and its configuration
// parameters. Lines carry the formatting tags of the management reports ("<ce>", "<n>",
// "</linha_simples>" ...); the component prints them (TDAZaECF::PafMF_Rel...).
// `Indice` is the management report the lines go to: below 1 (the printer's general report)
// the report opens with its own title block.

#include <string>
#include <vector>

#include "ecf/DAZaECFRegistros.h"
#include "ecf/componente/DAZaECFPafDados.h"

namespace vantre {

// Sorts `Formas` (TDAZaECFFormasPagamento::Ordenar) and lists its totals per day, description
// and document type, then per description over all days (the title centred in `Colunas`).
std::vector<std::string> LinhasRelMeiosPagamento(TDAZaECFFormasPagamento& Formas, const std::string& Titulo,
                                                 int Indice, int Colunas);
// Sorts `DAVs` (TDAZaECFDAVs::Ordenar) and lists them in `Colunas` columns.
std::vector<std::string> LinhasRelDAVEmitidos(TDAZaECFDAVs& DAVs, const std::string& Titulo, int Indice,
                                              int Colunas);
std::vector<std::string> LinhasRelIdentificacaoPafECF(const TDAZaECFIdentificacaoPAF& Identificacao, int Indice);
// The profile line alone.
std::vector<std::string> LinhasRelParametrosConfiguracao(const std::string& PerfilRequisitos);
// `VersaoER` from 201 (requirements 02.01) on: the profile line with the state; below: every
// parameter, the requirement lines exactly `Colunas` wide.
std::vector<std::string> LinhasRelParametrosConfiguracao(const TDAZaECFInfoPaf& Info, int VersaoER, int Colunas);
// The digits of a requirements version as a number ("02.01" is 201); EDAZaECFErro when it has
// none.
int VersaoERNumerica(const std::string& VersaoER);

}  // namespace vantre
