#pragma once
// TDAZaSATExtratoFortes: the CF-e receipt (and its cancellation receipt) on the report engine: a
// narrow roll printed as one continuous page, previewed, or written as a PDF or HTML file or a PDF
// stream. Each print makes a TDAZaSATExtratoFortesFr and frees it, also on failure.
//
// Files: NomeDocumento, else the title "CFe-<key>" / "CFeCan-<key>" (the key's groups joined by
// "_"), with PathPDF in front of a name without folder (the "SAT" sub-folder with
// UsaSeparadorPathPDF), the extension by the filter; ArquivoPDF names the file written. A report
// that cannot be laid out or written raises, and ArquivoPDF is empty then; the SVG and PNG
// filters are refused with a message.

#include <functional>
#include <iosfwd>
#include <string>

#include "fiscal/printing/cfe/DAZaSATExtratoClass.h"

namespace vantre {

class TDAZaSATExtratoFortes : public TDAZaSATExtratoReportClass {
public:
    using TDAZaSATExtratoClass::ImprimirExtrato;
    using TDAZaSATExtratoClass::ImprimirExtratoResumido;
    using TDAZaSATExtratoClass::ImprimirExtratoCancelamento;

    void ImprimirExtrato(TCFe* ACFe) override;
    void ImprimirExtratoResumido(TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(TCFe* ACFe, TCFeCanc* ACFeCanc) override;
    // Always PDF into the stream, whatever Filtro holds (restored afterwards).
    void ImprimirExtrato(std::ostream& AStream, TCFe* ACFe) override;
    void ImprimirExtratoResumido(std::ostream& AStream, TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(std::ostream& AStream, TCFe* ACFe, TCFeCanc* ACFeCanc) override;

    // The prefix, "-" and the key in groups of four with "_" between them.
    static std::string FormatarTituloExtrato(const std::string& APrefixo, const std::string& AChave);

private:
    void ExecutarImpressao();
    // Filtro fiPDF and the stream for the call, both restored afterwards.
    void NoStream(std::ostream& AStream, const std::function<void()>& imprimir);

    std::ostream* saida_ = nullptr;
};

}  // namespace vantre
