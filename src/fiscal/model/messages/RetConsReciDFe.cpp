/*
 * Reads the answer to a receipt poll from the text in Leitor.Arquivo and keeps its protocols in a
 * bounds-checked list. LerXML narrows the reader to the root named after tagGrupoMsg_, copies the
 * batch fields, then adds one item to ProtDFe per protocol. The field reads depend on the group
 * extracted last, so each rExtrai has to stay ahead of the rCampo and rAtributo calls that belong
 * to it.
 */
#include "fiscal/model/messages/RetConsReciDFe.h"

#include "fiscal/model/pcnNFeColecao.h"

namespace vantre {

// Each item has its own heap block, so a returned reference survives later growth of the vector
// and ends only with Clear or the collection.
TProtDFeCollectionItem& TProtDFeCollection::New() {
    itens_.push_back(std::make_unique<TProtDFeCollectionItem>());
    return *itens_.back();
}

TProtDFeCollectionItem& TProtDFeCollection::Items(int Index) {
    if (Index < 0 || Index >= Count())
        throw EArgumentOutOfRangeException("Índice fora dos limites da lista (" + std::to_string(Index) +
                                           ", itens: " + std::to_string(Count()) + ")");
    return *itens_[size_t(Index)];
}

bool TRetConsReciDFe::LerXML() {
    const std::string& g = tagGrupoMsg_;
    try {
        Leitor.NormalizarArquivo();
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, "retConsReci" + g).empty()) return false;
        versao = Leitor.rAtributo("versao").AsString();
        bool ok = false;
        tpAmb = StrToTipoAmbiente(ok, Leitor.rCampo(tcStr, "tpAmb").AsString());
        verAplic = Leitor.rCampo(tcStr, "verAplic").AsString();
        nRec = Leitor.rCampo(tcStr, "nRec").AsString();
        cStat = Leitor.rCampo(tcInt, "cStat").AsInteger();
        xMotivo = Leitor.rCampo(tcStr, "xMotivo").AsString();
        cUF = Leitor.rCampo(tcInt, "cUF").AsInteger();
        cMsg = Leitor.rCampo(tcInt, "cMsg").AsInteger();
        xMsg = Leitor.rCampo(tcStr, "xMsg").AsString();

        for (int i = 0; cStat == 104; ++i) {
            // Occurrences count from 1: i = 0 asks for the first protNFe, i = 1 for the second,
            // and the first empty answer ends the list.
            const std::string prot = Leitor.rExtrai(1, "prot" + g, "", i + 1);
            if (prot.empty()) break;
            TProtDFeCollectionItem& item = ProtDFe.New();
            item.XMLprotDFe = prot;
            // A protocol without infProt still keeps its place in the list, with XMLprotDFe filled
            // and the other fields at their defaults.
            if (Leitor.rExtrai(2, "infProt").empty()) continue;
            item.Id = Leitor.rAtributo("Id").AsString();
            item.tpAmb = StrToTipoAmbiente(ok, Leitor.rCampo(tcStr, "tpAmb").AsString());
            item.verAplic = Leitor.rCampo(tcStr, "verAplic").AsString();
            item.chDFe = Leitor.rCampo(tcStr, "ch" + g).AsString();
            item.dhRecbto = Leitor.rCampo(tcDatHor, "dhRecbto").AsDateTime();
            item.nProt = Leitor.rCampo(tcStr, "nProt").AsString();
            item.digVal = Leitor.rCampo(tcStr, "digVal").AsString();
            item.cStat = Leitor.rCampo(tcInt, "cStat").AsInteger();
            item.xMotivo = Leitor.rCampo(tcStr, "xMotivo").AsString();
            item.cMSg = Leitor.rCampo(tcInt, "cMsg").AsInteger();
            item.xMsg = Leitor.rCampo(tcStr, "xMsg").AsString();
        }
        return true;
    } catch (const std::exception&) {
        // Fields and items read before the exception stay as they are, so the result has to be
        // tested before they are used.
        return false;
    }
}

}  // namespace vantre
