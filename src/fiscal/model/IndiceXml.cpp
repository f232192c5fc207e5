/*
 * Builds the table of an XML text's elements and, for each name in the namespace read, the list of
 * the elements that bear it. The table comes either from the scanner in Indexar or from a writer
 * that calls Abre and Fecha in nesting order and then Conclui. Both ways number the names through
 * ListaPara and end in Termina, which lays the lists out or empties the index. A look-up goes from
 * the name to a slot of the hash table, from the slot to a list number, and from the number to a
 * span of entries, so lists can be read only after Termina has run.
 */
#include "fiscal/model/IndiceXml.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vantre {

namespace {

bool EspacoDoIndice(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }


// The first slot to try: the product's low bits depend on the low bits of the bytes alone, the
// high ones on all of them.
size_t Vaga0(uint64_t hash) { return size_t((hash ^ (hash >> 32)) ^ (hash >> 47)); }

// Counts from 1, so 0 is free to mean no index; the atomic keeps two threads from drawing the same
// number.
uint64_t NovaSerie() {
    static std::atomic<uint64_t> serie{0};
    return ++serie;
}

// Only the second name is folded: the first must already be in capitals, as the names in nomes_
// are.
bool IguaisEmMaiusculas(std::string_view maiusculo, std::string_view nome) {
    if (maiusculo.size() != nome.size()) return false;
    for (size_t i = 0; i < nome.size(); ++i)
        if (maiusculo[i] != MaiusculaDoIndice(nome[i])) return false;
    return true;
}

}  // namespace

TIndiceXml::TIndiceXml(std::string texto, std::string_view ns) : texto_(std::move(texto)), ns_(ns), serie_(NovaSerie()) {
    Termina(Indexar(ns));
}

void TIndiceXml::Termina(bool valido) {
    quebras_ = texto_.find('\n') != std::string::npos;
    valido_ = valido;
    // With the slots gone Procura returns null, so every look-up by name gives -1 or an empty
    // list, and inicios_ is not touched.
    if (!valido_) {  // an index of nothing
        elementos_.clear();
        nomes_.clear();
        vagas_.clear();
        bits_.clear();
        return;
    }
    // Each list's place in the one array: counted, then filled in document order (the elements'
    // order), each list's start moving on as it is filled and moved back after.
    const size_t listas = bits_.size();
    // Counts go one place to the right so that the running sum turns them into starts: lists of 2,
    // 1 and 3 elements give 0 2 1 3, then 0 2 3 6, the last being the total.
    inicios_.assign(listas + 1, 0);
    for (const TElementoIndice& e : elementos_)
        if (e.Lista >= 0) ++inicios_[size_t(e.Lista) + 1];
    for (size_t n = 1; n <= listas; ++n) inicios_[n] += inicios_[n - 1];
    entradas_.resize(inicios_[listas]);
    for (size_t j = 0; j < elementos_.size(); ++j) {
        const TElementoIndice& e = elementos_[j];
        if (e.Lista >= 0) entradas_[inicios_[size_t(e.Lista)]++] = {e.Inicio, uint32_t(j)};
    }
    // Filling left each start at the next list's start (2 3 6 6 in the example). Going from the
    // end down reads each value before it is overwritten and gives 0 2 3 6 again.
    for (size_t n = listas; n > 0; --n) inicios_[n] = inicios_[n - 1];
    inicios_[0] = 0;
}

TIndiceXml::TIndiceXml(std::string_view ns, size_t tamanhoPrevisto) : ns_(ns), serie_(NovaSerie()), vistos_(128) {
    elementos_.reserve(tamanhoPrevisto / 20 + 16);  // about one element in that many bytes of a fiscal document
    // A power of two, as the mask in Procura needs; ListaPara keeps the table at most half full,
    // so 256 names fit before it grows.
    vagas_.resize(512);  // room for the names of a fiscal document, whatever its length
    nomes_.reserve(2048);
    bits_.reserve(256);
    abertos_.reserve(32);
}

