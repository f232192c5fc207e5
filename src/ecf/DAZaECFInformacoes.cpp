/*
 * Keeps named reply values as a list of pairs in definition order, searched from the start without
 * regard to letter case. Reads go through one lookup that treats a missing name as an empty value.
 * Saving and loading share the "Nome=Valor" line form.
 */
#include "ecf/DAZaECFInformacoes.h"

#include <fstream>
#include <sstream>

#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "ecf/DAZaECFKit.h"

namespace vantre {

// The pointer refers into itens_ and holds only until the list changes.
const std::pair<std::string, std::string>* TDAZaInformacoes::Acha(const std::string& nome) const {
    for (const auto& item : itens_)
        if (SameText(item.first, nome)) return &item;
    return nullptr;
}

void TDAZaInformacoes::Define(const std::string& nome, const std::string& valor) {
    for (auto& item : itens_)
        if (SameText(item.first, nome)) {
            item.second = valor;
            return;
        }
    itens_.emplace_back(nome, valor);
}

std::string TDAZaInformacoes::Valor(const std::string& nome) const {
    const auto* item = Acha(nome);
    return item ? item->second : std::string();
}

bool TDAZaInformacoes::Existe(const std::string& nome) const { return Acha(nome) != nullptr; }

double TDAZaInformacoes::ValorNumerico(const std::string& nome) const {
    // The last two digits are taken as cents: "1.234,56" becomes "123456" and then 1234.56, while
    // "10" gives 0.10.
    return LeCampoValor(RemoveCaractere('.', RemoveCaractere(',', Valor(nome))), 2, 2);
}

void TDAZaInformacoes::SalvaArquivo(const std::string& arquivo) const {
    std::string texto;
    for (const auto& [nome, valor] : itens_) texto += nome + '=' + valor + "\r\n";
    WriteFileAtomically(arquivo, texto);
}

void TDAZaInformacoes::CarregaArquivo(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw EInOutError("Não foi possível ler o arquivo " + arquivo);
    // Lines gather in a separate list, so a failure before the final move keeps the old values.
    std::vector<std::pair<std::string, std::string>> lidos;
    std::string linha;
    while (std::getline(f, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        // Only the first "=" splits, so a value may contain others.
        const size_t igual = linha.find('=');
        if (igual == std::string::npos) continue;
        lidos.emplace_back(linha.substr(0, igual), linha.substr(igual + 1));
    }
    itens_ = std::move(lidos);
}

}  // namespace vantre
