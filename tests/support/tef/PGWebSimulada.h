#pragma once
// The tests' handle on the stand-in PayGo Web library: where each of its builds lies, and its
// files in the library's working folder (the script it answers from, the calls it received and
// its ledger of approvals, confirmations, undos and voids).

#include <string>
#include <vector>

namespace vantre::test {

enum class VariantePGWeb { Completa, SoObrigatorias, SemExecTransac };

// The folder (with a trailing "/") that holds "PGWebLib.so" of that build.
std::string PastaPGWebLibSimulada(VariantePGWeb v = VariantePGWeb::Completa);

class PGWebSimulada {
public:
    explicit PGWebSimulada(std::string pastaDeTrabalho);
    const std::string& Pasta() const { return FPasta; }

    void Roteiro(const std::string& texto) const;  // replaces the script (creates the folder)
    std::vector<std::string> Chamadas() const;
    std::vector<std::string> Razao() const;
    // The values the library received for an id, in the order of the calls ("AddParam id=value").
    std::vector<std::string> Recebidos(int id) const;
    // The calls that start with `prefixo`.
    std::vector<std::string> ChamadasDe(const std::string& prefixo) const;
    int ContarNaRazao(const std::string& prefixo) const;
    void LimparChamadas() const;

private:
    std::string FPasta;
};

}  // namespace vantre::test