void TIndiceXml::Abre(size_t inicio, const char* nome, const char* uriDado, size_t fimAbertura) {
    // Offsets are kept in 32 bits. A failure is only noted here, and Conclui then makes the whole
    // index invalid, whatever calls come in between.
    if (fimAbertura >= UINT32_MAX) {
        falhou_ = true;
        return;
    }
    const uint32_t posicao = uint32_t(elementos_.size());
    // Points into abertos_, so it holds only until the push_back at the end of this method.
    const Aberto* pai = abertos_.empty() ? nullptr : &abertos_.back();
    std::string_view uri, efetivo;
    bool estrangeiro;
    if (pai && uriDado == pai->UriDado) {
        // The namespace the parent was given, handed over again (mostly): the parent's reading.
        uri = pai->Uri;
        efetivo = pai->Efetivo;
        estrangeiro = pai->Estrangeiro;
    } else {
        // As the text reads: a namespace other than the parent's is declared on the element, and
        // an element that declares none reads as its parent's (the top one as the namespace
        // given). The parser hands the same namespace over as the same text, mostly: compared in
        // place first.
        auto iguais = [](std::string_view a, std::string_view b) {
            return (a.data() == b.data() && a.size() == b.size()) || a == b;
        };
        uri = uriDado ? std::string_view(uriDado) : std::string_view();
        // A null namespace under a parent that has one differs from the parent's, so it reads as
        // empty, like xmlns="", and is foreign unless the namespace read is empty too.
        efetivo = !iguais(uri, pai ? pai->Uri : std::string_view()) ? uri
                  : pai                                             ? pai->Efetivo
                                                                    : std::string_view(ns_);
        const bool lido = iguais(efetivo, ns_);
        if (lido) efetivo = ns_;  // so that its children compare it in place
        // Being foreign passes down: an element that returns to the namespace read inside a
        // foreign one stays foreign.
        estrangeiro = (pai && pai->Estrangeiro) || !lido;
    }
    const uint64_t espalhado = uint64_t(reinterpret_cast<uintptr_t>(nome)) * 0x9E3779B97F4A7C15ull;
    // The top 7 bits of the product give 0 to 127, which must match the size given to vistos_. Two
    // names that share a place just displace each other; the cost is another search in ListaPara,
    // which finds the same list.
    NomeVisto& visto = vistos_[size_t(espalhado >> 57)];  // 128 places
    if (visto.Nome != nome) {
        const std::string_view texto(nome);
        if (texto.size() >= UINT32_MAX) {
            falhou_ = true;
            return;
        }
        visto = {nome, uint32_t(texto.size()), texto.find(':') != std::string_view::npos, -1};
    }
    estrangeiro = estrangeiro || visto.Prefixado;
    TElementoIndice& e = elementos_.emplace_back();
    e.Inicio = uint32_t(inicio);
    e.NomeInicio = uint32_t(inicio + 1);
    e.NomeTamanho = visto.Tamanho;
    // Fecha replaces the last two. Every Abre leaves its element open, so an empty element needs
    // its Fecha as well.
    e.FimAbertura = e.InicioFecho = e.Fim = uint32_t(fimAbertura);
    e.Pai = pai ? int32_t(pai->Elemento) : -1;
    e.Estrangeiro = estrangeiro;
    if (!estrangeiro) {
        // The list is asked for only here, so a name met only in foreign elements never gets one.
        if (visto.Lista < 0) visto.Lista = ListaPara(std::string_view(nome, visto.Tamanho));
        e.Lista = visto.Lista;
    }
    abertos_.push_back({posicao, estrangeiro, uriDado, uri, efetivo});
}

// Closes the element opened last; no name is compared, so the calls must nest as the tags do.
void TIndiceXml::Fecha(size_t inicioFecho, size_t fim) {
    if (abertos_.empty() || fim >= UINT32_MAX) {
        falhou_ = true;
        return;
    }
    TElementoIndice& e = elementos_[abertos_.back().Elemento];
    e.InicioFecho = uint32_t(inicioFecho);
    e.Fim = uint32_t(fim);
    abertos_.pop_back();
}

