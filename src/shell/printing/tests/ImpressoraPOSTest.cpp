/*
 * Runs the receipt-printer helpers end to end against printers whose port is a file in a temporary
 * folder, then reads back the bytes that were sent. SetUp stores the settings of the CAIXA role,
 * and a test reaches that role by name or writes further settings of its own. The printer behind
 * DAZaPosPrinter1() lives outside the fixture and is shared by the tests, so it has to be closed
 * before a file is read and before the next test starts. Messages go to ScriptedDialogs, where
 * their text and icon can be checked.
 */
#include <QPlainTextEdit>

#include "base/Dialogs.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterClass.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "report/ReportPrinter.h"
#include "report/ReportRender.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/printing/uImpressaoCupom.h"
#include <QDialog>
#include "shell/printing/ServicosCaixa.h"
#include "shell/printing/uVisualizaRelatorioTexto.h"
#include "support/CupsTestServer.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include <gtest/gtest.h>

namespace vantre::test {
namespace {

class ImpressoraPOS : public ::testing::Test {
protected:
    void SetUp() override {
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        // The cash-desk role prints into a file port under the program folder.
        const std::string arq = ArquivoConfigImpressoraPOS("CAIXA");
        // Comes before the Grava calls, so the values this fixture needs are written last and are
        // the ones that count.
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", pasta.File("caixa.prn"), arq);
        // The preview test relies on this width: it expects numero_colunas 40 and a rule of 40
        // dashes. The TEF receipt tests expect rules of 38 characters instead.
        GravaNumeroXML("COLUNAS", 40, arq);
        GravaNumeroXML("PAGINADECODIGO", int(pc850), arq);
        GravaLogicoXML("TRADUZIRTAGS", true, arq);
    }
    void TearDown() override {
        // Runs even when a test stops at an ASSERT, so an open port does not carry over into the
        // next test.
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
    }
    // What the printer sent, once its port is closed.
    std::string Saida(const std::string& arquivo) {
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        // A port file that was never created reads as an empty string, so the caller's own
        // expectation fails rather than the read.
        return pasta.Exists(arquivo) ? pasta.Read(arquivo) : std::string();
    }
    TempFolder pasta;
    ScriptedDialogs dialogs;
};

TEST_F(ImpressoraPOS, GavetaAbreComOsBytesDoModeloEErroNaoParaOChamador) {
    // Each model gets its own settings and its own file, named after its enum number, so the bytes
    // of the first model cannot satisfy the check for the second.
    for (auto modelo : {ppEscPosEpson, ppEscBematech}) {
        const std::string porta = "gaveta" + std::to_string(int(modelo)) + ".prn";
        GravaNumeroXML("CBMODELOIMPGAVETA", int(modelo), ArquivoConfiguracao());
        GravaTextoXML("CBPORTAIMPGAVETA", pasta.File(porta), ArquivoConfiguracao());
        AbrirGaveta(false);
        // A second printer that is never activated supplies the expected command, which keeps raw
        // bytes for each model out of the test.
        TDAZaPosPrinter referencia;
        referencia.SetModelo(modelo);
        const std::string comando = referencia.PosPrinter().ComandoGaveta(1);
        const std::string saida = Saida(porta);
        // Has to stop the test here: find() locates an empty string at position 0, so the next
        // check would pass whatever was sent.
        ASSERT_FALSE(comando.empty());
        EXPECT_NE(saida.find(comando), std::string::npos) << int(modelo);
        EXPECT_FALSE(DAZaPosPrinter1().Ativo());
    }
    EXPECT_TRUE(dialogs.Shown().empty());
    // The folders in this path do not exist, so the port cannot be opened. With false the failure
    // becomes a warning and the call returns; with true it leaves as EAbort.
    GravaTextoXML("CBPORTAIMPGAVETA", pasta.File("nao/existe/gaveta.prn"), ArquivoConfiguracao());
    AbrirGaveta(false);  // returns normally
    // rfind with position 0 is a "starts with" test; the error details that follow the prefix are
    // left unchecked.
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao abrir a gaveta, verifique as configurações! Detalhes do erro:\r\n", 0), 0u);
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Warning);
    EXPECT_THROW(AbrirGaveta(true), EAbort);
    // The cash screens reach it through their service.
    InstalaServicosImpressora();
    GravaTextoXML("CBPORTAIMPGAVETA", pasta.File("servico.prn"), ArquivoConfiguracao());
    AbreGavetaCaixa();
    EXPECT_FALSE(Saida("servico.prn").empty());
}

TEST_F(ImpressoraPOS, PapelSemArquivoOuPortaRuimAvisaENaoImprime) {
    EXPECT_FALSE(ConfiguraImpressoraPOS("cozinha"));
    EXPECT_EQ(dialogs.LastMessage(),
              "Erro ao iniciar a impressora! Detalhes:\r\nConfiguração do modo ESC/POS da impressora COZINHA não encontrada!");
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
    EXPECT_FALSE(ImprimeTicket("COZINHA", "x"));  // without the service: not printed
    InstalaServicosImpressora();
    // Installing the service is not enough: the role still has no settings file, so the result
    // stays false.
    EXPECT_FALSE(ImprimeTicket("COZINHA", "x"));
    // The role was set up as CAIXA, so this also shows that its case does not matter.
    EXPECT_TRUE(ImprimeTicket("caixa", "<n>TOTAL</n>\r\n"));
    const std::string saida = Saida("caixa.prn");
    EXPECT_NE(saida.find("TOTAL"), std::string::npos);
    TDAZaPosPrinter referencia;
    referencia.SetModelo(ppEscPosEpson);
    // The bold command must stand directly before the word, which proves that the tag was turned
    // into printer bytes at the right place.
    EXPECT_NE(saida.find(referencia.PosPrinter().ComandoFonte(ftNegrito, true) + "TOTAL"), std::string::npos);
    EXPECT_EQ(saida.find("<n>"), std::string::npos);  // tags decoded
}

TEST_F(ImpressoraPOS, ComprovanteTefEmTextoComTags) {
    // Longer than the 38-character rules, to show that this text form passes long lines through
    // whole; the paged form below cuts them.
    const std::string linha50(50, 'X');
    // The double rule is recognised despite the blanks around its tag and becomes 38 asterisks,
    // the single rule becomes 38 dashes, and </zera> and </pular_linhas> gain a </fa>. The last
    // line has no line break in the input but gets one in the result.
    EXPECT_EQ(TextoComprovanteTefPOS("</zera>\r\n  </linha_dupla> \r\nCOMPROVANTE\r\n\r\n</linha_simples>\r\n"
                                     "</pular_linhas>\r\n" + linha50),
              "</zera></fa>\r\n" + std::string(38, '*') + "\r\nCOMPROVANTE\r\n</fa>\r\n" + std::string(38, '-') +
                  "\r\n</pular_linhas></fa>\r\n" + linha50 + "\r\n");
    ASSERT_TRUE(ImprimeComprovanteTefPOS("VIA CLIENTE\r\n</linha_dupla>\r\nVALOR: R$ 10,00", "caixa"));
    const std::string saida = Saida("caixa.prn");
    EXPECT_NE(saida.find("VIA CLIENTE"), std::string::npos);
    EXPECT_NE(saida.find(std::string(38, '*')), std::string::npos);
}

TEST_F(ImpressoraPOS, ComprovanteTefEmRelatorioUmaPaginaPorCorte) {
    // The B's start at column 41, so a cut at 38 leaves only A's, and finding "AB" later would
    // mean that the cut failed.
    const std::string linha50 = std::string(40, 'A') + std::string(10, 'B');
    const std::string via = "</zera>\r\nLOJA\r\n  </linha_dupla>  \r\n\r\n" + linha50 + "\r\n</pular_linhas>\r\n</corte>\r\n";
    const auto paginas = PaginasComprovanteTef(via + "VIA 2\r\n</linha_simples>\r\n</corte>\r\nDEPOIS DO CORTE");
    // </zera> yields no line and the empty line becomes a single blank. The four blanks at the end
    // come with the cut, since the second page has no </pular_linhas> and ends in the same four.
    const std::vector<std::string> primeira{"LOJA", std::string(38, '*'), " ", std::string(38, 'A'), " ", " ", " ", " "};
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(paginas[0], primeira);
    EXPECT_EQ(paginas[1], (std::vector<std::string>{"VIA 2", std::string(38, '-'), " ", " ", " ", " "}));
    // A page is completed only by </corte>: text without one gives no pages, just as the text
    // after the last cut was dropped above.
    EXPECT_TRUE(PaginasComprovanteTef("SEM CORTE\r\nNADA").empty());

    // The page renders with its lines, in order.
    pasta.Write("via.pdf", ReportPDF(RelatorioComprovanteTef(paginas[0])));
    const std::string texto = PdfText(pasta.File("via.pdf"), "-layout");
    const size_t loja = texto.find("LOJA"), asteriscos = texto.find(std::string(38, '*')), as = texto.find(std::string(38, 'A'));
    EXPECT_NE(loja, std::string::npos) << texto;
    EXPECT_LT(loja, asteriscos);
    EXPECT_LT(asteriscos, as);
    EXPECT_EQ(texto.find("AB"), std::string::npos);  // cut at 38
}

TEST_F(ImpressoraPOS, DialogoTefJuntaOsComprovantesDoFechamentoAberto) {
    TFImpressaoCupom sem;
    // Called directly, without showing the dialog, so neither the timer nor the guard in showEvent
    // takes part.
    sem.FormShow();  // not called by a closing: nothing
    EXPECT_TRUE(sem.Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(sem.imprimiu);

    QDialog fechamento;
    // The form looks for its source window by this property and not by C++ type, so a plain
    // QDialog can stand in for it.
    fechamento.setProperty("classe", "TfrmControleMesaFechamento");
    for (const char* nome : {"MemoCupomTEF1", "MemoCupomTEF2", "MemoCupomTEF3"}) {
        auto* m = new QPlainTextEdit(&fechamento);
        m->setObjectName(nome);
        // The form joins the three texts with nothing between them; this line break is what keeps
        // them on separate lines.
        m->setPlainText(QString(nome) + "\n");
    }
    // Needed because hidden windows are passed over in the search.
    fechamento.show();
    TFImpressaoCupom tela;
    tela.quemChamou = "transacaoCOmTef";
    // The missing queue makes printing fail after the memo has been filled, so the text can still
    // be checked while imprimiu stays false.
    tela.fila = "fila_que_nao_existe";
    EXPECT_THROW(tela.FormShow(), EReportPrintError);  // printing errors reach the caller
    EXPECT_EQ(tela.Memo1->toPlainText().toStdString(), "MemoCupomTEF1\nMemoCupomTEF2\nMemoCupomTEF3\n");
    EXPECT_FALSE(tela.imprimiu);
}

TEST_F(ImpressoraPOS, VisualizacaoMostraOTextoPuroEImprimeNoPapel) {
    // With 4 columns the rule tags become "====" and "----" in either case and without an added
    // line break, other tags vanish, and a lone ">" is kept as text.
    EXPECT_EQ(TextoPlanoTicket("<n>A</n></LINHA_DUPLA>\r\nB > C</linha_simples><ce>x", 4), "A====\r\nB > C----x");
    TfrmVisualizaRelatorioTexto semArquivo(nullptr, "balcao", "</linha_dupla>");
    EXPECT_EQ(semArquivo.impressora, "BALCAO");
    // BALCAO has no settings file here, so the width falls back to 48.
    EXPECT_EQ(semArquivo.numero_colunas, 48);
    EXPECT_EQ(semArquivo.Memo1->toPlainText().toStdString(), std::string(48, '='));
    EXPECT_FALSE(semArquivo.btConfirmaClick());  // its message shown, closed anyway
    EXPECT_EQ(semArquivo.result(), QDialog::Accepted);

    TfrmVisualizaRelatorioTexto tela(nullptr, "caixa", "<n>SANGRIA</n>\r\n</linha_simples>\r\nR$ 50,00\r\n");
    EXPECT_EQ(tela.numero_colunas, 40);
    // The tags are gone, the rule takes the role's 40 columns, and the memo returns "\n" where the
    // source text had "\r\n".
    EXPECT_EQ(tela.Memo1->toPlainText().toStdString(), "SANGRIA\n" + std::string(40, '-') + "\nR$ 50,00\n");
    EXPECT_TRUE(tela.btConfirmaClick());
    EXPECT_NE(Saida("caixa.prn").find("SANGRIA"), std::string::npos);
}

}  // namespace
}  // namespace vantre::test
