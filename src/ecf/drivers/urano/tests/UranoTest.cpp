// The Urano driver: its frames and the codec's, the golden sale against the simulated printer
// (ECFPeer with the Urano codec), the item, subtotal, consumer and report fields, and on a scripted
// line the status bytes, paper, raw replies and the serial fiscal-memory reading.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/urano/DAZaECFUrano.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/CaminhosTeste.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/CodecUrano.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/PausasInstantaneas.h"

namespace vantre {
namespace {

using test::CodecUrano;

// Compares the driver's framing with that of the simulator's codec, since both sides must agree
// before the other simulator tests mean anything.
TEST(UranoQuadro, FramesOnBothSides) {
    // Written byte by byte, so the expected frame does not depend on either implementation.
    const std::string numCupom("\x1B\x66\x32\x34\x31\x38\x58\x58\x58\x58\x58");
    EXPECT_EQ(TDAZaECFUrano::PreparaCmd("2418XXXXX"), numCupom);
    EXPECT_EQ(CodecUrano::Quadro("2418XXXXX"), numCupom);
    CodecUrano codec;
    // A cut frame must report 0, meaning more bytes are needed. With the first byte of another
    // frame behind it, the answer must still be the length of the first one alone.
    EXPECT_EQ(codec.FimDoQuadro(numCupom.substr(0, 8)), 0u);
    ASSERT_EQ(codec.FimDoQuadro(numCupom + "\x1B"), numCupom.size());
    test::ECFPeerPedido p;
    ASSERT_TRUE(codec.Decodifica(numCupom, p));
    EXPECT_EQ(p.Comando, "24");
    EXPECT_EQ(p.Campos, std::vector<std::string>{"18"});
    EXPECT_EQ(CodecUrano::Chave("271XXXXX"), "271");
    // Both texts begin with "160", because the serial reading's date starts with the day "01". The
    // codec has to tell them apart by what follows, or the serial reading would be answered as the
    // printed one.
    EXPECT_EQ(CodecUrano::Chave("16010124310124" "00000000" "XXXXX"), "16");
    EXPECT_EQ(CodecUrano::Chave("160010124310124        XXXXX"), "160");
    test::ECFPeer peer(std::make_unique<CodecUrano>());
    test::ECFPeerResultado ok, erro;
    ok.Dados = "v";
    erro.Ok = false;
    erro.Erro = "5";
    test::ECFPeerPedido status, abre;
    status.Comando = "23";
    abre.Comando = "00";
    // The status reply is just the state byte, an ordinary success gets "!" in front, and a
    // refusal is the error byte by itself.
    EXPECT_EQ(peer.Codec().Responde(status, ok, peer), "v");  // raw
    EXPECT_EQ(peer.Codec().Responde(abre, ok, peer), "!v");
    EXPECT_EQ(peer.Codec().Responde(abre, erro, peer), "5");
}

// Runs the real driver against a simulated printer that keeps its own sale in memory, so a test
// can check the bytes sent as well as their effect.
class UranoSimulador : public ::testing::Test {
protected:
    UranoSimulador() : peer(std::make_unique<CodecUrano>()) {}
    // The peer must be running before Ativar, which reads the version register and fails without
    // an answer. Retries are off so that one fault shows as one error and the transcript has no
    // repeated frames.
    void ConectaDriver() {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        driver = &dono.Cria<TDAZaECFUrano>();
        driver->SetIntervaloAposComando(0);
        driver->SetTimeOut(2);
        driver->SetRetentar(false);
        peer.Start();
        driver->Ativar();
    }
    // Returns the commands sent so far that begin with the given key, without the two leading
    // bytes ESC "f". Positions in the tests therefore count from the command's first digit.
    std::vector<std::string> Enviados(const std::string& chave) const {
        std::vector<std::string> r;
        for (const std::string& l : peer.Transcricao()) {
            if (l.rfind("H> ", 0) != 0) continue;
            std::string bytes;
            // Each byte is two hex digits and a separator, hence the step of 3; the first 3
            // characters are the "H> " mark.
            for (size_t i = 3; i + 1 < l.size(); i += 3) bytes += char(std::stoi(l.substr(i, 2), nullptr, 16));
            if (bytes.compare(2, chave.size(), chave) == 0) r.push_back(bytes.substr(2));
        }
        return r;
    }

