// The Daruma driver against the simulated printer (the peer's codec on a real fiscal memory): the
// codec alone on the protocol's literal frames, a sale of each family that ends in the memory, the
// golden host frames of the FS-700H sale, busy answers, printing polls, a serial reading, and the
// fiscal printer component with the Daruma model.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "DarumaPty.h"
#include "base/DateTime.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/CodecDaruma.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre::test {
namespace {

using std::string;

// ---- the codec on its own ----

TEST(CodecDarumaSozinho, DecodesTheGoldenHostFramesAndBuildsItsReplies) {
    ECFPeer simulador(std::make_unique<CodecDaruma>(CodecDaruma::MFD));  // not started: its codec alone
    CodecDaruma& codec = static_cast<CodecDaruma&>(simulador.Codec());
    const TrocaGolden golden = LeTrocaGolden("venda_fs700H.txt");
    int quadros = 0;
    for (const auto& [lado, bytes] : golden.Passos) {
        if (lado != '>') continue;
        // An FS frame is whole once the line stays idle; the others by their own end.
        size_t fim = codec.FimDoQuadro(bytes);
        if (bytes[0] == kFS) {
            EXPECT_EQ(fim, 0u);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            fim = codec.FimDoQuadro(bytes);
        }
        EXPECT_EQ(fim, bytes.size()) << Hexa(bytes);
        ECFPeerPedido p;
        p.Quadro = bytes;
        EXPECT_TRUE(codec.Decodifica(bytes, p)) << Hexa(bytes);
        ++quadros;
    }
    EXPECT_EQ(quadros, 17);

    // The model register and its reply.
    ECFPeerPedido p;
    p.Quadro = "\x1c\x52\xc8" "082\xbc";
    ASSERT_TRUE(codec.Decodifica(p.Quadro, p));
    EXPECT_EQ(p.Comando, "RC8");
    ECFPeerResultado r;
    r.Dados = "010060";
    EXPECT_EQ(Hexa(codec.Responde(p, r, simulador)), "3a c8 30 38 32 30 31 30 30 36 30 0d");
    // A refusal of an FS command: error, extended error, notice.
    ECFPeerPedido z;
    z.Quadro = Quadro(FS('F', 0xEA, "311223235930"));
    ASSERT_TRUE(codec.Decodifica(z.Quadro, z));
    EXPECT_EQ(z.Campos[0], "311223235930");
    ECFPeerResultado recusa;
    recusa.Ok = false;
    recusa.Erro = "10078";
    EXPECT_EQ(codec.Responde(z, recusa, simulador), ":1007800\r");
}

TEST(CodecDarumaSozinho, RefusesAWrongXorAndKnowsWhereEachFrameEnds) {
    CodecDaruma codec(CodecDaruma::MFD);
    ECFPeerPedido p;
    string errado = "\x1c\x52\xc8" "066\xb7";  // the check of FS "R" C8h "066" is B6h
    EXPECT_FALSE(codec.Decodifica(errado, p));
    EXPECT_EQ(codec.Rejeita(errado), ":1602400\r");
    // The NUL after a check of 1Ch belongs to the frame.
    string doc;
    for (char c = 0x21; c < 0x7F && doc.empty(); ++c)
        if (Xor(FS('F', 0xDB, string(1, c) + kFF + kFF + kFF)) == 0x1C) doc = string(1, c);
    const string comNul = Quadro(FS('F', 0xDB, doc + kFF + kFF + kFF));
    ASSERT_EQ(comNul.back(), '\0');
    EXPECT_TRUE(codec.Decodifica(comNul, p));
    EXPECT_EQ(codec.FimDoQuadro("\x1d\x06\x1b"), 3u);
    EXPECT_EQ(codec.FimDoQuadro("\x1d\x06"), 0u);
    EXPECT_EQ(codec.FimDoQuadro("xx"), ECFPeerCodec::Lixo);
    CodecDaruma fs345(CodecDaruma::FS345);
    // A footer with line breaks ends only at its FFh CR.
    const string fecha = ESC(0xF3, "linha 1\r\nlinha 2") + kFF + kCR;
    EXPECT_EQ(fs345.FimDoQuadro(fecha), fecha.size());
    EXPECT_EQ(fs345.FimDoQuadro(ESC(0xEF) + kCR + "resto"), 3u);
}

// ---- the driver against the simulated printer ----

class DarumaSimulador : public ::testing::Test {
protected:
    explicit DarumaSimulador(CodecDaruma::Familia familia = CodecDaruma::MFD)
        : peer(std::make_unique<CodecDaruma>(familia)), ecf(dono.Cria<TDAZaECFDaruma>()) {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        dono.ModeloAtual = ecfDaruma;
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(1);
        ecf.SetRetentar(false);
        ecf.SetExibeMensagem(false);
    }
    void Ativa() {
        peer.Start();
        ecf.Ativar();
    }
    CodecDaruma& Codec() { return static_cast<CodecDaruma&>(peer.Codec()); }
    // The host's bytes of the transcript, in order.
    string DoHost() const {
        string s;
        for (const string& l : peer.Transcricao())
            if (l.rfind("H> ", 0) == 0) s += DeHexa(l.substr(3));
        return s;
    }
    void Venda(const string& aliquota, const string& pagamento) {
        ecf.AbreCupom();
        ecf.VendeItem("1", "PAO", aliquota, 1, 2.50, 0, "UN", "%", "D", -1);
        ecf.SubtotalizaCupom(0, "");
        ecf.EfetuaPagamento(pagamento, 2.50, "", false, 0);
        ecf.FechaCupom("Obrigado", 0);
    }
    void MemoriaTemAVenda() {
        peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
            EXPECT_EQ(memoria.Estado(), estLivre);
            EXPECT_EQ(v.Cupom().Itens().Count(), 1);
            EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.50);
            EXPECT_DOUBLE_EQ(v.TotalSubstituicaoTributaria(), 2.50);
        });
        EXPECT_EQ(peer.Falha(), "");
    }

    ECFPeer peer;
    TDonoECFTeste dono;
    TDAZaECFDaruma& ecf;
};

