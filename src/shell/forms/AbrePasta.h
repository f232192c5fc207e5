#pragma once
// Opening a folder of the program (the pictures of categories and products) in the desktop's file
// manager. Tests put a hook of their own in its place.

#include <functional>
#include <string>

namespace vantre {

// Opens `pasta` in the file manager (creating it when missing); false when the desktop refused.
bool AbrePastaArquivos(const std::string& pasta);
// Replaces the file manager (an empty function restores it).
void DefineAbrePasta(std::function<bool(const std::string&)> abre);

}  // namespace vantre