    // Members are destroyed in reverse order, so dono, and the driver it holds, goes before the
    // peer it talks to, and pausas goes last.
    test::PausasInstantaneas pausas;
    test::LinhaModeloECF linha{ecfUrano, nullptr};
    test::ECFPeer peer;
    test::TDonoECFTeste dono;
    TDAZaECFUrano* driver = nullptr;
};

// Plays one complete sale and day close, then compares the whole conversation with a stored
// transcript. A change in any frame, or in the order or number of queries, makes it fail.
TEST_F(UranoSimulador, TheGoldenSaleTranscript) {
    ConectaDriver();
    driver->AbreCupom();
    driver->VendeItem("1", "CAFE", "16", 1, 2.5, 0, "UN", "%", "D", -1);
    driver->SubtotalizaCupom(0, "");
    driver->EfetuaPagamento("00", 2.5, "", false, 0);
    // Has to be read before FechaCupom, which sets the sum back to zero.
    EXPECT_DOUBLE_EQ(driver->TotalPago(), 2.5);
    driver->FechaCupom("", 0);
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 1);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
        // The item was sold with rate code "16", the one AchaICMSAliquota gives for F, so the
        // simulator must book its 2.50 under this total.
        EXPECT_DOUBLE_EQ(v.TotalSubstituicaoTributaria(), 2.5);
    });
    driver->LeituraX();
    driver->ReducaoZ(TDateTime());
    std::vector<std::string> esperado;
    std::ifstream f(test::NasFontes("src/ecf/drivers/urano/tests/golden/venda_urano.txt"));
    for (std::string l; std::getline(f, l);)
        if (!l.empty() && l[0] != '#') esperado.push_back(l);
    // Without this check a file that failed to open would show up only as a confusing difference
    // between transcripts.
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(peer.Transcricao(), esperado) << peer.TranscricaoTexto();
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(UranoSimulador, ItemSubtotalConsumerAndReportFields) {
    ConectaDriver();
    // The register's 21 bytes must come back trimmed to the six digits of the number.
    EXPECT_EQ(driver->NumCupom().size(), 6u);
    driver->AbreCupom();
    EXPECT_EQ(driver->Estado(), estVenda);
    struct Caso {
        double qtd, preco;
        std::string campos;
    };
    // One whole and one fractional quantity, to cover both number formats. 2 at 1.50 reads as
    // quantity 0000002, price 000000150, rate 16 and flag 0; 0.25 at 6 as 000,250, 000006000, 16
    // and flag 2.
    for (const Caso& c : {Caso{2, 1.5, "0000002000000150160"}, Caso{0.25, 6, "000,250000006000162"}}) {
        driver->VendeItem("1", "PAO", "16", c.qtd, c.preco, 0, "", "%", "D", -1);
        const std::string item = Enviados("01").back();
        // Command, code and description take 2 + 13 + 66 = 81 bytes. The next 18 hold quantity,
        // price and rate, and the unit's two bytes are skipped to reach the flag at 101.
        EXPECT_EQ(item.substr(81, 18) + item.substr(101, 1), c.campos) << c.qtd;
    }
    // 1234.5 is below the general limit of 9999 but does not fit the three whole places of the
    // fractional form, so the field itself refuses it.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver->VendeItem("1", "X", "16", 1234.5, 1, 0, "", "%", "D", -1); }),
              "Quantidade: 1.234,500 excede o limite da impressora (999,999)");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver->VendeItem("1", "X", "16", 10000, 1, 0, "", "%", "D", -1); }),
              "Quantidade deve ser inferior a 9999.");
    // Still the two good sales: neither refused item reached the printer.
    EXPECT_EQ(peer.Itens(), 2);
    driver->SubtotalizaCupom(-1.5, "");
    EXPECT_EQ(Enviados("100").back(), "100" + std::string(10, ' ') + "0000000150XXXXX");
    driver->EfetuaPagamento("00", 10, "", false, 0);
    EXPECT_EQ(driver->Estado(), estPagamento);
    driver->Consumidor().AtribuiConsumidor("12345678909", "", "");
    driver->FechaCupom("Volte sempre", 0);
    const std::string consumidor = Enviados("34").back();
    // The flag stands after the command's 2 bytes and the 42 of the title; the document follows,
    // padded to 18.
    EXPECT_EQ(consumidor.substr(44, 1), "0");  // CPF
    EXPECT_EQ(consumidor.substr(45, 18), "12345678909       ");
    EXPECT_EQ(peer.Estado(), estLivre);
    // A report of 25 lines goes in three blocks of 480 bytes: 10, 10 and 5 lines.
    std::string texto;
    for (int i = 0; i < 25; ++i) texto += "LINHA " + std::to_string(i) + "\n";
    driver->AbreRelatorioGerencial(0);
    driver->LinhaRelatorioGerencial(texto, 0);
    const std::vector<std::string> blocos = Enviados("06");
    ASSERT_EQ(blocos.size(), 3u);
    for (const std::string& b : blocos) EXPECT_EQ(b.size(), 2u + 480u + 5u);
    // The last block has five lines of 48 columns, so the zero filling must start right after
    // them.
    EXPECT_EQ(blocos[2].find('\0'), 2u + 5 * 48);
    // AbreRelatorioGerencial sends nothing; it is the first block that puts the printer in the
    // report state.
    EXPECT_EQ(driver->Estado(), estRelatorio);
    driver->FechaRelatorio();
    EXPECT_EQ(peer.Estado(), estLivre);
    EXPECT_EQ(peer.Falha(), "");
}

