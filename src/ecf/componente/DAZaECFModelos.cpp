/*
 * Keeps a table with one driver constructor per printer model, indexed by the model's value. The
 * table fills its two built-in rows when first used, and other rows stay null until
 * DefineConstrutorECF sets them. Reading and replacing a row are atomic, so both may happen from
 * different threads.
 */
#include "ecf/componente/DAZaECFModelos.h"

#include <atomic>
#include <iterator>

#include "ecf/DAZaECFClass.h"
#include "ecf/emulacao/DAZaECFEmuladorNaoFiscal.h"

namespace vantre {

namespace {

constexpr size_t kModelos = size_t(ecfECFVirtual) + 1;

// Written at start-up and by tests, read at every change of model.
struct TabelaModelos {
    std::atomic<TDAZaECFConstrutor> Linhas[kModelos]{};
    TabelaModelos() {
        Linhas[ecfNenhum].store(&CriaDriverECF<TDAZaECFClass>);
        Linhas[ecfNaoFiscal].store(&CriaDriverECF<TDAZaECFNaoFiscal>);
    }
};

std::atomic<TDAZaECFConstrutor>* Linhas() {
    static TabelaModelos tabela;
    return tabela.Linhas;
}

}  // namespace

TDAZaECFConstrutor ConstrutorECF(TDAZaECFModelo modelo) {
    // The cast turns a negative value into a huge one, so one comparison covers both ends of the
    // range.
    if (size_t(modelo) >= kModelos || modelo == ecfECFVirtual) return nullptr;
    return Linhas()[modelo].load();
}

TDAZaECFConstrutor DefineConstrutorECF(TDAZaECFModelo modelo, TDAZaECFConstrutor construtor) {
    if (size_t(modelo) >= kModelos || modelo == ecfECFVirtual) return nullptr;
    // Returns the previous constructor in the same atomic step, so a caller can restore it later.
    return Linhas()[modelo].exchange(construtor);
}

const char* NomeModeloECF(TDAZaECFModelo modelo) {
    static const char* const nomes[] = {"ecfNenhum",    "ecfNaoFiscal", "ecfBematech", "ecfSweda",  "ecfDaruma",
                                        "ecfSchalter",  "ecfMecaf",     "ecfYanco",    "ecfDataRegis", "ecfUrano",
                                        "ecfICash",     "ecfQuattro",   "ecfFiscNET",  "ecfEpson",  "ecfNCR",
                                        "ecfSwedaSTX",  "ecfEscECF",    "ecfECFVirtual"};
    static_assert(std::size(nomes) == kModelos);
    return size_t(modelo) < kModelos ? nomes[modelo] : "ecfNenhum";
}

}  // namespace vantre
