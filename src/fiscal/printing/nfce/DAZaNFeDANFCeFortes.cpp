/*
 * Prints the roll receipt and its cancelled form. Each public operation first settles which note
 * to print, then calls ImprimirRelatorioFortes with its choice of report, summary and output. That
 * method builds a form on this object, adjusts scale, report and PDF data, and then either prints
 * or saves. The note stays in pNFe between the two steps, so AtribuirNFeFortes has to run first.
 */
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortes.h"

#include "base/Exception.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortesFr.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

TDAZaNFeDANFCeFortes::TDAZaNFeDANFCeFortes() {
    FonteLinhaItem.Name = "Lucida Console";
    FonteLinhaItem.Size = 7;
}

void TDAZaNFeDANFCeFortes::AtribuirNFeFortes(TNFe* NFE) {
    // Assigned before the checks, so when one of them raises, pNFe is left null rather than
    // pointing to the note of an earlier print.
    pNFe = NFE;
    if (pNFe) return;
    TDAZaNFe* componente = DAZaNFe();
    if (!componente) throw Exception("Componente DAZaNFe não atribuído");
    if (componente->NotasFiscais().Count() == 0) throw Exception("Nenhuma NFC-e carregada para imprimir");
    // Points into the component's own list, so the note must stay loaded there for as long as pNFe
    // is used.
    pNFe = &componente->NotasFiscais()[0].NFe();
}

void TDAZaNFeDANFCeFortes::ImprimirRelatorioFortes(bool cancelado, bool resumido, TDAZaNFeDANFCeFiltro filtro,
                                                   std::ostream* stream) {
    // A PDF run names only what it wrote: a failure leaves no earlier name behind.
    if (filtro != fiNenhum) SetArquivoPDF("");
    TDAZaNFeDANFCeFortesFr frm(*this);  // freed on every way out
    // The cancelado argument alone picks the report; Cancelada plays no part in this choice.
    TReport& report = cancelado ? frm.rlCancelamento : frm.rlVenda;
    TDFeReportFortes::AjustarEscala(report, *this);
    frm.fFiltro = filtro;
    // With ImprimeItens off, even the full operations give the summary.
    frm.fResumido = resumido || !ImprimeItens;

    TDFeRelatorio relatorio{&report};
    TDFeReportFortes::AjustarReport(relatorio, *this);
    std::string titulo = NomeDocumento();
    // An ID of "NFe" plus the key gives key + "-nfe.xml", or key + "-cancelado-nfe.xml" for the
    // cancelled receipt. The same title goes into the PDF data and to SalvarRelatorio.
    if (titulo.empty()) titulo = SomenteNumeros(pNFe->infNFe.ID) + (cancelado ? "-cancelado" : "") + "-nfe.xml";
    TDFeReportFortes::AjustarInformacoesPDF(report, *this, titulo, "");

    // A print run ends here without touching ArquivoPDF, which keeps the name from an earlier PDF
    // run.
    if (filtro == fiNenhum) {
        TDFeReportFortes::Imprimir(relatorio, TDFeReportFortes::Preparar(relatorio), MostraPreview);
        return;
    }
    // A report that cannot be prepared raises: nothing is written.
    SetArquivoPDF(TDFeReportFortes::SalvarRelatorio(relatorio, *this, titulo, filtro == fiHTML, stream));
}

void TDAZaNFeDANFCeFortes::ImprimirDANFE(TNFe* NFE) {
    AtribuirNFeFortes(NFE);
    ImprimirRelatorioFortes(false, false, fiNenhum);
}

void TDAZaNFeDANFCeFortes::ImprimirDANFECancelado(TNFe* NFE) {
    // The value found on entry is put back on both ways out, so a caller who had already set
    // Cancelada finds it still set. The flag goes up before the note is chosen, hence
    // AtribuirNFeFortes sits inside the try as well.
    const bool cancelada = Cancelada;
    Cancelada = true;
    try {
        AtribuirNFeFortes(NFE);
        ImprimirRelatorioFortes(true, true, fiNenhum);
    } catch (...) {
        Cancelada = cancelada;
        throw;
    }
    Cancelada = cancelada;
}

void TDAZaNFeDANFCeFortes::ImprimirDANFEResumido(TNFe* NFE) {
    AtribuirNFeFortes(NFE);
    ImprimirRelatorioFortes(false, true, fiNenhum);
}

void TDAZaNFeDANFCeFortes::ImprimirDANFEPDF(TNFe* NFE) {
    AtribuirNFeFortes(NFE);
    ImprimirRelatorioFortes(false, false, fiPDF);
}

void TDAZaNFeDANFCeFortes::ImprimirDANFEPDF(std::ostream& AStream, TNFe* ANFe) {
    AtribuirNFeFortes(ANFe);
    // The stream stays the caller's; its address is only passed down for this call.
    ImprimirRelatorioFortes(false, false, fiPDF, &AStream);
}

void TDAZaNFeDANFCeFortes::ImprimirDANFEResumidoPDF(TNFe* NFE) {
    AtribuirNFeFortes(NFE);
    ImprimirRelatorioFortes(false, true, fiPDF);
}

void TDAZaNFeDANFCeFortes::ImprimirDANFEResumidoPDF(std::ostream& AStream, TNFe* ANFe) {
    AtribuirNFeFortes(ANFe);
    ImprimirRelatorioFortes(false, true, fiPDF, &AStream);
}

void TDAZaNFeDANFCeFortes::ImprimirEVENTO(TNFe* NFE) {
    AtribuirNFeFortes(NFE);
    ImprimirRelatorioFortes(true, true, fiNenhum);
}

void TDAZaNFeDANFCeFortes::ImprimirEVENTOPDF(TNFe* NFE) {
    AtribuirNFeFortes(NFE);
    ImprimirRelatorioFortes(true, true, fiPDF);
}

void TDAZaNFeDANFCeFortes::ImprimirEVENTOPDF(std::ostream& AStream, TNFe* NFE) {
    AtribuirNFeFortes(NFE);
    ImprimirRelatorioFortes(true, true, fiPDF, &AStream);
}

}  // namespace vantre
