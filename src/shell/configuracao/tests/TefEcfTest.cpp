// The card-payment page on the simulated manager, with the fiscal printer the page simulates; and
// the fiscal-printer page driving its own printer on the non-fiscal emulator.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <deque>

#include "ConfiguracaoTeste.h"
#include "base/Clock.h"
#include "base/FileUtils.h"
#include "ecf/componente/DAZaECF.h"
#include "shell/configuracao/ChavesECF.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/TestPki.h"
#include "support/ecf/AssinaturaEADTeste.h"
#include "support/ecf/ECFVirtualTeste.h"
#include "support/tef/GerenciadorTEFSimulado.h"
#include "tef/DAZaTEFD.h"
#include "ui/tests/Artefato.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Opens the page with its simulated fiscal printer. The simulated state is reached through
// EstadoECFSimulado(), outside any page, so it would pass from one test to the next if TearDown
// did not put it back to 0.
class TefEcf : public ConfiguracaoTeste {
protected:
    void TearDown() override {
        EstadoECFSimulado() = 0;
        ConfiguracaoTeste::TearDown();
    }
    // Brings the page's TEF status up to date before handing out the component. The reference
    // points into the page's own components, so it must not be used once the page is gone.
    TDAZaTEFD& TEF(TfrmConfiguracao& t) {
        t.AtualizaStatusTEF();
        return *t.Componentes->DAZaTEFD1;
    }
    std::string Memo(TfrmConfiguracao& t) { return t.MemoCupomTEF->toPlainText().toStdString(); }
};

// Calls the component's event handlers directly, without a manager, and checks what the page does
// in the printer's place: the result, the memo line and the state letter.
TEST_F(TefEcf, TheSimulatedPrinterAnswersTheComponentsEvents) {
    auto tela = Abre();
    TDAZaTEFD& t = TEF(*tela);
    TDAZaTEFDResp resp;
    struct Caso {
        TDAZaTEFDOperacaoECF op;
        const char* log;
        char estado;
    };
    EstadoECFSimulado() = 1;
    // The rows share one page and the state carries over, so their order matters: V up to
    // opeCancelaCupom, then R, L and R again. The last row starts from L, which shows that
    // opeFechaVinculado sets R itself. An empty log means the operation writes nothing to the
    // memo, cleared before each row.
    for (const Caso& c : {Caso{TDAZaTEFDOperacaoECF::opeAbreGerencial, "Abre Gerencial", 'V'},
                          Caso{TDAZaTEFDOperacaoECF::opeSubTotalizaCupom, "Sub Totaliza", 'V'},
                          Caso{TDAZaTEFDOperacaoECF::opePulaLinhas, "PulaLinhas", 'V'},
                          Caso{TDAZaTEFDOperacaoECF::opeImprimePagamentos, "ImprimePagamentos", 'V'},
                          Caso{TDAZaTEFDOperacaoECF::opeCancelaCupom, "", 'V'},
                          Caso{TDAZaTEFDOperacaoECF::opeFechaGerencial, "", 'R'},
                          Caso{TDAZaTEFDOperacaoECF::opeFechaCupom, "", 'L'},
                          Caso{TDAZaTEFDOperacaoECF::opeFechaVinculado, "", 'R'}}) {
        SCOPED_TRACE(NomeOperacaoECF(c.op));
        tela->MemoCupomTEF->clear();
        // Starts at -1 so that a handler that leaves the result alone cannot pass for one that
        // answers 1.
        int ret = -1;
        t.OnComandaECF(c.op, resp, ret);
        EXPECT_EQ(ret, 1);
        EXPECT_EQ(Memo(*tela), c.log);
        EXPECT_EQ(tela->EstadoSimuladorECF(), c.estado);
        std::string info;
        t.OnInfoECF(TDAZaTEFDInfoECF::ineEstadoECF, info);
        EXPECT_EQ(info, std::string(1, c.estado));
    }
    // The subtotal has an event of its own and moves the state from the R left by the last row to
    // P.
    int ret = -1;
    t.OnComandaECFSubtotaliza(0, ret);
    EXPECT_EQ(tela->EstadoSimuladorECF(), 'P');
    // A number with no letter of its own is reported as O.
    EstadoECFSimulado() = 9;
    EXPECT_EQ(tela->EstadoSimuladorECF(), 'O');
    std::string subtotal;
    t.OnInfoECF(TDAZaTEFDInfoECF::ineSubTotal, subtotal);
    EXPECT_EQ(subtotal, "0");

    tela->MemoCupomTEF->clear();
    // A receipt copy goes to the memo as one entry: the report type is put before the first line
    // only, and the other lines follow it. The search from position 1 skips the prefix at the
    // start and must find no second one.
    t.OnComandaECFImprimeVia(TDAZaTEFDTipoRelatorio::trVinculado, 1, {"COMPROVANTE CREDITO", "VALOR: 10,00"}, ret);
    const std::string memo = Memo(*tela);
    EXPECT_EQ(memo.rfind("VINCULADO:COMPROVANTE CREDITO\nVALOR: 10,00", 0), 0u) << memo;
    EXPECT_EQ(memo.find("VINCULADO:", 1), std::string::npos);  // one entry with both lines
    t.OnComandaECFImprimeVia(TDAZaTEFDTipoRelatorio::trGerencial, 1, {"RELATORIO"}, ret);
    EXPECT_NE(Memo(*tela).find("GERENCIAL:RELATORIO"), std::string::npos);

    int modal = 0;
    // A customer message goes to the label, whose parent is brought out of hiding. isHidden() is
    // used because it tells the widget's own flag even though the page is never shown here.
    t.OnExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente, "INSIRA O CARTAO", modal);
    EXPECT_EQ(tela->lMensagemCliente->text().toStdString(), "INSIRA O CARTAO");
    EXPECT_FALSE(tela->lMensagemCliente->parentWidget()->isHidden());
    // The answer is queued before the question, since the handler asks and returns in the same
    // call; No comes back in `modal` as mrNo.
    dialogs.Answer(DialogResult::No);
    t.OnExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo, "Confirma?", modal);
    EXPECT_EQ(modal, mrNo);
}

