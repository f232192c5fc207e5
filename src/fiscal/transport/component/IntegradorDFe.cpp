/*
 * Keeps the command being prepared for the integrator: a method name and an ordered list of named
 * parameters, found by linear search on the exact name.
 */
#include "fiscal/transport/component/IntegradorDFe.h"

namespace vantre {

void TParametrosIntegrador::SetValor(const std::string& nome, const std::string& valor) {
    for (auto& [n, v] : itens_)
        if (n == nome) {
            v = valor;
            return;
        }
    itens_.emplace_back(nome, valor);
}

std::string TParametrosIntegrador::Valor(const std::string& nome) const {
    for (const auto& [n, v] : itens_)
        if (n == nome) return v;
    return "";
}

// Adds without looking for the name: after a duplicate, Valor and SetValor both meet the new front
// entry first.
void TParametrosIntegrador::InserirPrimeiro(const std::string& nome, const std::string& valor) {
    itens_.insert(itens_.begin(), {nome, valor});
}

void IntegradorDFe::Clear() {
    numeroSessao_ = 0;
    nomeMetodo_.clear();
    NomeComponente.clear();
    Parametros.Clear();
}

void IntegradorDFe::SetNomeMetodo(const std::string& NomeMetodo, bool Homologacao) {
    nomeMetodo_ = Homologacao ? "H" + NomeMetodo : NomeMetodo;
}

}  // namespace vantre
