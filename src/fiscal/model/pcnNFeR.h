#pragma once
// TNFeR: reads an NF-e/NFC-e XML text (layouts 2.00, 3.10 and 4.00; bare, signed or inside an
// nfeProc with its protocol) into a TNFe. The text is parsed once (TLeitor, XmlSeguro.h: nothing
// expanded, a document type declaration or a text over 10 MB refused, a text that is not
// well-formed refused with the parser's line and message) and its normal form read group by group
// in layout order.
//
// The root must be NFe or the nfeProc envelope in the portal's namespace, with or without a
// prefix, and hold only what the layout puts there (NFe: infNFe first, then infNFeSupl and
// Signature; nfeProc: NFe first, then protNFe); anything else is refused ("O XML não é uma NF-e:
// ..."). Each part is read from the element the parser found: the document's groups from its
// infNFe, the signature from the NFe's own Signature, the protocol from the envelope's protNFe, so
// nothing outside what the signature covers can pass for the document's data. Groups and fields are
// the elements of the portal's namespace (the signature's, of its own): an element of another
// namespace, and everything inside it, is passed over; a field that occurs twice among the children
// of one element, and an infNFe that holds no element, are refused.
//
// The model is not cleared: lists are cleared before their items are read, the groups present
// are assigned, the groups absent keep their values. Callers read into a new or cleared model.
// A read that fails leaves the model as it was.

#include <cstddef>

#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnNFe.h"

namespace vantre {

class TNFeR {
public:
    explicit TNFeR(TNFe& AOwner) : NFe(AOwner) {}
    TNFeR(const TNFeR&) = delete;
    TNFeR& operator=(const TNFeR&) = delete;

    TLeitor Leitor;
    TNFe& NFe;

    // Reads Leitor.Arquivo into NFe; true, or ELeitorErro (a refused text, a document that is no
    // NF-e, a missing Id or versao attribute, a field kind without reading form) or EConvertError
    // (a malformed date, a non-numeric item number), with the model then as it was before.
    bool LerXml();

private:
    char FAspas = '"';

    void LerIde();
    void LerEmit();
    void LerAvulsa();
    void LerDest();
    void LerLocal(TLocal& local, const TNomeLido& grupo);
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
    void LerAssinatura(const std::string& assinatura);
    void LerSuplementoEProtocolo(const TElementoXml* suplemento, const TElementoXml* protocolo);
    double Versao() const { return NFe.infNFe.Versao; }
};

}  // namespace vantre
