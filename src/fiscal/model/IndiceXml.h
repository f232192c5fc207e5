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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

namespace vantre {

// A name's letter in capitals (ASCII), and the hash the index files names under (FNV-1a over the
// name in capitals: the names are short).
constexpr char MaiusculaDoIndice(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr uint64_t kHashVazio = 14695981039346656037ull;
constexpr uint64_t PassoDoHash(uint64_t h, char maiuscula) {
    return (h ^ static_cast<unsigned char>(maiuscula)) * 1099511628211ull;
}
constexpr uint64_t HashEmMaiusculas(std::string_view s) {
    uint64_t h = kHashVazio;
    for (char c : s) h = PassoDoHash(h, MaiusculaDoIndice(c));
    return h;
}

// A name's bit in the signature of a group (a bit for each name's length and first letter): the
// names a group holds set theirs, so most of the names it lacks are told apart at a glance.
constexpr uint64_t BitDoNome(std::string_view nome) {
    const unsigned c = nome.empty() ? 0u : static_cast<unsigned char>(MaiusculaDoIndice(nome[0]));
    return uint64_t(1) << ((c * 7u + unsigned(nome.size())) & 63u);
}

// A name to look up, trimmed, with its hash worked out once: for a literal, when the program is
// compiled.
struct TNomeLido {
    std::string_view Nome;
    uint64_t Hash = 0;
    uint64_t Bit = 0;      // BitDoNome
    size_t Espaco = 0;     // where the name's first blank is (a start tag's attributes follow), npos for none
    bool Literal = false;  // a literal's text: the same place always holds the same name

    template <size_t N>
    consteval TNomeLido(const char (&s)[N])
        : Nome(TrimView(std::string_view(s, N - 1))), Hash(HashEmMaiusculas(Nome)), Bit(BitDoNome(Nome)),
          Espaco(Nome.find(' ')), Literal(true) {}
    explicit constexpr TNomeLido(std::string_view s)
        : Nome(TrimView(s)), Hash(HashEmMaiusculas(Nome)), Bit(BitDoNome(Nome)), Espaco(Nome.find(' ')) {}

};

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
// group's first one is found by its position without touching the elements. A list is a part of
// the index's one array of them, valid while the index lives.
struct TEntradaNome {
    uint32_t Inicio = 0;    // the element's Inicio
    uint32_t Elemento = 0;  // its position in Elementos()
};
using TListaNome = std::span<const TEntradaNome>;

class TIndiceXml {
public:
    // Indexes `texto` (kept) for the namespace `ns`, which the text's top elements inherit.
    TIndiceXml(std::string texto, std::string_view ns);

    // An index made while its text is written, element by element, by a parser that knows each
    // element's namespace (the parse's normal form, XmlSeguro.h): Abre when a start tag has been
    // written ([inicio, fimAbertura) of the text, its name and its namespace: texts the writer
    // keeps until Conclui, the name's the same for every element of that name, the namespace
    // null for none), Fecha when its end tag has, and Conclui with the whole text (of about
    // `tamanhoPrevisto` bytes), which the index takes. The same index as of the text, made
    // without reading it again.
    TIndiceXml(std::string_view ns, size_t tamanhoPrevisto);
    void Abre(size_t inicio, const char* nome, const char* uri, size_t fimAbertura);
    void Fecha(size_t inicioFecho, size_t fim);
    void Conclui(std::string texto);

    bool Valido() const { return valido_; }
    // A number no other index of the program bears.
    uint64_t Serie() const { return serie_; }
    const std::string& Texto() const { return texto_; }
    // Whether the text holds a line break anywhere.
    bool TemQuebras() const { return quebras_; }
    const std::string& Namespace() const { return ns_; }
    const std::vector<TElementoIndice>& Elementos() const { return elementos_; }
    std::string_view Nome(const TElementoIndice& e) const {
        return std::string_view(texto_).substr(e.NomeInicio, e.NomeTamanho);
    }
    std::string_view Conteudo(const TElementoIndice& e) const {
        return std::string_view(texto_).substr(e.FimAbertura, e.InicioFecho - e.FimAbertura);
    }

    // The elements of the namespace read named `nomeMaiusculo` in any letter case (the name
    // given in capitals), in document order; empty for none. An exact name is these elements
    // whose Nome() is it.
    TListaNome NomeadosEmMaiusculas(std::string_view nomeMaiusculo) const;
    TListaNome Nomeados(const TNomeLido& nome) const;
    // The number of that list (an element's Lista), -1 for none; the lists are numbered from 0
    // to NumeroDeListas() - 1.
    int32_t NumeroDaLista(std::string_view nomeMaiusculo) const;
    int32_t NumeroDaLista(const TNomeLido& nome) const;
    size_t NumeroDeListas() const { return bits_.size(); }
    TListaNome Lista(int32_t n) const {
        return {entradas_.data() + inicios_[size_t(n)], inicios_[size_t(n) + 1] - inicios_[size_t(n)]};
    }
    // The signature bit of the names of list n (BitDoNome: they share their length and first letter).
    uint64_t BitDaLista(int32_t n) const { return bits_[size_t(n)]; }

    // The position in `lista` of its first element that starts at or after `inicio` (its size
    // when none).
    static size_t PrimeiroDesde(TListaNome lista, uint32_t inicio);

private:
    // An open-addressing table of the names in capitals: their text in nomes_, their list.
    struct Vaga {
        uint64_t Hash = 0;
        uint32_t NomeInicio = 0, NomeTamanho = 0;  // in nomes_
        int32_t Lista = -1;                       // -1: free
    };

    std::string texto_, ns_;
    uint64_t serie_;
    std::vector<TElementoIndice> elementos_;
    std::string nomes_;
    std::vector<Vaga> vagas_;
    // The lists one after another, each in document order: list n is [inicios_[n], inicios_[n + 1]),
    // laid out once the elements are all known (every element bears its list).
    std::vector<TEntradaNome> entradas_;
    std::vector<uint32_t> inicios_;
    std::vector<uint64_t> bits_;  // per list
    bool valido_ = false;
    bool quebras_ = false;

    // While the index is made by Abre and Fecha: the open elements, and the names met last, by
    // the writer's text of them: their length, whether prefixed, their list once listed.
    struct Aberto {
        uint32_t Elemento;
        bool Estrangeiro;               // the element's
        const char* UriDado;            // its namespace as the writer gave it
        std::string_view Uri, Efetivo;  // its namespace, and the one it reads as
    };
    struct NomeVisto {
        const char* Nome = nullptr;
        uint32_t Tamanho = 0;
        bool Prefixado = false;
        int32_t Lista = -1;
    };
    std::vector<Aberto> abertos_;
    std::vector<NomeVisto> vistos_;
    bool falhou_ = false;

    bool Indexar(std::string_view ns);
    void Termina(bool valido);  // the index made: kept when valid, its lists laid out
    int32_t ListaPara(std::string_view nome);
    const Vaga* Procura(std::string_view nome, uint64_t hash) const;  // the name in any case
    void Crescer();
};

}  // namespace vantre
