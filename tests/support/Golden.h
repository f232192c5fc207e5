#pragma once
// Golden files of a test folder: the expected bytes of a text or a print job, kept beside the test.
// With VANTRE_GRAVA_GOLDEN set in the environment the actual bytes are written in their place
// (review them with git diff before committing).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vantre::test {

// The golden file `nome` of the folder `pasta` ("<test folder>/golden"); empty when it is missing.
inline std::string Golden(const std::filesystem::path& pasta, const std::string& nome, const std::string& atual) {
    const auto path = pasta / nome;
    if (std::getenv("VANTRE_GRAVA_GOLDEN")) std::ofstream(path, std::ios::binary) << atual;
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace vantre::test
