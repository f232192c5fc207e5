// The CF-e receipt on the report roll read back: the sale's lines in band order (pdftotext), the
// roll as one page, the QR code's content after its byte-order mark and the key's two barcode
// halves (zbarimg); the summary, the cancellation and the homologation receipts; the QR code
// beside the text or below it; HTML; the stream always PDF; the file names with the "SAT"
// sub-folder; a report that cannot be laid out and the SVG/PNG filters refused; page 1 of each
// layout saved as PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Exception.h"
#include "fiscal/printing/cfe/DAZaSATExtratoFortes.h"
#include "fiscal/printing/tests/LeituraImpressao.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/sat/DAZaSATConfig.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeCanc.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// The key has 44 digits. Its first 22 (3526121122233300018159) are the same in kChaveCanc, so only
// the last 22 tell the sale from its cancellation: 9000040190001231234565 here,
// 9000040190001246543216 there.
constexpr const char* kChave = "35261211222333000181599000040190001231234565";
constexpr const char* kChaveCanc = "35261211222333000181599000040190001246543216";

// Reads a document from the SAT module's own test data, so these receipts print the same XML that
// module's tests keep. VANTRE_SOURCE_DIR has to name the root of the source tree.
std::string DocumentoSAT(const std::string& nome) {
    return test::ReadFile(std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/src/fiscal/sat/tests/data/" + nome);
}

// One sale, its cancellation and a printer set up to write a PDF without any screen. Each test,
// and each row of the layout table, builds its own, so a changed setting or document never reaches
// the next one. The folder is declared first and therefore destroyed last, after the printer that
// writes into it.
struct Extrato {
    test::TempFolder pasta;
    TCFe cfe;
    TCFeCanc canc;
    TDAZaSATExtratoFortes extrato;
    Extrato() {
        cfe.SetXMLString(DocumentoSAT("cfe-completo-regime-normal-008.xml"));
        // The environment decides what is printed: under homologation the number comes out as
        // 000000 with a test banner, so the sale must be in production for "EXTRATO N° 000123" to
        // appear.
        cfe.ide.tpAmb = taProducao;
        canc.SetXMLString(DocumentoSAT("cfecanc-completo.xml"));
        // The width becomes the page's width in the same unit (the preview test reads 280 back),
        // and the side margins are taken out of it.
        extrato.LarguraBobina = 280;
        extrato.MargemEsquerda = 0;
        extrato.MargemDireita = 2;
        extrato.MargemSuperior = 2;
        extrato.MostraPreview = false;
        extrato.Filtro = fiPDF;
        extrato.Sistema = "Vantre";
        extrato.Site = "www.vantre.com.br";
        extrato.SetPathPDF(pasta.File("pdf"));
    }
    // The content the printed QR code must carry, computed by the printer's own class. Comparing
    // with it proves that the code was drawn whole, not that the format is right; the sale test
    // pins the format with a literal prefix. The key is always kChave, so pass only the sale's
    // document.
    std::string QR(const TCFe& c) const {
        return TDAZaSATExtratoClass::CalcularConteudoQRCode(kChave, c.ide.DataHoraEmissao(), c.Total.vCFe,
                                                            c.Dest.CNPJCPF, c.ide.assinaturaQRCODE);
    }
};

// The PDF's text with its line breaks as blanks: the roll wraps long lines where its width ends.
std::string TextoCorrido(const std::string& pdf) {
    std::string t = test::TextoPDF(pdf);
    // The form feed that pdftotext puts at a page's end counts as a break too.
    for (char& c : t)
        if (c == '\n' || c == '\f') c = ' ';
    std::string r;
    // A run of blanks shrinks to one, so "TOTAL  \nR$" reads "TOTAL R$" and the expected texts
    // need not know the column spacing or where a line wrapped. A leading run also leaves one
    // blank.
    for (char c : t)
        if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
    return r;
}

// Keeps page 1 as a picture for a person to look at. The ASSERT ends only this helper: the test is
// marked as failed but goes on after the call.
void Artefato(const std::string& pdf, const std::string& nome) {
    const std::string png = test::PaginaPNG(pdf, 1, 96);
    ASSERT_FALSE(png.empty());
    std::filesystem::copy_file(png, test::PastaArtefatos() + "/" + nome, std::filesystem::copy_options::overwrite_existing);
}

TEST(ExtratoFortes, SaleReceiptReadsBackInOrderOnOnePageWithItsCodes) {
    Extrato e;
    // The expected lines depend on this: with the QR code beside the text, "CPF/CNPJ Consumidor:"
    // and "SAT N°:" are not printed.
    e.extrato.ImprimeQRCodeLateral = false;
    e.extrato.ImprimirExtrato(&e.cfe);
    const std::string arquivo = e.extrato.ArquivoPDF();
    // The file is named after the key, in groups of four digits joined by underscores.
    EXPECT_EQ(arquivo, e.pasta.File("pdf/") + "CFe-3526_1211_2223_3300_0181_5990_0004_0190_0012_3123_4565.pdf");
    const std::string texto = TextoCorrido(arquivo);
    std::string falta;
    // The values tie together: 2 x 5,50 gives the item's 11,00, and two card payments of 10,00
    // against a total of 17,50 leave 2,50 of change. A value that is printed twice, such as -1,00
    // or 10,00, is listed at each place where it is due.
    EXPECT_TRUE(test::EmOrdem(
        texto,
        {"SABOR", "RESTAURANTE E LANCHONETE SABOR LTDA", "RUA DAS FLORES, 007 - LOJA 2",
         "CENTRO - SAO PAULO - 01001-000", "CNPJ:11222333000181 IE:110042490114 IM:12345678",
         "EXTRATO N° 000123 do CUPOM FISCAL ELETRÔNICO - SAT", "CPF/CNPJ Consumidor: 123.456.789-09",
         "Razão Social/Nome: JOSE DA SILVA", "#", "COD", "DESC", "QTD", "UN", "VL UN R$", "(VLTR R$)*", "VL ITEM R$",
         "001", "11,00", "101 REFR", "2 UN X 5,50 (2,50)", "desconto sobre item", "-1,00",
         "rateio de desconto sobre subtotal", "-0,50", "002", "3,00", "202 AGUA", "1 UN X 3,00", "Total Bruto de Itens", "14,00",
         "Total de descontos / acréscimos sobre item", "-1,00", "Desconto sobre subtotal", "-0,50", "TOTAL R$",
         "17,50", "Cartão de Crédito", "10,00", "Cartão de Débito", "10,00", "Troco R$", "2,50",
         "xCampo1-Programa de credito estadual", "xCampo2-Processo 0001/2026",
         "ENDEREÇO DE ENTREGA: AVENIDA PAULISTA, 1000 APTO 12 BELA VISTA SAO PAULO-SP",
         "OBSERVAÇÕES DO CONTRIBUINTE", "Mesa 12", "Valor aproximado dos Tributos deste Cupom",
         "(Conforme Lei Fed. 12.741/2012)", "3,75", "* Valor Aproximado dos Tributos dos Itens", "SAT N°:", "900.004.019",
         "15/12/2026 - 12:30:45", "3526 1211 2223 3300 0181 5990 0004 0190 0012 3123 4565",
         "Consulte o QR Code pelo aplicativo", "De olho na nota", "Vantre", "www.vantre.com.br"},
        &falta))
        << "missing or out of order: " << falta << "\n" << texto;
    EXPECT_EQ(test::PaginasPDF(arquivo), 1) << "the roll is one page";

    const auto codigos = test::CodigosDaPagina(arquivo);
    EXPECT_TRUE(test::TemCodigo(codigos, "CODE-128", std::string(kChave).substr(0, 22)));
    EXPECT_TRUE(test::TemCodigo(codigos, "CODE-128", std::string(kChave).substr(22)));
    // Written out by hand to fix the field order and formats: the key, 15/12/2026 12:30:45 as
    // 20261215123045, the total with a point and two decimals, the CPF as bare digits.
    const std::string inicio = std::string(kChave) + "|20261215123045|17.50|12345678909|";
    EXPECT_EQ(e.QR(e.cfe).substr(0, inicio.size()), inicio);
    const auto qr = test::CodigosDaPagina(arquivo, 1, true);
    // Must stop the test here, since the next line reads qr[0].
    ASSERT_EQ(qr.size(), 1u);
    EXPECT_EQ(qr[0].Dados, "\xEF\xBB\xBF" + e.QR(e.cfe)) << "the byte-order mark, then the content";
    Artefato(arquivo, "extrato-cfe-venda.png");
}

// The layouts as a table: what each prints and what it leaves out.
TEST(ExtratoFortes, EachLayoutPrintsItsOwnLines) {
    // `nome` is both the trace label and the PNG's file name. `textos` must appear in the given
    // order, `ausentes` nowhere. `duasLinhas` comes last with a default, so rows that don't need
    // it leave it out.
    struct Caso {
        const char* nome;
        TDAZaSATExtratoLayOut layout;
        bool homologacao, lateral;
        std::vector<std::string> textos, ausentes;
        bool duasLinhas = false;
    } casos[] = {
        {"extrato-cfe-duas-linhas.png", lCompleto, false, false,
         {"001", "11,00", "7891000315507 REFRIGERANTE LATA 350ML-SEM GELO", "2", "UN X 5,50", "(2,50)",
          "003", "TAXA DE ENTREGA", "Dedução para ISSQN", "-0,50", "Base de cálculo ISSQN", "5,00", "TOTAL R$"},
         {"[DesProd]"},
         true},
        {"extrato-cfe-resumido.png", lResumido, false, false,
         {"EXTRATO N° 000123", "TOTAL R$", "17,50", "Cartão de Crédito", "OBSERVAÇÕES DO CONTRIBUINTE", "SAT N°:"},
         {"VL ITEM R$", "REFR", "desconto sobre item", "* Valor Aproximado dos Tributos dos Itens"}},
        {"extrato-cfe-qrcode-lateral.png", lCompleto, false, true,
         {"2 UN X 5,50", "TOTAL R$", "Consumidor", "123.456.789-09 - JOSE DA SILVA", "N° Série SAT 900.004.019",
          "15/12/2026 - 12:30:45", "Consulte o QR Code", "* Valor Aproximado dos Tributos dos Itens"},
         {"CPF/CNPJ Consumidor:", "SAT N°:"}},
        {"extrato-cfe-homologacao.png", lCompleto, true, false,
         {"EXTRATO N° 000000 do CUPOM FISCAL ELETRÔNICO - SAT", "= T E S T E =",
          ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>", "TOTAL R$"},
         {"EXTRATO N° 000123"}},
        {"extrato-cfe-cancelamento.png", lCancelamento, false, false,
         {"SABOR", "EXTRATO N° 124 do CUPOM FISCAL ELETRÔNICO - SAT", "CANCELAMENTO",
          "DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO", "CPF/CNPJ Consumidor: 123.456.789-09", "TOTAL R$", "17,50",
          "SAT N°:", "3526 1211 2223 3300 0181 5990 0004 0190 0012 3123 4565",
          "DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO", "3526 1211 2223 3300 0181 5990 0004 0190 0012 4654 3216",
          "Vantre"},
         {"REFR", "Troco R$"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Extrato e;
        e.extrato.ImprimeQRCodeLateral = c.lateral;
        // Moves quantity and price to a second line and prints the EAN (7891000315507) where the
        // one-line layout has the code 101.
        if (c.duasLinhas) {
            e.extrato.ImprimeEmUmaLinha = false;
            e.extrato.ImprimeCodigoEan = true;
            // Det counts from zero, so this is item 003, the delivery fee. The 0.5 is what the row
            // expects back as "-0,50" under "Dedução para ISSQN".
            e.cfe.Det[2].Imposto.ISSQN.vDeducISSQN = 0.5;
        }
        if (c.homologacao) e.cfe.ide.tpAmb = taHomologacao;
        // Each layout has its own print method. There is no default, so a row with a further
        // layout needs a case here or nothing is printed.
        switch (c.layout) {
            case lCompleto: e.extrato.ImprimirExtrato(&e.cfe); break;
            case lResumido: e.extrato.ImprimirExtratoResumido(&e.cfe); break;
            case lCancelamento: e.extrato.ImprimirExtratoCancelamento(&e.cfe, &e.canc); break;
        }
        const std::string arquivo = e.extrato.ArquivoPDF();
        const std::string texto = TextoCorrido(arquivo);
        std::string falta;
        EXPECT_TRUE(test::EmOrdem(texto, c.textos, &falta)) << falta << "\n" << texto;
        for (const std::string& a : c.ausentes) EXPECT_EQ(texto.find(a), std::string::npos) << a;
        EXPECT_EQ(test::PaginasPDF(arquivo), 1);
        // The cancellation's file takes the prefix "CFeCan-" instead of "CFe-".
        if (c.layout == lCancelamento) {
            EXPECT_NE(arquivo.find("/CFeCan-3526_1211"), std::string::npos) << arquivo;
            const auto codigos = test::CodigosDaPagina(arquivo);
            // Only the second half is looked for, as the first half is shared with the sale's key,
            // which this receipt prints too.
            EXPECT_TRUE(test::TemCodigo(codigos, "CODE-128", std::string(kChaveCanc).substr(22)));
        }
        Artefato(arquivo, c.nome);
    }
}

TEST(ExtratoFortes, HtmlStreamAndFileNames) {
    // The three prints share this fixture, so the "SAT" sub-folder switched on for the HTML still
    // applies to the named PDF at the end.
    Extrato e;
    // HTML beside the PDF folder's "SAT" sub-folder
    e.extrato.UsaSeparadorPathPDF = true;
    e.extrato.Filtro = fiHTML;
    e.extrato.ImprimirExtrato(&e.cfe);
    const std::string html = e.extrato.ArquivoPDF();
    EXPECT_EQ(html, e.pasta.File("pdf/SAT/") + "CFe-3526_1211_2223_3300_0181_5990_0004_0190_0012_3123_4565.html");
    const std::string conteudo = test::ReadFile(html);
    EXPECT_NE(conteudo.find("EXTRATO N° 000123 do CUPOM FISCAL ELETRÔNICO - SAT"), std::string::npos);
    EXPECT_NE(conteudo.find("TOTAL R$"), std::string::npos);

    // The stream is always PDF and the filter stays as it was.
    std::ostringstream fluxo;
    e.extrato.ImprimirExtratoCancelamento(fluxo, &e.cfe, &e.canc);
    EXPECT_EQ(e.extrato.Filtro, fiHTML);
    EXPECT_EQ(fluxo.str().substr(0, 5), "%PDF-");

    // NomeDocumento names the file; the filter's extension replaces its own.
    e.extrato.Filtro = fiPDF;
    e.extrato.SetNomeDocumento("cupom.txt");
    e.extrato.ImprimirExtratoResumido(&e.cfe);
    EXPECT_EQ(e.extrato.ArquivoPDF(), e.pasta.File("pdf/SAT/") + "cupom.pdf");
    // ArquivoPDF gives only a name; this shows that the file was really written there.
    EXPECT_TRUE(std::filesystem::exists(e.extrato.ArquivoPDF()));
}

TEST(ExtratoFortes, PreviewAndPrintThroughTheReportScreens) {
    Extrato e;
    e.extrato.Filtro = fiNenhum;
    e.extrato.MostraPreview = true;
    e.extrato.SetNumCopias(2);
    // Has to exist before the print, as it records the preview that the print opens.
    test::TelasGravadas telas;
    e.extrato.ImprimirExtrato(&e.cfe);
    ASSERT_EQ(telas.Previas.size(), 1u);
    EXPECT_EQ(telas.Previas[0].Paginas.Pages.size(), 1u);
    EXPECT_EQ(telas.Previas[0].Opcoes.Copies, 2);
    EXPECT_EQ(telas.Previas[0].Paginas.Pages[0].Width, 280);
    // A preview writes no file, so there is no name to give.
    EXPECT_EQ(e.extrato.ArquivoPDF(), "");

    // a logo file goes into the picture and onto both receipts
    TReport pequeno;
    // A small gray page rendered to PNG serves as the logo, which spares the tests an image file
    // of their own.
    pequeno.Page = TReportPage::Roll(60);
    pequeno.AddBand(TBandKind::Title, 30).Fill = clr::Gray;
    TReportEngine motor;
    test::WriteFile(e.pasta.File("logo.png"), ReportPagePNG(motor.Prepare(pequeno), 0));
    e.extrato.Logo = e.pasta.File("logo.png");
    e.extrato.ImprimirExtratoCancelamento(&e.cfe, &e.canc);
    ASSERT_EQ(telas.Previas.size(), 2u);
    // A PNG starts with the byte 0x89 and then the letters "PNG", hence the offset of 1.
    EXPECT_EQ(e.extrato.PictureLogo.substr(1, 3), "PNG");
    int imagens = 0;
    for (const TDrawItem& d : telas.Previas[1].Paginas.Pages[0].Items) imagens += d.Kind == TDrawItem::Type::Image;
    EXPECT_EQ(imagens, 1);
}

// No filter and no preview: the receipt goes to the queue named in Impressora, the printer dialog
// shown first when MostraSetup asks for it.
TEST(ExtratoFortes, PrintsOnTheNamedQueue) {
    Extrato e;
    test::CupsTestServer& cups = test::CupsTestServer::Instance();
    test::TelasGravadas telas;
    e.extrato.Filtro = fiNenhum;
    e.extrato.Impressora = cups.Queue();
    e.extrato.MostraSetup = true;
    // The server is one shared instance whose output grows with each job, so the size before
    // printing marks where this receipt begins.
    const size_t antes = cups.Output().size();
    e.extrato.ImprimirExtratoCancelamento(&e.cfe, &e.canc);
    EXPECT_EQ(telas.DialogosImpressora, 1);
    const std::string saida = cups.WaitDocument(antes);
    // Guards the substr below: only the bytes past `antes` belong to this job.
    ASSERT_GT(saida.size(), antes);
    const std::string pdf = e.pasta.File("impresso.pdf");
    test::WriteFile(pdf, saida.substr(antes));
    EXPECT_NE(TextoCorrido(pdf).find("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO"), std::string::npos);
    EXPECT_EQ(test::PaginasPDF(pdf), 1);
}

// Failures raise, name no file and leave nothing for the next print.
TEST(ExtratoFortes, FailuresRaiseAndClearTheFileName) {
    Extrato e;
    // A good print first, so that there is a file name for the failure below to clear.
    e.extrato.ImprimirExtrato(&e.cfe);
    ASSERT_FALSE(e.extrato.ArquivoPDF().empty());

    e.extrato.LarguraBobina = 5;  // the margins leave no room
    EXPECT_THROW(e.extrato.ImprimirExtrato(&e.cfe), Exception);
    EXPECT_EQ(e.extrato.ArquivoPDF(), "");

    // Back to a width that fits, so that the next errors can only come from the filter.
    e.extrato.LarguraBobina = 280;
    for (TDAZaSATExtratoFiltro f : {fiSVG, fiPNG}) {
        e.extrato.Filtro = f;
        // A try block instead of EXPECT_THROW, because the message must also name the refused
        // format.
        try {
            e.extrato.ImprimirExtrato(&e.cfe);
            ADD_FAILURE() << "no error";
        } catch (const EDAZaSATErro& erro) {
            EXPECT_NE(std::string(erro.what()).find(f == fiSVG ? "SVG" : "PNG"), std::string::npos) << erro.what();
        }
        EXPECT_EQ(e.extrato.ArquivoPDF(), "");
    }

    // no document and no SAT component
    e.extrato.Filtro = fiPDF;
    try {
        // Without an argument the document has to come from the SAT component, and none was
        // assigned.
        e.extrato.ImprimirExtrato();
        ADD_FAILURE() << "no error";
    } catch (const Exception& erro) {
        EXPECT_STREQ(erro.what(), "Componente DAZaSAT não atribuído");
    }

    // a missing logo file prints without a logo
    e.extrato.Logo = e.pasta.File("sem-logo.png");
    // Also shows that the same printer works again after the failures above.
    e.extrato.ImprimirExtrato(&e.cfe);
    EXPECT_NE(test::TextoPDF(e.extrato.ArquivoPDF()).find("TOTAL R$"), std::string::npos);
}

}  // namespace
}  // namespace vantre
