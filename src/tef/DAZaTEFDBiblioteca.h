#pragma once
// A card-payment vendor library loaded at run time (dlopen): its functions looked up by name,
// one by one, and the library released once when the manager lets it go. A function that is not
// there raises "Erro ao carregar a função:" + name + " de: " + the library's file.

#include <string>

namespace vantre {

class TDAZaTEFDBiblioteca {
public:
    TDAZaTEFDBiblioteca() = default;
    ~TDAZaTEFDBiblioteca() = default;  // a vendor library stays in the process unless released
    TDAZaTEFDBiblioteca(const TDAZaTEFDBiblioteca&) = delete;
    TDAZaTEFDBiblioteca& operator=(const TDAZaTEFDBiblioteca&) = delete;

    // Loads `arquivo` when needed (a name without "/" goes through the system's library search)
    // and looks `nome` up. The error names the library as `rotulo` (empty: `arquivo`).
    void* Funcao(const std::string& arquivo, const char* nome, const std::string& rotulo = "");
    // The same lookup for a function the library may lack: nullptr when it is not there.
    void* Procurar(const std::string& arquivo, const char* nome);
    bool Carregada() const { return FHandle != nullptr; }
    const std::string& Arquivo() const { return FArquivo; }
    void Liberar();

private:
    void* FHandle = nullptr;
    std::string FArquivo;
};

}  // namespace vantre
