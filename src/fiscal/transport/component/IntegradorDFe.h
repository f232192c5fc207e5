#pragma once
// What the web services use of the MF-e integrator (the SAT subsystem's folder exchange), when a
// component routes its NFC-e calls through one instead of HTTPS: a command is cleared, named,
// given its parameters and sent; its answer is split into fields. The SAT subsystem's integrator
// implements Enviar; tests use a scripted stand-in. The component links it without owning it.

#include <string>
#include <utility>
#include <vector>

#include "base/Vinculo.h"

namespace vantre {

// The parameters of the next command: name=value in the order set; setting a name again replaces
// its value in place.
class TParametrosIntegrador {
public:
    void Clear() { itens_.clear(); }
    void SetValor(const std::string& nome, const std::string& valor);
    std::string Valor(const std::string& nome) const;  // "" when absent
    void InserirPrimeiro(const std::string& nome, const std::string& valor);
    const std::vector<std::pair<std::string, std::string>>& Itens() const { return itens_; }

private:
    std::vector<std::pair<std::string, std::string>> itens_;
};

class IntegradorDFe : public TDAZaVinculavel {
public:
    ~IntegradorDFe() override = default;

    // Session number 0; NomeMetodo, NomeComponente and Parametros emptied.
    virtual void Clear();
    std::string NomeComponente;
    // "H" + NomeMetodo in the homologation environment.
    void SetNomeMetodo(const std::string& NomeMetodo, bool Homologacao);
    const std::string& NomeMetodo() const { return nomeMetodo_; }
    TParametrosIntegrador Parametros;
    // Sends the command and returns the integrator's answer; Respostas holds its fields (split at
    // "|"). Raises the integrator's own exception when there is no method, no answer or a failure.
    virtual std::string Enviar(bool AdicionarNumeroSessao) = 0;
    std::vector<std::string> Respostas;

protected:
    std::string nomeMetodo_;
    int numeroSessao_ = 0;
};

}  // namespace vantre
