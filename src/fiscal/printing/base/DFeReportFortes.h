#pragma once
// TDFeReportFortes: the steps every fiscal print built on the report engine repeats, as class
// operations (no instance is made): applying the print's settings to a report and its printing,
// preparing the PDF output, loading and placing the logo, shrinking a memo's font to fit and
// spreading a column text over a printed width.

#include <string>

#include "report/ReportModel.h"
#include "report/ReportPrinter.h"
#include "report/TextMeasurer.h"

namespace vantre {

class TDAZaDFeReport;
class TExpandeLogoMarcaConfig;

// A report form with how it is to be printed: the queue, copies and duplex of the job, the print
// dialog and the progress window the screens show around it.
struct TDFeRelatorio {
    TReport* Report = nullptr;
    TReportPrintOptions Impressao;  // Queue empty: the current (default) printer
    bool MostrarProgresso = true;
    bool MostrarDialogoImpressao = false;
    bool ImpressoraSuportaDuplex = true;
};

// Where a PDF goes: a file, or a stream when NomeArquivo stays empty.
struct TDFeFiltroPDF {
    bool MostrarProgresso = true;
    std::string NomeArquivo;
};

class TDFeReportFortes {
public:
    TDFeReportFortes() = delete;

    // Progress window by MostraStatus, print dialog only with MostraSetup and no preview; with
    // NumCopias above 0 the printer (when named and other than the current one), duplex off and
    // the copies; with 0 copies the printer settings stay untouched.
    static void AjustarReport(TDFeRelatorio& FReport, const TDAZaDFeReport& AConfig);
    // The page margins in mm.
    static void AjustarMargem(TReport& FReport, const TDAZaDFeReport& AConfig);
    // The PDF file: a bare name goes into the program folder, a missing folder is created with
    // its parents. Exception "Erro ao gerar PDF. Arquivo não informado" for an empty name and
    // "Erro ao gerar PDF. Diretório: <folder> não pode ser criado" when the folder cannot be made.
    static void AjustarFiltroPDF(TDFeFiltroPDF& PDFFilter, const TDAZaDFeReport& AConfig, const std::string& AFile);
    static void AjustarFiltroStream(TDFeFiltroPDF& PDFFilter, const TDAZaDFeReport& AConfig);
    // The logo from a file, or from the text's own bytes (a PNG or JPEG picture); false, with the
    // image cleared, for a blank or unreadable logo.
    static bool CarregarLogo(TReportImage& ALogoImage, const std::string& ALogo);
    // Scaling by Dimensionar and Esticar; position and size when one of them is above 0.
    static void AjustarLogo(TReportImage& ALogoImage, const TExpandeLogoMarcaConfig& APropExpandeLogoMarca);
    // Lowers the memo's font by one point while its text is wider than the memo, down to the
    // lower limit (TamanhoMinimo, or 1 when that is 0 or less).
    static void DiminuirFonteSeNecessario(TReportText& ARLMemo, int TamanhoMinimo,
                                          TTextMeasurer& AMedidor = DefaultTextMeasurer());
    // The "|"-marked column text spread (AlinharColunas) to the most characters whose width in
    // the font stays below AWidth.
    static std::string EspacejarTextoGrafico(const std::string& AText, double AWidth, const TReportFont& AFonte,
                                             TTextMeasurer& AMedidor = DefaultTextMeasurer());
};

}  // namespace vantre
