// The device pages: the test pages of the printer roles (ESC/POS to a file port against its golden
// bytes, graphic to the test cupsd), the drawer, a scale and a caller-identification line on
// pseudo-terminals.

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

#include "ConfiguracaoTeste.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterClass.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "shell/printing/ImpressoraPOS.h"
#include "support/CupsTestServer.h"
#include "support/Golden.h"
#include "support/PtyPeer.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// A memo's text; the memo keeps line breaks as "\n".
std::string Memo(const QPlainTextEdit* m) { return m->toPlainText().toStdString(); }
// Brings an expected text to the memo's form. The cases spell line breaks as CR LF, while
// toPlainText() returns LF alone, so a search for the raw text of a two-line case would fail even
// with the right words on the screen.
std::string Linhas(std::string s) { return StringReplaceAll(std::move(s), "\r\n", "\n"); }

// The golden folder is found beside this source through __FILE__. The call must stay qualified:
// this wrapper hides the helper of the same name in the test namespace, and an unqualified call
// would find the two-argument function itself.
std::string Golden(const std::string& nome, const std::string& atual) {
    return test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
}

class Dispositivos : public ConfiguracaoTeste {
protected:
    // The printer is reached through a free function and does not belong to the screen, so it
    // outlives a test. Switching it off here also covers a test that ended early at a failed
    // ASSERT, which would otherwise hand an active printer to the next one.
    void TearDown() override {
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        ConfiguracaoTeste::TearDown();
    }
    // Switches the printer off before reading, so the file is looked at once the printing has
    // ended. A file that was never created reads as empty, which makes the caller's comparison
    // fail with a message instead of failing in the read.
    std::string Saida(const std::string& arquivo) {
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        return pasta.Exists(arquivo) ? pasta.Read(arquivo) : std::string();
    }
    // Runs the event loop until `pronto` or the bound.
    template <class F>
    bool Espera(F pronto, int ms = 3000) {
        // The bound is checked between passes of the event loop, each limited to 20 ms, so a wait
        // can run slightly past `ms`.
        QElapsedTimer t;
        t.start();
        while (!pronto() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Evaluated again after the loop, so a condition that became true in the last pass still
        // counts, and a timeout yields false.
        return pronto();
    }
};

TEST_F(Dispositivos, TheEscPosTestPageGoesThroughTheRolesReceiptPrinter) {
    const std::string arq = ArquivoConfigImpressoraPOS("CAIXA");
    // The role's file is created first and the keys this test depends on are then written over it.
    // PORTA names a file in the test's own folder, which is how the bytes meant for the printer
    // can be read back.
    CriaConfigImpressoraPOS(arq);
    GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
    GravaTextoXML("PORTA", pasta.File("caixa.prn"), arq);
    GravaNumeroXML("COLUNAS", 40, arq);
    GravaNumeroXML("PAGINADECODIGO", int(pc850), arq);
    GravaLogicoXML("TRADUZIRTAGS", true, arq);
    auto tela = Abre();
    tela->DefineIndice("CXMODOIMPCAIXA", 1);
    // The role is given in lower case although its settings were written under "CAIXA". The
    // expected bytes come out only if both spellings lead to the same settings.
    tela->testaImpressora("EPSON TM-T20", "caixa");
    const std::string saida = Saida("caixa.prn");
    EXPECT_EQ(saida, Golden("teste_escpos_caixa.prn", saida));
    EXPECT_TRUE(dialogs.Messages().empty());

    // Without the role's settings file nothing prints and the configuration's error is shown.
    tela->DefineIndice("CXMODOIMPCOZINHA", 1);
    tela->testaImpressora("EPSON", "COZINHA");
    // rfind(text, 0) == 0 tests for a prefix: the details after the fixed part come from the
    // failure itself and are not compared.
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao iniciar a impressora! Detalhes:", 0), 0u);
}

TEST_F(Dispositivos, TheGraphicTestPageReachesThePrinterQueue) {
    CupsTestServer& cups = CupsTestServer::Instance();
    auto tela = Abre();
    auto* combo = qobject_cast<QComboBox*>(tela->Controle("CAMIMPCAIXA"));
    ASSERT_NE(combo, nullptr);
    EXPECT_GE(combo->findText(QString::fromStdString(cups.Queue())), 0);  // the combos list the queues
    // The server is shared between tests and its output accumulates, so the size before printing
    // marks where this job begins.
    const size_t antes = cups.Output().size();
    tela->testaImpressora(cups.Queue(), "CAIXA");
    const std::string saida = cups.WaitDocument(antes);
    // This must stop the test: with nothing new, the substr() below would write an empty document,
    // and with less than before it would throw.
    ASSERT_GT(saida.size(), antes);
    pasta.Write("teste.pdf", saida.substr(antes));
    const std::string texto = PdfText(pasta.File("teste.pdf"));
    EXPECT_NE(texto.find("TESTE DE IMPRESSÃO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Impressora: " + cups.Queue()), std::string::npos) << texto;
    EXPECT_NE(texto.find("Local: CAIXA"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Modo Gráfico"), std::string::npos) << texto;
}

TEST_F(Dispositivos, TheDrawerTestSendsTheModelsBytesAndLeavesThePrinterOff) {
    auto tela = Abre();
    for (auto modelo : {ppEscPosEpson, ppEscBematech}) {
        // One port file per model, so the bytes of the first model cannot be taken for those of
        // the second.
        const std::string porta = "gaveta" + std::to_string(int(modelo)) + ".prn";
        tela->DefineIndice("CBMODELOIMPGAVETA", int(modelo));
        tela->DefineTexto("CBPORTAIMPGAVETA", pasta.File(porta));
        tela->btTestarGavetaClick();
        EXPECT_FALSE(DAZaPosPrinter1().Ativo());
        // A second printer object, never activated, supplies the expected drawer command of the
        // model without touching any port.
        TDAZaPosPrinter referencia;
        referencia.SetModelo(modelo);
        const std::string comando = referencia.PosPrinter().ComandoGaveta(1), saida = Saida(porta);
        ASSERT_FALSE(comando.empty());
        // Compares the tail of the output, since other bytes may precede the command. The min()
        // keeps substr() within range: with 2 bytes written and a 5-byte command it starts at 0,
        // and the comparison fails instead of throwing.
        EXPECT_EQ(saida.substr(saida.size() - std::min(saida.size(), comando.size())), comando) << int(modelo);
    }
    tela->DefineTexto("CBPORTAIMPGAVETA", pasta.File("nao/existe/gaveta.prn"));
    EXPECT_THROW(tela->btTestarGavetaClick(), std::exception);  // the drawer's errors are raised
}

TEST_F(Dispositivos, TheScaleTestTellsEachReading) {
    const std::pair<std::string, std::string> casos[] = {
        {"\x02" "01250\x03", "Leitura OK !"},
        {"\x02NNNNN\x03", "Peso Negativo !"},
        {"\x02SSSSS\x03", "Sobrepeso !"},
        {"\x02IIIII\x03", "Peso Instavel ! \r\nTente Nova Leitura"},
        {"", "TimeOut !\r\nColoque o produto sobre a Balança!"},
    };
    auto tela = Abre();
    for (const auto& [resposta, texto] : casos) {
        SCOPED_TRACE(texto);
        PtyPeer scale;
        // With an empty answer no response is registered, so the scale stays mute and the reading
        // ends by the timeout set below.
        if (!resposta.empty()) scale.RespondForever("\x05", resposta);
        scale.Start();
        tela->DefineIndice("CBBALANCAMODELO", 1);
        tela->DefineTexto("CBBALANCAPORTASERIAL", scale.Path());
        tela->DefineNumero("EDBALANCATIMEOUT", 300);
        tela->btTestarBalancaClick();
        const std::string memo = Memo(tela->mmBalanca);
        EXPECT_NE(memo.find(Linhas(texto)), std::string::npos) << memo;
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    }
    EXPECT_TRUE(std::filesystem::exists(pasta.File("Log/Balanca")));
    EXPECT_NE(tela->mmBalanca->toPlainText().indexOf("Peso: 0,000"), -1);

    // A port that cannot be opened is reported in a dialog instead of being raised, and the button
    // must be enabled again after the failure, or the operator could not retry.
    tela->DefineTexto("CBBALANCAPORTASERIAL", "/dev/nao-existe");
    tela->btTestarBalancaClick();
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n", 0),
              0u);
    EXPECT_TRUE(tela->findChild<QPushButton*>("btTestarBalanca")->isEnabled());
}

TEST_F(Dispositivos, TheCallerLineShowsTheNumberWithOrWithoutTheAreaCode) {
    auto tela = Abre();
    struct Caso {
        std::string linha;
        bool ignoraDDD;
        std::string esperado;
    };
    // With the option on, the area code is dropped, so 11987654321 becomes 987654321; with it off,
    // the eleven digits stay. The closing E is not shown in either case. The third line, five
    // digits without an E, is told as a private number.
    for (const Caso& c : {Caso{"11987654321E", true, "987654321"}, Caso{"11987654321E", false, "11987654321"},
                          Caso{"12345", false, "NÚMERO PRIVADO"}}) {
        SCOPED_TRACE(c.linha);
        PtyPeer linha;
        // The pause delays the number, so the waiting message can be checked after the click and
        // before the call arrives.
        linha.Pause(200).Send(c.linha);
        linha.Start();
        tela->Marca("CKIGNORADDDIDCHAMADA", c.ignoraDDD);
        tela->DefineTexto("EDPORTAIDCHAMADA", linha.Path());
        tela->DefineTexto("CBBAUDIDCHAMADA", "9600");
        tela->DefineTexto("CBDATABIDCHAMADA", "8");
        tela->btTestarIdentificadorClick();
        EXPECT_EQ(Memo(tela->mmIdentificador), "Configuração OK!\nAguardando chamada");
        const std::string esperado = "Chamada identificada\n" + c.esperado;
        // The number is shown while events are processed, hence the wait. The whole memo is
        // compared, so the call's text must replace the waiting message and not follow it.
        EXPECT_TRUE(Espera([&] { return Memo(tela->mmIdentificador) == esperado; })) << Memo(tela->mmIdentificador);
    }
    tela->DefineTexto("EDPORTAIDCHAMADA", "/dev/nao-existe");
    tela->btTestarIdentificadorClick();
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao iniciar o identificador de chamada! Detalhes:\r\n", 0), 0u);
    EXPECT_EQ(Memo(tela->mmIdentificador), "Erro de configuração");
}

}  // namespace
