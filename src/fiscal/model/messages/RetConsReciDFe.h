#pragma once
// The answer to a receipt poll (retConsReciNFe for the NF-e) with the protocol of every document
// of the batch, read by the field reader.

#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "fiscal/model/pcnLeitor.h"

namespace vantre {

struct TProtDFeCollectionItem {
    std::string Id;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string chDFe;
    TDateTime dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string XMLprotDFe;  // the whole protocol element
    int cMSg = 0;
    std::string xMsg;
};

class TProtDFeCollection {
public:
    TProtDFeCollectionItem& New();
    TProtDFeCollectionItem& Items(int Index);  // EArgumentOutOfRangeException outside the list
    int Count() const { return int(itens_.size()); }
    void Clear() { itens_.clear(); }

private:
    std::vector<std::unique_ptr<TProtDFeCollectionItem>> itens_;
};

class TRetConsReciDFe {
public:
    // AtagGrupoMsg "NFe": retConsReciNFe, protNFe, chNFe.
    explicit TRetConsReciDFe(std::string AtagGrupoMsg) : tagGrupoMsg_(std::move(AtagGrupoMsg)) {}

    TLeitor Leitor;  // the caller puts the answer text in Leitor.Arquivo
    std::string versao;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string nRec;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    int cMsg = 0;
    std::string xMsg;
    TProtDFeCollection ProtDFe;  // filled only for cStat 104, in document order

    bool LerXML();

private:
    std::string tagGrupoMsg_;
};

}  // namespace vantre
