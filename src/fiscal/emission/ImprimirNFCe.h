#pragma once
// ImprimirNFCe: the receipt of a stored NFC-e through its own TNFCe (80 mm report, A4 report or
// receipt-printer text, as the workstation is set), printed with the preview forced on, or written
// as a PDF file; and the export of its XML.

#include <memory>
#include <string>

namespace vantre {

class TNFCe;

class ImprimirNFCe {
public:
    // Its TNFCe from the workstation configuration store, or from the given settings file.
    explicit ImprimirNFCe(const std::string& arquivoConfiguracao = "");
    ~ImprimirNFCe();

    TNFCe& FDAZaNFe() { return *nfce_; }

    // Loads `PXml` (without raising), sets the cancelled mark from the document, writes the PDF
    // first when asked, prints every loaded document; true.
    bool imprimir(const std::string& PXml, bool PExportaPdf);
    // The PDF of `PXml` exactly at `arquivo` (a full file name), nothing printed.
    void GravarPDF(const std::string& PXml, const std::string& arquivo);
    // The PDF under the receipt component's own name and folder (the path argument does not place
    // it); false whatever happens, failures raise.
    bool ImprimirPDF(const std::string& PXml, const std::string& PPathPDF);
    // The document's XML as <key>-nfe.xml in `PPathXML`; false whatever happens.
    bool ExportarXML(const std::string& PXml, const std::string& PPathXML);
    bool ExportarXMLPDF(const std::string& PXml, const std::string& PPathXML, const std::string& PPathPDF);

private:
    void Carregar(const std::string& PXml);
    std::unique_ptr<TNFCe> nfce_;
};

}  // namespace vantre
