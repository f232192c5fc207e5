#pragma once
// The owning list every repeating group of the NF-e model is made of: items are created by the
// list (New/Add), live at stable addresses until the list frees them, are reached by a 0-based
// range-checked index and are deep-copied item by item by Assign (and by the copy operations).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"

namespace vantre {

// An index outside 0 .. Count-1.
VANTRE_EXCEPTION(EArgumentOutOfRangeException, Exception);

// Every model class gets Assign(Source) as its deep copy: the classes hold values, sub-objects
// by value and TColecaoNFe lists, whose copy operations copy item by item.
template <class T>
struct TNFeObjeto {
    void Assign(const T& Source) {
        if (&Source != this) static_cast<T&>(*this) = Source;
    }
};

template <class Item>
class TColecaoNFe {
public:
    TColecaoNFe() = default;
    TColecaoNFe(const TColecaoNFe& o) { Assign(o); }
    TColecaoNFe& operator=(const TColecaoNFe& o) {
        Assign(o);
        return *this;
    }
    TColecaoNFe(TColecaoNFe&&) noexcept = default;
    TColecaoNFe& operator=(TColecaoNFe&&) noexcept = default;
    ~TColecaoNFe() = default;

    Item& New() {
        itens_.push_back(std::make_unique<Item>());
        return *itens_.back();
    }
    Item& Add() { return New(); }

    Item& Items(int Index) { return *itens_[Posicao(Index)]; }
    const Item& Items(int Index) const { return *itens_[Posicao(Index)]; }
    Item& operator[](int Index) { return Items(Index); }
    const Item& operator[](int Index) const { return Items(Index); }
    // Replaces the item at Index; the list frees the one it held and owns the new one.
    void SetItems(int Index, std::unique_ptr<Item> item) {
        const size_t p = Posicao(Index);
        itens_[p] = item ? std::move(item) : std::make_unique<Item>();
    }

    int Count() const { return int(itens_.size()); }
    void Clear() { itens_.clear(); }

    // This list becomes a copy of Source: a new item per source item, in order, filled by the
    // item's own Assign. Copying a list onto itself leaves it unchanged.
    void Assign(const TColecaoNFe& Source) {
        if (&Source == this) return;
        std::vector<std::unique_ptr<Item>> novos;
        novos.reserve(Source.itens_.size());
        for (const auto& origem : Source.itens_) {
            auto item = std::make_unique<Item>();
            item->Assign(*origem);
            novos.push_back(std::move(item));
        }
        itens_ = std::move(novos);
    }

    template <class P>
    class Iterador {
    public:
        explicit Iterador(P p) : p_(p) {}
        auto& operator*() const { return **p_; }
        Iterador& operator++() {
            ++p_;
            return *this;
        }
        bool operator!=(const Iterador& o) const { return p_ != o.p_; }

    private:
        P p_;
    };
    auto begin() { return Iterador<decltype(itens_.begin())>(itens_.begin()); }
    auto end() { return Iterador<decltype(itens_.end())>(itens_.end()); }
    auto begin() const { return Iterador<decltype(itens_.cbegin())>(itens_.cbegin()); }
    auto end() const { return Iterador<decltype(itens_.cend())>(itens_.cend()); }

private:
    size_t Posicao(int Index) const {
        if (Index < 0 || Index >= Count())
            throw EArgumentOutOfRangeException("Índice fora dos limites da lista (" + std::to_string(Index) +
                                               ", itens: " + std::to_string(Count()) + ")");
        return size_t(Index);
    }
    std::vector<std::unique_ptr<Item>> itens_;
};

}  // namespace vantre
