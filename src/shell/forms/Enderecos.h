#pragma once
// The postal codes and cities the registers fill their addresses from (both shared by every
// company): the lookups of a typed code and the search dialogs of the address fields.

#include <string>

#include "base/Variant.h"

class QWidget;

namespace vantre {

struct TEnderecoCEP {
    int id_cidade = 0;  // 0: the postal code names no city
    std::string logradouro, bairro, cidade, uf;
};

// The postal code whose digits are those of `cep` however either was typed ("01001-000",
// "01001000"); false when there is none (or `cep` has no digits).
bool LocalizaCEP(const std::string& cep, TEnderecoCEP& endereco);
// The city's name and its state's abbreviation; false when there is no such city, after the
// warning "Cidade não encontrada(o)!" when asked.
bool LocalizaCidade(int id_cidade, std::string& nome, std::string& uf, bool mostra_mensagem);

class TRegistroCadastro;
// The city rule of a register's address: a city code not found is warned about and cleared; a
// found one writes the city's name and its state into their fields.
void RegraCidade(TRegistroCadastro& registro, const std::string& campo_codigo, const std::string& campo_nome,
                 const std::string& campo_uf);

// The search dialogs: the postal code (as written) and the city code of the chosen row.
bool PesquisaCEP(QWidget* owner, Variant& cep);
bool PesquisaCidade(QWidget* owner, Variant& id_cidade);

}  // namespace vantre
