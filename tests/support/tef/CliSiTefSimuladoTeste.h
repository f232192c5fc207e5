#pragma once
// The tests' handle on the stand-in CliSiTef library: where its two builds lie, its script, its
// ledger and the record of the calls it received (all files in a folder of the test's own).

#include <cstdlib>
#include "support/CaminhosTeste.h"
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vantre::test {

class CliSiTefSimulado {
public:
    // The folders of the complete stand-in and of the one lacking "LeDigitoPinPad".
    static std::string PastaCompleta() { return std::string(VANTRE_CLISITEF_SIMULADO_DIR) + "/completa"; }
    static std::string PastaSemLeDigito() { return std::string(VANTRE_CLISITEF_SIMULADO_DIR) + "/sem_ledigito"; }

    // Points the stand-in at `pasta` (script, ledger and record live there). `registrar` false
    // keeps the record of calls off (the benchmark).
    explicit CliSiTefSimulado(const std::string& pasta, bool registrar = true)
        : FRoteiro(pasta + "/roteiro.txt"), FLivro(pasta + "/livro.txt"), FRegistro(pasta + "/registro.txt") {
        Roteiro("");
        ::setenv("VANTRE_CLISITEF_ROTEIRO", FRoteiro.c_str(), 1);
        ::setenv("VANTRE_CLISITEF_LIVRO", FLivro.c_str(), 1);
        if (registrar)
            ::setenv("VANTRE_CLISITEF_REGISTRO", FRegistro.c_str(), 1);
        else
            ::unsetenv("VANTRE_CLISITEF_REGISTRO");
    }
    ~CliSiTefSimulado() {
        ::unsetenv("VANTRE_CLISITEF_ROTEIRO");
        ::unsetenv("VANTRE_CLISITEF_LIVRO");
        ::unsetenv("VANTRE_CLISITEF_REGISTRO");
    }

    // Writes the script; the stand-in reads it at its next configuration or transaction start
    // (a script is read once per file name: write it before the first call).
    void Roteiro(const std::string& texto) const {
        std::ofstream f(FRoteiro, std::ios::binary | std::ios::trunc);
        f << texto;
    }
    std::vector<std::string> Livro() const { return Linhas(FLivro); }
    std::vector<std::string> Registro() const { return Linhas(FRegistro); }
    // The record lines that begin with `prefixo`.
    std::vector<std::string> Chamadas(const std::string& prefixo) const {
        std::vector<std::string> r;
        for (const std::string& l : Registro())
            if (l.rfind(prefixo, 0) == 0) r.push_back(l.substr(prefixo.size()));
        return r;
    }

private:
    static std::vector<std::string> Linhas(const std::string& nome) {
        std::vector<std::string> r;
        std::ifstream f(nome, std::ios::binary);
        std::string l;
        while (std::getline(f, l)) r.push_back(l);
        return r;
    }
    std::string FRoteiro, FLivro, FRegistro;
};

}  // namespace vantre::test
