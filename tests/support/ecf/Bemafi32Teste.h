#pragma once
// The stand-in of Bematech's maker library ("Bemafi32.so", built beside the Bematech driver's
// tests) copied into a folder of the test's own, where the driver loads it, and loaded by the test
// too (the same module): its controls (results, version, files left out) and the calls it
// recorded, one a line, in order. Header only: the test program links the dl library.

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CaminhosTeste.h"

namespace vantre::test {

class Bemafi32Teste {
public:
    // Copies the library into `pasta` (the driver's PathDLL) and loads it, its record empty.
    explicit Bemafi32Teste(const std::string& pasta) {
        const std::string arquivo = pasta + "/Bemafi32.so";
        std::filesystem::copy_file(NaPastaBuild("bematech_standin/bemafi32/Bemafi32.so"), arquivo,
                                   std::filesystem::copy_options::overwrite_existing);
        lib_ = dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib_) erro_ = dlerror();
        else Reinicia();
    }
    ~Bemafi32Teste() {
        if (lib_) dlclose(lib_);
    }
    Bemafi32Teste(const Bemafi32Teste&) = delete;
    Bemafi32Teste& operator=(const Bemafi32Teste&) = delete;

    bool Carregada() const { return lib_ != nullptr; }
    const std::string& Erro() const { return erro_; }
    // Empties the record and the results set, the version back to the minimum.
    void Reinicia() { reinterpret_cast<void (*)()>(dlsym(lib_, "StandInBema_Reinicia"))(); }
    // The results of the next calls of `funcao`, separated by ",".
    void Resultados(const char* funcao, const char* lista) {
        reinterpret_cast<void (*)(const char*, const char*)>(dlsym(lib_, "StandInBema_Resultados"))(funcao, lista);
    }
    void Versao(const char* v) { reinterpret_cast<void (*)(const char*)>(dlsym(lib_, "StandInBema_Versao"))(v); }
    void OmiteArquivos() { reinterpret_cast<void (*)(int)>(dlsym(lib_, "StandInBema_OmiteArquivos"))(1); }
    // Every call so far: "Funcao(arg|arg|...)".
    std::vector<std::string> Chamadas() const {
        auto f = reinterpret_cast<int (*)(char*, int)>(dlsym(lib_, "StandInBema_Chamadas"));
        std::string buf(size_t(f(nullptr, 0)), '\0');
        f(buf.data(), int(buf.size()));
        std::vector<std::string> r;
        size_t inicio = 0, fim;
        while ((fim = buf.find('\n', inicio)) != std::string::npos) {
            r.push_back(buf.substr(inicio, fim - inicio));
            inicio = fim + 1;
        }
        return r;
    }

private:
    void* lib_ = nullptr;
    std::string erro_;
};

}  // namespace vantre::test
