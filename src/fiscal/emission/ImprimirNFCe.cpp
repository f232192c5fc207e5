/*
 * Keeps one stored NFC-e loaded in a private TNFCe and sends it to the printer, a PDF or an XML
 * file. The loaded list outlives a call, so each operation empties and reloads it before using it.
 * As loading does not raise, the document count is what tells whether there is anything to work
 * on.
 */
#include "fiscal/emission/ImprimirNFCe.h"

#include <sstream>

#include "base/FileUtils.h"
#include "base/Exception.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

ImprimirNFCe::ImprimirNFCe(const std::string& arquivo)
    : nfce_(arquivo.empty() ? std::make_unique<TNFCe>() : std::make_unique<TNFCe>(arquivo)) {
    nfce_->Danfe().MostraPreview = true;
}

ImprimirNFCe::~ImprimirNFCe() = default;

void ImprimirNFCe::Carregar(const std::string& PXml) {
    // Without the clearing, a document of an earlier call could be printed again, and Items(0)
    // might not be the one just loaded.
    nfce_->NotasFiscais().Clear();
    nfce_->CarregarXml(PXml, false);
    nfce_->Danfe().Cancelada =
        nfce_->NotasFiscais().Count() > 0 && nfce_->NotasFiscais().Items(0).Cancelada();
}

bool ImprimirNFCe::imprimir(const std::string& PXml, bool PExportaPdf) {
    Carregar(PXml);
    if (PExportaPdf) nfce_->NotasFiscais().ImprimirPDF();
    nfce_->NotasFiscais().Imprimir();
    return true;
}

void ImprimirNFCe::GravarPDF(const std::string& PXml, const std::string& arquivo) {
    Carregar(PXml);
    // Raised before the file is touched, so a failed load cannot replace an existing PDF.
    if (nfce_->NotasFiscais().Count() == 0) throw Exception("XML Não encontrado");
    // The PDF is complete in memory before anything is written at `arquivo`.
    std::ostringstream saida;
    nfce_->NotasFiscais().ImprimirPDF(saida);
    WriteFileAtomically(arquivo, saida.str());
}

bool ImprimirNFCe::ImprimirPDF(const std::string& PXml, const std::string&) {
    Carregar(PXml);
    if (nfce_->NotasFiscais().Count() > 0) nfce_->NotasFiscais().ImprimirPDF();
    return false;
}

bool ImprimirNFCe::ExportarXML(const std::string& PXml, const std::string& PPathXML) {
    nfce_->NotasFiscais().Clear();
    nfce_->CarregarXml(PXml, false);
    if (nfce_->NotasFiscais().Count() > 0) {
        NotaFiscal& n = nfce_->NotasFiscais().Items(0);
        n.GravarXML(n.NFe().procNFe.chNFe + "-nfe.xml", PPathXML);
    }
    return false;
}

bool ImprimirNFCe::ExportarXMLPDF(const std::string& PXml, const std::string& PPathXML, const std::string&) {
    ExportarXML(PXml, PPathXML);
    // Works on the document that ExportarXML left loaded.
    if (nfce_->NotasFiscais().Count() > 0) nfce_->NotasFiscais().ImprimirPDF();
    return false;
}

}  // namespace vantre
