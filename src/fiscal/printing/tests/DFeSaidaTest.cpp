// The output steps every report print shares: preview and printer dialog through the installed
// report screens, the job on the CUPS queue, PDF to a file or a stream with its properties, the
// chained job numbered per report, the scaling of a form and the QR and key codes as a scanner
// reads them.

#include <gtest/gtest.h>

#include <sstream>

#include "fiscal/printing/base/DAZaDFeReport.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/tests/LeituraImpressao.h"
#include "report/ReportEngine.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// A one-band receipt with a page counter, named `titulo`.
TReport Recibo(const std::string& texto, const std::string& titulo = "Recibo") {
    TReport r;
    r.Page = TReportPage::A4();
    r.Title = titulo;
    auto& b = r.AddBand(TBandKind::Detail, 20);
    // The page marks are filled in when the report is prepared. The scale test relies on this text
    // being the band's first object, at 10 and 400 wide.
    r.AddText(b, texto + " fl. [Page]/[PageCount]", 10, 0, 400, 20);
    return r;
}

TEST(DFeSaida, PreviewAndPrinterDialogGoThroughTheInstalledScreens) {
    // Must live through the whole test: it provides the screens and records what they receive. The
    // next test has none and expects a refusal.
    test::TelasGravadas telas;
    TDAZaDFeReport config;
    config.Impressora = "Balcao";
    config.SetNumCopias(2);
    TReport r = Recibo("Venda 1");
    // Holds a pointer to the report, which must therefore outlive it.
    TDFeRelatorio rel{&r};
    // The settings go into the job options here, so this call has to come before the printing that
    // reads them.
    TDFeReportFortes::AjustarReport(rel, config);
    const TPreparedReport paginas = TDFeReportFortes::Preparar(rel);
    TDFeReportFortes::Imprimir(rel, paginas, true);
    // Stops the test when no preview was recorded, as the lines below read the first one.
    ASSERT_EQ(telas.Previas.size(), 1u);
    EXPECT_EQ(telas.Previas[0].Opcoes.Queue, "Balcao");
    EXPECT_EQ(telas.Previas[0].Opcoes.Copies, 2);
    EXPECT_FALSE(telas.Previas[0].Opcoes.Duplex);
    EXPECT_EQ(telas.Previas[0].Opcoes.Title, "Recibo");
    EXPECT_EQ(telas.DialogosImpressora, 0);

    // The printer dialog, cancelled: nothing is printed and nothing fails.
    config.MostraPreview = false;
    config.MostraSetup = true;
    // Changing the configuration does not reach the job by itself; it has to be applied again. The
    // prepared pages can be reused.
    TDFeReportFortes::AjustarReport(rel, config);
    ASSERT_TRUE(rel.MostrarDialogoImpressao);
    telas.EscolherImpressora = false;
    EXPECT_NO_THROW(TDFeReportFortes::Imprimir(rel, paginas, false));
    // The count proves that the dialog did open, so nothing was printed because of the cancel and
    // not because it was skipped.
    EXPECT_EQ(telas.DialogosImpressora, 1);
}

TEST(DFeSaida, WithoutScreensAPreviewIsRefusedWithAMessage) {
    TReport r = Recibo("Venda 1");
    TDFeRelatorio rel{&r};
    try {
        TDFeReportFortes::Imprimir(rel, TDFeReportFortes::Preparar(rel), true);
        // Reached only when no exception came; without this line the test would pass unnoticed.
        ADD_FAILURE() << "a preview without screens passed silently";
    } catch (const EReportError& e) {
        EXPECT_NE(e.Message().find("Visualização de relatório indisponível"), std::string::npos) << e.Message();
    }
}

TEST(DFeSaida, PrintReachesTheQueueTheDialogChose) {
    test::CupsTestServer& cups = test::CupsTestServer::Instance();
    test::TelasGravadas telas;
    // The dialog answers with this queue. The configuration names no printer, so the job can reach
    // it only through that choice.
    telas.Fila = cups.Queue();
    TDAZaDFeReport config;
    config.MostraPreview = false;
    config.MostraSetup = true;
    TReport r = Recibo("Venda impressa 77");
    TDFeRelatorio rel{&r};
    TDFeReportFortes::AjustarReport(rel, config);
    // The server is shared and may already hold output, so the size is noted before the job and
    // only the bytes after it are examined.
    const size_t antes = cups.Output().size();
    TDFeReportFortes::Imprimir(rel, TDFeReportFortes::Preparar(rel), false);
    EXPECT_EQ(telas.DialogosImpressora, 1);
    const std::string saida = cups.WaitDocument(antes);
    // Without new output the test stops here, before the cut below.
    ASSERT_GT(saida.size(), antes);
    test::TempFolder pasta(false);
    pasta.Write("impresso.pdf", saida.substr(antes));
    EXPECT_NE(test::TextoPDF(pasta.File("impresso.pdf")).find("Venda impressa 77"), std::string::npos);
}

