#pragma once
// The folders of outside programs (the MF-e integrator's, the TEF managers') given by their Windows
// drive paths, and the files the program names without a folder (its logs).

#include <string>

namespace vantre {

// "C:\Integrador\Input\" becomes the same path under the program folder
// ("<program folder>/Integrador/Input/"), with "/" for "\"; so does a relative path ("TEF_DIAL.log"
// is "<program folder>/TEF_DIAL.log"), never the process's working folder. An absolute path, and
// an empty one, are returned as they stand.
std::string CaminhoSobPastaDoPrograma(const std::string& caminho);

}  // namespace vantre
