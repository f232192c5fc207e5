#pragma once
// The folders of outside programs (the MF-e integrator's, the TEF managers') given by their Windows
// drive paths.

#include <string>

namespace vantre {

// "C:\Integrador\Input\" becomes the same path under the program folder
// ("<program folder>/Integrador/Input/"), with "/" for "\"; any other path is returned as it stands.
std::string CaminhoSobPastaDoPrograma(const std::string& caminho);

}  // namespace vantre
