#pragma once
// The program folder: the folder of the executable. Every file of the program lies under it
// (CONF/, LogErroSql/, SqlLog/, Schemas/ ...). Tests point it at a temporary folder.

#include <string>

namespace vantre {

class ProgramFolder {
public:
    static std::string Path();                  // without a trailing '/'
    static std::string File(const std::string& relative);  // Path() + "/" + relative
    static void Set(const std::string& path);   // tests and tools
    static void Reset();                        // back to the executable's folder
};

// The folder of an outside program given by its Windows drive path ("C:\Integrador\Input\")
// becomes the same path under the program folder ("<program folder>/Integrador/Input/"), with "/"
// for "\"; any other path is returned as it stands.
std::string CaminhoSobPastaDoPrograma(const std::string& caminho);

}  // namespace vantre
