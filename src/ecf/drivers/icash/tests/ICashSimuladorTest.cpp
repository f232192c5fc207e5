// The ICash driver in the component against the simulated printer: the codec on its own against
// the protocol's literal frames, a whole sale that ends in the peer's fiscal memory, the model's
// row, and the peer's scripted faults.
#include "ICashTeste.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/CodecICash.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/SimuladorMarcaTeste.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre {
namespace {

using test::CodecICash;
using test::BytesDoHex;
using test::MensagemDoErro;

TEST(CodecICash, DecodesTheProtocolsFramesAndBuildsItsReplies) {
    test::ECFPeer peer(std::make_unique<CodecICash>());  // not started: only its codec is used
    // The cast holds because the peer was given a CodecICash one line above.
    CodecICash& codec = static_cast<CodecICash&>(peer.Codec());
    const std::string status = BytesDoHex("02 31 30 03 00 66");
    const std::string registro = BytesDoHex("02 36 37 30 38 31 03 01 0B");
    // Eight of the nine bytes have arrived, the low half of the sum is still to come, and 0 means
    // that more is needed.
    EXPECT_EQ(codec.FimDoQuadro(registro.substr(0, 8)), 0u);
    // With two frames in the buffer only the first is measured, 6 bytes, so that the second stays
    // for the next round.
    EXPECT_EQ(codec.FimDoQuadro(status + registro), status.size());
    EXPECT_EQ(codec.FimDoQuadro("x"), test::ECFPeerCodec::Lixo);
    test::ECFPeerPedido p, q;
    ASSERT_TRUE(codec.Decodifica(status, p));
    EXPECT_EQ(p.Comando, "10");
    ASSERT_TRUE(codec.Decodifica(registro, q));
    EXPECT_EQ(q.Comando, "67");
    // The two leading digits are the command; what follows stays together as one field.
    EXPECT_EQ(q.Campos, std::vector<std::string>{"081"});
    std::string errado = registro;
    // The right sum ends in 0B, so 0C makes an otherwise complete frame fail to decode.
    errado.back() = '\x0C';
    EXPECT_FALSE(codec.Decodifica(errado, q));
    EXPECT_EQ(codec.Rejeita(errado), "\x15");
    EXPECT_EQ(codec.Recebido(p), "\x06");
    // Replies: the status bytes alone, or with the block; a refusal's code in ST2.
    test::ECFPeerResultado feito;
    EXPECT_EQ(codec.Responde(p, feito, peer), "0 ");
    test::ECFPeerResultado dados;
    dados.Dados = "01032024100000";
    EXPECT_EQ(codec.Responde(q, dados, peer), test::BlocoICash('0', ' ', "01032024100000"));
    test::ECFPeerResultado recusa;
    recusa.Ok = false;
    recusa.Erro = "D";
    EXPECT_EQ(codec.Responde(p, recusa, peer), "0D");
    // The host's ACK is taken in silence; its NAK gets the last reply again.
    std::string resposta;
    EXPECT_EQ(codec.Controle("\x06", peer, resposta), 1u);
    EXPECT_EQ(resposta, "");
    // The return value is the number of bytes used up. A 02 opens a frame and is no control byte,
    // so nothing is taken and it is left for the frame decoder.
    EXPECT_EQ(codec.Controle("\x02", peer, resposta), 0u);
}

class ICashSimulador : public test::SimuladorDaMarca<CodecICash> {
protected:
    ICashSimulador() : SimuladorDaMarca(ecfICash, &CriaDriverECF<TDAZaECFICash>) {}
    CodecICash& Codec() { return CodecDaMarca(); }
};

TEST_F(ICashSimulador, ASaleThroughTheComponentEndsInThePeersMemory) {
    Ativa();
    EXPECT_EQ(ecf.ECF().ModeloStr(), "ICash");
    // The number is noted before the sale because the check afterwards is relative to it: one
    // sale, one coupon more.
    const int coo = peer.COO();
    ecf.AbreCupom();
    ecf.VendeItem("1", "PRODUTO", "T01", 1, 2.50, 0, "UN");
    ecf.VendeItem("2", "CAFE", "F", 2, 3.00, 10, "UN", "%", "D");
    ecf.SubtotalizaCupom(-0.50);
    ecf.EfetuaPagamento("01", 10);
    EXPECT_EQ(ecf.Estado(), estPagamento);
    ecf.FechaCupom("OBRIGADO");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(peer.COO(), coo + 1);
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(e.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 2);
        EXPECT_NEAR(v.Subtotal(), 7.40, 0.001);  // 2.50 + 6.00 - 0.60 - 0.50
        EXPECT_NEAR(v.TotalPago(), 10.0, 0.001);
        // The grand total takes the gross value of the items, 2.50 + 6.00, while the subtotal
        // above has the discounts of 0.60 and 0.50 taken off.
        EXPECT_NEAR(v.GrandeTotal(), 8.50, 0.001);
    });
    EXPECT_NEAR(ecf.GrandeTotal(), 8.50, 0.001);
    EXPECT_EQ(ecf.DataHora(), EncodeDateTime(2024, 3, 1, 10, 0, 0));
    ecf.LeituraX();
    ecf.ReducaoZ();
    EXPECT_EQ(peer.Executados("21"), 2);
    // Only the 10 % on CAFE uses 26; the 0.50 taken off the subtotal goes by another command.
    EXPECT_EQ(peer.Executados("26"), 1);
    EXPECT_EQ(peer.Executados("72"), 1);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(ICashSimulador, TheMemorysRefusalsComeBackAsTheBrandsCodes) {
    Ativa();
    ecf.AbreCupom();
    // The message joins both status bytes: the refusal from ST2 and, from ST1, the state in which
    // the first coupon was left.
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.AbreCupom(); }),
              "Erro retornado pela Impressora: ICash\r\n\r\nErro..: Erro de Cupom Aberto\r\nStatus: Cupom Fiscal em "
              "Posição de Efetuar Venda");
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(ICashSimulador, ThePeersFaultsGetTheProtocolsAnswers) {
    Ativa();
    peer.Nak(2);
    EXPECT_EQ(ecf.Estado(), estLivre);  // two silent repetitions
    // Failures are counted anew for each command: two NAKs followed by two silences pass without a
    // question, where a running count would have reached three.
    peer.Silencio(2);
    EXPECT_EQ(ecf.Estado(), estLivre);
    int perguntas = 0;
    ecf.ECF().OnMsgRetentar = [&](const std::string&, const std::string& situacao, bool& resultado) {
        EXPECT_EQ(situacao, "LerACK");
        ++perguntas;
        resultado = false;
    };
    peer.Nak(3);
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.Estado(); }),
              "Impressora ICash não reconheceu o Comando\r\n (ACK = 21)");
    EXPECT_EQ(perguntas, 1);
    peer.VerificacaoErrada(1);
    // The expected number comes from the peer, padded with zeros to the six digits the driver
    // returns.
    EXPECT_EQ(ecf.NumCupom(), CampoNumerico(peer.COO(), 6));  // refused with NAK and sent again
    EXPECT_EQ(Codec().Reenvios, 1);
    peer.VerificacaoErrada(1);
    // The first block is wrong and so are its three repetitions, which uses up the driver's
    // patience. The codec's count goes on from the earlier case: 1 + 3 = 4.
    Codec().ReenviosErrados = 3;
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.NumCupom(); }),
              "Erro. Resposta da Impressora ICash inválida\r\n (checksum)");
    EXPECT_EQ(Codec().Reenvios, 4);
    peer.Divide(3, 100);
    EXPECT_EQ(ecf.NumCupom(), CampoNumerico(peer.COO(), 6));
    // Replies go back to one piece without delay after the split in three.
    peer.Divide(1, 0);
    EXPECT_EQ(peer.Falha(), "");
}

