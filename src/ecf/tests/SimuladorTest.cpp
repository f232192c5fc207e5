// The simulated fiscal printer on the test protocol: a whole coupon from the component through the
// test driver over a pseudo-terminal into the peer's fiscal memory, the scripted faults and the
// driver's reaction to each, a line speed the driver changes, and a host killed with a coupon open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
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

// Each scripted fault and the test driver's documented reaction: how the command ends and how many
// times the peer ran it.
TEST_F(Simulador, EachScriptedFaultGetsTheDriversReaction) {
    struct Caso {
        const char* nome;
        std::function<void(test::ECFPeer&)> falha;
        std::string erro;  // "sem erro" when the command completes
        int execucoes;
    };
    const std::vector<Caso> casos = {
        {"ocupada duas vezes", [](test::ECFPeer& p) { p.Ocupado(2); }, "sem erro", 1},
        {"um NAK", [](test::ECFPeer& p) { p.Nak(); }, "sem erro", 1},
        {"quatro NAK", [](test::ECFPeer& p) { p.Nak(4); },
         "Erro retornado pela Impressora: Teste\r\n\r\nComando não reconhecido", 0},
        {"soma errada", [](test::ECFPeer& p) { p.VerificacaoErrada(); },
         "Erro retornado pela Impressora: Teste\r\n\r\nSoma de verificação inválida", 1},
        {"silêncio", [](test::ECFPeer& p) { p.Silencio(); }, "Impressora Teste não está respondendo", 0},
        {"resposta atrasada", [](test::ECFPeer& p) { p.Atraso(300); }, "sem erro", 1},
        {"resposta em pedaços", [](test::ECFPeer& p) { p.Divide(3, 150); }, "sem erro", 1},
        {"status espontâneo", [](test::ECFPeer& p) { p.StatusEspontaneo(); }, "sem erro", 1},
        {"lixo na linha", [](test::ECFPeer& p) { p.Lixo("\x7F\x10zz"); }, "sem erro", 1},
    };
    Ativa();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = peer.Executados("NC");
        c.falha(peer);
        if (std::string(c.nome) == "status espontâneo") usleep(50000);  // on the line before the command
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { Driver().NumCupom(); }), c.erro);
        EXPECT_EQ(peer.Executados("NC") - antes, c.execucoes);
        usleep(20000);  // what is left of a failed exchange reaches the driver before the next case
        ecf.Device()->Limpar();
    }
    EXPECT_EQ(Driver().NumCupom(), "000000");
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(Simulador, TheCodecSeesTheLineSpeedTheDriverSets) {
    Ativa();
    EXPECT_EQ(peer.Velocidades().back(), 9600);
    Driver().MudaVelocidade(19200);
    EXPECT_EQ(Driver().NumCupom(), "000000");
    EXPECT_EQ(peer.Velocidades().back(), 19200);
}

// A refusal of the memory reaches the driver in the brand's words.
TEST_F(Simulador, TheMemorysRefusalComesBackAsTheBrandsReturnCode) {
    Ativa();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { Driver().VendeItem("1", "X", "F1", 1, 1, 0, "", "%", "D", 0); }),
              "Erro retornado pela Impressora: Teste\r\n\r\nO Estado nao é \"VENDA\" Cupom não Aberto");
    const std::string t = peer.TranscricaoTexto();
    EXPECT_NE(t.find("P< 02 45 52 7C 30 31 7C"), std::string::npos) << t;  // "ER|01|"
}

// The host dies with a coupon open: the peer keeps it open, and the next host cancels it.
TEST_F(Simulador, AHostKilledWithACouponOpenLeavesItOpenForTheNextOne) {
    peer.Start();
    int canal[2];
    ASSERT_EQ(pipe(canal), 0);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        close(canal[0]);
        try {
            TDAZaECF outro;
            Conecta(outro);
            outro.Ativar();
            outro.AbreCupom();
            outro.VendeItem("7", "SUCO", "FF", 1, 6);
            (void)!write(canal[1], "1", 1);
        } catch (...) {
            (void)!write(canal[1], "0", 1);
        }
        for (;;) pause();
    }
    close(canal[1]);
    char pronto = 0;
    ASSERT_EQ(read(canal[0], &pronto, 1), 1);
    close(canal[0]);
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    ASSERT_EQ(pronto, '1');
    EXPECT_EQ(peer.Estado(), estVenda);
    EXPECT_EQ(peer.Itens(), 1);

    Conecta(ecf);
    ecf.Ativar();
    EXPECT_EQ(ecf.Estado(), estVenda);
    ecf.CancelaCupom();
    EXPECT_EQ(peer.Estado(), estLivre);
    peer.Memoria([](TDAZaECF&, TDAZaECFVirtualClass& v) {
        EXPECT_DOUBLE_EQ(v.TotalCancelamentosEmAberto(), 6.0);
        EXPECT_EQ(v.NumCFC(), "000001");
        EXPECT_EQ(v.NumCupom(), "000001");  // cancelled while open: no document of its own
    });
}

// With its memory in a file, the peer itself may die: another one finds the coupon as it was left.
TEST(SimuladorEmArquivo, APeerKilledWithACouponOpenLeavesItInItsFile) {
    test::TempFolder pasta;
    const std::string memoria = pasta.File("memoria.ini");
    test::LinhaModeloECF linha{ecfYanco, &CriaDriverECF<test::TDAZaECFTeste>};
    int canal[2];
    ASSERT_EQ(pipe(canal), 0);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        close(canal[0]);
        test::ECFPeer peer(std::make_unique<test::CodecTeste>(), memoria);
        peer.Start();
        const std::string caminho = peer.Path() + "\n";
        (void)!write(canal[1], caminho.data(), caminho.size());
        for (;;) pause();
    }
    close(canal[1]);
    std::string caminho;
    for (char c; read(canal[0], &c, 1) == 1 && c != '\n';) caminho += c;
    close(canal[0]);
    {
        TDAZaECF ecf;
        ecf.SetModelo(ecfYanco);
        ecf.SetPorta(caminho);
        auto linhas = std::make_shared<test::SerialLinesStandIn>();
        linhas->SetDSR(true);
        ecf.Device()->Serial().SetLines(linhas);
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(2);
        ecf.SetReTentar(false);
        ecf.Ativar();
        ecf.AbreCupom();
        ecf.VendeItem("7", "SUCO", "FF", 2, 6);
        kill(filho, SIGKILL);
        waitpid(filho, nullptr, 0);
    }
    test::ECFPeer outro(std::make_unique<test::CodecTeste>(), memoria);
    EXPECT_EQ(outro.Estado(), estVenda);
    EXPECT_EQ(outro.Itens(), 1);
    EXPECT_DOUBLE_EQ(outro.Subtotal(), 12.0);
}

}  // namespace
}  // namespace vantre
