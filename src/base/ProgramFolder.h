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

}  // namespace vantre
