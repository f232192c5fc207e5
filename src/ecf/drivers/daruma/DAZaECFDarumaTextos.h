#pragma once
// The text of an error code of a Daruma printer's reply: empty for 0, "Erro retornado pelo ECF: "
// and the code in two digits for a code without a text of its own.

#include <string>

namespace vantre {

std::string DescricaoErroRespostaDaruma(int Codigo);

}  // namespace vantre