TEST_F(DarumaSimulador, TheFS700HSaleSendsTheGoldenFramesAndEndsInTheMemory) {
    Ativa();
    EXPECT_EQ(ecf.ModeloDaruma(), fs700H);
    const int coo = peer.COO();
    Venda("17", "01");
    EXPECT_EQ(peer.COO(), coo + 1);
    MemoriaTemAVenda();
    ecf.LeituraX();
    ecf.ReducaoZ(EncodeDateTime(2023, 12, 31, 23, 59, 30));
    EXPECT_EQ(peer.Executados("FEA"), 1);
    EXPECT_EQ(Hexa(DoHost()), Hexa(LeTrocaGolden("venda_fs700H.txt").Enviado())) << peer.TranscricaoTexto();
}

// The consumer went with the opening and is given again before the closing: the printer has it
// already and refuses the second one; the coupon closes all the same, once.
TEST_F(DarumaSimulador, AConsumerTheFS700HRefusesAtTheClosingStillClosesTheCoupon) {
    Ativa();
    ecf.Consumidor().AtribuiConsumidor("12345678909", "MARIA", "RUA A, 1");
    ecf.AbreCupom();
    ecf.VendeItem("1", "PAO", "17", 1, 2.50, 0, "UN", "%", "D", -1);
    ecf.Consumidor().AtribuiConsumidor("98765432100", "JOSE", "");
    ecf.SubtotalizaCupom(0, "");
    ecf.EfetuaPagamento("01", 2.50, "", false, 0);
    ecf.FechaCupom("Obrigado", 0);
    EXPECT_EQ(peer.Executados("FF0"), 1);
    EXPECT_EQ(peer.Executados("FD2"), 1);
    EXPECT_FALSE(ecf.Consumidor().Enviado());
    MemoriaTemAVenda();
}

class DarumaSimuladorFS345 : public DarumaSimulador {
protected:
    DarumaSimuladorFS345() : DarumaSimulador(CodecDaruma::FS345) {}
};
class DarumaSimuladorFS2000 : public DarumaSimulador {
protected:
    DarumaSimuladorFS2000() : DarumaSimulador(CodecDaruma::FS2000) {}
};

TEST_F(DarumaSimuladorFS345, SellsIntoTheMemory) {
    Ativa();
    EXPECT_EQ(ecf.NumVersao(), "345");
    EXPECT_EQ(ecf.SubModeloECF(), "FS-345");
    Venda("F ", "A");
    MemoriaTemAVenda();
    EXPECT_EQ(peer.Executados("EE1"), 1);
    ecf.LeituraX();
    ecf.ReducaoZ(EncodeDateTime(2023, 12, 31, 23, 59, 30));
    EXPECT_EQ(peer.Executados("ED0"), 1);
}

