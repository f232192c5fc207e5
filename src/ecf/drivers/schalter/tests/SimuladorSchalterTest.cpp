// The Schalter driver against the simulated printer (ECFPeer with the Schalter codec): the codec on
// its own against the protocol's literal frames, the golden sale transcript, the fields of the
// item and payment frames, and the component selling through its model row.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/schalter/DAZaECFSchalter.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/CaminhosTeste.h"
#include "support/ecf/CodecSchalter.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/PausasInstantaneas.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre {
namespace {

using test::CodecSchalter;
using test::HexDosBytes;

// The list is of int because values above 7Fh would be a narrowing error in a braced list of
// signed char. Appending one at a time also keeps zero bytes, at which a C string would end.
std::string Bytes(std::initializer_list<int> b) {
    std::string r;
    for (int c : b) r += char(c);
    return r;
}

// ---- the frames, on both sides ----

TEST(SchalterQuadro, TheDriverAndTheCodecFrameAsTheProtocolSays) {
    // The status command: the five bytes sum to 416, 160 modulo 256, so the check byte is 60h.
    const std::string status = Bytes({0x1B, 0x66, 0xDF, 0x20, 0x20, 0x60});
    // Driver and codec are each held to the same literal frame, not to one another, so a mistake
    // shared by both would still show.
    EXPECT_EQ(TDAZaECFSchalter::PreparaCmd("\xDF\x20\x20"), status);
    EXPECT_EQ(CodecSchalter::Quadro("\xDF\x20\x20"), status);
    // A line of text: ESC, "n", the text, CR; no check byte.
    EXPECT_EQ(HexDosBytes(TDAZaECFSchalter::PreparaCmd("nAB C")), "1B 6E 41 42 20 43 0D");

    // FimDoQuadro gives the length of the complete frame at the front of the buffer, 0 while bytes
    // are still lacking and Lixo for bytes that cannot begin a frame. The extra ESC below belongs
    // to the next frame and must not be counted. Decodifica then removes the framing, and returns
    // false on a wrong check byte.
    CodecSchalter codec;
    test::ECFPeerPedido p;
    ASSERT_EQ(codec.FimDoQuadro(status + "\x1B"), status.size());
    ASSERT_TRUE(codec.Decodifica(status, p));
    // A framed command is named by its byte in hexadecimal text, a text line by the plain letter
    // "n"; the lookups in the command table and the counts of Executados use these names.
    EXPECT_EQ(p.Comando, "DF");
    EXPECT_EQ(p.Campos, std::vector<std::string>{"\x20\x20"});
    const std::string linha = Bytes({0x1B, 0x6E, 0x41, 0x42, 0x0D});
    ASSERT_EQ(codec.FimDoQuadro(linha), linha.size());
    test::ECFPeerPedido l;
    ASSERT_TRUE(codec.Decodifica(linha, l));
    EXPECT_EQ(l.Comando, "n");
    EXPECT_EQ(l.Campos, std::vector<std::string>{"AB"});
    // Incomplete, wrong check, garbage.
    EXPECT_EQ(codec.FimDoQuadro(status.substr(0, 5)), 0u);
    test::ECFPeerPedido q;
    EXPECT_FALSE(codec.Decodifica(Bytes({0x1B, 0x66, 0xDF, 0x20, 0x20, 0x61}), q));
    // The driver has the text "Checksum errado. Comando inválido" for 4Fh.
    EXPECT_EQ(codec.Rejeita(""), "\x4F");
    EXPECT_EQ(codec.FimDoQuadro("x"), test::ECFPeerCodec::Lixo);
}

// The peer is not started: each request is decoded, run through the command table and answered by
// direct calls, so the lengths are checked without a port or a driver.
TEST(SchalterQuadro, TheCodecAnswersAStatusByteOrADataReplyOfTheTablesLength) {
    test::ECFPeer peer(std::make_unique<CodecSchalter>());
    struct Caso {
        std::string comando;
        size_t tamanho;
    };
    // The sizes count the whole reply, with ESC, "f", the command and the check byte. Literals
    // such as "\xE1" "00" are split so that the zeros are not read as part of the hex escape.
    const Caso casos[] = {{"\xDF\x20\x20", 8},  {"\xE0\x20\x20", 73}, {"\xE4\x20\x20", 53}, {"\xE1" "00", 42},
                          {"\xE2" "00", 48},    {"\xE3" "00", 124},   {"\xE5" "01", 268},   {"\xE7" "00", 67},
                          {"\x12\x20", 748},    {"\xE8\x20\x20", 12}};
    for (const Caso& c : casos) {
        test::ECFPeerPedido p;
        const std::string quadro = CodecSchalter::Quadro(c.comando);
        ASSERT_EQ(peer.Codec().FimDoQuadro(quadro), quadro.size()) << HexDosBytes(quadro);
        ASSERT_TRUE(peer.Codec().Decodifica(quadro, p));
        p.Quadro = quadro;
        test::ECFPeerResultado r;
        // The handler runs on the simulated printer's memory. A command absent from the table
        // would leave r.Dados empty.
        peer.Memoria([&](TDAZaECF&, TDAZaECFVirtualClass&) {
            const auto& linhas = peer.Codec().Tabela().Comandos;
            for (const auto& l : linhas)
                if (l.Codigo == p.Comando) r.Dados = l.Executa(peer, p);
        });
        const std::string resposta = peer.Codec().Responde(p, r, peer);
        // ASSERT stops the test on a wrong length, because the substr below needs at least the
        // framing bytes and throws on a one-byte reply. For 8 bytes it keeps 5, the command and
        // four data bytes, which Quadro must frame back into the same reply.
        ASSERT_EQ(resposta.size(), c.tamanho) << HexDosBytes(quadro);
        // A data reply is framed as a command: its bytes sum to zero and it echoes the command.
        EXPECT_EQ(CodecSchalter::Quadro(resposta.substr(2, resposta.size() - 3)), resposta);
        EXPECT_EQ(resposta[2], c.comando[0]);
    }
    // A request that is not for data gets one byte: zero on success, otherwise the error, whose
    // hexadecimal text "45" becomes the byte 45h.
    test::ECFPeerPedido p;
    test::ECFPeerResultado ok, recusa;
    recusa.Ok = false;
    recusa.Erro = "45";
    EXPECT_EQ(peer.Codec().Responde(p, ok, peer), std::string(1, '\0'));
    EXPECT_EQ(peer.Codec().Responde(p, recusa, peer), "\x45");
}

// ---- against the simulated printer ----

class SchalterSimulador : public ::testing::Test {
protected:
    // The serial number is put into the printer's memory before any connection, so that whatever
    // reads it later finds this value.
    SchalterSimulador() : peer(std::make_unique<CodecSchalter>()) {
        peer.Memoria([](TDAZaECF&, TDAZaECFVirtualClass& v) { v.SetNumSerie("SC00000001"); });
    }
    // Port, lines and timing are set before Ativar, which needs the peer already running. The
    // driver belongs to dono and the pointer stays null until this call; the component test does
    // without it and brings its own driver.
    void ConectaDriver() {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        driver = &dono.Cria<TDAZaECFSchalter>();
        driver->SetIntervaloAposComando(0);
        driver->SetTimeOut(2);
        driver->SetRetentar(false);
        peer.Start();
        driver->Ativar();
    }
    // The cast holds because the constructor gives the peer a CodecSchalter.
    CodecSchalter& Codec() { return static_cast<CodecSchalter&>(peer.Codec()); }
    // The host frames of the transcript.
    std::vector<std::string> Enviados() const {
        std::vector<std::string> r;
        // Host lines start with "H> "; the three characters are cut off, which leaves the frame's
        // bytes in hexadecimal for comparison with HexDosBytes.
        for (const std::string& l : peer.Transcricao())
            if (l.rfind("H> ", 0) == 0) r.push_back(l.substr(3));
        return r;
    }
    // Looks for the whole frame anywhere in the transcript, so it proves neither order nor number.
    // Cases checked with it in a loop need frames that differ from each other.
    bool Enviou(const std::string& comando) const {
        const std::string h = HexDosBytes(CodecSchalter::Quadro(comando));
        for (const std::string& l : Enviados())
            if (l == h) return true;
        return false;
    }

