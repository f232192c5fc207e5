#pragma once
// TDFeReportFortes: the steps every fiscal print built on the report engine repeats, as class
// operations (no instance is made): applying the print's settings to a report and its printing,
// preparing the PDF output, loading and placing the logo, shrinking a memo's font to fit and
// spreading a column text over a printed width.

#include <ostream>
#include <string>
#include <vector>

#include "report/PreparedReport.h"
#include "report/ReportModel.h"
#include "report/ReportPrinter.h"
#include "report/TextMeasurer.h"

namespace vantre {

class TDAZaDFeReport;
class TExpandeLogoMarcaConfig;

// A report form with how it is to be printed: the queue, copies and duplex of the job, the print
// dialog and the progress window the screens show around it. Reports chained after the first
// print in the same job, each numbered from its own page 1 (the job's PDF properties are the
// first report's).
struct TDFeRelatorio {
    TReport* Report = nullptr;
    std::vector<TReport*> Encadeados;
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

// The text encoding of a QR code's data: UTF-8 as it is (the NFC-e) or after a byte-order mark
// (the CF-e report receipt).
enum TDFeQRCodificacao { qrUTF8NoBOM, qrUTF8BOM };

class TDFeReportFortes {
public:
    TDFeReportFortes() = delete;

    // Scales the form to NovaEscala when AlterarEscalaPadrao is set: the layouts are designed at
    // 96 units per inch, the screen density the engine lays out at, so the ratio is NovaEscala / 96.
    static void AjustarEscala(TReport& FReport, const TDAZaDFeReport& AConfig);
    // The PDF properties: title and keywords as given, the print's Sistema as author (a fixed
    // credit text when blank) and the program as creator.
    static void AjustarInformacoesPDF(TReport& FReport, const TDAZaDFeReport& AConfig, const std::string& ATitulo,
                                      const std::string& APalavrasChave);
    // The QR code of the text, one module per pixel of its bitmap with a quiet zone of one module,
    // drawn scaled into the barcode's box.
    static void CarregarQRCode(TReportBarcode& ABarcode, const std::string& ATexto,
                               TDFeQRCodificacao ACodificacao = qrUTF8NoBOM);

    // The report (and the ones chained after it) laid out into pages.
    static TPreparedReport Preparar(const TDFeRelatorio& FReport, TTextMeasurer& AMedidor = DefaultTextMeasurer());
    // Output of a prepared report. Imprimir: the preview (through the installed report screens,
    // modal) when APreview, else the printer dialog when MostrarDialogoImpressao (cancelling it
    // prints nothing) and the job sent to the queue (empty: the default queue) with its copies,
    // duplex off, a progress window with MostrarProgresso.
    static void Imprimir(const TDFeRelatorio& FReport, const TPreparedReport& APaginas, bool APreview);
    // PDF into the filter's file (AjustarFiltroPDF prepared it), or into a stream.
    static void SalvarPDF(const TPreparedReport& APaginas, const TDFeFiltroPDF& PDFFilter);
    static void SalvarPDF(const TPreparedReport& APaginas, std::ostream& AStream);
    static void SalvarHTML(const TPreparedReport& APaginas, const std::string& AFile);
    // A PDF (or HTML) run of one report: it is prepared (a report that cannot be prepared raises
    // and nothing is written), then written into the stream when one is given, else into the PDF
    // folder (AConfig.PathPDF()) under ATitulo with its extension changed to ".pdf" (".html"),
    // through AjustarFiltroPDF. The full name of the file written; empty for a stream.
    static std::string SalvarRelatorio(const TDFeRelatorio& FReport, TDAZaDFeReport& AConfig,
                                       const std::string& ATitulo, bool AHTML = false, std::ostream* AStream = nullptr);
    // The name with its extension (after the last "." of the file name) replaced, or added.
    static std::string TrocarExtensao(const std::string& ANome, const std::string& AExtensao);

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
