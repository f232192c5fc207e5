#pragma once
// TDAZaNFeDANFeRL: the print component of the NF-e on A4 paper. It prints the DANFE in portrait,
// landscape or simplified form (by TipoDANFE), the events and the number voiding loaded in the
// linked NF-e component, each to the printer, to a preview, to PDF files or to a stream. The
// layouts are report forms built on TfrlDANFeRL; the events and the voiding print through
// TImpressaoEventosRL with this component's font and watermark.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fiscal/printing/base/DAZaNFeDANFEClass.h"
#include "fiscal/printing/evento/DANFeFormRL.h"
#include "report/ReportModel.h"

namespace vantre {


enum TNomeFonte : uint8_t { nfTimesNewRoman, nfCourierNew, nfArial };

// The fonts the layouts apply.
class TFonte {
public:
    static constexpr const char* NomeComponente = "Fonte";

    TNomeFonte Nome = nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0;  // 0 keeps the layout's size
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;
};

class TDAZaNFeDANFeRL : public TDAZaNFeDANFEClass {
public:
    TDAZaNFeDANFeRL() = default;
    ~TDAZaNFeDANFeRL() override = default;

    std::string MarcadAgua;            // watermark picture file
    int LarguraCodProd = 54;
    TFonte& Fonte() { return fonte_; }
    const TFonte& Fonte() const { return fonte_; }
    // Always false while TipoDANFE is tiRetrato.
    bool ExibeEAN() const { return exibeEAN_; }
    virtual void SetExibeEAN(bool valor);
    int AltLinhaComun = 30;
    int EspacoEntreProdutos = 7;
    bool AlternaCoresProdutos = false;
    TReportColor CorDestaqueProdutos = clr::White;
    int TamanhoLogoHeight = 0;
    int TamanhoLogoWidth = 0;
    int RecuoEndereco = 0;
    int RecuoEmpresa = 0;
    bool LogoemCima = false;
    int RecuoLogo = 0;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;

    // tiRetrato also clears ExibeEAN.
    void SetTipoDANFE(TpcnTipoImpressao valor) override;

    void ImprimirDANFE(TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* ANFe = nullptr) override;
    // Every note into the stream as one PDF, each numbered from its own page 1.
    void ImprimirDANFEPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAO(TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;

    // The notes a print walks: the one given, or every note of the linked component.
    std::vector<TNFe*> NotasParaImprimir(TNFe* ANFe) const;
    // The PDF name of a note, an event or a voiding: the PDF folder and NomeDocumento or the
    // default name from the digits of the key or Id and the suffix. The n-th file of one run
    // (from 1) with NomeDocumento set gets "_n" before the extension from the second on.
    std::string NomeArquivoPDF(const std::string& AId, const std::string& ASufixo, int AOrdem = 1);

protected:
    std::string NomeClasse() const override { return "TDAZaNFeDANFeRL"; }

private:
    // The font and watermark the event and voiding forms print with.
    TEstiloDANFeRL EstiloEventos() const;

    TFonte fonte_;
    bool exibeEAN_ = false;
};

}  // namespace vantre