TEST_F(TefEcf, TheAdministrativeFunctionWaitsForAFreePrinterUntilInicializar) {
    // The simulated manager is configured and started before the page initialises its client,
    // which needs someone to answer it.
    GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);
    gp.Config().SemComprovante = true;
    gp.Aplicar();
    gp.Iniciar();
    auto tela = Abre();
    // The combo box index is the TDAZaTEFDTipo value itself, so the order of the list and that of
    // the enumeration must stay the same. The change handler is then called by hand.
    tela->DefineIndice("CBXGP", int(TDAZaTEFDTipo::gpTefDial));
    tela->cbxGPChange();
    tela->btInicializarTEFClick();
    EXPECT_EQ(tela->btInicializarTEF->text().toStdString(), "DesInicializar");
    // The frame's style sheet carries the colour of the manager's state: 00C000 once initialised,
    // E00000 after DesInicializar.
    EXPECT_NE(tela->findChild<QFrame*>("shpTEF_DIAL")->styleSheet().indexOf("00C000"), -1);

    TDAZaTEFDResp resp;
    int ret = 0;
    TEF(*tela).OnComandaECF(TDAZaTEFDOperacaoECF::opeFechaGerencial, resp, ret);  // a report closed: state 5
    // The state is R here, not L, so the click must throw. ADD_FAILURE is reached only if it
    // returns normally.
    try {
        tela->btAdministrativoTEFClick();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Estado do Simulador ECF deve ser Livre");
    }
    // Requests received so far; the wait below is for one more than these, and the last one
    // received must be the ADM request.
    const size_t antes = gp.Recebidas().size();
    tela->btInicializarTEFClick();  // DesInicializar
    EXPECT_NE(Memo(*tela).find("DAZaTEFD.DesInicializar Executado"), std::string::npos);
    EXPECT_NE(tela->findChild<QFrame*>("shpTEF_DIAL")->styleSheet().indexOf("E00000"), -1);
    tela->btInicializarTEFClick();  // Inicializar frees the printer
    EXPECT_EQ(tela->EstadoSimuladorECF(), 'L');
    tela->btAdministrativoTEFClick();
    ASSERT_TRUE(gp.EsperaRecebidas(antes + 1));
    EXPECT_EQ(gp.Recebidas().back().Header(), "ADM");
    gp.Matar();
}

