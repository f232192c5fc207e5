// The Yanco driver in the component against the simulated printer: the codec on its own against
// the protocol's literal frames, a whole sale that ends in the peer's fiscal memory, the model's
// row, and the peer's scripted faults.
#include "YancoTeste.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/CodecYanco.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/SimuladorMarcaTeste.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre {
namespace {

using test::CodecYanco;
using test::BytesDoHex;
using test::MensagemDoErro;

// Checks the simulator's codec against literal bytes first, so that a fault in the simulated
// printer is not taken for one in the driver by the tests that follow.
TEST(CodecYanco, DecodesTheProtocolsFramesAndBuildsItsReplies) {
    test::ECFPeer peer(std::make_unique<CodecYanco>());  // not started: only its codec is used
    CodecYanco& codec = static_cast<CodecYanco&>(peer.Codec());
    const std::string eco = BytesDoHex("02 30 30 30 31 31 46 44 41 5A 41 03 02 5D");
    const std::string status = BytesDoHex("02 30 30 30 31 32 35 03 01 2D");
    // 0 means that more bytes are needed. With two frames in the buffer the result is the length
    // of the first, so the second stays for the next call, and a byte that cannot start a frame is
    // reported as Lixo.
    EXPECT_EQ(codec.FimDoQuadro(eco.substr(0, 13)), 0u);  // the sum's second byte has not come
    EXPECT_EQ(codec.FimDoQuadro(eco + status), eco.size());
    EXPECT_EQ(codec.FimDoQuadro("x"), test::ECFPeerCodec::Lixo);
    test::ECFPeerPedido p;
    ASSERT_TRUE(codec.Decodifica(eco, p));
    EXPECT_EQ(p.Comando, "1F");
    EXPECT_EQ(p.Campos, std::vector<std::string>{"DAZA"});
    EXPECT_EQ(p.Sequencia, 1);
    test::ECFPeerPedido q;
    ASSERT_TRUE(codec.Decodifica(status, q));
    EXPECT_EQ(q.Comando, "25");
    std::string errado = status;
    // The right sum ends in 2D, so one more makes the frame fail its check; it is answered with 15
    // instead of the 14 of a received frame.
    errado.back() = '\x2E';
    EXPECT_FALSE(codec.Decodifica(errado, q));
    EXPECT_EQ(codec.Rejeita(errado), "\x15");
    EXPECT_EQ(codec.Recebido(p), "\x14");
    // Replies: the command's sequence number, two bytes, the data; a refusal's code; "00" when done.
    test::ECFPeerResultado ok;
    ok.Dados = "DAZA";
    // The two characters 00 sit between the sequence number and the data and count in the sum:
    // 582, sent as 02 46.
    EXPECT_EQ(CodecYanco::Quadro(1, "00DAZA"), BytesDoHex("02 30 30 30 31 30 30 44 41 5A 41 03 02 46"));
    EXPECT_EQ(codec.Responde(p, ok, peer), test::RespostaYanco(1, "DAZA"));
    test::ECFPeerResultado feito;
    EXPECT_EQ(codec.Responde(q, feito, peer), test::RespostaYanco(1, "00"));
    test::ECFPeerResultado recusa;
    recusa.Ok = false;
    recusa.Erro = "41";
    EXPECT_EQ(codec.Responde(q, recusa, peer), test::RespostaYanco(1, "41"));
    // The fault makes the reply carry number 2 for a command numbered 1.
    codec.OutraSequencia = 1;
    EXPECT_EQ(codec.Responde(q, feito, peer), test::RespostaYanco(2, "00"));
}

// Joins the brand's codec on the printer's side with the model and the driver's creator on the
// component's side, so that the tests sell through the public component.
class YancoSimulador : public test::SimuladorDaMarca<CodecYanco> {
protected:
    YancoSimulador() : SimuladorDaMarca(ecfYanco, &CriaDriverECF<TDAZaECFYanco>) {}
    CodecYanco& Codec() { return CodecDaMarca(); }
};

// The same sale is checked on both ends: what the component reports, and what the simulated
// printer has stored after decoding the commands.
TEST_F(YancoSimulador, ASaleThroughTheComponentEndsInThePeersMemory) {
    Ativa();
    EXPECT_EQ(ecf.ECF().ModeloStr(), "Yanco");
    const int coo = peer.COO();
    ecf.AbreCupom();
    ecf.VendeItem("1", "PRODUTO", "T01", 1, 2.50, 0, "UN");
    ecf.VendeItem("2", "CAFE", "F", 2, 3.00, 10, "UN", "%", "D");
    ecf.SubtotalizaCupom(-0.50);
    EXPECT_EQ(ecf.Estado(), estPagamento);
    ecf.EfetuaPagamento("01", 5);
    ecf.EfetuaPagamento("01", 5);
    EXPECT_DOUBLE_EQ(ecf.TotalPago(), 10);
    ecf.FechaCupom("OBRIGADO");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(peer.COO(), coo + 1);
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(e.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 2);
        EXPECT_DOUBLE_EQ(v.TotalPago(), 10.0);
        EXPECT_NEAR(v.Subtotal(), 7.40, 0.001);  // 2.50 + 6.00 - 0.60 - 0.50
        // 10 % of 6.00 is 0.60, and 0.50 came off at the subtotal. The grand total adds the items
        // before any discount: 2.50 + 6.00 = 8.50.
        EXPECT_NEAR(v.TotalDescontos(), 1.10, 0.001);
        EXPECT_NEAR(v.GrandeTotal(), 8.50, 0.001);
    });
    // The same figure read through the driver, so the register's cents survive the trip through
    // the protocol.
    EXPECT_NEAR(ecf.GrandeTotal(), 8.50, 0.001);
    EXPECT_EQ(ecf.DataHora(), EncodeDateTime(2024, 3, 1, 10, 0, 0));
    ecf.LeituraX();
    ecf.ReducaoZ();
    // Counts the commands the printer carried out, two items, two payments and one Z reduction,
    // which would show a command sent twice or left out.
    EXPECT_EQ(peer.Executados("14"), 2);
    EXPECT_EQ(peer.Executados("15"), 2);
    EXPECT_EQ(peer.Executados("22"), 1);
    EXPECT_EQ(peer.Falha(), "");
}

