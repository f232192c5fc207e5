// The search of the printer over three pseudo-terminals standing for COM2, COM4 and COM6 (the
// other COM ports lead nowhere): the test driver's printer answers on COM4 only. The search runs in
// the scripted wait form, where the C key aborts it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/SettingsStore.h"
#include "devices/DAZaDevice.h"
#include "ecf/componente/DAZaECF.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/TempFolder.h"
#include "support/ecf/DAZaECFTeste.h"
#include "support/ecf/HostFormMsgRoteirizado.h"
#include "support/ecf/LigacoesTeste.h"

namespace vantre {
namespace {

using Portas = std::vector<std::string>;
using test::QuadroTesteECF;

// A model whose driver never finds its printer.
class TDriverAusente : public test::TDAZaECFTeste {
public:
    using TDAZaECFTeste::TDAZaECFTeste;
    void Ativar() override { throw EDAZaECFNaoInicializado("Impressora ausente"); }
};

class ECFBusca : public ::testing::Test {
protected:
    ECFBusca() {
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        for (int n = 1; n <= 64; ++n) {
            std::string destino = tmp.File("nao-existe/tty" + std::to_string(n));
            if (n == 2) destino = mudo2.Path();
            if (n == 4) destino = impressora.Path();
            if (n == 6) destino = mudo6.Path();
            GravaTextoXML("PORTACOM" + std::to_string(n), destino, ArquivoConfiguracao());
        }
        linhas->SetDSR(true);
        ecf.Device()->Serial().SetLines(linhas);
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(3);
        mudo2.Start();
        mudo6.Start();
    }

    // The printer on COM4 answers its serial number and its state once; `esperaMs` covers the
    // ports tried before it.
    void ImpressoraResponde(int esperaMs = 3000) {
        impressora.Expect(QuadroTesteECF("NS"), esperaMs).Send(QuadroTesteECF("OK|SN4"));
        impressora.Expect(QuadroTesteECF("ST")).Send(QuadroTesteECF("OK|L"));
        impressora.Start();
    }
    // The ports named in the wait form, in order.
    Portas PortasTentadas() const {
        Portas r;
        for (const std::string& p : host.Pintados) {
            const size_t i = p.find("na porta: ");
            if (i != std::string::npos) r.push_back(p.substr(i + 10, p.find(' ', i + 10) - i - 10));
        }
        return r;
    }

    test::TempFolder tmp;
    test::PtyPeer mudo2, impressora, mudo6;
    std::shared_ptr<test::SerialLinesStandIn> linhas = std::make_shared<test::SerialLinesStandIn>();
    test::HostFormMsgRoteirizado host;
    test::LinhaModeloECF bematech{ecfBematech, &CriaDriverECF<test::TDAZaECFTeste>};
    test::LinhaModeloECF sweda{ecfSweda, &CriaDriverECF<test::TDAZaECFTeste>};
    TDAZaECF ecf;
};

TEST_F(ECFBusca, ThePortSearchFindsThePrinterThatAnswers) {
    ImpressoraResponde();
    ecf.SetModelo(ecfBematech);
    ecf.SetPorta("procurar");
    EXPECT_TRUE(ecf.AcharPorta(1));
    EXPECT_EQ(ecf.Porta(), "COM4");
    EXPECT_TRUE(ecf.Ativo());
    EXPECT_EQ(PortasTentadas(), (Portas{"COM2", "COM4"}));
    EXPECT_EQ(host.Pintados.front(), "Procurando por ECF: Teste na porta: COM2  Pressione <C> para cancelar");
    EXPECT_EQ(ecf.TimeOut(), 3);
    EXPECT_TRUE(ecf.ReTentar());
    EXPECT_EQ(ecf.NumSerie(), "SN4");
    EXPECT_TRUE(impressora.Finish());
}

TEST_F(ECFBusca, APortSetIsTheOnlyOneTried) {
    impressora.Start();
    ecf.SetModelo(ecfBematech);
    ecf.SetPorta("COM6");
    ecf.SetReTentar(false);
    EXPECT_FALSE(ecf.AcharPorta(1));
    EXPECT_EQ(PortasTentadas(), (Portas{"COM6"}));
    EXPECT_EQ(ecf.Porta(), "COM6");
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(ecf.TimeOut(), 3);
    EXPECT_FALSE(ecf.ReTentar());
    EXPECT_EQ(impressora.Received(), "");
}

TEST_F(ECFBusca, TheModelSearchPassesModelsThatDoNotAnswerOrAreNotAvailable) {
    ImpressoraResponde();
    test::LinhaModeloECF ausente{ecfBematech, &CriaDriverECF<TDriverAusente>};
    EXPECT_FALSE(ecf.AcharECF(false, false));
    EXPECT_TRUE(host.Pintados.empty());
    EXPECT_TRUE(ecf.AcharECF(true, true, 1));
    EXPECT_EQ(ecf.Modelo(), ecfSweda);
    EXPECT_EQ(ecf.Porta(), "COM4");
    EXPECT_FALSE(ecf.Ativo());
    // Bematech tried (and failed) on the three ports, then Sweda found on the second.
    EXPECT_EQ(PortasTentadas(), (Portas{"COM2", "COM4", "COM6", "COM2", "COM4"}));
    EXPECT_EQ(ecf.TimeOut(), 3);
    EXPECT_TRUE(impressora.Finish());
}

TEST_F(ECFBusca, PressingCStopsTheWholeSearch) {
    impressora.Start();
    host.AoPintar = [](const std::string&, test::HostFormMsgRoteirizado::Janela& janela) { janela.Tecla('c'); };
    EXPECT_FALSE(ecf.AcharECF(true, true, 1));
    EXPECT_EQ(PortasTentadas(), (Portas{"COM2"}));
    EXPECT_EQ(ecf.Modelo(), ecfNenhum);
    EXPECT_EQ(ecf.Porta(), "");
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(ecf.TimeOut(), 3);
    EXPECT_TRUE(ecf.ReTentar());
    EXPECT_EQ(impressora.Received(), "");
}

TEST_F(ECFBusca, ActivationWithoutAPortSearchesFirst) {
    ImpressoraResponde(10000);  // COM2 takes the search's 3 s time-out first
    ecf.SetModelo(ecfBematech);
    ecf.SetPorta("");
    ecf.Ativar();
    EXPECT_TRUE(ecf.Ativo());
    EXPECT_EQ(ecf.Porta(), "COM4");
    EXPECT_EQ(ecf.TimeOut(), 3);
    EXPECT_TRUE(impressora.Finish());
}

}  // namespace
}  // namespace vantre
