/*
 * Replaces the tags found in a text with what the callbacks return for them.
 * DecodificarTagsFormatacao scans from left to right, looks each tag up in Tags and passes it to
 * TraduzirTag, or together with its enclosed content to TraduzirTagBloco, which calls the decoder
 * again for nested tags. The counter nivel_ tracks that recursion, so that output pieces are
 * announced by the outermost call alone. Tags have to be registered before a text is decoded.
 */
#include "devices/DAZaTagProcessor.h"

#include "base/Text.h"

namespace vantre {

void TDAZaTag::SetNome(std::string_view value) {
    std::string v = LowerCase(Trim(value));
    if (v.empty() || v.front() != '<') v.insert(v.begin(), '<');
    if (value.empty() || value.back() != '>') v += '>';
    nome_ = v;
}

TDAZaTag& TDAZaTags::New() {
    items_.push_back(std::make_unique<TDAZaTag>());
    // The size is read after the push, so numbering starts at 1, as it does in Add.
    items_.back()->Sequencia = int(items_.size());
    return *items_.back();
}

void TDAZaTags::Add(std::unique_ptr<TDAZaTag> tag) {
    tag->Sequencia = int(items_.size()) + 1;
    items_.push_back(std::move(tag));
}

// Stored names are lower case, so only the argument is folded. The brackets belong to the name,
// and the first of two equal names wins.
const TDAZaTag* TDAZaTags::AcharTag(std::string_view NomeTag) const {
    std::string nome = LowerCase(NomeTag);
    for (const auto& t : items_)
        if (t->Nome() == nome) return t.get();
    return nullptr;
}

void TDAZaTagProcessor::AddTags(const std::vector<std::string>& ArrayTags,
                                const std::vector<std::string>& ArrayHelpTags, bool TagEhBloco) {
    for (size_t i = 0; i < ArrayTags.size(); ++i) {
        TDAZaTag& t = Tags.New();
        t.SetNome(ArrayTags[i]);
        // There may be fewer help texts than tags; the remaining tags keep an empty Ajuda.
        if (i < ArrayHelpTags.size()) t.Ajuda = ArrayHelpTags[i];
        t.EhBloco = TagEhBloco;
    }
}

namespace {

// The next tag at or after `from`: its position and its text in lower case; npos when none.
size_t AcharProximaTag(const std::string& s, size_t from, std::string& tag) {
    size_t ini = s.find('<', from);
    if (ini == std::string::npos) return ini;
    size_t fim = s.find('>', ini + 1);
    if (fim == std::string::npos) return fim;
    size_t ultimo = s.rfind('<', fim);  // a lone "<" before the tag does not swallow it
    // In "a < b <n>" the first "<" is at 2 and the ">" at 8; the last "<" before it is at 6, so
    // the tag is "<n>" and the stray "<" stays ordinary text.
    if (ultimo != std::string::npos && ultimo > ini) ini = ultimo;
    tag = LowerCase(std::string_view(s).substr(ini, fim - ini + 1));
    return ini;
}

// Lowers the counter on every way out, including a throwing callback; a count left too high would
// make later calls look nested and silence OnAdicionarBlocoResposta.
struct Nivel {
    int& n;
    explicit Nivel(int& c) : n(c) { ++n; }
    ~Nivel() { --n; }
};

}  // namespace

std::string TDAZaTagProcessor::DecodificarTagsFormatacao(const std::string& ABinaryString) {
    if (!TraduzirTags) return ABinaryString;
    Nivel nivel(nivel_);
    std::string result;
    auto emitir = [&](const std::string& peca) {
        if (peca.empty()) return;
        result += peca;
        // Nested output comes back inside the outer block's translation, so announcing it here as
        // well would deliver it twice.
        if (nivel_ <= 1 && OnAdicionarBlocoResposta) OnAdicionarBlocoResposta(peca);
    };
    size_t cursor = 0;
    const std::string& s = ABinaryString;
    for (;;) {
        std::string tag;
        size_t pos = AcharProximaTag(s, cursor, tag);
        if (pos == std::string::npos) break;
        emitir(s.substr(cursor, pos - cursor));
        const TDAZaTag* t = Tags.AcharTag(tag);
        if (!t) {
            emitir(tag);
            cursor = pos + tag.size();
        } else if (t->EhBloco) {
            // "<n>" is closed by "</n>". The first such closing tag ends the block, so a block
            // cannot hold another of the same name.
            std::string fecha = "</" + t->Nome().substr(1);
            size_t inicioConteudo = pos + tag.size();
            size_t p = inicioConteudo;
            size_t posFecha = std::string::npos;
            for (;;) {
                std::string outra;
                size_t q = AcharProximaTag(s, p, outra);
                if (q == std::string::npos) break;
                if (outra == fecha) {
                    posFecha = q;
                    break;
                }
                p = q + outra.size();
            }
            if (posFecha != std::string::npos) {
                emitir(TraduzirTagBloco(t->Nome(), s.substr(inicioConteudo, posFecha - inicioConteudo)));
                cursor = posFecha + fecha.size();
            } else {
                // Without a closing tag the opening one yields nothing, and the text after it is
                // decoded as if outside a block.
                cursor = inicioConteudo;
            }
        } else {
            emitir(TraduzirTag(t->Nome()));
            cursor = pos + tag.size();
        }
    }
    if (cursor < s.size()) emitir(s.substr(cursor));
    return result;
}

std::string TDAZaTagProcessor::TraduzirTag(const std::string& ATag) {
    std::string r;
    if (!IgnorarTags && OnTraduzirTag) OnTraduzirTag(ATag, r);
    return r;
}

std::string TDAZaTagProcessor::TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco) {
    std::string r = ConteudoBloco;
    // The content of "<ignorar_tags>" is returned undecoded, so tags written inside it come out
    // literally.
    if (!IgnorarTags && ATag != "<ignorar_tags>") {
        std::string decodificado = DecodificarTagsFormatacao(ConteudoBloco);
        if (OnTraduzirTagBloco) OnTraduzirTagBloco(ATag, decodificado, r);
    }
    return r;
}

void TDAZaTagProcessor::RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const {
    AStringList.clear();
    for (int i = 0; i < Tags.Count(); ++i) {
        const TDAZaTag& t = Tags[i];
        std::string linha = t.Nome();
        if (IncluiAjuda) {
            if (t.EhBloco) linha += " - Bloco";
            linha += " - " + t.Ajuda;
        }
        AStringList.push_back(linha);
    }
}

}  // namespace vantre
