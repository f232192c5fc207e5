#pragma once
// The ordered lists of the fiscal printer's records: indexed from 0, owning their rows unless
// created as a view (the Z data's ICMS and ISS lists see rows another list owns).

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EListaIndiceInvalido, Exception);

[[noreturn]] void ErroIndiceLista(int indice);  // "Índice fora dos limites da lista (%d)"

template <class T>
class TDAZaECFLista {
public:
    explicit TDAZaECFLista(bool donoDosItens = true) : dono_(donoDosItens) {}
    ~TDAZaECFLista() { Clear(); }
    TDAZaECFLista(const TDAZaECFLista&) = delete;
    TDAZaECFLista& operator=(const TDAZaECFLista&) = delete;

    int Count() const { return int(itens_.size()); }
    bool Vazia() const { return itens_.empty(); }

    // Appends the row (taken over by an owning list) and returns its index. A row that carries
    // its position (`Sequencia`) gets the new count, as a byte.
    int Add(T* item) {
        itens_.push_back(item);
        if constexpr (requires { item->Sequencia; }) item->Sequencia = static_cast<uint8_t>(itens_.size());
        return Count() - 1;
    }
    int Add(std::unique_ptr<T> item) { return Add(item.release()); }
    T& New() {
        auto item = std::make_unique<T>();
        T& ref = *item;
        Add(std::move(item));
        return ref;
    }
    void Insert(int indice, std::unique_ptr<T> item) {
        if (indice < 0 || indice > Count()) ErroIndiceLista(indice);
        itens_.insert(itens_.begin() + indice, item.release());
    }
    T& GetObject(int indice) const {
        if (indice < 0 || indice >= Count()) ErroIndiceLista(indice);
        return *itens_[size_t(indice)];
    }
    void SetObject(int indice, std::unique_ptr<T> item) {
        if (indice < 0 || indice >= Count()) ErroIndiceLista(indice);
        if (dono_) delete itens_[size_t(indice)];
        itens_[size_t(indice)] = item.release();
    }
    T& operator[](int indice) const { return GetObject(indice); }
    // Removes the row (freed by an owning list).
    void Delete(int indice) {
        if (indice < 0 || indice >= Count()) ErroIndiceLista(indice);
        if (dono_) delete itens_[size_t(indice)];
        itens_.erase(itens_.begin() + indice);
    }
    void Clear() {
        if (dono_)
            for (T* p : itens_) delete p;
        itens_.clear();
    }

    // Sorts the rows; rows the comparison holds equal keep their order.
    void Ordena(const std::function<bool(const T&, const T&)>& menor) {
        std::stable_sort(itens_.begin(), itens_.end(), [&](const T* a, const T* b) { return menor(*a, *b); });
    }

    auto begin() const { return Ponteiros{itens_.begin()}; }
    auto end() const { return Ponteiros{itens_.end()}; }

private:
    // Iterates the rows themselves, not their pointers.
    struct Ponteiros {
        typename std::vector<T*>::const_iterator it;
        T& operator*() const { return **it; }
        Ponteiros& operator++() {
            ++it;
            return *this;
        }
        bool operator!=(const Ponteiros& o) const { return it != o.it; }
    };

    bool dono_;
    std::vector<T*> itens_;
};

}  // namespace vantre
