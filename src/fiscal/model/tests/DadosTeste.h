#pragma once
// The bytes of a fixture of this folder's tests/data, as they are on disk.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vantre::test {

inline std::string DadosTeste(const std::string& nome) {
    std::ifstream in(std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/src/fiscal/model/tests/data/" + nome,
                     std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace vantre::test
