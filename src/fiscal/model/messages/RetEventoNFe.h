#pragma once
// An event together with its registration (procEventoNFe) as a consultation answer lists it: the
// element's text, kept for the event answers' reader.

#include <memory>
#include <string>
#include <vector>

namespace vantre {

class TRetEventoNFe {
public:
    std::string XmlRetorno;  // the text to read
    std::string XML;         // the event text as received (UTF-8)
};

struct TRetEventoNFeCollectionItem {
    TRetEventoNFe RetEventoNFe;
};

class TRetEventoNFeCollection {
public:
    TRetEventoNFeCollectionItem& New() {
        itens_.push_back(std::make_unique<TRetEventoNFeCollectionItem>());
        return *itens_.back();
    }
    TRetEventoNFeCollectionItem& Add() { return New(); }
    TRetEventoNFeCollectionItem& Items(int Index);  // EArgumentOutOfRangeException outside the list
    int Count() const { return int(itens_.size()); }

private:
    std::vector<std::unique_ptr<TRetEventoNFeCollectionItem>> itens_;
};

}  // namespace vantre
