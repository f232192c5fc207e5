#pragma once
// ImpressaoDANFE: what the NF-e component and its document list ask of the print component that
// prints the DANFE and the NFC-e receipt (linked as the component's DANFE). The fiscal prints
// implement the print operations; the link between the two is kept here, both ways: linking one
// side links the other, and whichever goes first unlinks the other.
//
// Every print operation takes one document, or none for every note of the linked component.

#include <ostream>
#include <string>

#include "fiscal/model/pcnConversao.h"

namespace vantre {

class TDAZaDFe;
class TDAZaNFe;
class TNFe;

class ImpressaoDANFE {
public:
    ImpressaoDANFE() = default;
    ImpressaoDANFE(const ImpressaoDANFE&) = delete;
    ImpressaoDANFE& operator=(const ImpressaoDANFE&) = delete;
    virtual ~ImpressaoDANFE();  // unlinks its component

    TDAZaNFe* DAZaNFe() const { return nfe_; }
    // Unlinks the component linked before (clearing its DANFE when it still points here) and
    // links this one (setting its DANFE to this print component); none unlinks only. Anything
    // but an NF-e component raises EDAZaNFeException "DAZaDANFE.NFE deve ser do tipo TDAZaNFe".
    void SetDAZaNFe(TDAZaDFe* componente);

    // Copied into Ide.tpImp of every new note of the linked component's list.
    TpcnTipoImpressao TipoDANFE = tiRetrato;
    // The file the last PDF operation wrote.
    virtual std::string ArquivoPDF() const = 0;

    virtual void ImprimirDANFE(TNFe* nfe = nullptr) = 0;
    virtual void ImprimirDANFECancelado(TNFe* nfe = nullptr) = 0;
    virtual void ImprimirDANFEResumido(TNFe* nfe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(TNFe* nfe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(TNFe* nfe = nullptr) = 0;
    virtual void ImprimirEVENTO(TNFe* nfe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(TNFe* nfe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAO(TNFe* nfe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAOPDF(TNFe* nfe = nullptr) = 0;
    // The PDF into the stream.
    virtual void ImprimirDANFEPDF(std::ostream& stream, TNFe* nfe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(std::ostream& stream, TNFe* nfe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(std::ostream& stream, TNFe* nfe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAOPDF(std::ostream& stream, TNFe* nfe = nullptr) = 0;

private:
    friend class TDAZaNFe;
    TDAZaNFe* nfe_ = nullptr;
};

}  // namespace vantre
