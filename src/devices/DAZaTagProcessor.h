#pragma once
// TDAZaTagProcessor: finds the formatting tags ("<n>", "</corte_total>" ...) in a byte text and
// hands them to translators. Used by the receipt printer and, with its own tags, by the fiscal
// printers.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantre {

class TDAZaTag {
public:
    const std::string& Nome() const { return nome_; }
    void SetNome(std::string_view value);  // trimmed, lower case, "<" and ">" added when missing
    std::string Ajuda;
    bool EhBloco = false;
    int Sequencia = 0;
    int Tamanho() const { return int(nome_.size()); }

private:
    std::string nome_;
};

class TDAZaTags {
public:
    TDAZaTag& New();
    void Add(std::unique_ptr<TDAZaTag> tag);
    int Count() const { return int(items_.size()); }
    TDAZaTag& operator[](int i) { return *items_[size_t(i)]; }
    const TDAZaTag& operator[](int i) const { return *items_[size_t(i)]; }
    const TDAZaTag* AcharTag(std::string_view NomeTag) const;

private:
    std::vector<std::unique_ptr<TDAZaTag>> items_;
};

using TDAZaTraduzirTag = std::function<void(const std::string& ATag, std::string& TagTraduzida)>;
using TDAZaTraduzirTagBloco =
    std::function<void(const std::string& ATag, const std::string& ConteudoBloco, std::string& BlocoTraduzido)>;
using TDAZaAdicionarBlocoResposta = std::function<void(const std::string& ConteudoBloco)>;

class TDAZaTagProcessor {
public:
    TDAZaTags Tags;
    bool TraduzirTags = true;
    bool IgnorarTags = false;
    TDAZaTraduzirTag OnTraduzirTag;
    TDAZaTraduzirTagBloco OnTraduzirTagBloco;
    TDAZaAdicionarBlocoResposta OnAdicionarBlocoResposta;

    void AddTags(const std::vector<std::string>& ArrayTags, const std::vector<std::string>& ArrayHelpTags,
                 bool TagEhBloco);
    std::string DecodificarTagsFormatacao(const std::string& ABinaryString);
    std::string TraduzirTag(const std::string& ATag);
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco);
    void RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const;

private:
    int nivel_ = 0;
};

}  // namespace vantre
