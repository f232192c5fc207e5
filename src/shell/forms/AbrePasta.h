#pragma once
// Opening a folder of the program (the pictures of categories and products) in the desktop's file
// manager, and a file the program wrote (an exported spreadsheet) with the desktop's default
// program for its kind. Tests put a hook of their own in their place.

#include <functional>
#include <string>

namespace vantre {

// Opens `pasta` in the file manager (creating it when missing); false when the desktop refused.
bool AbrePastaArquivos(const std::string& pasta);
// Opens `arquivo` with the desktop's default program; false when the desktop refused.
bool AbreArquivoPadrao(const std::string& arquivo);
// Replaces the desktop for both (an empty function restores it): it gets the folder or the file.
void DefineAbrePasta(std::function<bool(const std::string&)> abre);

}  // namespace vantre
