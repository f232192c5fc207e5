// The older Sweda and the Quattro drivers in the component against the simulated printer: the
// codec on its own against the protocol's literal frames, then a sale of each brand that ends in
// the peer's fiscal memory, and the models' rows.
#include <algorithm>
#include <chrono>

#include "SimuladorTeste.h"
#include "SwedaTeste.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/sweda/DAZaECFQuattro.h"
#include "ecf/drivers/sweda/DAZaECFSweda.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/CodecSweda.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/TempoECFAcelerado.h"

namespace vantre {
namespace {

using test::CodecSweda;
using test::BytesDoHex;

TEST(CodecSweda, DecodesTheProtocolsFramesAndBuildsItsReplies) {
    CodecSweda codec;
    test::ECFPeerPedido p;
    EXPECT_EQ(codec.FimDoQuadro(BytesDoHex("1B 2E 32 37")), 0u);
    EXPECT_EQ(codec.FimDoQuadro(BytesDoHex("1B 2E 32 37 31 7D 1B")), 6u);
    EXPECT_EQ(codec.FimDoQuadro("x"), test::ECFPeerCodec::Lixo);
    ASSERT_TRUE(codec.Decodifica(BytesDoHex("1B 2E 32 37 31 7D"), p));
    EXPECT_EQ(p.Comando, "271");
    test::ECFPeerPedido q;
    ASSERT_TRUE(codec.Decodifica(BytesDoHex("1B 2E 32 33 7D"), q));
    EXPECT_EQ(q.Comando, "23");
    test::ECFPeerPedido v;
    const std::string item = "01" + std::string("1").append(12, ' ') + "0001000" + "000002500" + "000000000250" + "~" +
                             std::string("PRODUTO").append(16, ' ') + "T01";
    ASSERT_TRUE(codec.Decodifica(test::QuadroTexto(item), v));
    EXPECT_EQ(v.Comando, "01");
    EXPECT_EQ(v.Campos, std::vector<std::string>{item.substr(2)});
    EXPECT_FALSE(codec.Decodifica("\x1B-27}", v));
    EXPECT_EQ(codec.Rejeita("x"), ".-P002}");
    EXPECT_EQ(codec.Aceita(""), ".+0001}");
    EXPECT_EQ(codec.Aceita("X"), ".+0002X}");
    test::ECFPeerResultado recusa;
    recusa.Ok = false;
    recusa.Erro = "98";
    CodecSweda quattro(CodecSweda::Quattro);
    test::ECFPeer semUso(std::make_unique<CodecSweda>());
    EXPECT_EQ(quattro.Responde(p, recusa, semUso), ".-0001ERRO:         98}");
    recusa.Erro = "0001";
    recusa.Mensagem = "Cupom Fiscal aberto";
    EXPECT_EQ(codec.Responde(p, recusa, semUso), ".-0001Cupom Fiscal aberto}");
}

class SimuladorTexto : public test::NoSimulador {
protected:
    SimuladorTexto(TDAZaECFModelo modelo, TDAZaECFConstrutor construtor, CodecSweda::Marca marca)
        : NoSimulador(modelo, construtor, std::make_unique<CodecSweda>(marca)) {
        tempo.emplace();
    }
    // A sale of 1 x 2.50, paid and closed, then an X: the peer's memory holds it.
    void Venda() {
        ecf.AbreCupom();
        ecf.VendeItem("1", "PRODUTO", "18", 1, 2.50, 0, "");
        ecf.SubtotalizaCupom(0);
        ecf.EfetuaPagamento("01", 2.50);
        ecf.FechaCupom("OBRIGADO");
        peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass& v) {
            EXPECT_EQ(e.Estado(), estLivre);
            EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.50);
            EXPECT_DOUBLE_EQ(v.TotalPago(), 2.50);
        });
        ecf.LeituraX();
        EXPECT_EQ(peer.Executados("01"), 1);
        EXPECT_EQ(peer.Executados("13N"), 1);
        EXPECT_EQ(peer.Falha(), "");
    }
    // A price one digit wider than its nine digits (three of them decimals) after an item that went:
    // refused before anything is sent.
    void PrecoQueNaoCabe() {
        ecf.AbreCupom();
        ecf.VendeItem("1", "PRODUTO", "18", 1, 2.50, 0, "");
        EXPECT_EQ(peer.RecusaSemEnvio([&] { ecf.VendeItem("2", "PRODUTO", "18", 1, 1000000, 0, ""); }),
                  "Valor Unitário: 1.000.000,000 excede o limite da impressora (999.999,999)");
        EXPECT_EQ(peer.Itens(), 1);
    }
};

