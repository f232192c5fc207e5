#pragma once
// TNFeR: reads an NF-e/NFC-e XML text (layouts 2.00, 3.10 and 4.00; bare, signed or inside an
// nfeProc with its protocol) into a TNFe. The text is scanned as text by the field reader
// (TLeitor), group by group in layout order; nothing is expanded, and a text with a document
// type or entity declaration, or larger than 10 MB, is refused before any reading.
//
// The model is not cleared: lists are cleared before their items are read, the groups present
// are assigned, the groups absent keep their values. Callers read into a new or cleared model.

#include <cstddef>

#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFe.h"

namespace vantre {

class TNFeR {
public:
    static constexpr size_t kTamanhoMaximo = 10 * 1024 * 1024;

    explicit TNFeR(TNFe& AOwner) : NFe(AOwner) {}
    TNFeR(const TNFeR&) = delete;
    TNFeR& operator=(const TNFeR&) = delete;

    TLeitor Leitor;
    TNFe& NFe;

    // Reads Leitor.Arquivo into NFe; true, or ELeitorErro (a refused text, a missing Id or
    // versao attribute, a malformed date) or EConvertError (a non-numeric item number), with
    // the model then partly filled.
    bool LerXml();

private:
    char FAspas = '"';

    void LerIde();
    void LerEmit();
    void LerAvulsa();
    void LerDest();
    void LerLocal(TLocal& local, const char* grupo);
    void LerAutXML();
    void LerDet();
    void LerItem(TDetCollectionItem& item);
    void LerProd(TProd& prod);
    void LerComb(TComb& comb);
    void LerImposto(TDetCollectionItem& item);
    void LerICMS(TICMS& icms);
    void LerTotal();
    void LerTransp();
    void LerCobr();
    void LerPag();
    void LerInfAdic();
    void LerFinal();
    double Versao() const { return NFe.infNFe.Versao; }
};

}  // namespace vantre