// Checks the starting values and the length of both lists, then changes one key of each kind,
// confirms, and reads the settings back from the configuration file.
TEST_F(TefEcf, TheFiscalPrinterKeysAreKept) {
    auto tela = Abre();
    EXPECT_EQ(tela->Texto("CBECFMODELO"), "Procurar");
    EXPECT_EQ(qobject_cast<QComboBox*>(tela->Controle("CBECFMODELO"))->count(), 18);
    EXPECT_EQ(qobject_cast<QComboBox*>(tela->Controle("CBXGP"))->count(), 23);
    EXPECT_EQ(tela->Texto("CBXGP"), "Todos");
    tela->DefineIndice("CBECFMODELO", 2);
    tela->DefineTexto("CBECFBAUD", "115200");
    tela->DefineNumero("EDECFTIMEOUT", 10);
    tela->Marca("CKECFEXIBEMSG", true);
    ASSERT_TRUE(Confirma(*tela));
    // The model is kept as its index, 2, while the baud rate is kept as its text. The defaults
    // given to the readers differ from the expected values, so a key that was never written fails
    // the check.
    EXPECT_EQ(LerInteiroXML("CBECFMODELO", Cfg(), 0), 2);
    EXPECT_EQ(LerTextoXML("CBECFBAUD", Cfg(), ""), "115200");
    EXPECT_EQ(LerInteiroXML("EDECFTIMEOUT", Cfg(), 0), 10);
    EXPECT_TRUE(LerLogicoXML("CKECFEXIBEMSG", Cfg(), false));
}

// The page's test printer on the non-fiscal emulator printing to a file of the program folder.
TEST_F(TefEcf, TheFiscalPrinterPageDrivesThePrinter) {
    Clock::SetFixed(EncodeDateTime(2024, 9, 9, 12, 30, 0));
    // Puts the clock back when the test ends, also when an exception cuts it short.
    struct Relogio {
        ~Relogio() { Clock::Reset(); }
    } relogio;
    auto tela = Abre();
    // A printer button pressed while nothing is active gives a message and leaves the page usable
    // for what follows.
    tela->BotaoECFClick("LX");
    EXPECT_EQ(dialogs.LastMessage(), "ECF não está ativo!");
    // "Procurar" on a port where no printer answers.
    tela->DefineTexto("CBECFPORTA", pasta.File("nada.txt"));
    dialogs.Clear();
    // A failed search must leave the page as it was: the button still offers to activate and the
    // page is enabled again.
    tela->bAtivarClick();
    EXPECT_EQ(dialogs.LastMessage(), "Nenhum ECF encontrado.");
    EXPECT_EQ(tela->bAtivar->text().toStdString(), "Ativar (teste)");
    EXPECT_TRUE(tela->isEnabled());

    // As with CBXGP, the index is the enumeration's value. "rapido" is no baud rate, and after
    // activation the field must show 9600 in its place.
    tela->DefineIndice("CBECFMODELO", int(ecfNaoFiscal));
    tela->DefineTexto("CBECFPORTA", pasta.File("ecf.txt"));
    tela->DefineTexto("CBECFBAUD", "rapido");
    // Queued before the click, because the question comes up during the activation itself.
    dialogs.Answer(DialogResult::Yes);  // the emulator's first start
    tela->bAtivarClick();
    EXPECT_EQ(tela->Texto("CBECFBAUD"), "9600");
    EXPECT_EQ(tela->bAtivar->text().toStdString(), "Desativar (teste)");
    EXPECT_EQ(tela->lbECFStatus->text().toStdString(), "Livre");
    const std::string log = tela->mResp->toPlainText().toStdString();
    // rfind with position 0 asks whether the log starts with the button's line; the dashes that
    // close an entry may come anywhere after it.
    EXPECT_EQ(log.rfind("Ativar\n", 0), 0u) << log;
    EXPECT_NE(log.find("- - - - - - - - - - - - - - - - - - - - - - -"), std::string::npos) << log;

    tela->BotaoECFClick("Ler Dados RZ");
    const std::string rz = tela->mRZ->toPlainText().toStdString();
    EXPECT_EQ(rz, test::Golden(NasFontes("src/shell/configuracao/tests/golden"), "ecf_dados_rz.txt", rz));

    dialogs.Clear();
    // The answer is No, so the reduction must not reach the log. The search uses the log's own
    // spelling, "Reduçao Z", which differs from the button's "Redução Z"; the two must not be made
    // equal in this test alone.
    dialogs.Answer(DialogResult::No);
    tela->BotaoECFClick("Efetuar Redução Z");
    EXPECT_EQ(dialogs.LastMessage(),
              "A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da Redução Z?");
    EXPECT_EQ(tela->mResp->toPlainText().toStdString().find("Reduçao Z"), std::string::npos);
    dialogs.Clear();
    // The refused reduction leaves the printer working: the X reading is printed to the port's
    // file without any box.
    tela->BotaoECFClick("LX");
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();
    EXPECT_NE(pasta.Read("ecf.txt").find("LEITURA X"), std::string::npos);

    // The same button now deactivates, since its action follows the printer's state.
    tela->bAtivarClick();
    EXPECT_EQ(tela->bAtivar->text().toStdString(), "Ativar (teste)");
    EXPECT_FALSE(tela->Componentes->DAZaECF1->Ativo());
}

