// The Bematech driver against the simulated printer: the codec on its own against the protocol's
// literal frames, a whole sale on an ESC-only printer as a hex transcript, the same sale through
// the component on an FS thermal printer into the peer's memory, and the line faults.
#include <limits>
#include <memory>
#include <string>

#include "BematechTeste.h"
#include "base/Clock.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/ecf/CodecBematech.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/TempoECFAcelerado.h"

namespace vantre::test {
namespace {

TEST(CodecBematechQuadros, TheCodecFramesAndDecodesAsTheProtocolSays) {
    CodecBematech codec(CodecBematech::SomenteESC);
    EXPECT_EQ(CodecBematech::Quadro("\x1C\x13"), std::string("\x02\x04\x00\x1C\x13\x2F\x00", 7));
    EXPECT_EQ(CodecBematech::Quadro("\x1B\x13"), std::string("\x02\x04\x00\x1B\x13\x2E\x00", 7));
    EXPECT_EQ(CodecBematech::Quadro("\x1Cvvvv").substr(8), "\xF4\x01");
    const std::string item = std::string("\x02\x40\x00\x1B\x09", 5) + Campo("1", 13) + Campo("AGUA", 29) +
                             "01" "0001" "00000250" "0000" "\x7C\x09";
    EXPECT_EQ(codec.FimDoQuadro(item.substr(0, 10)), 0u);
    EXPECT_EQ(codec.FimDoQuadro(item + "\x02"), item.size());
    EXPECT_EQ(codec.FimDoQuadro("\x06"), ECFPeerCodec::Lixo);
    ECFPeerPedido p;
    ASSERT_TRUE(codec.Decodifica(item, p));
    EXPECT_EQ(p.Comando, "09");
    EXPECT_EQ(p.Campos[0].substr(42), "01" "0001" "00000250" "0000");
    EXPECT_EQ(p.Campos[1], "ESC");
    // A bad check is not acknowledged; an FS frame on this ESC-only printer is not answered.
    std::string errado = item;
    errado.back() = '\x0A';
    ECFPeerPedido q;
    EXPECT_FALSE(codec.Decodifica(errado, q));
    EXPECT_EQ(codec.Rejeita(errado), "\x15");
    const std::string fs = std::string("\x02\x04\x00\x1C\x13\x2F\x00", 7);
    EXPECT_FALSE(codec.Decodifica(fs, q));
    EXPECT_EQ(codec.Rejeita(fs), "");
}

TEST(CodecBematechQuadros, RepliesOfFixedAndOfAnyLength) {
    ECFPeer peer(std::make_unique<CodecBematech>(CodecBematech::FSTermica));
    ECFPeerCodec& fs = peer.Codec();
    ECFPeerPedido reg;
    ASSERT_TRUE(fs.Decodifica(CodecBematech::Quadro(std::string("\x1C#\x1E", 3)), reg));  // register 30: 7 BCD bytes
    ECFPeerResultado ok;
    ok.Dados = CodecBematech::BCD("00000000001234");
    EXPECT_EQ(fs.Responde(reg, ok, peer), "\x06" + ok.Dados + std::string(4, '\0'));
    ECFPeerPedido serial;
    ASSERT_TRUE(fs.Decodifica(CodecBematech::Quadro("\x1C" "E"), serial));
    ok.Dados = "LINHA\n";
    EXPECT_EQ(fs.Responde(serial, ok, peer), std::string("\x06\x00\x00\x00\x00LINHA\n\x03", 12));
    ECFPeerResultado recusa;
    recusa.Ok = false;
    recusa.Erro = "00 01 18";
    EXPECT_EQ(fs.Responde(reg, recusa, peer), "\x06" + std::string(7, '\0') + std::string("\x00\x01\x12\x00", 4));
}

// The simulated printer with a rate of 18 % programmed ("01" for the printer).
class BematechSimulado : public ::testing::Test {
protected:
    explicit BematechSimulado(CodecBematech::Tipo tipo) : peer(Prepara(tipo)) {
        peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { e.ProgramaAliquota(18, 'T'); });
    }
    ~BematechSimulado() override { Clock::Reset(); }