    test::PausasInstantaneas pausas;
    test::LinhaModeloECF linha{ecfSchalter, nullptr};
    test::ECFPeer peer;
    test::TDonoECFTeste dono;
    TDAZaECFSchalter* driver = nullptr;
};

// The calls and their arguments are tied to the golden file line by line: changing, adding or
// reordering one changes the transcript.
TEST_F(SchalterSimulador, TheGoldenSaleTranscript) {
    ConectaDriver();
    driver->AbreCupom();
    driver->VendeItem("1", "CAFE", "16", 1, 2.5, 0, "UN", "%", "D", -1);
    driver->SubtotalizaCupom(0, "");
    driver->EfetuaPagamento("00", 2.5, "", false, 0);
    driver->FechaCupom("", 0);
    // These figures come from the printer's memory, not from what the driver believes: one item of
    // 2.50, paid exactly, stands in all three totals.
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 1);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
        EXPECT_DOUBLE_EQ(v.TotalPago(), 2.5);
        EXPECT_DOUBLE_EQ(v.TotalSubstituicaoTributaria(), 2.5);
    });
    // Taken after the sale and before the reports, so the later comparison shows that the reports
    // themselves advanced the counter.
    const int coo = peer.COO();
    driver->LeituraX();
    driver->ReducaoZ(TDateTime());
    EXPECT_GT(peer.COO(), coo);

    std::vector<std::string> esperado;
    // Blank lines and lines starting with # are left out of the comparison. A file that cannot be
    // opened yields no lines, and the ASSERT below then stops the test before an unhelpful
    // mismatch.
    std::ifstream f(test::NasFontes("src/ecf/drivers/schalter/tests/golden/venda_schalter.txt"));
    for (std::string l; std::getline(f, l);)
        if (!l.empty() && l[0] != '#') esperado.push_back(l);
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(peer.Transcricao(), esperado) << peer.TranscricaoTexto();
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(SchalterSimulador, ItemQuantityAndPriceFieldsOfTheNewestFirmware) {
    ConectaDriver();
    driver->AbreCupom();
    struct Caso {
        double qtd, preco;
        std::string campoQtd, campoPreco;
    };
    // The quantity takes seven characters, with a comma only when it has a fraction: 1.5 gives
    // 00001,5. The price is one digit for the number of decimals and nine digits for the value:
    // 1.5 is 2 and 000000150, while 2.468 needs three decimals and is 3 and 000002468.
    const Caso casos[] = {{1, 1.5, "0000001", "2000000150"},
                          {1, 2.468, "0000001", "3000002468"},
                          {2, 1, "0000002", "2000000100"},
                          {1.5, 1, "00001,5", "2000000100"}};
    for (const Caso& c : casos) {
        driver->VendeItem("7", "PAO", "16", c.qtd, c.preco, 0, "KG", "%", "D", -1);
        // The fields have fixed widths, so the blanks count: the code "7" and its twelve blanks
        // fill 13 characters, the description and its 59 blanks fill 62.
        const std::string d0 = "\xD0" + std::string(4, ' ') + "7" + std::string(12, ' ') + " " + "PAO" +
                               std::string(59, ' ') + c.campoQtd + "x" + "KG" + std::string(9, ' ') + c.campoPreco +
                               "16";
        EXPECT_TRUE(Enviou(d0)) << c.qtd << " x " << c.preco;
    }
    EXPECT_EQ(peer.Itens(), 4);
    // The item of 2.468 counts as 2.47, which makes 7.47 in all; the tolerance allows for one cent
    // either way.
    EXPECT_NEAR(peer.Subtotal(), 1.5 + 2.47 + 2 + 1.5, 0.011);
    // A payment without observation: D5h 00h 00h 00h, ten blanks, the form, the amount; no line.
    driver->EfetuaPagamento("00", 10, "", false, 0);
    // The explicit length keeps the zero bytes, at which the literal would otherwise end. The
    // amount is in cents over ten digits, so 10.00 is 0000001000.
    EXPECT_TRUE(Enviou(std::string("\xD5\x00\x00\x00", 4) + std::string(10, ' ') + "00" + "0000001000"));
    EXPECT_EQ(peer.Executados("n"), 0);
    // Although 10.00 covers the 7.47 due, the coupon stays in payment until FechaCupom closes it.
    EXPECT_EQ(driver->Estado(), estPagamento);
    driver->FechaCupom("", 0);
    EXPECT_EQ(peer.Estado(), estLivre);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(SchalterSimulador, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    ConectaDriver();
    driver->NumVersao();  // read once: it chooses the item's fields
    // Counted after the version has been read, so that reading does not pass for a frame sent by
    // one of the refused sales.
    const size_t antes = Enviados().size();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver->VendeItem("1", "X", "16", 100000, 1, 0, "UN", "%", "D", -1); }),
              "Quantidade deve ser inferior a 99999.");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver->VendeItem("1", "X", "16", 1, 1, 0.5, "UN", "$", "A", -1); }),
              "ECF Schalter não permite Acréscimo por Item");
    // With two decimals, nine digits hold at most 9.999.999,99, so 10,000,000 is the first whole
    // value that no longer fits the price field.
    EXPECT_EQ(peer.RecusaSemEnvio([&] { driver->VendeItem("1", "X", "16", 1, 10000000, 0, "UN", "%", "D", -1); }),
              "Valor Unitário: 10.000.000,00 excede o limite da impressora (9.999.999,99)");
    EXPECT_EQ(Enviados().size(), antes);
}