void TIndiceXml::Conclui(std::string texto) {
    texto_ = std::move(texto);
    // Worked out before abertos_ is emptied: an element still open makes the index invalid.
    const bool valido = !falhou_ && abertos_.empty();
    abertos_ = {};
    vistos_ = {};
    Termina(valido);
}

bool TIndiceXml::Indexar(std::string_view ns) {
    const std::string_view t = texto_;
    // Checked once here, so that every offset below fits in 32 bits.
    if (t.size() >= UINT32_MAX) return false;
    struct Aberto {
        uint32_t elemento;
        std::string_view ns;
    };
    std::vector<Aberto> pilha;
    elementos_.reserve(t.size() / 24);  // about one element in that many bytes of a fiscal document
    int32_t ultimaLista = -1;
    std::string_view ultimoNome;
    size_t i = 0;
    // Moves i past the next `fim`, or returns false when the construct is never closed.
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
        // Passed over whole, because a "<" inside it is text and not a tag.
        if (resto.starts_with("<![CDATA[")) {
            if (!pula("]]>")) return false;
            continue;
        }
        // Must follow the two tests above, which begin the same way; what is left, such as a
        // DOCTYPE, is refused.
        if (resto.starts_with("<!")) return false;
        if (resto.starts_with("</")) {
            // An end tag closes the element open last, of the same name.
            size_t n = i + 2;
            while (n < t.size() && !EspacoDoIndice(t[n]) && t[n] != '>') ++n;
            const std::string_view nome = t.substr(i + 2, n - i - 2);
            while (n < t.size() && EspacoDoIndice(t[n])) ++n;
            if (n >= t.size() || t[n] != '>' || pilha.empty()) return false;
            TElementoIndice& e = elementos_[pilha.back().elemento];
            // Compared byte by byte: "<Item></item>" is refused, although look-ups by name ignore
            // case.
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
        // No name after the "<", or the text ends within the tag.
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
                // Leaves n on the ">" as the plain case does, so n + 1 is the end of the tag in
                // both: "<a/>" at 0 ends at 4.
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
            // Looks for the same quote that opened the value, so a ">" or the other quote inside
            // it does not end the tag.
            const size_t fimValor = t.find(t[n], n + 1);
            if (fimValor == std::string_view::npos) return false;
            if (atributo == "xmlns") nsElemento = t.substr(n + 1, fimValor - n - 1);
            n = fimValor + 1;
        }
        const std::string_view nome = Nome(e);
        const bool paiEstrangeiro = e.Pai >= 0 && elementos_[size_t(e.Pai)].Estrangeiro;
        e.Estrangeiro = paiEstrangeiro || nsElemento != ns || nome.find(':') != std::string_view::npos;
        e.FimAbertura = uint32_t(n + 1);
        // For "<a><b/></a>", a gets Inicio 0, FimAbertura 3, InicioFecho 7 and Fim 11; b starts at
        // 3, has its other three offsets at 7, and Pai 0.
        const uint32_t posicao = uint32_t(elementos_.size());
        if (vazio) {
            e.InicioFecho = e.FimAbertura;
            e.Fim = e.FimAbertura;
        }
        if (!e.Estrangeiro) {
            // The same name follows itself often (a group's fields repeat item after item).
            if (ultimaLista < 0 || ultimoNome != nome) {
                ultimaLista = ListaPara(nome);
                ultimoNome = nome;
            }
            e.Lista = ultimaLista;
        }
        elementos_.push_back(e);
        if (!vazio) pilha.push_back({posicao, nsElemento});
        i = n + 1;
    }
    return pilha.empty();
}

