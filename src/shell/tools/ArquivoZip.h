#pragma once
// A zip archive written in the process (libzip): the files given, each under its name, deflated.

#include <string>
#include <vector>

namespace vantre {

struct ArquivoZip {
    std::string caminho;  // the file read
    std::string nome;     // its name inside the archive
};

// Writes `arquivo` anew with the files in the order given, deflated at `nivel` (1..9). The archive
// is written beside under a temporary name and put in place only when whole, so a failure leaves
// the older archive (or none) and raises EInOutError with the reason.
void GravaArquivoZip(const std::string& arquivo, const std::vector<ArquivoZip>& arquivos, int nivel);

// The regular files of `pasta` (not its sub-folders) whose extension is `extensao` (".xml",
// letter case ignored), in name order, each under its own name.
std::vector<ArquivoZip> ArquivosDaPasta(const std::string& pasta, const std::string& extensao);

}  // namespace vantre