// The counterpart of the 11-digit case above: 14 digits must turn the flag to "1".
TEST_F(UranoSimulador, ACNPJGoesWithTheFlagOne) {
    ConectaDriver();
    driver->AbreCupom();
    driver->VendeItem("1", "PAO", "16", 1, 1, 0, "", "%", "D", -1);
    driver->EfetuaPagamento("00", 1, "", false, 0);
    driver->Consumidor().AtribuiConsumidor("11222333000181", "", "");
    driver->FechaCupom("", 0);
    EXPECT_EQ(Enviados("34").back().substr(44, 1), "1");
    EXPECT_EQ(peer.Falha(), "");
}

// Goes through the public component instead of creating the driver directly, so it also covers the
// registration of the driver and its lookup by model.
TEST_F(UranoSimulador, TheComponentSellsThroughTheModelRow) {
    RegistraDriversECF();
    ASSERT_NE(ConstrutorECF(ecfUrano), nullptr);
    TDAZaECF ecf;
    ecf.SetModelo(ecfUrano);
    ecf.SetPorta(peer.Path());
    ecf.Device()->Serial().SetLines(peer.Linhas());
    ecf.SetIntervaloAposComando(0);
    ecf.SetTimeOut(2);
    ecf.SetReTentar(false);
    ecf.SetExibeMensagem(false);
    peer.Start();
    ecf.Ativar();
    ecf.AbreCupom();
    // "FF" is the caller's form of the rate; the driver has to translate it before the item is
    // sent.
    ecf.VendeItem("7891", "PAO", "FF", 2, 1.25);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 2.5);
    ecf.EfetuaPagamento("00", 10);
    ecf.FechaCupom("");
    EXPECT_EQ(peer.Estado(), estLivre);
    // The grand total follows the sale of 2 at 1.25, not the 10 handed over in payment.
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 2.5);
    EXPECT_EQ(peer.Falha(), "");
}

// ---- a scripted line ----

class UranoPty : public ::testing::Test {
protected:
    // Prepares a line whose replies are written out by hand, for cases where the exact bytes or
    // their timing matter.
    UranoPty() : driver(dono.Cria<TDAZaECFUrano>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(1);
        driver.SetRetentar(false);
        // Answers the version query that Ativar makes: the status byte and 21 data bytes, 4 of
        // text and 17 spaces.
        peer.Respond(CodecUrano::Quadro("2497XXXXX"), "!" + std::string("1.00") + std::string(17, ' '));
    }
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
    test::PausasInstantaneas pausas;
    test::PtyPeer peer;
    std::shared_ptr<test::SerialLinesStandIn> linhas = std::make_shared<test::SerialLinesStandIn>();
    test::TDonoECFTeste dono;
    TDAZaECFUrano& driver;
};