// The fiscal-menu outputs of the page on a virtual printer whose driver notes each call and writes
// the makers' library files; the save box answers from a script.
class MenuFiscalDaPagina : public TefEcf {
protected:
    // Prepares an active page in a fixed order: the page opens, its component is replaced by one
    // bound to `impressora`, the driver and the save box are scripted, and only then are model,
    // port and key filled in and the printer activated.
    void SetUp() override {
        TefEcf::SetUp();
        // The clock is fixed only while the page opens, which gives both date fields 09/09/2024.
        // It runs normally again afterwards, and the dates stay as they started.
        Clock::SetFixed(EncodeDateTime(2024, 9, 9, 12, 30, 0));
        tela = Abre();
        Clock::Reset();
        // The page's own component is destroyed here and the new one takes its place, so no
        // reference to the old one may be kept across this line.
        auto& ecf = *(tela->Componentes->DAZaECF1 = std::make_unique<TDAZaECF>());
        ecf.SetECFVirtual(&impressora);
        d().LinhasMemoriaFiscal = {"LEITURA DA MEMORIA FISCAL", "CRZ 0003 A 0009"};
        d().ConteudoArquivo = "ATO COTEPE 17/04\r\n";
        d().fpMFD = true;  // the Cotepe files come from the tape memory's library
        // Notes every box asked for as "extension filter", then answers with the next path in
        // `escolhas`. An empty list or an empty path counts as a cancelled box, so a test that
        // scripts nothing cancels by default.
        tela->PerguntaArquivoSalvar = [this](const std::string& extensao, const std::string& filtro,
                                             std::string& arquivo) {
            caixas.push_back(extensao + " " + filtro);
            if (escolhas.empty()) return false;
            arquivo = escolhas.front();
            escolhas.pop_front();
            return !arquivo.empty();
        };
        tela->DefineIndice("CBECFMODELO", int(ecfECFVirtual));
        tela->DefineTexto("CBECFPORTA", "NULL");
        // The files are signed with the key of the page's setting.
        tela->DefineTexto("EDECFCHAVEEAD", TestPki::Instance().ServerKeyPemFile());
        tela->bAtivarClick();
    }
    // The page goes first, while `impressora` and the base fixture's folder are still there for
    // its component to close on.
    void TearDown() override {
        tela.reset();
        TefEcf::TearDown();
    }
    TDAZaECFGravador& d() { return impressora.Driver(); }
    // Presses `botao`: the driver's calls, the boxes shown and what the log got.
    struct Saida {
        Linhas chamadas;
        std::vector<std::string> mensagens;
        std::string log;
    };
    // Calls, boxes and log are emptied first, so the result belongs to this press alone. `caixas`
    // and `escolhas` are left as they are; a test that looks at them clears or fills them itself.
    Saida Pressiona(const std::string& botao) {
        d().Chamadas.clear();
        dialogs.Clear();
        tela->mResp->clear();
        tela->BotaoECFClick(botao);
        return {d().Chamadas, dialogs.Messages(), tela->mResp->toPlainText().toStdString()};
    }
    // The file's lines before its signature line, and whether that line is there.
    static std::string SemAssinatura(const std::string& conteudo) {
        const size_t ead = conteudo.rfind("\r\nEAD", conteudo.size() - 3);
        return ead == std::string::npos ? "sem assinatura: " + conteudo : conteudo.substr(0, ead + 2);
    }
    // What openssl says of the file's signature, checked with the public key of the setting's key.
    static std::string Verificacao(const std::string& conteudo) {
        const std::string dados = SemAssinatura(conteudo);
        if (dados.rfind("sem assinatura", 0) == 0) return dados;
        // The data end where EAD begins, so 3 more characters skip the mark itself; the line end
        // after the signature is then dropped, leaving only its digits.
        std::string hex = conteudo.substr(dados.size() + 3);
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
        return VerificaEADComOpenssl(dados, hex);
    }
    test::TDAZaECFVirtualTeste impressora;  // outlives the screen's component
    std::unique_ptr<TfrmConfiguracao> tela;
    // Paths the save box will answer with, taken from the front.
    std::deque<std::string> escolhas;
    std::vector<std::string> caixas;
};

