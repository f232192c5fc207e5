/*
 * Stands in for a real print component and keeps a log in place of output, so a test can check
 * which operations ran and in what order. Each print override hands its name and note to one
 * private recorder, which appends to the public list; the stream overloads add "(stream)" to tell
 * them from their namesakes. Only the two full DANFE PDF operations produce content, one in the
 * file named at construction and one in the caller's stream.
 */
#pragma once
// A print component for the tests: records each print operation it is asked for (its name and
// the note's number, or "todas"), and writes a small PDF file for the PDF operations.

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "fiscal/model/pcnNFe.h"
#include "fiscal/transport/component/ImpressaoDANFE.h"

namespace vantre::test {

class ImpressaoGravadora : public ImpressaoDANFE {
public:
    explicit ImpressaoGravadora(std::string arquivoPDF = "") : pdf_(std::move(arquivoPDF)) {}

    std::vector<std::string> Chamadas;
    std::string ArquivoPDF() const override { return pdf_; }

    void ImprimirDANFE(TNFe* nfe) override { Grava("ImprimirDANFE", nfe); }
    void ImprimirDANFECancelado(TNFe* nfe) override { Grava("ImprimirDANFECancelado", nfe); }
    void ImprimirDANFEResumido(TNFe* nfe) override { Grava("ImprimirDANFEResumido", nfe); }
    void ImprimirDANFEPDF(TNFe* nfe) override {
        Grava("ImprimirDANFEPDF", nfe);
        EscrevePDF();
    }
    void ImprimirDANFEResumidoPDF(TNFe* nfe) override { Grava("ImprimirDANFEResumidoPDF", nfe); }
    void ImprimirEVENTO(TNFe* nfe) override { Grava("ImprimirEVENTO", nfe); }
    void ImprimirEVENTOPDF(TNFe* nfe) override { Grava("ImprimirEVENTOPDF", nfe); }
    void ImprimirINUTILIZACAO(TNFe* nfe) override { Grava("ImprimirINUTILIZACAO", nfe); }
    void ImprimirINUTILIZACAOPDF(TNFe* nfe) override { Grava("ImprimirINUTILIZACAOPDF", nfe); }
    void ImprimirDANFEPDF(std::ostream& s, TNFe* nfe) override {
        Grava("ImprimirDANFEPDF(stream)", nfe);
        s << "%PDF-1.4 danfe";
    }
    void ImprimirDANFEResumidoPDF(std::ostream& s, TNFe* nfe) override { Grava("ImprimirDANFEResumidoPDF(stream)", nfe); }
    void ImprimirEVENTOPDF(std::ostream& s, TNFe* nfe) override { Grava("ImprimirEVENTOPDF(stream)", nfe); }
    void ImprimirINUTILIZACAOPDF(std::ostream& s, TNFe* nfe) override { Grava("ImprimirINUTILIZACAOPDF(stream)", nfe); }

private:
    void Grava(const std::string& operacao, TNFe* nfe) {
        // Note number 7 gives "ImprimirDANFE 7"; a null note gives "ImprimirDANFE todas".
        Chamadas.push_back(operacao + " " + (nfe ? std::to_string(nfe->Ide.nNF) : "todas"));
    }
    void EscrevePDF() const {
        // With an empty path no file is made. The temporary stream closes at the end of the
        // statement, so the content is on disk when the print call returns.
        if (!pdf_.empty()) std::ofstream(pdf_, std::ios::binary) << "%PDF-1.4 danfe";
    }
    std::string pdf_;
};

}  // namespace vantre::test