TEST_F(SchalterSimulador, AVoucherKindWithoutTypeIsDACWithNoPaymentForm) {
    ConectaDriver();
    std::string descricao = "RECEBIMENTO";
    driver->ProgramaComprovanteNaoFiscal(descricao, "", "");
    // SANGRIA and SUPRIMENTO take 00 and 01: the first free index is 02.
    EXPECT_TRUE(Enviou("\x23" "02" "RECEBIMENTO         " + std::string(20, ' ') + "SSSNN" + "-1"));
    EXPECT_EQ(peer.Executados("23"), 1);
    // ASSERT, because the next line dereferences the pointer. The driver must already know the new
    // kind under the index it has just programmed.
    ASSERT_NE(driver->AchaCNFIndice("02"), nullptr);
    EXPECT_FALSE(driver->AchaCNFIndice("02")->PermiteVinculado);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(SchalterSimulador, TheLastItemIsReadWholeEvenInBursts) {
    ConectaDriver();
    EXPECT_EQ(driver->NumUltItem(), 0);  // outside a sale, nothing is asked
    driver->AbreCupom();
    driver->VendeItem("1", "A", "16", 1, 1, 0, "UN", "%", "D", -1);
    driver->VendeItem("2", "B", "16", 1, 1, 0, "UN", "%", "D", -1);
    EXPECT_EQ(driver->NumUltItem(), 2);
    // The reply now arrives in pieces with pauses between them; the driver has to gather them all
    // before it reads the number.
    peer.Divide(3, 150);
    EXPECT_EQ(driver->NumUltItem(), 2);
    peer.Divide(1, 0);
    // Three readings but two commands: the one outside the sale sent nothing, and the reply in
    // pieces did not make the driver ask again.
    EXPECT_EQ(peer.Executados("E8"), 2);
}

TEST_F(SchalterSimulador, StatusAnsweredOnlyAfterPrintingEnds) {
    ConectaDriver();
    Codec().AtrasaImpressao(1);
    driver->LeituraX();
    // The report must have gone out once only: while the printer is busy it is the status that is
    // asked again, not the command, which would print twice.
    EXPECT_EQ(peer.Executados("14"), 1);
    EXPECT_EQ(peer.Executados("DF"), 2);  // the first status went unanswered while printing
    EXPECT_EQ(peer.Falha(), "");
}

// Each fault is set just before the call that is to meet it, and the same connection carries on
// afterwards, so the later cases also show that the driver recovers from the earlier ones.
TEST_F(SchalterSimulador, RepliesThatFailOrComeLate) {
    ConectaDriver();
    // A data reply with a wrong check byte.
    peer.VerificacaoErrada();
    const std::string erro = test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver->GrandeTotal(); });
    EXPECT_EQ(erro, "Erro retornado pela Impressora: Schalter\n\nCheckSum do Retorno não é válido.");
    // Silence.
    peer.Silencio();
    EXPECT_NE(test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver->GrandeTotal(); }), "sem erro");
    // The timeout, too, must leave the expected length at 1, not at that of the data reply that
    // never came.
    EXPECT_EQ(driver->BytesResp(), 1);
    // A late reply in bursts.
    peer.Atraso(300);
    peer.Divide(4, 120);
    // The delay stays within the timeout set by ConectaDriver, so a slow reply is still read
    // whole; nothing has been sold, hence the zero.
    EXPECT_DOUBLE_EQ(driver->GrandeTotal(), 0);
    EXPECT_EQ(driver->NumCupom().size(), 6u);
    // Normal delivery is restored, so that the last case depends on the refusal alone.
    peer.Atraso(0);
    peer.Divide(1, 0);
    // A one-byte refusal in place of a data reply: a sale outside a coupon.
    const std::string recusa = test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver->SubtotalizaCupom(0, ""); });
    // This is the driver's text for the code 7Eh.
    EXPECT_EQ(recusa, "Erro retornado pela Impressora: Schalter\n\nComando fora da sequencia");
}