TEST_F(UranoPty, StatusBytesPaperAndRawReplies) {
    // Covers a listed text, a zero byte, and unlisted bytes of both widths: 7Ah prints as 122,
    // while 01h is padded to "01".
    const std::pair<char, std::string> casos[] = {
        {'\0', "Nenhuma resposta do ECF"},
        {'"', "Cancelamento inválido"},
        {'5', "Venda não iniciada (Abra o Cupom)"},
        {'`', "Limite de autenticação alcançado"},
        {'o', "Acrescimo financeiro não habilitado"},
        {'\x7A', "Erro retornado pelo ECF: 122"},
        {'\x01', "Erro retornado pelo ECF: 01"},
    };
    // The same command is queued once per case, and the replies are used in the order given here.
    // The calls further down must keep that order.
    for (const auto& c : casos) peer.Respond(CodecUrano::Quadro("110XXXXX"), std::string(1, c.first));
    int semPapel = 0;
    driver.OnErrorSemPapel = [&](TDAZaECFClass&) { ++semPapel; };
    peer.Respond(CodecUrano::Quadro("110XXXXX"), "W");
    // An error byte in place of a register's 21 bytes ends the reply at once.
    peer.Respond(CodecUrano::Quadro("2418XXXXX"), "4");
    // The status query is raw even when its byte is an error byte; the paper query too.
    peer.Respond(CodecUrano::Quadro("23XXXXX"), "5");
    // '2' is an error code after other commands, but in reply to the status query it is the state
    // that asks for the Z reduction.
    peer.Respond(CodecUrano::Quadro("23XXXXX"), "2");
    peer.Respond(CodecUrano::Quadro("271XXXXX"), "1");
    // A register in bursts.
    peer.Respond(CodecUrano::Quadro("2418XXXXX"), "");
    // The three pieces add up to 22 bytes, the status and 21 of data, so the register is complete
    // only with the last one.
    peer.SendSplit({"!0000", "12", "               "}, 150);
    // Silence.
    peer.Expect(CodecUrano::Quadro("2418XXXXX"));
    Inicia();
    for (const auto& c : casos)
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.LeituraX(); }),
                  "Erro retornado pela Impressora: Urano\n\n" + c.second)
            << int(c.first);
    // With OnErrorSemPapel set, running out of paper calls the handler once and throws nothing.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.LeituraX(); }), "sem erro");
    EXPECT_EQ(semPapel, 1);
    // A status text, and not a timeout, proves that the driver did not go on waiting for the 21
    // bytes.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.NumCupom(); }),
              "Erro retornado pela Impressora: Urano\n\nComando fora da sequência");
    EXPECT_EQ(driver.Estado(), estDesconhecido);
    EXPECT_EQ(driver.Estado(), estRequerZ);
    EXPECT_TRUE(driver.PoucoPapel());
    EXPECT_EQ(driver.NumCupom(), "000012");
    EXPECT_NE(test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver.NumCupom(); }), "sem erro");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(UranoPty, TheSerialFiscalMemoryReadingEndsAfterASecondOfSilence) {
    const std::string cmd = "16" "010124" "310124" "00000000" "XXXXX";
    peer.Respond(CodecUrano::Quadro(cmd), "");
    // The pauses of 400 ms stay under the one-second limit, so the reading has to survive them and
    // end only after the third piece.
    peer.SendSplit({"!LINHA 1\r\n", "LINHA 2\r\n", "LINHA 3\r\n"}, 400);
    Inicia();
    std::vector<std::string> linhas;
    driver.LeituraMemoriaFiscalSerial(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31), linhas, false);
    EXPECT_EQ(linhas, (std::vector<std::string>{"LINHA 1", "LINHA 2", "LINHA 3"}));
    // The long-reading mode must not leak into the next command.
    EXPECT_EQ(driver.BytesResp(), 0);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(UranoSimulador, APriceWiderThanItsFieldIsRefusedBeforeAnythingIsSent) {
    ConectaDriver();
    driver->AbreCupom();
    // A whole quantity puts the price in nine digits with two decimals, so 9.999.999,99 is the
    // largest value and ten million is one digit too wide.
    EXPECT_EQ(peer.RecusaSemEnvio([&] { driver->VendeItem("1", "PAO", "16", 1, 10000000, 0, "", "%", "D", -1); }),
              "Valor Unitário: 10.000.000,00 excede o limite da impressora (9.999.999,99)");
    EXPECT_EQ(peer.Itens(), 0);
}

}  // namespace
}  // namespace vantre