// Returns the slot of the name or, when it is not there, the free slot where it would go; null
// only for an empty table. `hash` must be that of the name in capitals. The walk ends because at
// least half the slots are free, and a free slot proves absence because no name is ever removed
// singly.
const TIndiceXml::Vaga* TIndiceXml::Procura(std::string_view nome, uint64_t hash) const {
    if (vagas_.empty()) return nullptr;
    const size_t mascara = vagas_.size() - 1;
    for (size_t v = Vaga0(hash) & mascara;; v = (v + 1) & mascara) {
        const Vaga& vaga = vagas_[v];
        if (vaga.Lista < 0) return &vaga;
        if (vaga.Hash == hash && IguaisEmMaiusculas(std::string_view(nomes_).substr(vaga.NomeInicio, vaga.NomeTamanho), nome))
            return &vaga;
    }
}

// Doubles the table, from 64 when empty, and places each name again by its stored hash, since the
// mask has changed. No texts are compared, as the names are already distinct.
void TIndiceXml::Crescer() {
    std::vector<Vaga> antigas(vagas_.empty() ? 64 : vagas_.size() * 2);
    antigas.swap(vagas_);
    const size_t mascara = vagas_.size() - 1;
    for (const Vaga& vaga : antigas) {
        if (vaga.Lista < 0) continue;
        size_t v = Vaga0(vaga.Hash) & mascara;
        while (vagas_[v].Lista >= 0) v = (v + 1) & mascara;
        vagas_[v] = vaga;
    }
}

int32_t TIndiceXml::ListaPara(std::string_view nome) {
    // Done before Procura, whose slot would be lost if the table were replaced afterwards.
    if ((bits_.size() + 1) * 2 > vagas_.size()) Crescer();
    // The name in capitals, written where a new name goes and taken back when it is not new.
    const size_t de = nomes_.size();
    nomes_.append(nome);
    // Taken after the append, which may move the buffer.
    char* const maiusculo = nomes_.data() + de;
    uint64_t hash = kHashVazio;  // HashEmMaiusculas, as the capitals are written
    for (size_t k = 0; k < nome.size(); ++k) {
        maiusculo[k] = MaiusculaDoIndice(maiusculo[k]);
        hash = PassoDoHash(hash, maiusculo[k]);
    }
    const std::string_view chave(maiusculo, nome.size());
    Vaga& vaga = const_cast<Vaga&>(*Procura(chave, hash));
    if (vaga.Lista >= 0) {
        nomes_.resize(de);
        return vaga.Lista;
    }
    // The new list takes the next number, so bits_ must grow by one right after to stay in step.
    vaga = {hash, uint32_t(de), uint32_t(nome.size()), int32_t(bits_.size())};
    bits_.push_back(BitDoNome(chave));
    return vaga.Lista;
}

// A missing name yields a free slot, whose Lista is -1, so it needs no test of its own.
int32_t TIndiceXml::NumeroDaLista(std::string_view nomeMaiusculo) const {
    const Vaga* vaga = Procura(nomeMaiusculo, HashEmMaiusculas(nomeMaiusculo));
    return vaga ? vaga->Lista : -1;
}

int32_t TIndiceXml::NumeroDaLista(const TNomeLido& nome) const {
    const Vaga* vaga = Procura(nome.Nome, nome.Hash);
    return vaga ? vaga->Lista : -1;
}

TListaNome TIndiceXml::Nomeados(const TNomeLido& nome) const {
    const int32_t lista = NumeroDaLista(nome);
    return lista >= 0 ? Lista(lista) : TListaNome();
}

TListaNome TIndiceXml::NomeadosEmMaiusculas(std::string_view nomeMaiusculo) const {
    const int32_t lista = NumeroDaLista(nomeMaiusculo);
    return lista >= 0 ? Lista(lista) : TListaNome();
}

// A binary search, which relies on document order. For starts 10, 40 and 90, asking for 40 gives
// 1, for 41 gives 2 and for 91 gives 3. The element found may lie beyond the group sought, so the
// caller must check its start against the group's end.
size_t TIndiceXml::PrimeiroDesde(TListaNome lista, uint32_t inicio) {
    const auto it = std::lower_bound(lista.begin(), lista.end(), inicio,
                                     [](const TEntradaNome& e, uint32_t i) { return e.Inicio < i; });
    return size_t(it - lista.begin());
}

}  // namespace vantre
