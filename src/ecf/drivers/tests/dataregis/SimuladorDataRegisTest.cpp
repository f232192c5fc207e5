// The DataRegis codec of the simulated printer on its own against the protocol's literal frames,
// and the driver's protocol against the simulated printer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ecf/drivers/DAZaECFDataRegis.h"
#include "support/ecf/CodecDataRegis.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "../fiscnet/FiscNETTeste.h"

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
            d.EnviaComando("Q");
        } catch (const EDAZaECFSemResposta& e) {
            return e.Message();
        }
        return std::string("sem erro");
    }();
    EXPECT_EQ(erro, "Erro retornado pela Impressora: DataRegis\n\nCOMANDO INVÁLIDO");
    EXPECT_EQ(peer.Falha(), "");
}

}  // namespace
}  // namespace vantre
