#include "fiscal/model/IndiceXml.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace vantre {

namespace {

bool EspacoDoIndice(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string MaiusculasDoIndice(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

}  // namespace

TIndiceXml::TIndiceXml(std::string texto, std::string_view ns) : texto_(std::move(texto)), ns_(ns) {
    valido_ = Indexar(ns);
    if (!valido_) {
        elementos_.clear();
        porNome_.clear();
        porMaiusculo_.clear();
    }
}

bool TIndiceXml::Indexar(std::string_view ns) {
    const std::string_view t = texto_;
    if (t.size() >= UINT32_MAX) return false;
    struct Aberto {
        uint32_t elemento;
        std::string_view ns;
    };
    std::vector<Aberto> pilha;
    std::vector<uint32_t>* ultimaLista = nullptr;
    std::string_view ultimoNome;
    size_t i = 0;
    auto pula = [&](std::string_view fim) {
        const size_t p = t.find(fim, i);
        if (p == std::string_view::npos) return false;
        i = p + fim.size();
        return true;
    };
    while (true) {
        const void* lt = i < t.size() ? std::memchr(t.data() + i, '<', t.size() - i) : nullptr;
        if (!lt) break;
        i = size_t(static_cast<const char*>(lt) - t.data());
        const size_t inicio = i;
        const std::string_view resto = t.substr(i);
        if (resto.starts_with("<?")) {
            if (!pula("?>")) return false;
            continue;
        }
        if (resto.starts_with("<!--")) {
            if (!pula("-->")) return false;
            continue;
        }
        if (resto.starts_with("<![CDATA[")) {
            if (!pula("]]>")) return false;
            continue;
        }
        if (resto.starts_with("<!")) return false;
        if (resto.starts_with("</")) {
            // An end tag closes the element open last, of the same name.
            size_t n = i + 2;
            while (n < t.size() && !EspacoDoIndice(t[n]) && t[n] != '>') ++n;
            const std::string_view nome = t.substr(i + 2, n - i - 2);
            while (n < t.size() && EspacoDoIndice(t[n])) ++n;
            if (n >= t.size() || t[n] != '>' || pilha.empty()) return false;
            TElementoIndice& e = elementos_[pilha.back().elemento];
            if (nome != Nome(e)) return false;
            e.InicioFecho = uint32_t(inicio);
            e.Fim = uint32_t(n + 1);
            pilha.pop_back();
            i = n + 1;
            continue;
        }
        // A start tag: its name, then its attributes up to the ">" outside quotes.
        size_t n = i + 1;
        while (n < t.size() && !EspacoDoIndice(t[n]) && t[n] != '>' && t[n] != '/') ++n;
        if (n == i + 1 || n >= t.size()) return false;
        TElementoIndice e;
        e.Inicio = uint32_t(inicio);
        e.NomeInicio = uint32_t(i + 1);
        e.NomeTamanho = uint32_t(n - i - 1);
        e.Pai = pilha.empty() ? -1 : int32_t(pilha.back().elemento);
        std::string_view nsElemento = pilha.empty() ? ns : pilha.back().ns;
        bool vazio = false;
        while (true) {
            while (n < t.size() && EspacoDoIndice(t[n])) ++n;
            if (n >= t.size()) return false;
            if (t[n] == '>') break;
            if (t[n] == '/') {
                if (n + 1 >= t.size() || t[n + 1] != '>') return false;
                vazio = true;
                ++n;
                break;
            }
            const size_t a = n;
            while (n < t.size() && t[n] != '=' && !EspacoDoIndice(t[n]) && t[n] != '>') ++n;
            const std::string_view atributo = t.substr(a, n - a);
            while (n < t.size() && EspacoDoIndice(t[n])) ++n;
            if (n >= t.size() || t[n] != '=') return false;
            ++n;
            while (n < t.size() && EspacoDoIndice(t[n])) ++n;
            if (n >= t.size() || (t[n] != '"' && t[n] != '\'')) return false;
            const size_t fimValor = t.find(t[n], n + 1);
            if (fimValor == std::string_view::npos) return false;
            if (atributo == "xmlns") nsElemento = t.substr(n + 1, fimValor - n - 1);
            n = fimValor + 1;
        }
        const std::string_view nome = Nome(e);
        const bool paiEstrangeiro = e.Pai >= 0 && elementos_[size_t(e.Pai)].Estrangeiro;
        e.Estrangeiro = paiEstrangeiro || nsElemento != ns || nome.find(':') != std::string_view::npos;
        e.FimAbertura = uint32_t(n + 1);
        const uint32_t posicao = uint32_t(elementos_.size());
        if (vazio) {
            e.InicioFecho = e.FimAbertura;
            e.Fim = e.FimAbertura;
        }
        elementos_.push_back(e);
        if (!e.Estrangeiro) {
            // The same name follows itself often (a group's fields repeat item after item).
            if (ultimaLista == nullptr || ultimoNome != nome) {
                auto exato = porNome_.find(nome);
                if (exato == porNome_.end()) exato = porNome_.emplace(std::string(nome), std::vector<uint32_t>()).first;
                ultimaLista = &exato->second;
                ultimoNome = nome;
            }
            ultimaLista->push_back(posicao);
        }
        if (!vazio) pilha.push_back({posicao, nsElemento});
        i = n + 1;
    }
    if (!pilha.empty()) return false;
    // The names in capitals: the lists of the names that differ only in case merged in document
    // order.
    for (const auto& [nome, lista] : porNome_) {
        auto [m, novo] = porMaiusculo_.try_emplace(MaiusculasDoIndice(nome), lista);
        if (novo) continue;
        std::vector<uint32_t> junto;
        junto.reserve(m->second.size() + lista.size());
        std::merge(m->second.begin(), m->second.end(), lista.begin(), lista.end(), std::back_inserter(junto));
        m->second = std::move(junto);
    }
    return true;
}

const std::vector<uint32_t>* TIndiceXml::Nomeados(std::string_view nome) const {
    const auto it = porNome_.find(nome);
    return it == porNome_.end() ? nullptr : &it->second;
}

const std::vector<uint32_t>* TIndiceXml::NomeadosEmMaiusculas(std::string_view nomeMaiusculo) const {
    const auto it = porMaiusculo_.find(nomeMaiusculo);
    return it == porMaiusculo_.end() ? nullptr : &it->second;
}

size_t TIndiceXml::PrimeiroDesde(const std::vector<uint32_t>& lista, uint32_t inicio) const {
    const auto it = std::lower_bound(lista.begin(), lista.end(), inicio,
                                     [&](uint32_t e, uint32_t i) { return elementos_[e].Inicio < i; });
    return size_t(it - lista.begin());
}

}  // namespace vantre
