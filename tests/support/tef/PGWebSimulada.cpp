/*
 * Reads and resets the text files through which the tests talk to the simulated library. Each
 * query reads its file again from the folder, so it reflects what the library has written so far
 * and the object keeps no state but the path. A test sets the script, runs the code under test,
 * then filters the recorded lines by prefix.
 */
#include "support/tef/PGWebSimulada.h"
#include "support/CaminhosTeste.h"

#include <filesystem>
#include <fstream>

namespace vantre::test {

namespace {

// A file that doesn't exist yet gives an empty list, so asking before the first call is no error.
std::vector<std::string> LerLinhas(const std::string& arquivo) {
    std::vector<std::string> r;
    std::ifstream f(arquivo);
    std::string l;
    while (std::getline(f, l)) r.push_back(l);
    return r;
}

}  // namespace

std::string PastaPGWebLibSimulada(VariantePGWeb v) {
    const char* nome = v == VariantePGWeb::Completa ? "completa" : v == VariantePGWeb::SoObrigatorias ? "obrigatorias"
                                                                                                      : "sem_exectransac";
    return std::string(VANTRE_PGWEB_DIR) + "/" + nome + "/";
}

PGWebSimulada::PGWebSimulada(std::string pastaDeTrabalho) : FPasta(std::move(pastaDeTrabalho)) {}

void PGWebSimulada::Roteiro(const std::string& texto) const {
    std::filesystem::create_directories(FPasta);
    std::ofstream(FPasta + "/roteiro.txt", std::ios::trunc) << texto;
}

std::vector<std::string> PGWebSimulada::Chamadas() const { return LerLinhas(FPasta + "/chamadas.txt"); }
std::vector<std::string> PGWebSimulada::Razao() const { return LerLinhas(FPasta + "/razao.txt"); }

std::vector<std::string> PGWebSimulada::Recebidos(int id) const {
    std::vector<std::string> r;
    // The "=" closes the id: with id 3, "AddParam 3=50" gives "50" while "AddParam 37=50" doesn't
    // match.
    const std::string prefixo = "AddParam " + std::to_string(id) + "=";
    for (const std::string& l : Chamadas())
        if (l.rfind(prefixo, 0) == 0) r.push_back(l.substr(prefixo.size()));
    return r;
}

std::vector<std::string> PGWebSimulada::ChamadasDe(const std::string& prefixo) const {
    std::vector<std::string> r;
    for (const std::string& l : Chamadas())
        if (l.rfind(prefixo, 0) == 0) r.push_back(l);
    return r;
}

int PGWebSimulada::ContarNaRazao(const std::string& prefixo) const {
    int n = 0;
    for (const std::string& l : Razao())
        if (l.rfind(prefixo, 0) == 0) ++n;
    return n;
}

// Removing an absent file does nothing, and razao.txt stays, so ledger counts go on across a
// clearing.
void PGWebSimulada::LimparChamadas() const { std::filesystem::remove(FPasta + "/chamadas.txt"); }

}  // namespace vantre::test