    static std::unique_ptr<ECFPeerCodec> Prepara(CodecBematech::Tipo tipo) {
        Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 0, 0));
        return std::make_unique<CodecBematech>(tipo);
    }

    ECFPeer peer;
};

class BematechSomenteESC : public BematechSimulado {
protected:
    BematechSomenteESC() : BematechSimulado(CodecBematech::SomenteESC), d(dono.Cria<TDAZaECFBematech>()) {
        dono.ModeloAtual = ecfBematech;
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        d.SetIntervaloAposComando(0);
        d.SetTimeOut(1);
        d.SetRetentar(false);
    }
    TDonoECFTeste dono;
    TDAZaECFBematech& d;
};

TEST_F(BematechSomenteESC, AWholeSaleOnAnESCPrinterAsItsTranscript) {
    peer.Start();
    d.Ativar();
    EXPECT_FALSE(d.ProtocoloFS());
    d.AbreCupom();
    d.VendeItem("1", "AGUA", "01", 1, 2.50, 0, "", "%", "D", -1);
    d.SubtotalizaCupom(0, "");
    d.EfetuaPagamento("01", 2.50, "", false, 0);
    d.FechaCupom("", 0);
    d.LeituraX();
    d.ReducaoZ(TDateTime());
    const std::string t = peer.TranscricaoTexto();
    EXPECT_EQ(t, Golden(NasFontes("src/ecf/drivers/bematech/tests/golden"), "venda_esc.txt", t));
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) {
        EXPECT_DOUBLE_EQ(e.GrandeTotal(), 2.50);
        EXPECT_EQ(e.NumCRZ(), "000001");
        EXPECT_EQ(e.Estado(), estBloqueada);
    });
    EXPECT_EQ(peer.Executados("09"), 1);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(BematechSomenteESC, NegativeAcknowledgementsAreRetriedSilently) {
    peer.Start();
    d.Ativar();
    int perguntas = 0;
    d.OnMsgRetentar = [&](const std::string&, const std::string&, bool& r) {
        ++perguntas;
        r = false;
    };
    peer.Nak(2);
    EXPECT_NO_THROW(d.AbreCupom());
    EXPECT_EQ(perguntas, 0);
    EXPECT_EQ(peer.Estado(), estVenda);
}

class BematechTermica : public BematechSimulado {
protected:
    BematechTermica() : BematechSimulado(CodecBematech::FSTermica) {
        RegistraDriversECF();
        ecf.SetModelo(ecfBematech);
        ecf.SetPorta(peer.Path());
        ecf.Device()->Serial().SetLines(peer.Linhas());
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(1);
        ecf.SetReTentar(false);
        ecf.SetExibeMensagem(false);
    }
    ~BematechTermica() override { DefineConstrutorECF(ecfBematech, nullptr); }
    TDAZaECF ecf;
};

// The FS printer keeps ST1 bit 1 ("Cupom aberto") set in every reply while the coupon is open:
// the coupon goes through to its close all the same, with the printer's totals.
TEST_F(BematechTermica, AWholeCouponOnAnFSThermalPrinterThatMarksItOpen) {
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) {
        e.ProgramaAliquota(7, 'T');
        e.ProgramaAliquota(12, 'T');
    });
    peer.Start();
    ecf.Ativar();
    auto& d = static_cast<TDAZaECFBematech&>(ecf.ECF());
    EXPECT_TRUE(d.ProtocoloFS());
    EXPECT_TRUE(ecf.MFD());
    ecf.AbreCupom();
    EXPECT_EQ(d.ST1() & 0x02, 0x02);
    ecf.VendeItem("1", "AGUA", "18", 2, 2.50);
    ecf.VendeItem("2", "PAO", "7", 1.5, 3.10, 0.65, "UN", "$", "D");
    ecf.VendeItem("3", "CAFE", "12", 1, 4.00);
    ecf.SubtotalizaCupom(1.00);
    ecf.EfetuaPagamento("01", 10.00);
    ecf.EfetuaPagamento("01", 5.00);
    EXPECT_DOUBLE_EQ(peer.Subtotal(), 14.00);
    EXPECT_DOUBLE_EQ(peer.TotalPago(), 15.00);
    ecf.FechaCupom("OBRIGADO");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(peer.Executados("?") + peer.Executados(">I"), 3);
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) {
        EXPECT_DOUBLE_EQ(e.VendaBruta(), 14.65);
        EXPECT_DOUBLE_EQ(e.GrandeTotal(), 14.65);
        EXPECT_DOUBLE_EQ(e.TotalDescontos(), 0.65);
        EXPECT_DOUBLE_EQ(e.TotalAcrescimos(), 1.00);
    });
    ecf.LeituraX();
    ecf.ReducaoZ();
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { EXPECT_EQ(e.NumCRZ(), "000001"); });
    EXPECT_EQ(peer.Falha(), "");
}

