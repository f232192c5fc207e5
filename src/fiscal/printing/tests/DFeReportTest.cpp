/*
 * Checks the settings that the document prints have in common and the steps that carry them into a
 * report, a PDF filter, a logo or a text. The settings object keeps state, so many checks assign a
 * value, read it back and then assign one that is refused, to see the earlier one survive. Tests
 * about files create a temporary folder first, because names without a folder resolve against the
 * program folder. Text fitting uses a fixed-width measurer, so the expected sizes can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "fiscal/printing/base/DAZaDFeReport.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "support/TempFolder.h"

using namespace vantre;

namespace {

// A measurer of fixed-width characters: 10 units each, the widest line counts.
class MedidorFixo : public TTextMeasurer {
public:
    double TextWidth(const std::string& text, const TReportFont& font) override {
        // The font size is the width of one character: 10 characters at size 6 measure 60.
        // Characters are counted, not bytes, so an accented letter weighs the same as a plain one.
        return double(Utf8Length(text)) * font.Size;
    }
    double TextHeight(const std::string&, const TReportFont& font, double) override { return font.Size; }
};

}  // namespace

TEST(DFeReport, DecimalPlacesAreClampedAndCopiesNeverNegative) {
    TDAZaDFeReport r;
    // Each case pairs a setter with its getter, so one loop covers the three settings. Values
    // outside the range move to the nearest limit: 7 becomes 4 for qCom, and 12 becomes 10 for
    // vUnCom.
    const struct {
        void (TCasasDecimais::*set)(int);
        int (TCasasDecimais::*get)() const;
        int valor, esperado;
    } casos[] = {
        {&TCasasDecimais::SetqCom, &TCasasDecimais::qCom, 7, 4},
        {&TCasasDecimais::SetqCom, &TCasasDecimais::qCom, -3, 0},
        {&TCasasDecimais::SetvUnCom, &TCasasDecimais::vUnCom, -1, 0},
        {&TCasasDecimais::SetvUnCom, &TCasasDecimais::vUnCom, 12, 10},
        {&TCasasDecimais::SetvUnCom, &TCasasDecimais::vUnCom, 6, 6},
        {&TCasasDecimais::SetAliquota, &TCasasDecimais::Aliquota, 5, 4},
    };
    for (const auto& c : casos) {
        (r.CasasDecimais().*c.set)(c.valor);
        EXPECT_EQ((r.CasasDecimais().*c.get)(), c.esperado) << c.valor;
    }
    r.SetNumCopias(3);
    r.SetNumCopias(-2);
    // Unlike the decimal places, a negative number of copies is refused and the earlier 3 stays; 0
    // is accepted.
    EXPECT_EQ(r.NumCopias(), 3);
    r.SetNumCopias(0);
    EXPECT_EQ(r.NumCopias(), 0);
}

TEST(DFeReport, QuantitiesUnitValuesAndRates) {
    TDAZaDFeReport r;
    EXPECT_EQ(r.FormatarQuantidade(3, false), "3");
    EXPECT_EQ(r.FormatarQuantidade(1234, false), "1234");  // whole: no grouping
    // The second argument asks for decimals on a whole quantity too, and brings the thousands
    // separator with it.
    EXPECT_EQ(r.FormatarQuantidade(1234, true), "1.234,00");
    r.CasasDecimais().SetqCom(3);
    EXPECT_EQ(r.FormatarQuantidade(3.5, false), "3,500");
    r.CasasDecimais().Formato = tdetMascara;
    r.CasasDecimais().MaskqCom = "0.0##";
    // The mask demands one decimal and allows three, so 3.5 has no trailing zeros. Its point comes
    // out as a comma.
    EXPECT_EQ(r.FormatarQuantidade(3.5, false), "3,5");

    // A second object, so that the mask mode set above does not carry over.
    TDAZaDFeReport v;
    v.CasasDecimais().SetvUnCom(0);
    // Without decimals the value is rounded and loses its grouping: 1234.56 gives 1235.
    EXPECT_EQ(v.FormatarValorUnitario(1234.56), "1235");
    v.CasasDecimais().SetvUnCom(3);
    EXPECT_EQ(v.FormatarValorUnitario(1234.5), "1.234,500");
    EXPECT_EQ(v.FormatarAliquota(18), "18,00");
    v.CasasDecimais().Formato = tdetMascara;
    v.CasasDecimais().MaskAliquota = "0.0";
    EXPECT_EQ(v.FormatarAliquota(18), "18,0");
}

TEST(DFeReport, PdfFolderAndDocumentName) {
    test::TempFolder programa;
    TDAZaDFeReport r;
    EXPECT_EQ(r.PathPDF(), ProgramFolder::Path() + "/pdf/");

    // A path ending in a file name is split into folder and name; one without an extension is
    // taken whole as a folder and gains the final slash.
    r.SetPathPDF("/notas/nota1.pdf");
    EXPECT_EQ(r.PathPDF(), "/notas/");
    EXPECT_EQ(r.NomeDocumento(), "nota1.pdf");
    r.SetPathPDF("/saida/notas");
    EXPECT_EQ(r.PathPDF(), "/saida/notas/");
    // An empty path changes nothing, so the earlier folder remains.
    r.SetPathPDF("");
    EXPECT_EQ(r.PathPDF(), "/saida/notas/");
    r.SetPathPDF("  /outra/  ");
    EXPECT_EQ(r.PathPDF(), "/outra/");

    r.SetNomeDocumento("recibo");
    EXPECT_EQ(r.NomeDocumento(), "recibo.pdf");
    // A name with a folder also moves the PDF folder, and an extension already present is kept
    // rather than replaced by .pdf.
    r.SetNomeDocumento("/d/saida/recibo.txt");
    EXPECT_EQ(r.NomeDocumento(), "recibo.txt");
    EXPECT_EQ(r.PathPDF(), "/d/saida/");
    r.SetNomeDocumento("");
    EXPECT_EQ(r.NomeDocumento(), "recibo.txt");
}

TEST(DFeReport, AplicarTagMarksEveryOccurrence) {
    EXPECT_EQ(TDAZaDFeReport::AplicarTag("Total R$ 10 Total", "Total", "<n>"), "<n>Total</n> R$ 10 <n>Total</n>");
    // The closing tags come in the order of the opening ones, not mirrored.
    EXPECT_EQ(TDAZaDFeReport::AplicarTag("CPF 1", "CPF", "<e><n>"), "<e><n>CPF</e></n> 1");
    // An empty search text matches nothing, so the text comes back unchanged.
    EXPECT_EQ(TDAZaDFeReport::AplicarTag("nada", "", "<n>"), "nada");
}

TEST(DFeReportFortes, ReportSettings) {
    TDAZaDFeReport cfg;
    TReport report;
    TDFeRelatorio rel;
    rel.Report = &report;
    // Turned on beforehand to show that the adjustment turns it off.
    rel.Impressao.Duplex = true;
    cfg.MostraSetup = true;  // with the preview on: no dialog
    cfg.MostraStatus = false;
    cfg.Impressora = "Caixa";
    cfg.SetNumCopias(2);
    TDFeReportFortes::AjustarReport(rel, cfg);
    EXPECT_FALSE(rel.MostrarDialogoImpressao);
    EXPECT_FALSE(rel.MostrarProgresso);
    EXPECT_EQ(rel.Impressao.Queue, "Caixa");
    EXPECT_FALSE(rel.Impressao.Duplex);
    EXPECT_EQ(rel.Impressao.Copies, 2);
    EXPECT_EQ(report.Copies, 2);

    cfg.MostraPreview = false;
    cfg.SetNumCopias(0);
    cfg.Impressora = "Outra";
    TDFeReportFortes::AjustarReport(rel, cfg);
    // The setup dialog appears only now that the preview is off.
    EXPECT_TRUE(rel.MostrarDialogoImpressao);
    EXPECT_EQ(rel.Impressao.Queue, "Caixa");  // 0 copies: the printer is left alone
    EXPECT_EQ(rel.Impressao.Copies, 2);

    TDFeReportFortes::AjustarMargem(report, cfg);
    // The margins are set in millimetres and stored in report units, hence the conversion and the
    // small tolerance.
    EXPECT_NEAR(report.Page.MarginLeft, MMToUnits(6), 1e-9);
    EXPECT_NEAR(report.Page.MarginRight, MMToUnits(5.1), 1e-9);
    EXPECT_NEAR(report.Page.MarginTop, MMToUnits(8), 1e-9);
}

TEST(DFeReportFortes, PdfFilter) {
    test::TempFolder programa;
    TDAZaDFeReport cfg;
    TDFeFiltroPDF filtro;
    EXPECT_THROW(
        {
            try {
                TDFeReportFortes::AjustarFiltroPDF(filtro, cfg, "  ");
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Erro ao gerar PDF. Arquivo não informado");
                // Thrown again after the message is checked, since the enclosing EXPECT_THROW must
                // see the exception.
                throw;
            }
        },
        Exception);
    TDFeReportFortes::AjustarFiltroPDF(filtro, cfg, "nota.pdf");
    // A bare file name is placed in the program folder.
    EXPECT_EQ(filtro.NomeArquivo, ProgramFolder::Path() + "/nota.pdf");

    const std::string pasta = ProgramFolder::Path() + "/a/b/";
    TDFeReportFortes::AjustarFiltroPDF(filtro, cfg, pasta + "nota.pdf");
    // Missing folders, here two levels, are created while the filter is adjusted, before any PDF
    // is written.
    EXPECT_TRUE(std::filesystem::is_directory(pasta));
    EXPECT_EQ(filtro.NomeArquivo, pasta + "nota.pdf");

    // A plain file takes the name that the path below needs as a folder, which makes the creation
    // fail.
    std::ofstream(ProgramFolder::Path() + "/arquivo") << "x";
    try {
        TDFeReportFortes::AjustarFiltroPDF(filtro, cfg, ProgramFolder::Path() + "/arquivo/sub/nota.pdf");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Erro ao gerar PDF. Diretório: " + ProgramFolder::Path() + "/arquivo/sub/ não pode ser criado");
    }
}

TEST(DFeReportFortes, LogoLoadedFromFileOrBytesAndPlaced) {
    test::TempFolder programa;
    TReportImage img;
    EXPECT_FALSE(TDFeReportFortes::CarregarLogo(img, " "));
    // The 8 bytes of the PNG signature are enough to be taken as image data; what follows need not
    // be a valid picture.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "resto";
    EXPECT_TRUE(TDFeReportFortes::CarregarLogo(img, png));
    EXPECT_EQ(img.Bytes, png);
    EXPECT_FALSE(TDFeReportFortes::CarregarLogo(img, "não é imagem"));
    // A failed load also clears the image loaded before it.
    EXPECT_TRUE(img.Bytes.empty());
    const std::string arquivo = ProgramFolder::File("logo.png");
    std::ofstream(arquivo) << png;
    EXPECT_TRUE(TDFeReportFortes::CarregarLogo(img, arquivo));
    EXPECT_EQ(img.FileName, arquivo);

    img.Left = 5, img.Top = 6, img.Width = 7, img.Height = 8;
    TExpandeLogoMarcaConfig cfg;
    TDFeReportFortes::AjustarLogo(img, cfg);
    EXPECT_EQ(img.Mode, TImageMode::Stretch);
    EXPECT_EQ(img.Left, 5);  // all zero: the form's place stays
    cfg.Dimensionar = true;
    cfg.Topo = 10;
    cfg.Largura = 120;
    TDFeReportFortes::AjustarLogo(img, cfg);
    EXPECT_EQ(img.Mode, TImageMode::Proportional);
    EXPECT_EQ(img.Top, 10);
    // Once sizing is on, the configured values apply as a whole, zeros included: Left goes from 5
    // to 0.
    EXPECT_EQ(img.Left, 0);
    EXPECT_EQ(img.Width, 120);
    EXPECT_EQ(img.Height, 0);
}

TEST(DFeReportFortes, FontShrinksToFitAndTextSpreadsOverWidth) {
    MedidorFixo medidor;
    TReportText memo;
    memo.Text = "0123456789";  // 10 characters
    memo.Width = 60;
    memo.Font.Size = 10;
    TDFeReportFortes::DiminuirFonteSeNecessario(memo, 0, medidor);
    // Ten characters fit in 60 units at size 6 at the most. With the limit of 8 below, the text
    // stays 80 wide and the fitting stops there.
    EXPECT_EQ(memo.Font.Size, 6);
    memo.Font.Size = 10;
    TDFeReportFortes::DiminuirFonteSeNecessario(memo, 8, medidor);
    EXPECT_EQ(memo.Font.Size, 8);  // the lower limit

    TReportFont fonte;
    fonte.Size = 10;
    // 12 characters stay below 125 units, 13 reach 130.
    EXPECT_EQ(TDFeReportFortes::EspacejarTextoGrafico("a|b|c", 125, fonte, medidor), "a    b     c");
}
