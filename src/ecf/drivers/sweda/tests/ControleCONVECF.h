#pragma once
// The controls of the stand-in of Sweda's CONVECF library, taken from the same loaded library the
// drivers use (the test program's VANTRE_SWEDA_STANDIN_DIR): results to answer, files to omit,
// the calls recorded in order.
#include <dlfcn.h>

#include <string>
#include <vector>

namespace vantre::test {

class ControleCONVECF {
public:
    ControleCONVECF() : h_(dlopen(Caminho().c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!h_) return;
        Reinicia = reinterpret_cast<void (*)()>(dlsym(h_, "StandIn_Reinicia"));
        DefineResultado = reinterpret_cast<void (*)(const char*, int)>(dlsym(h_, "StandIn_DefineResultado"));
        DefineSerie = reinterpret_cast<void (*)(const char*, const char*)>(dlsym(h_, "StandIn_DefineSerie"));
        OmiteArquivos = reinterpret_cast<void (*)(int)>(dlsym(h_, "StandIn_OmiteArquivos"));
        Chamadas_ = reinterpret_cast<const char* (*)()>(dlsym(h_, "StandIn_Chamadas"));
        Reinicia();
    }
    ~ControleCONVECF() {
        if (h_) dlclose(h_);
    }
    static std::string Pasta() { return VANTRE_SWEDA_STANDIN_DIR; }
    static std::string Caminho() { return Pasta() + "/CONVECF.so"; }
    bool Carregada() const { return h_ != nullptr; }
    std::vector<std::string> Chamadas() const {
        std::vector<std::string> r;
        std::string t = Chamadas_();
        for (size_t i = 0, f; i < t.size(); i = f + 1) {
            f = t.find('\n', i);
            r.push_back(t.substr(i, f - i));
        }
        return r;
    }

    void (*Reinicia)() = nullptr;
    void (*DefineResultado)(const char*, int) = nullptr;
    void (*DefineSerie)(const char*, const char*) = nullptr;
    void (*OmiteArquivos)(int) = nullptr;

private:
    void* h_;
    const char* (*Chamadas_)() = nullptr;
};

}  // namespace vantre::test
