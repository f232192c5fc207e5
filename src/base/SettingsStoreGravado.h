#pragma once
// A settings file with every value as the file holds it (the secret keys' TEXTO still protected),
// for an editor that unprotects each secret itself and keeps one it cannot read; a save
// (SalvaArquivoDados) leaves a value that is already protected as it is.

#include <string>

#include "base/DataSet.h"

namespace vantre {

// False when the file is missing; EDatabaseError when it cannot be read (also a file set aside).
bool CarregaArquivoDadosGravado(const std::string& arquivo, TMemDataSet& ds);

}  // namespace vantre
