#include "fiscal/printing/base/DFeReportFortes.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/printing/base/DAZaDFeReport.h"

namespace vantre {

namespace fs = std::filesystem;

namespace {

// The pictures the report engine draws: PNG and JPEG.
bool ImagemLegivel(std::string_view bytes) {
    return bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.starts_with("\xFF\xD8\xFF");
}

}  // namespace

void TDFeReportFortes::AjustarReport(TDFeRelatorio& FReport, const TDAZaDFeReport& AConfig) {
    FReport.MostrarProgresso = AConfig.MostraStatus;
    FReport.MostrarDialogoImpressao = AConfig.MostraSetup && !AConfig.MostraPreview;
    if (AConfig.NumCopias() <= 0) return;
    if (!Trim(AConfig.Impressora).empty() && AConfig.Impressora != FReport.Impressao.Queue)
        FReport.Impressao.Queue = AConfig.Impressora;
    if (FReport.ImpressoraSuportaDuplex) {
        FReport.Impressao.Duplex = false;
        if (FReport.Report) FReport.Report->Duplex = false;
    }
    if (FReport.Impressao.Copies != AConfig.NumCopias()) FReport.Impressao.Copies = AConfig.NumCopias();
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
        const std::string pasta = arquivo.substr(0, barra + 1);
        std::error_code ec;
        if (!fs::is_directory(pasta, ec)) {
            fs::create_directories(pasta, ec);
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
    ALogoImage.FileName.clear();
    ALogoImage.Bytes.clear();
    if (Trim(ALogo).empty()) return false;
    std::error_code ec;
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
    if (c.Dimensionar)
        ALogoImage.Mode = TImageMode::Proportional;
    else
        ALogoImage.Mode = c.Esticar ? TImageMode::Stretch : TImageMode::Center;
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
    int n = int(Utf8Length(AText));
    std::string ultimo = AlinharColunas(AText, n, "|");
    // Bounded: every step widens the text by one blank, far past any label's width.
    for (int passo = 0; passo < 4096; ++passo) {
        const std::string maior = AlinharColunas(AText, n + 1, "|");
        if (AMedidor.TextWidth(maior, AFonte) >= AWidth) break;
        ultimo = maior;
        ++n;
    }
    return ultimo;
}

}  // namespace vantre
