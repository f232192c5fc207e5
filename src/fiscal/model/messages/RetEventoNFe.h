#pragma once
// TRetEventoNFe: the reader of the texts that carry events: the authority's answer to an event
// batch (retEnvEvento), an event with its registration (procEventoNFe, as saved and as a
// consultation lists it), an event request (envEvento) and a single signed event (evento).
// It fills the event model: InfEvento for the event as requested, one RetInfEvento per retEvento.
// A reader is filled once: use a fresh one per text. LerXml never raises.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/messages/EventoNFe.h"

namespace vantre {

struct TRetInfEventoCollectionItem : TNFeObjeto<TRetInfEventoCollectionItem> {
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TColecaoNFe<TRetInfEventoCollectionItem>;

class TRetEventoNFe {
public:
    int64_t idLote = 0;
    std::string versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    int cOrgao = 0;
    std::string xMotivo;
    TRetInfEventoCollection retEvento;
    TInfEvento InfEvento;
    TSignature signature;
    std::string XmlRetorno;  // the text to read
    std::string XML;         // the event text, kept by the caller (UTF-8)

    // False for an empty text, a text the parse refuses, an envEvento or procEventoNFe without its
    // evento, or a conversion error (what was read before stays); true otherwise, also for a
    // root of another kind (nothing read).
    bool LerXml();
};

// The events a consultation answer lists, each an event with its registration.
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