TEST_F(SchalterSimulador, TheComponentSellsThroughTheModelRow) {
    // The component finds its driver through the model's constructor, so registration comes before
    // SetModelo, and the ASSERT stops the test if the row has none.
    RegistraDriversECF();
    ASSERT_NE(ConstrutorECF(ecfSchalter), nullptr);
    TDAZaECF ecf;
    ecf.SetModelo(ecfSchalter);
    ecf.SetPorta(peer.Path());
    // The component's own serial device has to use the peer's lines, and before Ativar, as
    // ConectaDriver does for a bare driver.
    ecf.Device()->Serial().SetLines(peer.Linhas());
    ecf.SetIntervaloAposComando(0);
    ecf.SetTimeOut(2);
    ecf.SetReTentar(false);
    ecf.SetExibeMensagem(false);
    peer.Start();
    ecf.Ativar();
    EXPECT_EQ(ecf.NumSerie(), "SC00000001");
    EXPECT_EQ(ecf.NumVersao(), "3,10");
    ecf.AbreCupom();
    // Two units at 1.25 make the 2.50 expected below. The rate "FF" takes the item to the tax
    // substitution total, as "16" does in the golden sale.
    ecf.VendeItem("7891", "PAO", "FF", 2, 1.25);
    EXPECT_EQ(ecf.Estado(), estVenda);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 2.5);
    ecf.EfetuaPagamento("00", 10);
    ecf.FechaCupom("Volte sempre");
    EXPECT_EQ(peer.Estado(), estLivre);
    // The total grows by the 2.50 sold, not by the 10.00 handed over.
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 2.5);
    EXPECT_DOUBLE_EQ(ecf.TotalSubstituicaoTributaria(), 2.5);
    // At least one payment form must exist before the first is indexed.
    ASSERT_GE(ecf.FormasPagamento().Count(), 1);
    EXPECT_EQ(ecf.FormasPagamento()[0].Descricao, "DINHEIRO");
    EXPECT_EQ(peer.Falha(), "");
}

}  // namespace
}  // namespace vantre