class SwedaSimulador : public SimuladorTexto {
protected:
    SwedaSimulador() : SimuladorTexto(ecfSweda, &CriaDriverECF<TDAZaECFSweda>, CodecSweda::Sweda) {}
};

class QuattroSimulador : public SimuladorTexto {
protected:
    QuattroSimulador() : SimuladorTexto(ecfQuattro, &CriaDriverECF<TDAZaECFQuattro>, CodecSweda::Quattro) {}
};

TEST_F(SwedaSimulador, ASaleThroughTheComponentEndsInThePeersMemory) {
    Ativa();
    EXPECT_EQ(ecf.ECF().ModeloStr(), "Sweda 7000-II / 9000-IIE (C)");
    Venda();
    const std::vector<std::string> h = peer.Linhas()->Historico();
    EXPECT_NE(std::find(h.begin(), h.end(), "DTR-"), h.end());  // dropped while the host writes
}

TEST_F(QuattroSimulador, ASaleThroughTheComponentEndsInThePeersMemory) {
    Ativa();
    EXPECT_EQ(ecf.ECF().ModeloStr(), "Quattro");
    Venda();
}

// A printer that keeps answering (for 8 seconds here, a few time-outs of 1 second being the
// bound): the same block to every "++" of a reading, a status that never completes while the
// printing is waited for. Each wait ends a few time-outs after it began, the printer "não está
// respondendo". On the real clock: these waits end by it.
TEST_F(QuattroSimulador, AReadingWhoseBlocksNeverEndIsLeftAfterAFewTimeOuts) {
    tempo.reset();
    Ativa();
    ecf.SetTimeOut(1);
    const auto inicio = std::chrono::steady_clock::now();
    peer.Altera([&](test::ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
        if (envio != test::ECFPeer::Envio::Resposta || std::chrono::steady_clock::now() > inicio + std::chrono::seconds(8))
            return bytes;
        if (comando == "13|") return std::string(".+0006RELATORIO}");
        return comando == "++" ? std::string(".+0007LINHA}") : bytes;
    });
    std::vector<std::string> linhas;
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { ecf.LeituraXSerial(linhas); }),
              "Impressora Quattro não está respondendo");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
              TDAZaECFClass::kTemposResposta + 1.0);
    EXPECT_NE(peer.TranscricaoTexto().find("H> 1B 2E 34 31 7D"), std::string::npos);  // the reading is called off
}

// The coupon's opening waits for its printing up to a few of its 10 seconds; on a clock ten times
// faster, a few seconds.
TEST_F(SwedaSimulador, AnEndOfPrintingWhoseStatusNeverCompletesIsLeftAfterAFewTimeOuts) {
    tempo.reset();
    test::TempoECFAcelerado acelerado(10);
    Ativa();
    ecf.SetTimeOut(1);
    const auto inicio = std::chrono::steady_clock::now();
    peer.Altera([&](test::ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
        if (envio != test::ECFPeer::Envio::Resposta || comando != "23" ||
            std::chrono::steady_clock::now() > inicio + std::chrono::seconds(8))
            return bytes;
        peer.Alimenta(".", 50, 8000);  // the status's bytes keep coming, its "}" never
        return std::string();
    });
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { ecf.AbreCupom(); }),
              "Impressora " + ecf.ECF().ModeloStr() + " não está respondendo");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
              (TDAZaECFClass::kTemposResposta * 10 + 5) / 10.0);
    peer.Altera(nullptr);
    EXPECT_EQ(ecf.Estado(), estVenda);  // the next command finds the line clear
}

TEST(SwedaTextoModelos, TheModelsRowsCreateTheDrivers) {
    test::LinhaModeloECF sweda{ecfSweda, nullptr};
    test::LinhaModeloECF quattro{ecfQuattro, nullptr};
    TDAZaECF ecf;
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetModelo(ecfQuattro); }),
              "Modelo ecfQuattro ainda não disponível nesta versão");
    RegistraDriversECF();
    ecf.SetModelo(ecfSweda);
    EXPECT_NE(dynamic_cast<TDAZaECFSweda*>(&ecf.ECF()), nullptr);
    ecf.SetModelo(ecfQuattro);
    EXPECT_NE(dynamic_cast<TDAZaECFQuattro*>(&ecf.ECF()), nullptr);
}

TEST_F(SwedaSimulador, APriceWiderThanItsFieldIsRefusedBeforeAnythingIsSent) {
    Ativa();
    PrecoQueNaoCabe();
}

TEST_F(QuattroSimulador, APriceWiderThanItsFieldIsRefusedBeforeAnythingIsSent) {
    Ativa();
    PrecoQueNaoCabe();
}

}  // namespace
}  // namespace vantre