// Replies whose sums are computed otherwise than the frames' are read as they come.
TEST_F(YancoSimulador, AFirmwareWhoseSumsDifferSellsAsAnyOther) {
    // Set before the activation so that its reply already has the different sum. Leaving out the
    // 02 makes each sum smaller by 2.
    Codec().SomaSemSTX = true;
    Ativa();
    const int coo = peer.COO();
    ecf.AbreCupom();
    ecf.VendeItem("1", "PRODUTO", "T01", 2, 1.25, 0, "UN");
    ecf.SubtotalizaCupom(0);
    ecf.EfetuaPagamento("01", 3);
    ecf.FechaCupom("");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(peer.COO(), coo + 1);
    // The total sold is 2 x 1.25 = 2.50, while the amount paid stays at the 3.00 handed over, with
    // no change taken off.
    EXPECT_NEAR(peer.GrandeTotal(), 2.50, 0.001);
    EXPECT_NEAR(peer.TotalPago(), 3.00, 0.001);
    EXPECT_EQ(peer.Falha(), "");
}

// The simulated memory refuses for its own reasons, and the codec must turn each refusal into the
// brand's code for the driver to find the text. An item without a coupon gives code 41 and a
// second opening gives 54.
TEST_F(YancoSimulador, TheMemorysRefusalsComeBackAsTheBrandsCodes) {
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.VendeItem("1", "PRODUTO", "T01", 1, 2.50, 0, "UN"); }),
              "Erro retornado pela Impressora: Yanco\n\nFunção não permitida sem inicio de operação Fiscal");
    ecf.AbreCupom();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.AbreCupom(); }),
              "Erro retornado pela Impressora: Yanco\n\nCupom aberto mas não finalizado");
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(YancoSimulador, ThePeersFaultsGetTheProtocolsAnswers) {
    Ativa();
    int perguntas = 0;
    ecf.ECF().OnMsgRetentar = [&](const std::string&, const std::string& situacao, bool& resultado) {
        EXPECT_EQ(situacao, "LerACK");
        // Only the first question is answered yes; from the second on the driver must give up and
        // raise.
        resultado = ++perguntas == 1;
    };
    peer.Nak(1);
    EXPECT_EQ(ecf.Estado(), estLivre);  // asked, sent again with its number, answered
    EXPECT_EQ(perguntas, 1);
    peer.Silencio(1);
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.Estado(); }), "Impressora Yanco não responde (ACK = 0)");
    // Read before the next faults, to have a value that the reply with a wrong sum can be compared
    // with.
    const std::string coo = ecf.NumCupom();
    peer.VerificacaoErrada(1);
    EXPECT_EQ(ecf.NumCupom(), coo);  // a reply's sum is not the driver's to judge
    Codec().OutraSequencia = 1;
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.NumCupom(); }),
              "Erro retornado pela Impressora: Yanco\n\nRetorno da Impressora inválido.");
    peer.Divide(3, 100);
    EXPECT_EQ(ecf.Estado(), estLivre);
    peer.Divide(1, 0);
    // The printer's out-of-paper code must surface through the component as the paper exception
    // and not as the general reply error.
    Codec().FimDePapel = 1;
    EXPECT_THROW(ecf.AbreGaveta(), EDAZaECFSemPapel);
    EXPECT_EQ(peer.Falha(), "");
}

TEST(YancoModelo, TheModelsRowCreatesTheDriver) {
    // Leaves the model's row without a creator, so the first SetModelo is refused; registering the
    // drivers fills the row and the same call then works.
    test::LinhaModeloECF linha{ecfYanco, nullptr};
    TDAZaECF ecf;
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.SetModelo(ecfYanco); }),
              "Modelo ecfYanco ainda não disponível nesta versão");
    RegistraDriversECF();
    ecf.SetModelo(ecfYanco);
    EXPECT_NE(dynamic_cast<TDAZaECFYanco*>(&ecf.ECF()), nullptr);
}

// The price field has nine digits, three of them decimals, so 999,999.999 is the largest price it
// can hold. 1,000,000 would need ten.
TEST_F(YancoSimulador, APriceWiderThanItsFieldIsRefusedBeforeAnythingIsSent) {
    Ativa();
    ecf.AbreCupom();
    ecf.VendeItem("1", "PRODUTO", "T01", 1, 2.50, 0, "UN");
    EXPECT_EQ(peer.RecusaSemEnvio([&] { ecf.VendeItem("2", "PRODUTO", "T01", 1, 1000000, 0, "UN"); }),
              "Valor Unitário: 1.000.000,000 excede o limite da impressora (999.999,999)");
    // Only the first item is on the coupon, so the refused one left nothing in the printer.
    EXPECT_EQ(peer.Itens(), 1);
}

}  // namespace
}  // namespace vantre