// Without ckECFGerarArquivo the readings go to the printer and no save box opens. The range
// control is hidden, yet its current page still decides between dates and numbers.
TEST_F(MenuFiscalDaPagina, TheReadingsArePrintedForTheRangeInEffect) {
    ASSERT_TRUE(tela->Componentes->DAZaECF1->Ativo());
    EXPECT_TRUE(tela->pcECFIntervalo->isHidden());
    // The date page is the one in effect, its two dates as they started.
    EXPECT_EQ(Pressiona("LMFC").chamadas, Linhas{"LeituraMemoriaFiscal(09/09/2024, 09/09/2024, false)"});
    // Page 1 is the range by COO, so the same kind of reading now gets 3 and 9 instead of the
    // dates. The last argument tells the two buttons apart: false for LMFC, true for LMFS.
    tela->pcECFIntervalo->setCurrentIndex(1);
    tela->edECFCOOInicial->setValue(3);
    tela->edECFCOOFinal->setValue(9);
    const Saida s = Pressiona("LMFS");
    EXPECT_EQ(s.chamadas, Linhas{"LeituraMemoriaFiscal(3, 9, true)"});
    EXPECT_TRUE(s.mensagens.empty());
    EXPECT_EQ(s.log.rfind("LMFS\n", 0), 0u) << s.log;
    EXPECT_TRUE(caixas.empty());
}

// The printer's answer goes to the log with its control characters by their codes, after the
// button's own line and before the separator; the command sent shows as the last one.
TEST_F(MenuFiscalDaPagina, TheAnswerIsLoggedWithItsControlCharactersByCode) {
    // Makes the driver answer through the port with text ending in CR and LF, which the log must
    // show as #13#10 on a single line.
    d().PelaPorta = true;
    d().RespostaPelaPorta = "OK\r\n";
    const Saida s = Pressiona("LX");
    EXPECT_EQ(s.chamadas, Linhas{"LeituraX"});
    EXPECT_TRUE(s.mensagens.empty());
    EXPECT_EQ(tela->lbECFUltimoComando->text().toStdString(), "LeituraX");
    EXPECT_EQ(s.log.rfind("LX\nOK#13#10\n- - - - - - - - - - - - - - - - - - - - - - -", 0), 0u) << s.log;
}

