// The card-payment page on the simulated manager, with the fiscal printer the page simulates; and
// the fiscal-printer page driving its own printer on the non-fiscal emulator.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ConfiguracaoTeste.h"
#include "base/Clock.h"
#include "ecf/DAZaECF.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "support/tef/GerenciadorTEFSimulado.h"
#include "tef/DAZaTEFD.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class TefEcf : public ConfiguracaoTeste {
protected:
    void TearDown() override {
        EstadoECFSimulado() = 0;
        ConfiguracaoTeste::TearDown();
    }
    TDAZaTEFD& TEF(TfrmConfiguracao& t) {
        t.AtualizaStatusTEF();
        return *t.Componentes->DAZaTEFD1;
    }
    std::string Memo(TfrmConfiguracao& t) { return t.MemoCupomTEF->toPlainText().toStdString(); }
};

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
        int ret = -1;
        t.OnComandaECF(c.op, resp, ret);
        EXPECT_EQ(ret, 1);
        EXPECT_EQ(Memo(*tela), c.log);
        EXPECT_EQ(tela->EstadoSimuladorECF(), c.estado);
        std::string info;
        t.OnInfoECF(TDAZaTEFDInfoECF::ineEstadoECF, info);
        EXPECT_EQ(info, std::string(1, c.estado));
    }
    int ret = -1;
    t.OnComandaECFSubtotaliza(0, ret);
    EXPECT_EQ(tela->EstadoSimuladorECF(), 'P');
    EstadoECFSimulado() = 9;
    EXPECT_EQ(tela->EstadoSimuladorECF(), 'O');
    std::string subtotal;
    t.OnInfoECF(TDAZaTEFDInfoECF::ineSubTotal, subtotal);
    EXPECT_EQ(subtotal, "0");

    tela->MemoCupomTEF->clear();
    t.OnComandaECFImprimeVia(TDAZaTEFDTipoRelatorio::trVinculado, 1, {"COMPROVANTE CREDITO", "VALOR: 10,00"}, ret);
    const std::string memo = Memo(*tela);
    EXPECT_EQ(memo.rfind("VINCULADO:COMPROVANTE CREDITO\nVALOR: 10,00", 0), 0u) << memo;
    EXPECT_EQ(memo.find("VINCULADO:", 1), std::string::npos);  // one entry with both lines
    t.OnComandaECFImprimeVia(TDAZaTEFDTipoRelatorio::trGerencial, 1, {"RELATORIO"}, ret);
    EXPECT_NE(Memo(*tela).find("GERENCIAL:RELATORIO"), std::string::npos);

    int modal = 0;
    t.OnExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente, "INSIRA O CARTAO", modal);
    EXPECT_EQ(tela->lMensagemCliente->text().toStdString(), "INSIRA O CARTAO");
    EXPECT_FALSE(tela->lMensagemCliente->parentWidget()->isHidden());
    dialogs.Answer(DialogResult::No);
    t.OnExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo, "Confirma?", modal);
    EXPECT_EQ(modal, mrNo);
}

TEST_F(TefEcf, TheAdministrativeFunctionWaitsForAFreePrinterUntilInicializar) {
    GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);
    gp.Config().SemComprovante = true;
    gp.Aplicar();
    gp.Iniciar();
    auto tela = Abre();
    tela->DefineIndice("CBXGP", int(TDAZaTEFDTipo::gpTefDial));
    tela->cbxGPChange();
    tela->btInicializarTEFClick();
    EXPECT_EQ(tela->btInicializarTEF->text().toStdString(), "DesInicializar");
    EXPECT_NE(tela->findChild<QFrame*>("shpTEF_DIAL")->styleSheet().indexOf("00C000"), -1);

    TDAZaTEFDResp resp;
    int ret = 0;
    TEF(*tela).OnComandaECF(TDAZaTEFDOperacaoECF::opeFechaGerencial, resp, ret);  // a report closed: state 5
    try {
        tela->btAdministrativoTEFClick();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Estado do Simulador ECF deve ser Livre");
    }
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
    EXPECT_EQ(LerInteiroXML("CBECFMODELO", Cfg(), 0), 2);
    EXPECT_EQ(LerTextoXML("CBECFBAUD", Cfg(), ""), "115200");
    EXPECT_EQ(LerInteiroXML("EDECFTIMEOUT", Cfg(), 0), 10);
    EXPECT_TRUE(LerLogicoXML("CKECFEXIBEMSG", Cfg(), false));
}

// The page's test printer on the non-fiscal emulator printing to a file of the program folder.
TEST_F(TefEcf, TheFiscalPrinterPageDrivesThePrinter) {
    Clock::SetFixed(EncodeDateTime(2024, 9, 9, 12, 30, 0));
    struct Relogio {
        ~Relogio() { Clock::Reset(); }
    } relogio;
    auto tela = Abre();
    tela->BotaoECFClick("LX");
    EXPECT_EQ(dialogs.LastMessage(), "ECF não está ativo!");
    // "Procurar" on a port where no printer answers.
    tela->DefineTexto("CBECFPORTA", pasta.File("nada.txt"));
    dialogs.Clear();
    tela->bAtivarClick();
    EXPECT_EQ(dialogs.LastMessage(), "Nenhum ECF encontrado.");
    EXPECT_EQ(tela->bAtivar->text().toStdString(), "Ativar (teste)");
    EXPECT_TRUE(tela->isEnabled());

    tela->DefineIndice("CBECFMODELO", int(ecfNaoFiscal));
    tela->DefineTexto("CBECFPORTA", pasta.File("ecf.txt"));
    tela->DefineTexto("CBECFBAUD", "rapido");
    dialogs.Answer(DialogResult::Yes);  // the emulator's first start
    tela->bAtivarClick();
    EXPECT_EQ(tela->Texto("CBECFBAUD"), "9600");
    EXPECT_EQ(tela->bAtivar->text().toStdString(), "Desativar (teste)");
    EXPECT_EQ(tela->lbECFStatus->text().toStdString(), "Livre");
    const std::string log = tela->mResp->toPlainText().toStdString();
    EXPECT_EQ(log.rfind("Ativar\n", 0), 0u) << log;
    EXPECT_NE(log.find("- - - - - - - - - - - - - - - - - - - - - - -"), std::string::npos) << log;

    tela->BotaoECFClick("Ler Dados RZ");
    const std::string rz = tela->mRZ->toPlainText().toStdString();
    EXPECT_EQ(rz, test::Golden(NasFontes("src/shell/configuracao/tests/golden"), "ecf_dados_rz.txt", rz));

    dialogs.Clear();
    dialogs.Answer(DialogResult::No);
    tela->BotaoECFClick("Efetuar Redução Z");
    EXPECT_EQ(dialogs.LastMessage(),
              "A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da Redução Z?");
    EXPECT_EQ(tela->mResp->toPlainText().toStdString().find("Reduçao Z"), std::string::npos);
    dialogs.Clear();
    tela->BotaoECFClick("LX");
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();
    EXPECT_NE(pasta.Read("ecf.txt").find("LEITURA X"), std::string::npos);

    tela->bAtivarClick();
    EXPECT_EQ(tela->bAtivar->text().toStdString(), "Ativar (teste)");
    EXPECT_FALSE(tela->Componentes->DAZaECF1->Ativo());
}

TEST(TextoVisivel, EveryCharacterOutsideThePrintableRangeByItsCode) {
    EXPECT_EQ(TextoVisivel("OK\r\n"), "OK#13#10");
    EXPECT_EQ(TextoVisivel(std::string("\x1B@A\x7F\x80", 5)), "#27@A\x7F#128");
}

}  // namespace