TEST(BematechModelo, TheRegistrationLiftsTheModelsRefusal) {
    DefineConstrutorECF(ecfBematech, nullptr);
    {
        TDAZaECF ecf;
        EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.SetModelo(ecfBematech); }),
                  "Modelo ecfBematech ainda não disponível nesta versão");
    }
    RegistraDriversECF();
    TDAZaECF ecf;
    ecf.SetModelo(ecfBematech);
    EXPECT_NE(dynamic_cast<TDAZaECFBematech*>(&ecf.ECF()), nullptr);
    EXPECT_EQ(ecf.ECF().ModeloStr(), "Bematech");
    DefineConstrutorECF(ecfBematech, nullptr);
}

// A price one digit wider than its field (eight digits) is refused before anything is sent; the
// coupon goes on.
TEST_F(BematechSomenteESC, APriceWiderThanItsFieldIsRefusedBeforeAnythingIsSent) {
    peer.Start();
    d.Ativar();
    d.AbreCupom();
    EXPECT_EQ(peer.RecusaSemEnvio([&] { d.VendeItem("1", "AGUA", "01", 1, 1000000, 0, "", "%", "D", -1); }),
              "Valor Unitário: 1.000.000,00 excede o limite da impressora (999.999,99)");
    // A quantity no field holds, and one that is no number, are refused as well, never cast.
    EXPECT_EQ(peer.RecusaSemEnvio([&] { d.VendeItem("1", "AGUA", "01", -9.2e18, 1, 0, "", "%", "D", -1); }),
              "Quantidade: -9,2E18 não pode ser negativo");
    EXPECT_EQ(peer.RecusaSemEnvio(
                  [&] { d.VendeItem("1", "AGUA", "01", std::numeric_limits<double>::quiet_NaN(), 1, 0, "", "%", "D", -1); }),
              "Quantidade: valor inválido (NAN)");
    d.VendeItem("1", "AGUA", "01", 1, 999999.99, 0, "", "%", "D", -1);
    EXPECT_EQ(peer.Executados("09"), 1);
}

// A printer that keeps answering (for 8 seconds here): it acknowledges every status request of
// the end of printing and never sends the status (a printer that prints for ever), or it keeps
// feeding a serial reading's end. Each wait ends a few of the command's time-outs after it began
// (10 seconds for both, on a clock ten times faster), the printer "não está respondendo".
TEST_F(BematechTermica, APrinterThatKeepsAnsweringIsLeftAfterAFewTimeOuts) {
    test::TempoECFAcelerado acelerado(10);
    peer.Start();
    ecf.Ativar();
    for (const bool imprimindo : {true, false}) {
        SCOPED_TRACE(imprimindo ? "printing" : "reading");
        const auto inicio = std::chrono::steady_clock::now();
        peer.Altera([&, imprimindo](ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
            if (std::chrono::steady_clock::now() > inicio + std::chrono::seconds(8) || envio != ECFPeer::Envio::Resposta)
                return bytes;
            // The reply's first byte is the acknowledgement.
            if (imprimindo && comando == "13") return bytes.substr(0, 1);  // the status withheld
            if (!imprimindo && comando == "E") {
                peer.Alimenta("X\x03", 50, 8000);
                return bytes.substr(0, 1);
            }
            return bytes;
        });
        std::vector<std::string> linhas;
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] {
                      if (imprimindo)
                          ecf.AbreCupom();
                      else
                          ecf.LeituraXSerial(linhas);
                  }),
                  "Impressora Bematech não está respondendo");
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
                  (TDAZaECFClass::kTemposResposta * 10 + 2 + 5) / 10.0 + 2);
        peer.Altera(nullptr);
    }
}

}  // namespace
}  // namespace vantre::test