TEST(DFeSaida, ChainedReportsNumberTheirOwnPagesAndThePdfCarriesItsProperties) {
    test::TempFolder pasta(false);
    TDAZaDFeReport config;
    config.Sistema = "Vantre PDV";
    TReport a = Recibo("Nota A"), b = Recibo("Nota B"), c = Recibo("Nota C");
    // Only the first report receives the properties, yet the single PDF of the chain is expected
    // to carry them.
    TDFeReportFortes::AjustarInformacoesPDF(a, config, "DANFE - Nota fiscal nº 000.000.045", "Número:000.000.045");
    // The first report leads and the other two are printed after it in this order.
    TDFeRelatorio rel{&a, {&b, &c}};
    const TPreparedReport paginas = TDFeReportFortes::Preparar(rel);
    ASSERT_EQ(paginas.Pages.size(), 3u);

    TDFeFiltroPDF filtro;
    // Has to precede the saving, since it creates the missing folders and sets the file name.
    TDFeReportFortes::AjustarFiltroPDF(filtro, config, pasta.File("sub/pasta/notas.pdf"));
    TDFeReportFortes::SalvarPDF(paginas, filtro);
    const std::string arquivo = pasta.File("sub/pasta/notas.pdf");
    // Each report counts its own pages: three chained pages read 1/1 three times, not 1/3 to 3/3.
    EXPECT_TRUE(test::EmOrdem(test::TextoPDF(arquivo), {"Nota A fl. 1/1", "Nota B fl. 1/1", "Nota C fl. 1/1"}))
        << test::TextoPDF(arquivo);
    EXPECT_EQ(test::InfoPDF(arquivo, "Title"), "DANFE - Nota fiscal nº 000.000.045");
    EXPECT_EQ(test::InfoPDF(arquivo, "Keywords"), "Número:000.000.045");
    EXPECT_EQ(test::InfoPDF(arquivo, "Author"), "Vantre PDV");
    EXPECT_EQ(test::InfoPDF(arquivo, "Creator"), "Vantre");

    std::ostringstream fluxo;
    // The second report is prepared again on its own, so the stream holds one page although it was
    // part of the chain before.
    TDFeReportFortes::SalvarPDF(TDFeReportFortes::Preparar(TDFeRelatorio{&b}), fluxo);
    pasta.Write("fluxo.pdf", fluxo.str());
    EXPECT_EQ(test::PaginasPDF(pasta.File("fluxo.pdf")), 1);
    EXPECT_NE(test::TextoPDF(pasta.File("fluxo.pdf")).find("Nota B"), std::string::npos);
}

TEST(DFeSaida, QrWithOrWithoutByteOrderMarkAndKeyInCode128CReadBack) {
    test::TempFolder pasta(false);
    // Code 128 C encodes digits in pairs, so the length must be even; the key has 44 digits, or 22
    // pairs.
    const std::string chave = "35261211222333000181650010000010011000010017";
    const std::string url = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + chave + "|2|1|1|ABCDEF";
    struct Caso {
        TDFeQRCodificacao codificacao;
        // The two cases differ by the three bytes of the UTF-8 byte order mark at the start.
        std::string esperado;
    } casos[] = {{qrUTF8NoBOM, url}, {qrUTF8BOM, "\xEF\xBB\xBF" + url}};
    for (const Caso& c : casos) {
        TReport r;
        r.Page = TReportPage::Roll(302);
        auto& b = r.AddBand(TBandKind::Detail, 200);
        auto& qr = b.Add<TReportBarcode>("imgQRCode");
        qr.Left = 70;
        qr.Width = qr.Height = 150;
        TDFeReportFortes::CarregarQRCode(qr, url, c.codificacao);
        EXPECT_EQ(qr.Data, c.esperado);
        auto& barras = b.Add<TReportBarcode>("barChave");
        barras.Type = TBarcodeKind::Code128C;
        barras.Data = chave;
        // The QR code ends at 150 and the bars start at 160, ending at 196 within a band of 200,
        // so the codes do not overlap and both can be read.
        barras.Top = 160;
        barras.Left = 10;
        barras.Width = 280;
        barras.Height = 36;
        // The encoding's number is part of the name, so the second case does not overwrite the
        // first one's file.
        const std::string arquivo = pasta.File("codigos" + std::to_string(int(c.codificacao)) + ".pdf");
        TDFeReportFortes::SalvarPDF(TReportEngine().Prepare(r), TDFeFiltroPDF{true, arquivo});
        const auto lidos = test::CodigosDaPagina(arquivo);
        EXPECT_TRUE(test::TemCodigo(lidos, "CODE-128", chave));
        const auto brutos = test::CodigosDaImagem(test::PaginaPNG(arquivo), true);
        ASSERT_FALSE(brutos.empty());
        // Compared with the mark included, which shows that it survives printing and not just the
        // assignment to Data.
        EXPECT_EQ(brutos[0].Dados, c.esperado);
    }
}

TEST(DFeSaida, NewScaleResizesTheFormButNotThePaper) {
    TDAZaDFeReport config;
    TReport r = Recibo("Escala");
    // The cast holds because Recibo adds a single text and nothing else. The reference stays on
    // the same object, so the checks see it being resized.
    auto& texto = static_cast<TReportText&>(*r.Bands[0]->Objects[0]);
    TDFeReportFortes::AjustarEscala(r, config);  // AlterarEscalaPadrao off: as designed
    EXPECT_EQ(texto.Width, 400);
    config.AlterarEscalaPadrao = true;
    config.NovaEscala = 120;
    TDFeReportFortes::AjustarEscala(r, config);
    // 400 growing to 500 is a factor of 1.25, that is 120 over 96. The same factor takes Left from
    // 10 to 12.5 and the band from 20 to 25.
    EXPECT_DOUBLE_EQ(texto.Width, 500);
    EXPECT_DOUBLE_EQ(texto.Left, 12.5);
    EXPECT_DOUBLE_EQ(texto.Font.Size, 10);
    EXPECT_DOUBLE_EQ(r.Bands[0]->Height, 25);
    // The paper keeps its A4 width; only what lies on it grows.
    EXPECT_EQ(r.Page.Width, 794);
}

}  // namespace
}  // namespace vantre
