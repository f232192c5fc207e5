#pragma once
// The JSON of the CF-e requests and of their executor's replies, for the .cpp files of this folder
// only (it brings nlohmann-json with it). Keys keep the order they were put in; a reader takes the
// first pair of a name; money goes as a JSON number with "." whatever the workstation's locale.

#include <string>

#include <nlohmann/json.hpp>

namespace vantre::jsonsat {

using Json = nlohmann::ordered_json;

// The object of a message text; EConvertError when it is no JSON object. Of two pairs with one
// name the first counts.
Json Ler(const std::string& texto);
std::string Escrever(const Json& j);

// A money amount (four decimals) as a JSON number in its shortest form: 12.5, 3, 0.0125.
Json Moeda(double valor);

// The text of a value: a string as it stands, a number or a boolean as written, a missing key or
// a null empty.
std::string Texto(const Json& obj, const char* chave);
// An integer value; 0 for a text that is not one, a missing key or a null.
int Inteiro(const Json& obj, const char* chave);
// A money or quantity value read as a JSON number ("." decimal point), kept at four decimals; 0
// for an empty or unreadable value.
double Valor(const Json& obj, const char* chave);

}  // namespace vantre::jsonsat
