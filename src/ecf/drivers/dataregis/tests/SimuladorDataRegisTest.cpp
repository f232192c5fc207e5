// The DataRegis codec of the simulated printer on its own against the protocol's literal frames,
// and the driver's protocol against the simulated printer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "../../fiscnet/tests/FiscNETTeste.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"
#include "support/TempFolder.h"
#include "support/ecf/CodecDataRegis.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/PausasInstantaneas.h"

namespace vantre {
namespace {

using test::CodecDataRegis;

TEST(DataRegisCodec, TheProtocolsFramesDecode) {
    CodecDataRegis codec;
    const std::string gaveta("\xFE\x01\x4E\x00\x4E", 5), status("\xFE\x07\x52\x00\x52", 5);
    for (const std::string& q : {gaveta, status}) {
        ASSERT_EQ(codec.FimDoQuadro(q + "\x04"), q.size());
        test::ECFPeerPedido p;
        ASSERT_TRUE(codec.Decodifica(q, p));
        EXPECT_EQ(p.Sequencia, q[1]);
        EXPECT_EQ(p.Comando, std::string(1, q[2]));
    }
    std::string ruim = gaveta;
    ruim.back() = 0x4F;
    test::ECFPeerPedido p;
    EXPECT_FALSE(codec.Decodifica(ruim, p));
    // A block: FEh SEQ letter length data CHK SUB CR.
    EXPECT_EQ(CodecDataRegis::Bloco(7, 'R', "LSNNNK", true),
              std::string("\xFE\x07R\x06LSNNNK", 10) + char(('R' + 6 + 'L' + 'S' + 'N' * 3 + 'K') & 0xFF) + "\x1A\r");
}

TEST(DataRegisSimulador, ActivationStateAndACommandWithItsStatusPoll) {
    test::TempFolder pasta;
    test::PausasInstantaneas pausas;
    test::ECFPeer peer(std::make_unique<CodecDataRegis>());
    test::TDonoECFTeste dono;
    dono.Dispositivo.SetPorta(peer.Path());
    dono.Dispositivo.Serial().SetLines(peer.Linhas());
    TDAZaECFDataRegis& d = dono.Cria<TDAZaECFDataRegis>();
    d.SetIntervaloAposComando(0);
    d.SetTimeOut(2);
    d.SetRetentar(false);
    peer.Start();
    d.Ativar();
    EXPECT_EQ(d.NumVersao(), "01.05");
    EXPECT_TRUE(d.Versao05ou06());
    EXPECT_EQ(d.Estado(), estLivre);
    EXPECT_EQ(d.EnviaComando("N"), "LSNNNK");
    EXPECT_FALSE(d.GavetaAberta());
    // A query longer than a block comes in blocks, one EOT each.
    EXPECT_EQ(d.EnviaComando("l").substr(38, 5), "01.05");
    const std::string erro = [&] {
        try {
            d.EnviaComando("x");  // a letter the printer does not have
        } catch (const EDAZaECFSemResposta& e) {
            return e.Message();
        }
        return std::string("sem erro");
    }();
    EXPECT_EQ(erro, "Erro retornado pela Impressora: DataRegis\n\nCOMANDO INVÁLIDO");
    EXPECT_EQ(peer.Falha(), "");
}

// The driver on a simulated printer whose faults are set before its activation.
struct DataRegisComFalha {
    test::TempFolder pasta;
    test::PausasInstantaneas pausas;
    test::ECFPeer peer{std::make_unique<CodecDataRegis>()};
    test::TDonoECFTeste dono;
    TDAZaECFDataRegis& d = dono.Cria<TDAZaECFDataRegis>();
    DataRegisComFalha() {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        d.SetIntervaloAposComando(0);
        d.SetTimeOut(1);
        d.SetRetentar(false);
    }
    CodecDataRegis& Codec() { return static_cast<CodecDataRegis&>(peer.Codec()); }
};

TEST(DataRegisSimulador, AFirmwareWhoseCheckBytesDifferSellsAsAnyOther) {
    DataRegisComFalha f;
    f.Codec().VerificacaoComSequencia(true);
    f.peer.Start();
    f.d.Ativar();
    EXPECT_EQ(f.d.NumVersao(), "01.05");
    EXPECT_EQ(f.d.Estado(), estLivre);
    f.d.AbreCupom();
    f.d.VendeItem("1", "CAFE", "00", 2, 1.25, 0, "UN", "%", "D", -1);
    f.d.SubtotalizaCupom(0, "");
    f.d.EfetuaPagamento("00", 3, "", false, 0);
    f.d.FechaCupom("", 0);
    EXPECT_EQ(f.peer.Estado(), estLivre);
    EXPECT_DOUBLE_EQ(f.peer.GrandeTotal(), 2.5);
    EXPECT_DOUBLE_EQ(f.peer.TotalPago(), 3.0);
    EXPECT_EQ(f.peer.Falha(), "");
}

// A printer that answers ACK CR to the command, to every status poll and to every EOT keeps the
// reply growing: the wait ends a few time-outs after the frame went out.
TEST(DataRegisSimulador, APrinterThatKeepsAcknowledgingIsLeftAfterAFewTimeOuts) {
    DataRegisComFalha f;
    f.Codec().PresoNoACK('P');  // the version's "PS" at activation
    f.peer.Start();
    const auto inicio = std::chrono::steady_clock::now();
    f.d.Ativar();  // the version comes from "l"
    EXPECT_EQ(f.d.NumVersao(), "01.05");
    f.Codec().PresoNoACK('N');
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { f.d.EnviaComando("N"); }),
              "Impressora DataRegis não está respondendo");
    const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_LT(segundos, 2 * (TDAZaECFClass::kTemposResposta + 2));
    EXPECT_EQ(f.d.EnviaComando("l").substr(38, 5), "01.05");  // the next command finds the line clear
    EXPECT_EQ(f.peer.Falha(), "");
}

}  // namespace
}  // namespace vantre