TEST(ICashModelo, TheModelsRowCreatesTheDriver) {
    // The row starts without a creator, so the first SetModelo has to fail; registering the
    // drivers fills it, and the same call then succeeds.
    test::LinhaModeloECF linha{ecfICash, nullptr};
    TDAZaECF ecf;
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.SetModelo(ecfICash); }),
              "Modelo ecfICash ainda não disponível nesta versão");
    RegistraDriversECF();
    ecf.SetModelo(ecfICash);
    EXPECT_NE(dynamic_cast<TDAZaECFICash*>(&ecf.ECF()), nullptr);
}

TEST_F(ICashSimulador, APriceWiderThanItsFieldIsRefusedBeforeAnythingIsSent) {
    Ativa();
    ecf.AbreCupom();
    ecf.VendeItem("1", "PRODUTO", "T01", 1, 2.50, 0, "UN");
    // The price has eight digits besides the one for its decimals, so with two decimals 999.999,99
    // is the most it can hold; one million would need a ninth digit.
    EXPECT_EQ(peer.RecusaSemEnvio([&] { ecf.VendeItem("2", "PRODUTO", "T01", 1, 1000000, 0, "UN"); }),
              "Valor Unitário: 1.000.000,00 excede o limite da impressora (999.999,99)");
    // The item sold before the refusal is still the only one, and the coupon stays open.
    EXPECT_EQ(peer.Itens(), 1);
}

}  // namespace
}  // namespace vantre
