/*
 * Carries a report form from its settings to paper, PDF or HTML. The adjusting steps write the
 * print's configuration into the form, its print options or the PDF filter; Preparar then lays the
 * form out into pages, and the printing and saving steps work on those pages. Margins, scale, logo
 * and texts therefore have to be in place before Preparar. No state is kept between calls:
 * everything travels in the arguments. SalvarRelatorio runs preparation and saving in one go.
 */
#include "fiscal/printing/base/DFeReportFortes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/printing/base/DAZaDFeReport.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"
#include "report/ReportScreens.h"

namespace vantre {

namespace fs = std::filesystem;

namespace {

// The pictures the report engine draws: PNG and JPEG.
bool ImagemLegivel(std::string_view bytes) {
    // Only the opening signature is compared, so a picture cut short further on still passes.
    // Neither signature contains a zero byte, which would end the literal early.
    return bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.starts_with("\xFF\xD8\xFF");
}

}  // namespace

void TDFeReportFortes::AjustarReport(TDFeRelatorio& FReport, const TDAZaDFeReport& AConfig) {
    FReport.MostrarProgresso = AConfig.MostraStatus;
    FReport.MostrarDialogoImpressao = AConfig.MostraSetup && !AConfig.MostraPreview;
    // The two window flags above are set even with 0 copies.
    if (AConfig.NumCopias() <= 0) return;
    if (!Trim(AConfig.Impressora).empty() && AConfig.Impressora != FReport.Impressao.Queue)
        FReport.Impressao.Queue = AConfig.Impressora;
    if (FReport.ImpressoraSuportaDuplex) {
        FReport.Impressao.Duplex = false;
        // Duplex is cleared on the form as well as in the job options, because Preparar hands the
        // form's flag on to the pages of a chained job.
        if (FReport.Report) FReport.Report->Duplex = false;
    }
    if (FReport.Impressao.Copies != AConfig.NumCopias()) FReport.Impressao.Copies = AConfig.NumCopias();
    // Imprimir takes the copies from the options first and falls back on the pages' own count, so
    // both places get the same number.
    if (FReport.Report) FReport.Report->Copies = AConfig.NumCopias();
}

void TDFeReportFortes::AjustarMargem(TReport& FReport, const TDAZaDFeReport& AConfig) {
    FReport.Page.SetMarginsMM(AConfig.MargemEsquerda, AConfig.MargemSuperior, AConfig.MargemDireita,
                              AConfig.MargemInferior);
}

void TDFeReportFortes::AjustarFiltroPDF(TDFeFiltroPDF& PDFFilter, const TDAZaDFeReport& AConfig,
                                        const std::string& AFile) {
    std::string arquivo = Trim(AFile);
    if (arquivo.empty()) throw Exception("Erro ao gerar PDF. Arquivo não informado");
    const size_t barra = arquivo.rfind('/');
    if (barra == std::string::npos) {
        arquivo = ProgramFolder::File(arquivo);
    } else {
        // The folder keeps its final slash, so a file directly under the root gives "/" and not an
        // empty name.
        const std::string pasta = arquivo.substr(0, barra + 1);
        std::error_code ec;
        if (!fs::is_directory(pasta, ec)) {
            fs::create_directories(pasta, ec);
            // create_directories also returns false when it had nothing to create, so what counts
            // is whether the folder exists now. The error_code overloads keep filesystem errors
            // from being thrown, leaving the Exception below as the one the caller sees.
            if (!fs::is_directory(pasta, ec))
                throw Exception("Erro ao gerar PDF. Diretório: " + pasta + " não pode ser criado");
        }
    }
    PDFFilter.MostrarProgresso = AConfig.MostraStatus;
    PDFFilter.NomeArquivo = arquivo;
}

void TDFeReportFortes::AjustarFiltroStream(TDFeFiltroPDF& PDFFilter, const TDAZaDFeReport& AConfig) {
    PDFFilter.MostrarProgresso = AConfig.MostraStatus;
}

bool TDFeReportFortes::CarregarLogo(TReportImage& ALogoImage, const std::string& ALogo) {
    // Cleared first, so an image used before does not keep its earlier logo when this one cannot
    // be loaded.
    ALogoImage.FileName.clear();
    ALogoImage.Bytes.clear();
    if (Trim(ALogo).empty()) return false;
    std::error_code ec;
    // A path cannot contain a zero byte but picture data normally does, so such a text skips the
    // file lookup. With the error code, a text that is no valid path gives false instead of
    // raising.
    if (ALogo.find('\0') == std::string::npos && fs::is_regular_file(ALogo, ec)) {
        ALogoImage.FileName = ALogo;
        return true;
    }
    if (!ImagemLegivel(ALogo)) return false;
    ALogoImage.Bytes = ALogo;
    return true;
}

void TDFeReportFortes::AjustarLogo(TReportImage& ALogoImage, const TExpandeLogoMarcaConfig& APropExpandeLogoMarca) {
    const TExpandeLogoMarcaConfig& c = APropExpandeLogoMarca;
    // Dimensionar takes precedence: Esticar counts only when it is off.
    if (c.Dimensionar)
        ALogoImage.Mode = TImageMode::Proportional;
    else
        ALogoImage.Mode = c.Esticar ? TImageMode::Stretch : TImageMode::Center;
    // The four values go together: one above 0 applies them all, zeros included. With none above 0
    // the image keeps the box its layout gave it.
    if (c.Altura > 0 || c.Esquerda > 0 || c.Topo > 0 || c.Largura > 0) {
        ALogoImage.Top = c.Topo;
        ALogoImage.Left = c.Esquerda;
        ALogoImage.Height = c.Altura;
        ALogoImage.Width = c.Largura;
    }
}

void TDFeReportFortes::DiminuirFonteSeNecessario(TReportText& ARLMemo, int TamanhoMinimo, TTextMeasurer& AMedidor) {
    const double limite = TamanhoMinimo > 0 ? TamanhoMinimo : 1;
    TReportFont fonte = ARLMemo.Font;
    try {
        // Size 8 with limit 5 is measured at 8, 7 and 6; if 6 is still too wide the result is 5,
        // which is not measured. A font already at or below the limit stays as it is.
        while (fonte.Size > limite) {
            if (AMedidor.TextWidth(ARLMemo.Text, fonte) <= ARLMemo.Width) break;
            fonte.Size -= 1;
        }
    } catch (const std::exception&) {
        // The size reached stays.
    }
    ARLMemo.Font.Size = fonte.Size;
}

std::string TDFeReportFortes::EspacejarTextoGrafico(const std::string& AText, double AWidth, const TReportFont& AFonte,
                                                    TTextMeasurer& AMedidor) {
    const int n0 = int(Utf8Length(AText));
    // Every character more is one blank more, so the width grows with n: the last n whose width
    // stays below AWidth is found by doubling the step and then halving it (a few measures
    // instead of one per character).
    auto cabe = [&](int n) { return AMedidor.TextWidth(AlinharColunas(AText, n, "|"), AFonte) < AWidth; };
    // When not even one extra character fits, the text is laid out at its own length, whether or
    // not that is narrower than AWidth.
    if (!cabe(n0 + 1)) return AlinharColunas(AText, n0, "|");
    int bom = n0 + 1, passo = 1;
    // Bounded: far past any label's width.
    while (passo < 4096 && cabe(bom + passo)) {
        // For a text of 10 characters where 20 is the most that fits, bom goes 11, 12, 14, 18 and
        // the try at 26 fails; halving then tests 22, 20 and 21 and ends at 20.
        bom += passo;
        passo *= 2;
    }
    // bom is always a length that fits; ruim is one that failed, or the untested bound when the
    // step reached 4096.
    for (int ruim = bom + passo; ruim - bom > 1;) {
        const int meio = bom + (ruim - bom) / 2;
        if (cabe(meio))
            bom = meio;
        else
            ruim = meio;
    }
    return AlinharColunas(AText, bom, "|");
}

void TDFeReportFortes::AjustarEscala(TReport& FReport, const TDAZaDFeReport& AConfig) {
    if (!AConfig.AlterarEscalaPadrao || AConfig.NovaEscala <= 0) return;
    // Dividing by 96.0 keeps the fraction: a NovaEscala of 120 gives a factor of 1.25.
    ScaleReport(FReport, AConfig.NovaEscala / 96.0);
}

void TDFeReportFortes::AjustarInformacoesPDF(TReport& FReport, const TDAZaDFeReport& AConfig,
                                             const std::string& ATitulo, const std::string& APalavrasChave) {
    FReport.Title = ATitulo;
    FReport.Keywords = APalavrasChave;
    FReport.Author = Trim(AConfig.Sistema).empty() ? "Vantre" : AConfig.Sistema;
    FReport.Creator = "Vantre";
}

void TDFeReportFortes::CarregarQRCode(TReportBarcode& ABarcode, const std::string& ATexto,
                                      TDFeQRCodificacao ACodificacao) {
    ABarcode.Type = TBarcodeKind::QRCode;
    // The mark is three bytes put before the text. Nothing is converted, so ATexto must already be
    // UTF-8.
    ABarcode.Data = ACodificacao == qrUTF8BOM ? "\xEF\xBB\xBF" + ATexto : ATexto;
}

TPreparedReport TDFeReportFortes::Preparar(const TDFeRelatorio& FReport, TTextMeasurer& AMedidor) {
    if (!FReport.Report) throw Exception("Relatório não informado");
    TReportEngine engine(AMedidor);
    if (FReport.Encadeados.empty()) return engine.Prepare(*FReport.Report);
    TReportJob job;
    // Copies just the document properties of the first report into the job; its pages come in
    // through the list below, where null chained entries are skipped.
    static_cast<TDocumentInfo&>(job) = *FReport.Report;
    job.Copies = FReport.Report->Copies;
    job.Reports.push_back(FReport.Report);
    for (TReport* r : FReport.Encadeados)
        if (r) job.Reports.push_back(r);
    TPreparedReport out = engine.Prepare(job);
    out.Duplex = FReport.Report->Duplex;
    return out;
}

void TDFeReportFortes::Imprimir(const TDFeRelatorio& FReport, const TPreparedReport& APaginas, bool APreview) {
    TReportPrintOptions opcoes = FReport.Impressao;
    // Below 1 means not set: 0 here with 3 on the pages prints 3, and 0 on both prints 1.
    if (opcoes.Copies < 1) opcoes.Copies = std::max(1, APaginas.Copies);
    // Settled before the preview, the dialog and the progress window, which all receive these
    // options or this title.
    if (opcoes.Title.empty()) opcoes.Title = APaginas.Title;
    TReportScreens& telas = GetReportScreens();
    if (APreview) {
        telas.Preview(APaginas, opcoes);
        return;
    }
    if (FReport.MostrarDialogoImpressao && !telas.ChoosePrinter(opcoes)) return;
    PrintReport(APaginas, opcoes, FReport.MostrarProgresso ? telas.PrintProgress(opcoes.Title) : TPrintProgress());
}

void TDFeReportFortes::SalvarPDF(const TPreparedReport& APaginas, const TDFeFiltroPDF& PDFFilter) {
    // A filter set up by AjustarFiltroStream has no file name and is refused here.
    if (Trim(PDFFilter.NomeArquivo).empty()) throw Exception("Erro ao gerar PDF. Arquivo não informado");
    SaveReportPDF(APaginas, PDFFilter.NomeArquivo);
}

void TDFeReportFortes::SalvarPDF(const TPreparedReport& APaginas, std::ostream& AStream) {
    // The whole PDF is built in memory first, so a failure while building it leaves the stream
    // untouched.
    const std::string pdf = ReportPDF(APaginas);
    AStream.write(pdf.data(), std::streamsize(pdf.size()));
    if (!AStream) throw EInOutError("Falha ao gravar o PDF no fluxo de saída");
}

void TDFeReportFortes::SalvarHTML(const TPreparedReport& APaginas, const std::string& AFile) {
    SaveReportHTML(APaginas, AFile);
}

std::string TDFeReportFortes::SalvarRelatorio(const TDFeRelatorio& FReport, TDAZaDFeReport& AConfig,
                                              const std::string& ATitulo, bool AHTML, std::ostream* AStream) {
    const TPreparedReport paginas = Preparar(FReport);
    // A stream gets the PDF whatever AHTML says, and ATitulo plays no part.
    if (AStream) {
        SalvarPDF(paginas, *AStream);
        return {};
    }
    TDFeFiltroPDF filtro;
    // Folder and name are joined without adding a separator, so PathPDF has to bring its own final
    // slash.
    AjustarFiltroPDF(filtro, AConfig, AConfig.PathPDF() + TrocarExtensao(ATitulo, AHTML ? ".html" : ".pdf"));
    if (AHTML)
        SalvarHTML(paginas, filtro.NomeArquivo);
    else
        SalvarPDF(paginas, filtro);
    return filtro.NomeArquivo;
}

std::string TDFeReportFortes::TrocarExtensao(const std::string& ANome, const std::string& AExtensao) {
    const size_t barra = ANome.rfind('/');
    const size_t ponto = ANome.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/nota" becomes "a.b/nota.pdf", while
    // "nota.1.xml" loses only its last part and becomes "nota.1.pdf".
    if (ponto == std::string::npos || (barra != std::string::npos && ponto < barra)) return ANome + AExtensao;
    return ANome.substr(0, ponto) + AExtensao;
}

}  // namespace vantre
