#pragma once
// The event and voiding operations of the A4 DANFE component: which events of the linked NF-e
// component print with which note, the PDF file names (the event's Id digits + "-procEventoNFe.pdf",
// the voiding's Id digits + "-procInutNFe.pdf", or NomeDocumento) and the names a run wrote.
// The component's ImprimirEVENTO, ImprimirEVENTOPDF, ImprimirINUTILIZACAO and
// ImprimirINUTILIZACAOPDF hand their work to these, with its font and watermark settings.
//
// Events and the voiding come from the linked component; none linked raises EDAZaNFeException
// "Componente DAZaNFe não atribuído".

#include <iosfwd>
#include <string>

#include "fiscal/printing/evento/DANFeFormRL.h"

namespace vantre {

class TImpressaoEventosRL {
public:
    TImpressaoEventosRL() = delete;

    // With a note given, or no note loaded, every loaded event prints with the note given (maybe
    // none); otherwise each event with the first loaded note of its key, or alone when none has it.
    static void ImprimirEVENTO(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TNFe* ANFe);
    // One PDF file per event, matched as above. AArquivoPDF is cleared, then gets each file
    // written, separated by CR LF; with NomeDocumento set, the second and later files get "_2",
    // "_3" ... before the extension.
    static void ImprimirEVENTOPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TNFe* ANFe,
                                  std::string& AArquivoPDF);
    // Into the stream as one PDF (each event numbered from its own page 1). With a note given,
    // only the first event of its key with that note, or else the first event alone; without a
    // note, the events matched as above. Nothing is written when no event is loaded.
    static void ImprimirEVENTOPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, std::ostream& AStream,
                                  TNFe* ANFe);

    static void ImprimirINUTILIZACAO(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TNFe* ANFe);
    // AArquivoPDF gets the file's name once it is written (cleared before).
    static void ImprimirINUTILIZACAOPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo, TNFe* ANFe,
                                        std::string& AArquivoPDF);
    static void ImprimirINUTILIZACAOPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo,
                                        std::ostream& AStream, TNFe* ANFe);

    // The PDF folder + NomeDocumento (with "_<ordem>" from the second file of a run on), or + the
    // digits of the document's Id and the default suffix.
    static std::string NomeArquivoPDF(TDAZaNFeDANFEClass& ADANFe, const std::string& AId, const std::string& ASufixo,
                                      int AOrdem = 1);
};

}  // namespace vantre
