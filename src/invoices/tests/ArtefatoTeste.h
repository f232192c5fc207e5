#pragma once
// Where the invoices tests keep the screens they save: artifacts/invoices/ under the build folder.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vantre::test {

inline std::string Artefato(const std::string& nome) {
    const char* bin = std::getenv("VANTRE_BINARY_DIR");
    const std::filesystem::path pasta = std::filesystem::path(bin ? bin : ".") / "artifacts" / "invoices";
    std::filesystem::create_directories(pasta);
    return (pasta / nome).string();
}

}  // namespace vantre::test
