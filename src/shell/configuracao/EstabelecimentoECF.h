#pragma once
// The business the fiscal printer's files are made for, from the company register: what the
// makers' libraries put in the SINTEGRA and SPED files (legal name, CNPJ, state and municipal
// registrations, address, phone, the person in charge). The fiscal menu and the settings page set
// it on their printer with the workstation's keys (PreparaECFEstacao).

#include <string>

#include "ecf/DAZaECFComponente.h"

namespace vantre {

class TDAZaECF;
struct ChavesECF;

// The company `id_empresa` as the files name it; the contact is the user `contato` (the one who
// makes the file). Numbers keep their digits only (CNPJ, CEP, phone, IBGE code). Empty when the
// company does not exist.
TDAZaECFEstabelecimento EstabelecimentoECF(int id_empresa, const std::string& contato);

// The workstation's printer for its fiscal menu and the settings page: the keys (AplicaChavesECF)
// and the login company's data, read when a maker's file asks for them (OnEstabelecimento).
void PreparaECFEstacao(TDAZaECF& ecf, const ChavesECF& chaves);

}  // namespace vantre
