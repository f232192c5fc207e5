/*
 * Prints the NFC-e on A4 through one private method, Imprimir, which the public operations call
 * with their choice of summary, output and stream. It settles the note, builds the form on this
 * object, adjusts scale, report and PDF data, and then prints or saves.
 */
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortesA4.h"

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/nfce/DAZaDANFCeFortesFrA4.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace vantre {

void TDAZaNFeDANFCeFortesA4::Imprimir(TNFe* NFE, bool resumido, TDAZaNFeDANFCeFortesA4Filtro filtro,
                                      std::ostream* stream) {
    // A PDF run names only what it wrote: a failure leaves no earlier name behind.
    if (filtro != fiA4Nenhum) SetArquivoPDF("");
    // Set before the form is built, since the form is handed this object and fills its bands from
    // the note held here. A null argument falls back to the first note of the linked component.
    FpNFe = NFE;
    if (!FpNFe) {
        TDAZaNFe* componente = DAZaNFe();
        // The soft hyphen between "í" and "do" is part of the message.
        if (!componente) throw Exception("Componente DAZaNFe não atribuí\u00ADdo");
        // Has to come before the access to element 0, which an empty list does not have.
        if (componente->NotasFiscais().Count() == 0) throw Exception("Nenhuma NFC-e carregada para imprimir");
        FpNFe = &componente->NotasFiscais()[0].NFe();
    }

    TfrmDAZaDANFCeFortesFrA4 frm(*this);  // freed on every way out
    TDFeReportFortes::AjustarEscala(frm.rlReportA4, *this);
    frm.FFiltro = filtro;
    frm.FResumido = resumido;
    TDFeRelatorio relatorio{&frm.rlReportA4};
    TDFeReportFortes::AjustarReport(relatorio, *this);
    std::string titulo = NomeDocumento();
    // There is no separate cancelled operation here, so the suffix follows Cancelada as the caller
    // left it: key + "-cancelado-nfe.xml" when set, key + "-nfe.xml" otherwise.
    if (titulo.empty()) titulo = SomenteNumeros(FpNFe->infNFe.ID) + (Cancelada ? "-cancelado" : "") + "-nfe.xml";
    TDFeReportFortes::AjustarInformacoesPDF(frm.rlReportA4, *this, titulo, "");

    // Printing leaves ArquivoPDF alone; only the saving path below stores a new name, and only
    // once SalvarRelatorio has returned.
    if (filtro == fiA4Nenhum) {
        TDFeReportFortes::Imprimir(relatorio, TDFeReportFortes::Preparar(relatorio), MostraPreview);
        return;
    }
    // A report that cannot be prepared raises: nothing is written.
    SetArquivoPDF(TDFeReportFortes::SalvarRelatorio(relatorio, *this, titulo, filtro == fiA4HTML, stream));
}

void TDAZaNFeDANFCeFortesA4::ImprimirDANFE(TNFe* NFE) { Imprimir(NFE, false, fiA4Nenhum); }
void TDAZaNFeDANFCeFortesA4::ImprimirDANFEResumido(TNFe* NFE) { Imprimir(NFE, true, fiA4Nenhum); }
void TDAZaNFeDANFCeFortesA4::ImprimirDANFEPDF(TNFe* NFE) { Imprimir(NFE, false, fiA4PDF); }
// The stream is borrowed for the call; the file versions pass none, so Imprimir receives null.
void TDAZaNFeDANFCeFortesA4::ImprimirDANFEPDF(std::ostream& AStream, TNFe* ANFe) {
    Imprimir(ANFe, false, fiA4PDF, &AStream);
}
void TDAZaNFeDANFCeFortesA4::ImprimirDANFEResumidoPDF(TNFe* NFE) { Imprimir(NFE, true, fiA4PDF); }
void TDAZaNFeDANFCeFortesA4::ImprimirDANFEResumidoPDF(std::ostream& AStream, TNFe* ANFe) {
    Imprimir(ANFe, true, fiA4PDF, &AStream);
}

}  // namespace vantre
