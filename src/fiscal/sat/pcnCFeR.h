#pragma once
// TCFeR: reads CF-e XML into a TCFe: the authorised document the SAT device returns (and the
// program keeps in its CF-e files) and the application's own form. A scanner over the text
// through the field reader (TLeitor): each group is found by its tags, each field by its tag
// name in any letter case; nothing is expanded or fetched. Absent groups and fields leave the
// defaults, unreadable numbers read as 0 and unknown codes give the first value of their table.
//
// An authorised document (it holds "<nserieSAT>") replaces the whole document; any other text
// is read over it, its items, payments and observations appended to the lists.

#include "fiscal/model/pcnLeitor.h"
#include "fiscal/sat/pcnCFe.h"

namespace vantre {

class TCFeR {
public:
    explicit TCFeR(TCFe& AOwner) : CFe(AOwner) {}
    TCFeR(const TCFeR&) = delete;
    TCFeR& operator=(const TCFeR&) = delete;

    TLeitor Leitor;
    TCFe& CFe;

    // Reads Leitor.Arquivo into CFe; true. An item number that is not an integer raises
    // EConvertError with the text found, the items read before it kept; a malformed date or
    // time raises the field reader's error.
    bool LerXml();

private:
    void LerInfCFe();
    void LerIde();
    void LerEmit();
    void LerDest();
    void LerEntrega();
    void LerDet();
    void LerItem(pcnCFe::TDetCollectionItem& det);
    void LerImposto(pcnCFe::TImposto& imposto);
    void LerTotal();
    void LerPagto();
    void LerInfAdic();
    bool VersaoDesde(double versao) const;
};

}  // namespace vantre
