/*
 * Keeps one vendor library loaded at a time and looks functions up in it.
 */
#include "tef/DAZaTEFDBiblioteca.h"

#include "tef/DAZaTEFDClass.h"

#include <dlfcn.h>

namespace vantre {

void* TDAZaTEFDBiblioteca::Procurar(const std::string& arquivo, const char* nome) {
    // Asking for another file closes the current one; function pointers taken from it must no
    // longer be called.
    if (FHandle && FArquivo != arquivo) Liberar();
    if (!FHandle) {
        FHandle = ::dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
        // Set even when dlopen fails; the null handle makes the next call try again.
        FArquivo = arquivo;
    }
    return FHandle ? ::dlsym(FHandle, nome) : nullptr;
}

void* TDAZaTEFDBiblioteca::Funcao(const std::string& arquivo, const char* nome, const std::string& rotulo) {
    void* f = Procurar(arquivo, nome);
    if (!f) throw EDAZaTEFDErro("Erro ao carregar a função:" + std::string(nome) + " de: " + (rotulo.empty() ? arquivo : rotulo));
    return f;
}

void TDAZaTEFDBiblioteca::Liberar() {
    if (FHandle) ::dlclose(FHandle);
    FHandle = nullptr;
    FArquivo.clear();
}

}  // namespace vantre
