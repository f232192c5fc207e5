#pragma once
// TIndiceXml: the elements of an XML text found in one pass, for the field reader (TLeitor) to read
// a group's fields by their element, not by searching the text for a tag: where each element's
// start and end tags lie, its parent, its namespace, and for each name the elements so named in
// document order.
//
// The text is the normal form of XmlSeguro.h (or a part of it): markup only in tags, a namespace
// only as a default one declared by xmlns="...". The namespace of an element is the one it
// declares or its parent's, starting from the namespace the text's top elements inherit; an
// element outside the namespace read, a prefixed one, and everything inside either, are foreign:
// never listed by name. Processing instructions, comments and CDATA sections are passed over; a
// text whose tags do not pair up is not valid (Valido() false), and nothing is listed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantre {

struct TElementoIndice {
    uint32_t Inicio = 0;       // the "<" of the start tag
    uint32_t FimAbertura = 0;  // just after the start tag
    uint32_t InicioFecho = 0;  // the "<" of the end tag (FimAbertura for an empty-element tag)
    uint32_t Fim = 0;          // just after the end tag
    int32_t Pai = -1;          // the parent's position in Elementos(), -1 at the top
    uint32_t NomeInicio = 0;
    uint32_t NomeTamanho = 0;
    int32_t Lista = -1;        // the list of its name (NumeroDaLista), -1 for a foreign element
    bool Estrangeiro = false;
};

// The elements of one name (any letter case) in document order, with where each starts, so a
// group's first one is found by its position without touching the elements.
struct TEntradaNome {
    uint32_t Inicio = 0;    // the element's Inicio
    uint32_t Elemento = 0;  // its position in Elementos()
};
using TListaNome = std::vector<TEntradaNome>;

class TIndiceXml {
public:
    // Indexes `texto` (kept) for the namespace `ns`, which the text's top elements inherit.
    TIndiceXml(std::string texto, std::string_view ns);

    bool Valido() const { return valido_; }
    const std::string& Texto() const { return texto_; }
    const std::string& Namespace() const { return ns_; }
    const std::vector<TElementoIndice>& Elementos() const { return elementos_; }
    std::string_view Nome(const TElementoIndice& e) const {
        return std::string_view(texto_).substr(e.NomeInicio, e.NomeTamanho);
    }
    std::string_view Conteudo(const TElementoIndice& e) const {
        return std::string_view(texto_).substr(e.FimAbertura, e.InicioFecho - e.FimAbertura);
    }

    // The elements of the namespace read named `nomeMaiusculo` in any letter case (the name
    // given in capitals), in document order; null for none. An exact name is these elements
    // whose Nome() is it.
    const TListaNome* NomeadosEmMaiusculas(std::string_view nomeMaiusculo) const;
    // The number of that list (an element's Lista), -1 for none; the lists are numbered from 0
    // to NumeroDeListas() - 1.
    int32_t NumeroDaLista(std::string_view nomeMaiusculo) const;
    size_t NumeroDeListas() const { return listas_.size(); }

    // The position in `lista` of its first element that starts at or after `inicio` (its size
    // when none).
    static size_t PrimeiroDesde(const TListaNome& lista, uint32_t inicio);

private:
    // An open-addressing table of the names in capitals: their text in nomes_, their list.
    struct Vaga {
        uint64_t Hash = 0;
        uint32_t NomeInicio = 0, NomeTamanho = 0;  // in nomes_
        int32_t Lista = -1;                       // -1: free
    };

    std::string texto_, ns_;
    std::vector<TElementoIndice> elementos_;
    std::string nomes_;
    std::vector<Vaga> vagas_;
    std::vector<TListaNome> listas_;
    bool valido_ = false;

    bool Indexar(std::string_view ns);
    int32_t ListaPara(std::string_view nome);
    const Vaga* Procura(std::string_view nome, uint64_t hash) const;  // the name in any case
    void Crescer();
};

}  // namespace vantre
