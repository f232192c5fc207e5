#include "tef/DAZaTEFDBiblioteca.h"

#include "tef/DAZaTEFDClass.h"

#include <dlfcn.h>

namespace vantre {

void* TDAZaTEFDBiblioteca::Funcao(const std::string& arquivo, const char* nome, const std::string& rotulo) {
    if (FHandle && FArquivo != arquivo) Liberar();
    if (!FHandle) {
        FHandle = ::dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
        FArquivo = arquivo;
    }
    void* f = FHandle ? ::dlsym(FHandle, nome) : nullptr;
    if (!f) throw EDAZaTEFDErro("Erro ao carregar a função:" + std::string(nome) + " de: " + (rotulo.empty() ? arquivo : rotulo));
    return f;
}

void TDAZaTEFDBiblioteca::Liberar() {
    if (FHandle) ::dlclose(FHandle);
    FHandle = nullptr;
    FArquivo.clear();
}

}  // namespace vantre
