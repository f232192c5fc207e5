// The service station's utilities menu and the checkout scale's test: buttons enabled by the
// workstation's keys, the console and reprint buttons only with their screens in the program, the
// fiscal printer refused on a workstation without one, the SAT device consulted through our stand-in
// device library (its message whatever the code, a missing library told), withdrawals and supplies,
// the drawer's bytes on a file port, the map's Ctrl+U, and the scale read over a pseudo-terminal.
// The menu and the scale test are saved as artefacts (artifacts/service/ under the build folder).

#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>

#include "MesaTeste.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterClass.h"
#include "fiscal/emission/untConstSAT.h"
#include "fiscal/sat/DAZaSAT.h"
#include "sales/caixa/uCaixaLancaMovimento.h"
#include "sat/NucleoSAT.h"
#include "service/mesa/uControleMesa.h"
#include "service/mesa/uControleMesaUtilitarios.h"
#include "service/mesa/uControleMesaUtilitariosBalanca.h"
#include "shell/forms/Telas.h"
#include "support/PtyPeer.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

// Every test here starts with a usable SAT setup: a device state kept in the test's own folder, a
// fixed clock, and the keys for the taxpayer number, library path, activation code and signature.
// A test that needs another setup overwrites a key afterwards, then builds a new form or reloads
// the SAT settings before it checks anything.
class UtilitariosMesa : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        // The state path lies under the test's folder and is set before the first use of the
        // device, so no state carries over from one test to the next.
        setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
        // The fixed clock reads 15/12/2026 19:30:00. The consultation test relies on it, since the
        // day log it looks for is named LogDaza_15122026.log.
        NucleoSAT().Cenario("relogio=20261215193000");
        const std::string cfg = ArquivoConfiguracao();
        GravaTextoXML("EDSWHCNPJ", "11444777000161", cfg);
        GravaTextoXML("EDCAMINHODLLSAT", std::string(VANTRE_SAT_STANDIN_DIR) + "/SAT.so", cfg);
        GravaTextoXML("EDSATCODATIVACAO", kCodigoAtivacaoTeste, cfg);
        GravaTextoXML("EDASSSWH", "ASSINATURA DO APLICATIVO", cfg);
        // Has to follow the keys above, so that the SAT constants start from this test's values.
        IniciaConstSAT();
    }
    // Reads in binary so that control bytes arrive unchanged. A file that cannot be opened gives
    // an empty string, which would satisfy a check that some text is absent; assert that the file
    // exists first where that matters.
    static std::string Ler(const std::string& arquivo) {
        std::ifstream f(arquivo, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

// Goes through all four pairs of keys, with a new form after each pair is written. The mixed pairs
// matter most: with the scale off and the drawer on, a button tied to the wrong key would show up.
TEST_F(UtilitariosMesa, ScaleAndDrawerButtonsFollowTheWorkstationKeys) {
    for (const bool balanca : {false, true}) {
        for (const bool gaveta : {false, true}) {
            Chave("CKUTILIZABALANCA", balanca);
            Chave("CKUTILIZAGAVETA", gaveta);
            TfrmControleMesaUtilitarios t(nullptr);
            EXPECT_EQ(t.btBalanca->isEnabled(), balanca);
            EXPECT_EQ(t.btGaveta->isEnabled(), gaveta);
            EXPECT_EQ(t.windowTitle().toStdString(), "Utilitários");
            EXPECT_EQ(t.btBalanca->text().toStdString(), "Balança de checkout");
        }
    }
}

TEST_F(UtilitariosMesa, ConsoleReprintAndFiscalPrinterButtonsWaitForTheirScreens) {
    // The first half only means something while these classes are unregistered, so the test stops
    // here if another part of the program has registered them.
    ASSERT_FALSE(TelaRegistrada("TfrmConsVendaSAT"));
    ASSERT_FALSE(TelaRegistrada("TfrmReimpressaoCupom"));
    ASSERT_FALSE(TelaRegistrada("TfrmPDVMenuFiscalECF"));
    {
        TfrmControleMesaUtilitarios t(nullptr);
        // isVisibleTo tells whether a button would show if the form were shown, so the form itself
        // never has to appear.
        for (QPushButton* b : {t.btCancelarCupomSat, t.btReimpressaoCupomSat, t.btCancelarCupomNaoFiscal,
                               t.btReimpressaoCupomNaoFiscal})
            EXPECT_FALSE(b->isVisibleTo(&t)) << b->objectName().toStdString();
        // Unlike the other four, the fiscal printer button stays in view without its screen. Its
        // click must then open nothing and show no message.
        EXPECT_TRUE(t.btECF->isVisibleTo(&t));
        t.btECFClick();
        EXPECT_EQ(dialogs.Shown().size(), 0u);
    }
    // Stand-ins of the screens that come with other parts of the program, each recording its arguments.
    std::vector<std::string> abertas;
    // Each factory notes its class name, followed by the first argument if there is one: the
    // reprint screen opened with "C" is recorded as "TfrmReimpressaoCupom C".
    for (const char* classe : {"TfrmConsVendaSAT", "TfrmReimpressaoCupom", "TfrmPDVMenuFiscalECF"})
        RegistraTela(classe, [&abertas, classe](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
            abertas.push_back(std::string(classe) + (a.empty() ? "" : " " + a[0].AsString()));
            return std::make_unique<QDialog>(owner);
        });
    TfrmControleMesaUtilitarios t(nullptr);
    for (QPushButton* b : {t.btCancelarCupomSat, t.btReimpressaoCupomSat, t.btCancelarCupomNaoFiscal,
                           t.btReimpressaoCupomNaoFiscal})
        EXPECT_TRUE(b->isVisibleTo(&t)) << b->objectName().toStdString();
    dialogs.Clear();
    for (QPushButton* b : {t.btCancelarCupomSat, t.btReimpressaoCupomSat, t.btECF, t.btCancelarCupomNaoFiscal,
                           t.btReimpressaoCupomNaoFiscal})
        b->click();
    EXPECT_EQ(abertas, (std::vector<std::string>{"TfrmConsVendaSAT", "TfrmConsVendaSAT", "TfrmPDVMenuFiscalECF",
                                                 "TfrmReimpressaoCupom C", "TfrmReimpressaoCupom I"}));
    // Shown also counts modal screens, while Messages holds only message boxes. Five of the first
    // and none of the second mean that each click reached its screen.
    EXPECT_EQ(dialogs.Shown().size(), 5u);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
}

TEST_F(UtilitariosMesa, TheSatConsultationShowsTheDevicesMessageWhateverItsCode) {
    TfrmControleMesaUtilitarios t(nullptr);
    EXPECT_EQ(t.DAZaSAT1().Modelo(), satDinamico_stdcall);
    t.btConsultarSatClick();
    EXPECT_EQ(dialogs.LastMessage(), "SAT em operação");
    // The code is checked apart from the message, because the menu shows only the text: 8000 here
    // and 8001 below lead to the same kind of information box.
    EXPECT_EQ(t.DAZaSAT1().Resposta.codigoDeRetorno(), 8000);
    // A device that answers with an error: its message, as plainly.
    NucleoSAT().Cenario("erro=SAT bloqueado pelo contribuinte");
    dialogs.Clear();
    t.btConsultarSatClick();
    EXPECT_EQ(dialogs.LastMessage(), "SAT bloqueado pelo contribuinte");
    // An error reported by the device is still an answer, so the icon stays Information. The Error
    // icon is kept for the case further down where the library cannot be loaded.
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Information);
    EXPECT_EQ(t.DAZaSAT1().Resposta.codigoDeRetorno(), 8001);
    // The component's day log in the SAT log folder, without the activation code.
    const std::string log = ConstSAT().PastaLogDAZa + "LogDaza_15122026.log";
    // Without this assertion a missing log would read as empty text and the check for the
    // activation code would pass for nothing.
    ASSERT_TRUE(std::filesystem::exists(log)) << log;
    EXPECT_NE(Ler(log).find("ConsultarSAT"), std::string::npos);
    EXPECT_EQ(Ler(log).find(kCodigoAtivacaoTeste), std::string::npos);
    // Without the device library the error is shown and the menu goes on.
    GravaTextoXML("EDCAMINHODLLSAT", pasta.File("nao-existe/SAT.so"), ArquivoConfiguracao());
    CarregarConfiguracaoSAT();
    // The second menu is built only after the settings are reloaded with a path that does not
    // exist, so its consultation fails on loading the library and not on the device's answer.
    TfrmControleMesaUtilitarios sem(nullptr);
    dialogs.Clear();
    EXPECT_NO_THROW(sem.btConsultarSatClick());
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
    EXPECT_FALSE(dialogs.LastMessage().empty());
    EXPECT_TRUE(sem.btConsultarSat->isEnabled());
}

TEST_F(UtilitariosMesa, WithdrawalAndSupplyOpenTheCashMovementOfTheirKind) {
    std::vector<bool> retiradas;
    // One handler is registered for each of the two openings. It reads the kind of movement while
    // the screen is still alive, then ends it without launching anything.
    for (int i = 0; i < 2; ++i)
        dialogs.OnModal("TfrmCaixaLancaMovimento", [&retiradas](ModalScreen& s) {
            retiradas.push_back(TelaDe<TfrmCaixaLancaMovimento>(s).Retirada());
            return 2;
        });
    // Each movement asks for the cash-movement right first.
    Sql("update usuarios set b_acesso_mov_caixa = true where usu_001 = 2");
    TfrmControleMesaUtilitarios t(nullptr);
    // The supervisor is given again before the second click, since the right is asked for once per
    // movement.
    Supervisor("gerente", "g2");
    t.btSangria->click();
    Supervisor("gerente", "g2");
    t.btSuprimento->click();
    // True comes from the withdrawal and false from the supply. A screen that failed to open would
    // leave the list short, so this also proves that both appeared.
    EXPECT_EQ(retiradas, (std::vector<bool>{true, false}));
}

TEST_F(UtilitariosMesa, TheDrawerGetsItsOpeningBytesOnTheFilePortAndAFailureLeavesTheMenuOpen) {
    // The port is an ordinary file in the test's folder, which lets the bytes sent to the printer
    // be read back.
    const std::string porta = pasta.File("gaveta.prn");
    GravaNumeroXML("CBMODELOIMPGAVETA", int(ppEscPosEpson), ArquivoConfiguracao());
    GravaTextoXML("CBPORTAIMPGAVETA", porta, ArquivoConfiguracao());
    {
        Chave("CKUTILIZAGAVETA", false);
        TfrmControleMesaUtilitarios t(nullptr);
        // The handler is called directly because click() does nothing on a disabled button. This
        // way the handler's own check of the key is tested, and no port file may appear.
        t.btGavetaClick();
        EXPECT_FALSE(std::filesystem::exists(porta));
    }
    Chave("CKUTILIZAGAVETA", true);
    TfrmControleMesaUtilitarios t(nullptr);
    t.btGaveta->click();
    // The printer component is shared and may still hold the port after the click. Deactivating it
    // closes the file before its content is read.
    if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
    TDAZaPosPrinter referencia;
    referencia.SetModelo(ppEscPosEpson);
    // The expected bytes come from a separate printer of the same model, not from a literal. They
    // must not be empty, because searching for an empty string always succeeds.
    const std::string comando = referencia.PosPrinter().ComandoGaveta(1);
    ASSERT_FALSE(comando.empty());
    EXPECT_NE(Ler(porta).find(comando), std::string::npos);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    GravaTextoXML("CBPORTAIMPGAVETA", pasta.File("nao/existe/gaveta.prn"), ArquivoConfiguracao());
    // The same menu is clicked again after the port key changed, so the new port has to be picked
    // up at the click and not when the form was built.
    EXPECT_NO_THROW(t.btGaveta->click());
    // rfind with position 0 equal to 0 means "starts with"; the rest of the message, which carries
    // the cause, is left open.
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao abrir a gaveta", 0), 0u) << dialogs.LastMessage();
}

TEST_F(UtilitariosMesa, CtrlUOnTheMapOpensTheMenu) {
    int abertos = 0;
    dialogs.OnModal("TfrmControleMesaUtilitarios", [&abertos](ModalScreen& s) {
        ++abertos;
        auto& t = TelaDe<TfrmControleMesaUtilitarios>(s);
        // Takes the size its layout asks for before being shown, so the saved picture has the
        // whole menu in it.
        t.resize(t.sizeHint());
        t.show();
        SalvaTela(t, "utilitarios.png");
        return 2;
    });
    TfrmControleMesa mapa(nullptr, "M");
    mapa.resize(1366, 768);
    // The map has to be the active window, because the key below is sent to the application's
    // focus widget and there is none without an active window.
    ASSERT_TRUE(ShowActive(mapa));
    ASSERT_TRUE(mapa.acMenu->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(abertos, 1);
}

class TesteBalanca : public UtilitariosMesa {};

TEST_F(TesteBalanca, AReadingFillsTheThreeFields) {
    PtyPeer scale;
    // The peer answers each enquiry byte 05 with the digits framed by 02 and 03. The literal is
    // split after \x02 on purpose: joined, the zeros and the 3 would be read as part of the
    // hexadecimal escape.
    scale.RespondForever("\x05", "\x02" "00300" "\x03");
    scale.Start();
    BalancaDaEstacao(scale.Path(), 1500);
    TfrmControleMesaUtilitariosBalanca t(nullptr);
    ASSERT_NE(t.Balanca(), nullptr);
    t.btTestarLeituraClick();
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    // The last three digits are thousandths and the separator is a comma: 00300 is 300 / 1000,
    // shown as 0,300.
    EXPECT_EQ(t.edPesoLido->text().toStdString(), "0,300");
    EXPECT_NE(t.edResposta->text().toStdString().find("00300"), std::string::npos) << t.edResposta->text().toStdString();
    EXPECT_TRUE(t.edMensagem->text().isEmpty());
    EXPECT_TRUE(t.btTestarLeitura->isEnabled());
    // The component is left inactive after the reading, so the port is not held while the form
    // stays open.
    EXPECT_FALSE(t.Balanca()->Ativo());
    EXPECT_TRUE(std::filesystem::exists(pasta.File("Log/Balanca")));
    t.show();
    SalvaTela(t, "utilitarios_balanca.png");
    // An unstable weight: the reason in "Mensagem".
    PtyPeer instavel;
    instavel.RespondForever("\x05", "\x02IIIII\x03");
    instavel.Start();
    BalancaDaEstacao(instavel.Path(), 1500);
    // A new form is needed here, built after the settings point to the second terminal.
    TfrmControleMesaUtilitariosBalanca t2(nullptr);
    t2.btTestarLeituraClick();
    EXPECT_EQ(t2.edMensagem->text().toStdString(), "Peso instável. Faça outra leitura");
}

TEST_F(TesteBalanca, ASilentScaleWaitsTheTimeOutWithAtLeast2000Ms) {
    // Pairs of configured and effective time-outs. Both 0 and 1000 turn into 2000 while 1500 is
    // kept, so 2000 is a replacement for those values and not a minimum for every setting.
    const std::pair<int, int> casos[] = {{0, 2000}, {1000, 2000}, {1500, 1500}};
    for (const auto& [configurado, esperado] : casos) {
        PtyPeer mudo;
        // Started with no response set, so the port opens normally and only the answer is missing.
        mudo.Start();
        BalancaDaEstacao(mudo.Path(), configurado);
        TfrmControleMesaUtilitariosBalanca t(nullptr);
        EXPECT_EQ(t.TimeOutLeitura(), esperado) << configurado;
        const auto inicio = std::chrono::steady_clock::now();
        t.btTestarLeituraClick();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
        // The wait is measured with 50 ms of tolerance below and one second above: for 1500
        // configured, from 1450 up to but not including 2500 ms. The lower bound catches a reading
        // that gives up early.
        EXPECT_GE(ms, esperado - 50) << configurado;
        EXPECT_LT(ms, esperado + 1000) << configurado;
        EXPECT_EQ(t.edMensagem->text().toStdString(),
                  "Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)");
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    }
}

TEST_F(TesteBalanca, APortThatCannotBeOpenedOrBadSettingsAreToldAndTheButtonComesBack) {
    BalancaDaEstacao("/dev/nao-existe", 1500);
    {
        TfrmControleMesaUtilitariosBalanca t(nullptr);
        t.btTestarLeituraClick();
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        // Only the fixed beginning is compared, since the detail after the line break depends on
        // the system's own error.
        EXPECT_EQ(dialogs.LastMessage().rfind(
                      "Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n", 0),
                  0u)
            << dialogs.LastMessage();
        EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");
        EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
        EXPECT_TRUE(t.btTestarLeitura->isEnabled());
    }
    // A baud rate that is not a number leaves the form without a scale component. The form must
    // still open, and its button must report the error without using the null pointer.
    GravaTextoXML("CBBALANCABAUD", "rapido", ArquivoConfiguracao());
    TfrmControleMesaUtilitariosBalanca t(nullptr);
    EXPECT_EQ(t.Balanca(), nullptr);
    dialogs.Clear();
    t.btTestarLeituraClick();
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao executar o teste, verifique as configurações!", 0), 0u);
}

}  // namespace
}  // namespace vantre::test
