// The simulated fiscal printer on the test protocol: a whole coupon from the component through the
// test driver over a pseudo-terminal into the peer's fiscal memory, the scripted faults and the
// driver's reaction to each, a line speed the driver changes, and a host killed with a coupon open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ecf/DAZaECF.h"
#include "ecf/DAZaECFModelos.h"
#include "ecf/DAZaECFVirtualClass.h"
#include "support/TempFolder.h"
#include "support/ecf/CodecTeste.h"
#include "support/ecf/DAZaECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::QuadroTesteECF;

// The component on the test driver, its port the peer's pseudo-terminal.
class Simulador : public ::testing::Test {
protected:
    explicit Simulador(const std::string& memoria = "") : peer(std::make_unique<test::CodecTeste>(), memoria) {}

    void Conecta(TDAZaECF& ecf) {
        ecf.SetModelo(ecfYanco);
        ecf.SetPorta(peer.Path());
        ecf.Device()->Serial().SetLines(peer.Linhas());
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(1);
        ecf.SetReTentar(false);
        ecf.SetExibeMensagem(false);
    }
    void Ativa() {
        Conecta(ecf);
        peer.Start();
        ecf.Ativar();
    }
    test::TDAZaECFTeste& Driver() { return static_cast<test::TDAZaECFTeste&>(ecf.ECF()); }

    test::LinhaModeloECF linha{ecfYanco, &CriaDriverECF<test::TDAZaECFTeste>};
    test::ECFPeer peer;
    TDAZaECF ecf;
};

TEST_F(Simulador, AWholeCouponEndsInThePeersMemory) {
    Ativa();
    EXPECT_EQ(ecf.NumSerie().rfind("DAZA01NF", 0), 0u);
    ecf.AbreCupom();
    ecf.VendeItem("1", "CAFE", "FF", 2, 3.5);
    ecf.VendeItem("2", "PAO DE QUEIJO", "FF", 1, 4.25);
    ecf.SubtotalizaCupom(-0.25);
    ecf.EfetuaPagamento("01", 20);
    ecf.FechaCupom("OBRIGADO");
    EXPECT_EQ(ecf.NumCupom(), "000001");

    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 2);
        EXPECT_DOUBLE_EQ(v.Subtotal(), 11.0);
        EXPECT_DOUBLE_EQ(v.TotalPago(), 20.0);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 11.25);
        EXPECT_DOUBLE_EQ(v.TotalSubstituicaoTributaria(), 11.0);
        EXPECT_DOUBLE_EQ(v.TotalDescontos(), 0.25);
        ASSERT_EQ(v.Cupom().Pagamentos().Count(), 2);  // the payment and the change
        EXPECT_DOUBLE_EQ(v.Cupom().Pagamentos()[1].ValorPago, 9.0);
        EXPECT_DOUBLE_EQ(v.FormasPagamento()[0].Total, 9.0);
        EXPECT_DOUBLE_EQ(v.FormasPagamento()[1].Total, 20.0);
    });
    EXPECT_EQ(peer.Executados("VI"), 2);
    EXPECT_EQ(peer.Falha(), "");
    // The transcript shows the frames both ways.
    const std::string t = peer.TranscricaoTexto();
    EXPECT_NE(t.find("H> 02 41 43 03 84"), std::string::npos) << t;  // "AC"
    EXPECT_NE(t.find("P< 02 4F 4B 03 9A"), std::string::npos) << t;  // "OK"
}

}  // namespace
}  // namespace vantre