TEST_F(MenuFiscalDaPagina, TheFilesAreWrittenWhereTheOperatorChoseAndSigned) {
    tela->ckECFGerarArquivo->setChecked(true);
    // One press and its outcome. `escolhido` is what the operator typed and `gravado` the file
    // really written; they differ when the extension is missing, as "lmfc" becomes "lmfc.txt".
    struct Caso {
        const char* botao;
        bool cotepe, porCOO;
        std::string escolhido, gravado, chamada, conteudo;
    };
    const std::string ead = "EAD";
    // The rows cover the mirror and the Cotepe file, each by date and by COO. Both Cotepe calls go
    // to the library with the full path, and the one by COO has one more argument at the end.
    const std::vector<Caso> casos = {
        {"LMFC", false, false, pasta.File("lmfc"), pasta.File("lmfc.txt"),
         "LeituraMemoriaFiscalSerial(09/09/2024, 09/09/2024, false)",
         "LEITURA DA MEMORIA FISCAL\r\nCRZ 0003 A 0009\r\n"},
        {"LMFC", true, true, pasta.File("cotepe.txt"), pasta.File("cotepe.txt"),
         "ArquivoMFD_DLL(3, 9, " + pasta.File("cotepe.txt") + ", 262144, 0, 1)", "ATO COTEPE 17/04\r\n"},
        {"LMFC", true, false, pasta.File("cotepe-datas.txt"), pasta.File("cotepe-datas.txt"),
         "ArquivoMFD_DLL(09/09/2024, 09/09/2024, " + pasta.File("cotepe-datas.txt") + ", 262144, 0)",
         "ATO COTEPE 17/04\r\n"},
        // The simplified reading has no Cotepe form: its mirror.
        {"LMFS", true, true, pasta.File("lmfs.txt"), pasta.File("lmfs.txt"), "LeituraMemoriaFiscalSerial(3, 9, true)",
         "LEITURA DA MEMORIA FISCAL\r\nCRZ 0003 A 0009\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escolhido);
        tela->ckECFCotepe->setChecked(c.cotepe);
        // Set in every round, since the page keeps the options of the previous row. The COO fields
        // are filled for the date rows too, and must then be ignored.
        tela->pcECFIntervalo->setCurrentIndex(c.porCOO ? 1 : 0);
        tela->edECFCOOInicial->setValue(3);
        tela->edECFCOOFinal->setValue(9);
        caixas.clear();
        escolhas = {c.escolhido};
        const Saida s = Pressiona(c.botao);
        EXPECT_EQ(caixas, std::vector<std::string>{".txt Arquivos texto|*.txt"});
        // An ASSERT, because the files read below mean nothing if the driver was asked for
        // something else.
        ASSERT_EQ(s.chamadas, Linhas{c.chamada});
        EXPECT_EQ(s.mensagens, std::vector<std::string>{"Arquivo gerado com sucesso em:\r\n \"" + c.gravado + "\""});
        // The content is compared without its signature and the signature is checked apart, so a
        // failure shows which of the two went wrong.
        EXPECT_EQ(SemAssinatura(LerBytesArquivo(c.gravado)), c.conteudo);
        EXPECT_EQ(Verificacao(LerBytesArquivo(c.gravado)), "Verified OK\n");
    }

    // The memory's image, signed beside it.
    caixas.clear();
    escolhas = {pasta.File("memoria")};
    // The length is given because the content starts with a zero byte: from the bare literal the
    // string would be empty.
    d().ConteudoArquivo = std::string("\x00\x01 MF", 5);
    const Saida mf = Pressiona("Arq.MF (novo)");
    EXPECT_EQ(caixas, std::vector<std::string>{".mf Arquivos binários MF|*.mf"});
    EXPECT_EQ(mf.chamadas, Linhas{"ArquivoMF_Binario_DLL(" + pasta.File("memoria.mf") + ")"});
    EXPECT_EQ(mf.mensagens,
              std::vector<std::string>{"Arquivo MF gerado com sucesso em:\r\n \"" + pasta.File("memoria.mf") + "\""});
    // The image must stay byte for byte as the library wrote it, so its signature goes to a second
    // file with the same base name: memoria.mf and memoria.TXT.
    EXPECT_EQ(pasta.Read("memoria.mf"), d().ConteudoArquivo);
    EXPECT_EQ(pasta.Read("memoria.TXT").rfind("EAD", 0), 0u);
}

TEST_F(MenuFiscalDaPagina, ACancelledBoxABadPathOrAFileNotWrittenIsNoSuccess) {
    tela->ckECFGerarArquivo->setChecked(true);
    tela->ckECFCotepe->setChecked(true);
    // Cancelled: nothing at all.
    for (const char* botao : {"LMFC", "Arq.MF (novo)"}) {
        // `escolhas` is empty here, so the box answers as cancelled and the press must leave no
        // call, no message and no log line.
        const Saida s = Pressiona(botao);
        EXPECT_TRUE(s.chamadas.empty()) << botao;
        EXPECT_TRUE(dialogs.Shown().empty()) << botao;
        EXPECT_EQ(s.log, "") << botao;
    }
    // An older file at the chosen path: its mere presence after the call must not pass for a new
    // output.
    pasta.Write("antigo.txt", "DE ONTEM\r\n");
    // `chegaAImpressora` parts the paths refused before any driver call from the one whose failure
    // shows only after the library has answered.
    struct Caso {
        std::string escolhido, erro;
        bool chegaAImpressora;
    };
    d().ConteudoArquivo.clear();  // the library answers without writing its file
    // A bare name, a missing folder and a path that is itself a folder are refused early.
    // antigo.txt is a valid path, so the driver is called, and the error comes from no file having
    // been generated.
    for (const Caso& c : {
             Caso{"saida.txt", "Informe o caminho completo do arquivo: \"saida.txt\".", false},
             Caso{pasta.File("nao-existe/saida.txt"),
                  "A pasta do arquivo não existe: \"" + pasta.File("nao-existe") + "\".", false},
             Caso{pasta.Path(), "O caminho escolhido é uma pasta: \"" + pasta.Path() + "\".", false},
             Caso{pasta.File("antigo.txt"), "Arquivo: \"" + pasta.File("antigo.txt") + "\" não foi gerado", true},
         }) {
        SCOPED_TRACE(c.escolhido);
        escolhas = {c.escolhido};
        const Saida s = Pressiona("LMFC");
        // Box and log carry the same reason. The box puts its fixed sentence before it, the log
        // only "Erro: ".
        EXPECT_EQ(s.mensagens, std::vector<std::string>{"Erro ao completar o procedimento!\r\n" + c.erro});
        EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
        EXPECT_NE(s.log.find("Erro: " + c.erro), std::string::npos) << s.log;
        // The call list must be empty exactly when the path was refused early.
        EXPECT_EQ(s.chamadas.empty(), !c.chegaAImpressora);
    }
    EXPECT_EQ(pasta.Read("antigo.txt"), "DE ONTEM\r\n");  // neither signed nor taken for the new file
    EXPECT_TRUE(tela->Componentes->DAZaECF1->Ativo());
}

// Without a key the signature can use, no signed file is asked for nor written: the box names the
// setting and what it lacks, with the error icon.
TEST_F(MenuFiscalDaPagina, WithoutAUsableKeyNoFileIsMadeAndTheBoxNamesTheSetting) {
    tela->ckECFGerarArquivo->setChecked(true);
    pasta.Write("texto.pem", "isto não é uma chave\n");
    // An empty setting and a file that exists but holds no key: both must stop all three buttons.
    for (const std::string& chave : {std::string(), pasta.File("texto.pem")}) {
        tela->DefineTexto("EDECFCHAVEEAD", chave);
        for (const char* botao : {"LMFC", "LMFS", "Arq.MF (novo)"}) {
            SCOPED_TRACE(std::string(botao) + " " + chave);
            caixas.clear();
            // A path is ready, so if a box did open the press would go on and show up in `caixas`
            // and in the driver's calls.
            escolhas = {pasta.File("saida")};
            const Saida s = Pressiona(botao);
            ASSERT_EQ(s.mensagens.size(), 1u);
            // The expected text comes from SituacaoChaveEAD itself, so this ties the box to that
            // function; the next check fixes the setting's name independently of it.
            EXPECT_EQ(s.mensagens[0], "Erro ao completar o procedimento!\r\n" + SituacaoChaveEAD(chave));
            EXPECT_NE(s.mensagens[0].find("\"Chave privada EAD (arquivo PEM)\""), std::string::npos);
            EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
            EXPECT_TRUE(caixas.empty());
            EXPECT_TRUE(s.chamadas.empty());
        }
    }
    EXPECT_FALSE(pasta.Exists("saida.txt"));
    EXPECT_FALSE(pasta.Exists("saida.mf"));
}

// The page shown offscreen with its printer active: the test buttons, the menu's buttons and
// options; the range control not shown. Saved as a test artefact.
TEST_F(MenuFiscalDaPagina, ThePageIsShownAndSaved) {
    // isVisible() is true only when the widget and all its parents are shown, so the page is
    // really shown and its tab selected. The other tests ask isHidden() and need neither.
    tela->show();
    tela->pcPrincipal->setCurrentIndex(int(Pagina::ECF));
    // Unticking hides the whole printer group. It is ticked again before the list below, and
    // events are processed after each change so that the widgets are in their final state.
    tela->Marca("CKUTILIZAECF", false);
    QApplication::processEvents();
    EXPECT_FALSE(tela->findChild<QWidget*>("gbECFMenuFiscal")->isVisible());  // "Utiliza ECF" hides the printer
    tela->Marca("CKUTILIZAECF", true);
    QApplication::processEvents();
    for (const char* nome : {"bAtivar", "btECFLer Dados RZ", "btECFEfetuar Redução Z", "btECFLX", "btECFLMFC",
                             "btECFLMFS", "btECFArq.MF (novo)", "ckECFGerarArquivo", "ckECFCotepe", "mResp", "mRZ"}) {
        // The object names hold accented letters, so they are converted as UTF-8. The ASSERT stops
        // on a name not found before the pointer is used.
        QWidget* w = tela->findChild<QWidget*>(QString::fromUtf8(nome));
        ASSERT_NE(w, nullptr) << nome;
        EXPECT_TRUE(w->isVisible()) << nome;
    }
    EXPECT_FALSE(tela->pcECFIntervalo->isVisible());
    EXPECT_EQ(tela->bAtivar->text().toStdString(), "Desativar (teste)");
    std::vector<std::string> opcoes;
    for (const char* k : {"CKECFTENTARNOVAMENTE", "CKECFEXIBEMSG", "CKECFARREDONDAPORQTD", "CKECFARREDONDAMENTOITEMMFD"})
        opcoes.push_back(qobject_cast<QCheckBox*>(tela->Controle(k))->text().toStdString());
    EXPECT_EQ(opcoes, (std::vector<std::string>{"Tentar Novamente", "Exibe Msg Aguarde...",
                                                "Arredondamento por Quantidade", "Arredondamento Item MFD"}));
    EXPECT_TRUE(test::SalvaArtefato(*tela, "configuracao", "configuracao_ecf"));
    tela->hide();
}

TEST(TextoVisivel, EveryCharacterOutsideThePrintableRangeByItsCode) {
    EXPECT_EQ(TextoVisivel("OK\r\n"), "OK#13#10");
    // One byte on each side of both limits: 0x1B is below the range and becomes #27, 0x7F still
    // passes unchanged, and 0x80 becomes #128. That last one also requires the byte to be read as
    // unsigned, or its code would come out negative.
    EXPECT_EQ(TextoVisivel(std::string("\x1B@A\x7F\x80", 5)), "#27@A\x7F#128");
}

}  // namespace