TEST_F(DarumaSimuladorFS2000, SellsIntoTheMemory) {
    Ativa();
    EXPECT_EQ(ecf.NumVersao(), "2000");
    Venda("F ", "A");
    MemoriaTemAVenda();
    EXPECT_EQ(peer.Executados("ECA"), 1);
    ecf.LeituraX();
    ecf.ReducaoZ(EncodeDateTime(2023, 12, 31, 23, 59, 30));
    EXPECT_EQ(peer.Executados("EFC"), 1);
}

TEST_F(DarumaSimulador, BusyAnswersAreTriedAgainAndTheCommandRunsOnce) {
    Ativa();
    peer.Ocupado(3);
    ecf.AbreCupom();
    EXPECT_EQ(peer.Executados("FC8"), 1);
    EXPECT_EQ(peer.Estado(), estVenda);
}

TEST_F(DarumaSimulador, ThePrinterStillPrintingIsPolledAgain) {
    Ativa();
    Codec().Imprimindo(3);
    const int antes = Codec().Polls();
    ecf.LeituraX();
    EXPECT_EQ(Codec().Polls() - antes, 4);
}

TEST_F(DarumaSimulador, NoiseAheadOfAReplyIsPassedBy) {
    Ativa();
    peer.Lixo("xx::");
    EXPECT_EQ(ecf.NumCupom(), string(6 - std::to_string(peer.COO()).size(), '0') + std::to_string(peer.COO()));
}

TEST_F(DarumaSimulador, TheXReadingAsTextEndsAtFFhCR) {
    Ativa();
    std::vector<string> linhas;
    ecf.LeituraXSerial(linhas);
    ASSERT_GE(linhas.size(), 3u);
    EXPECT_EQ(peer.Executados("FEB"), 1);
    // The expanded-letter sequences are gone from the text.
    EXPECT_EQ(linhas[0].find('\x1b'), string::npos) << linhas[0];
    EXPECT_NE(linhas[0].find("LEITURA X"), string::npos);
    EXPECT_EQ(linhas[1].substr(0, 5), "COO: ");
}

// ---- through the fiscal printer component ----

TEST_F(DarumaSimulador, TheComponentSellsWithTheDarumaModel) {
    RegistraDriverDaruma();
    TDAZaECF componente;
    componente.SetModelo(ecfDaruma);
    componente.SetPorta(peer.Path());
    componente.Device()->Serial().SetLines(peer.Linhas());
    componente.SetIntervaloAposComando(0);
    componente.SetTimeOut(1);
    componente.SetReTentar(false);
    componente.SetExibeMensagem(false);
    peer.Start();
    componente.Ativar();
    EXPECT_EQ(componente.SubModeloECF(), "FS-700H");
    componente.AbreCupom();
    componente.VendeItem("1", "PAO", "FF", 1, 2.50);
    componente.SubtotalizaCupom();
    componente.EfetuaPagamento("01", 2.50);
    componente.FechaCupom("Obrigado");
    MemoriaTemAVenda();
    componente.Desativar();
}

TEST_F(DarumaSimulador, APriceWiderThanItsFieldIsRefusedBeforeAnythingIsSent) {
    Ativa();
    ecf.AbreCupom();
    EXPECT_EQ(peer.RecusaSemEnvio([&] { ecf.VendeItem("1", "PAO", "FF", 1, 1000000, 0, "UN", "%", "D", -1); }),
              "Valor Unitário: 1.000.000,00 excede o limite da impressora (999.999,99)");
    EXPECT_EQ(peer.Itens(), 0);
}

// A printer whose status keeps coming without ever ending while the end of printing is waited
// for (for 8 seconds here): the wait ends a few time-outs after it began, the printer "não está
// respondendo".
TEST_F(DarumaSimulador, AnEndOfPrintingWhoseStatusNeverEndsIsLeftAfterAFewTimeOuts) {
    Ativa();
    const auto inicio = std::chrono::steady_clock::now();
    peer.Altera([&](ECFPeer::Envio envio, const string& comando, const string& bytes) {
        if (envio != ECFPeer::Envio::Resposta || comando != "G06" ||
            std::chrono::steady_clock::now() > inicio + std::chrono::seconds(8))
            return bytes;
        peer.Alimenta("0", 50, 8000);
        return string();
    });
    EXPECT_EQ(MensagemDoErro<EDAZaECFTimeOut>([&] { ecf.AbreCupom(); }),
              "Impressora " + ecf.ModeloStr() + " não está respondendo");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
              TDAZaECFClass::kTemposResposta + 1.0);
}

}  // namespace
}  // namespace vantre::test
