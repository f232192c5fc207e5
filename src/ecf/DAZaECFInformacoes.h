#pragma once
// The named values of a printer's replies ("Nome=Valor"), for drivers whose replies carry named
// fields. Names are found whatever their letter case; the order of first definition is kept.

#include <string>
#include <utility>
#include <vector>

namespace vantre {

class TDAZaInformacoes {
public:
    void Define(const std::string& nome, const std::string& valor);  // adds, or replaces the value
    std::string Valor(const std::string& nome) const;                // empty when absent
    bool Existe(const std::string& nome) const;
    // The value as an amount: its "," and "." removed, divided by 100 (0 when not a number).
    double ValorNumerico(const std::string& nome) const;
    void Clear() { itens_.clear(); }
    int Count() const { return int(itens_.size()); }
    // One "Nome=Valor" per line (CR LF); reading replaces what the list held (EInOutError when
    // the file cannot be read or written).
    void SalvaArquivo(const std::string& arquivo) const;
    void CarregaArquivo(const std::string& arquivo);

private:
    const std::pair<std::string, std::string>* Acha(const std::string& nome) const;
    std::vector<std::pair<std::string, std::string>> itens_;
};

}  // namespace vantre
