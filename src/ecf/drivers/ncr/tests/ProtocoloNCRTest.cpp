// The NCR frames, replies and reply codes on their own, and one exchange over the pseudo-terminal
// in each state the printer can be in.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "NCRTeste.h"
#include "ecf/DAZaECFErros.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre {
namespace {

using test::CodecNCR;
using test::kACKNCR;
using test::kDC1NCR;
using test::kENQNCR;
using test::QuadroNCR;

// ---- frames ----

TEST(NCRQuadros, TheProtocolsFramesForTheDriverAndForThePeer) {
    // The same expected bytes are checked against the driver's encoder, the test's own QuadroNCR
    // and the peer's decoder, so an error shared by two of them still shows against the literal.
    struct Caso {
        int seq, cmd;
        std::vector<std::string> params;
        std::string hexa;
    };
    // The last byte is the sum of what follows SOH, kept to eight bits. For the first frame 05 +
    // 3F + 00 = 44. For the second 07 + DC + 03 + 30 + 32 + 5C = 1A4, of which A4 remains; 5C is
    // the "\" that closes the parameter.
    const Caso casos[] = {
        {5, 63, {}, "01 05 3F 00 44"},
        {7, 220, {"02"}, "01 07 DC 03 30 32 5C A4"},
    };
    for (const Caso& c : casos) {
        TDAZaECFNCRComando cmd;
        // SetComando advances the sequence, so the number before the wanted one is set first.
        cmd.SetSeq(uint8_t(c.seq - 1));
        cmd.SetComando(std::to_string(c.cmd));
        for (const std::string& p : c.params) cmd.AddParam(p);
        EXPECT_EQ(test::HexDosBytes(cmd.PacoteEnvio()), c.hexa);
        EXPECT_EQ(test::HexDosBytes(QuadroNCR(c.seq, c.cmd, c.params)), c.hexa);
        // The peer's codec decodes the same bytes on its own.
        CodecNCR codec;
        const std::string quadro = test::BytesDoHex(c.hexa);
        // The ENQ added after the frame shows that its end is found from LEN and not from the end
        // of the data.
        ASSERT_EQ(codec.FimDoQuadro(quadro + "\x05"), quadro.size());
        test::ECFPeerPedido p;
        ASSERT_TRUE(codec.Decodifica(quadro, p));
        EXPECT_EQ(p.Sequencia, c.seq);
        EXPECT_EQ(p.Comando, std::to_string(c.cmd));
        EXPECT_EQ(p.Campos, c.params);
        std::string corrompido = quadro;
        corrompido.back() = char(corrompido.back() + 1);
        EXPECT_FALSE(codec.Decodifica(corrompido, p));
    }
    // The peer's reply of the protocol's example.
    EXPECT_EQ(test::HexDosBytes(CodecNCR::Resposta(5, 63, "0")), "01 05 3F 01 00 30 75");
}

TEST(NCRQuadros, TheSequenceRunsFrom1To255AndWritingACommandClearsIt) {
    TDAZaECFNCRComando cmd;
    EXPECT_EQ(cmd.Seq(), 1);
    cmd.SetSeq(254);
    cmd.SetComando("30");
    EXPECT_EQ(cmd.Seq(), 255);
    cmd.AddParam("x");
    cmd.SetTimeOut(9);
    // After 255 the sequence returns to 1, skipping 0. The parameter and the time-out set for
    // command 30 must not leak into 36, since the object is reused from one command to the next.
    cmd.SetComando("36");
    EXPECT_EQ(cmd.Seq(), 1);
    EXPECT_TRUE(cmd.Params().empty());
    EXPECT_EQ(cmd.TimeOut(), 0);
}

TEST(NCRQuadros, RepliesAreCutByTheWidthsOfTheirCommand) {
    TDAZaECFNCRResposta r;
    // Unlike a command, a reply has a LEN of two bytes, low byte first: 01 00 announces one byte,
    // the "0" (30). The sum is 05 + 3F + 01 + 00 + 30 = 75.
    r.SetResposta(test::BytesDoHex("01 05 3F 01 00 30 75"));
    EXPECT_EQ(r.Seq(), 5);
    EXPECT_EQ(r.Params(), std::vector<std::string>{"0"});
    EXPECT_EQ(r.ChkSum(), 0x75);
    const std::string erro =
        test::MensagemDoErro<EDAZaECFErro>([&] { r.SetResposta(test::BytesDoHex("01 05 3F 01 00 30 76")); });
    EXPECT_NE(erro.find("Resposta inválida. CheckSum da Resposta não está correto."), std::string::npos) << erro;
    // 64: 2, 2, 4, 1, 1; a short block gives short and empty last fields, never a read past the end.
    r.SetResposta(CodecNCR::Resposta(9, 64, "150400"));
    // "150400" fills the first two fields and leaves "00" for the one that is four wide.
    EXPECT_EQ(r.Params(), (std::vector<std::string>{"15", "04", "00", "", ""}));
    // A LEN larger than the data: the data stops at the check byte.
    std::string longo = std::string("\x01\x09\x40\x30\x00", 5) + "1504";
    // The sum is made by hand, SOH left out, because the codec would write a true LEN. Here LEN
    // says 30 hex, 48 bytes, while four follow. The check byte has to be right, or the reply would
    // be refused before it is cut.
    unsigned soma = 0;
    for (size_t i = 1; i < longo.size(); ++i) soma += uint8_t(longo[i]);
    r.SetResposta(longo + char(soma & 0xFF));
    EXPECT_EQ(r.Params(), (std::vector<std::string>{"15", "04", "", "", ""}));
    // A command outside the table gives no fields; 216 takes the whole line as field 1.
    r.SetResposta(CodecNCR::Resposta(9, 250, "abc"));
    EXPECT_TRUE(r.Params().empty());
    r.SetResposta(CodecNCR::Resposta(9, 216, "<00100010<0010001000>000000000000:"));
    EXPECT_EQ(r.Params(), std::vector<std::string>{"<00100010<0010001000>000000000000:"});
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { r.SetResposta("\x02xx"); }),
              "Resposta inválida. Não inicia com SOH (01) ou CAN (24) ");
    // A refusal starts with CAN and carries two raw bytes, the group and the case: 11 and 157 are
    // 0B and 9D. They land in Retorno and never in Params.
    r.SetResposta(CodecNCR::Recusa(11, 157));
    EXPECT_EQ(r.Retorno(), "\x0B\x9D");
    EXPECT_TRUE(r.Params().empty());
}

TEST(NCRQuadros, ReplyCodesAndTheirTexts) {
    struct Caso {
        int grupo, caso;
        std::string texto;
    };
    // A pair with no text gives an empty string and not an error, as 10/2 and 30/1 show. The codes
    // go through uint8_t, so 255 is the highest that can be looked up.
    const Caso casos[] = {
        {11, 157, "O ECF detectou uma Memória de Fita Detalhe gravada por outro ECF. Apenas os comandos de leitura "
                  "estão habilitados."},
        {3, 200, "Conteúdo do parâmetro inválido."},
        {1, 0, "Tamanho do parâmetro menor que o mínimo permitido."},
        {6, 255, "Caractere inválido no parâmetro."},
        {10, 2, ""},
        {30, 1, ""},
        {21, 64, "Fim de bobina."},
        {12, 15, "O comando enviado não pode ser executado pois o ECF está em repouso."},
    };
    for (const Caso& c : casos) EXPECT_EQ(TextoRetornoNCR(uint8_t(c.grupo), uint8_t(c.caso)), c.texto);
    EXPECT_NE(TextoRetornoNCR(9, 253).find("Já passam de 2:00 hs da manhã"), std::string::npos);
}

// ---- one exchange in each state ----

using NCRTroca = test::NCRPty;

TEST_F(NCRTroca, ActivationSynchronisesAndReadsColumnsChequeAndCMC7) {
    Ativacao("000" "01001000" "000" "0" "40" "0000");
    // The empty second parameter still costs its terminator: the block is "0" and two "\", so LEN
    // is 3.
    Ok(216, {"0", ""}, "<00100010<0010001000>000000000000:");
    Inicia();
    EXPECT_TRUE(driver.Ativo());
    EXPECT_EQ(driver.Colunas(), 40);
    EXPECT_EQ(driver.LeituraCMC7(), "<00100010<0010001000>000000000000:");
    Conclui();
}

TEST_F(NCRTroca, ATechnicalInterventionFailsTheActivationAndClosesThePort) {
    peer.Respond("\x16", std::string("\x16\x04", 2));
    seq_ = 4;
    // Ativacao cannot be used here, since it queues a good 63 and then 187. The "1" must stop the
    // activation before 187 is sent, and the port must not stay open.
    Ok(63, {}, "1");
    peer.Start();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFNaoInicializado>([&] { driver.Ativar(); }),
              "Erro inicializando a impressora NCR 7167/7197");
    EXPECT_FALSE(driver.Ativo());
    Conclui();
}

TEST_F(NCRTroca, ARefusalCarriesTheGroupTheCaseAndTheirText) {
    Ativacao();
    const int s = Proximo();
    peer.Respond(QuadroNCR(s, 21, {"4"}), kACKNCR);
    // The two bytes 0B and 9D are shown in decimal with three digits each, 011/157, followed by
    // the text TextoRetornoNCR has for them.
    peer.Respond(kENQNCR, CodecNCR::Recusa(0x0B, 0x9D));
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreCupom(); }),
              "Erro retornado pela Impressora: NCR 7167/7197\n\nErro: 011/157 - O ECF detectou uma Memória de Fita "
              "Detalhe gravada por outro ECF. Apenas os comandos de leitura estão habilitados.");
    Conclui();
}

// The message of a failed exchange, the driver sending 206 after its activation.
struct CasoFalha {
    // Used only in the failure output. Google Test takes only letters, digits and underscores in a
    // parameter name, so names with spaces or accents cannot be test names and the index stands in
    // for them.
    const char* nome;
    // What the printer answers, in order: to the frame ("Q") or to the ENQ ("E"); an empty answer
    // is silence.
    std::vector<std::pair<char, std::string>> trocas;
    std::string mensagem;
};

class NCRFalhas : public test::NCRPty, public ::testing::WithParamInterface<CasoFalha> {};

// Faults met before the ACK come without this prefix. Those found after the ENQ carry it, except
// for a reply too short to be judged, as in "nak sozinho".
const std::string kErroNCR = "Erro retornado pela Impressora: NCR 7167/7197\n\n";
// Built by count, because a literal of NULs would end at its first byte when turned into a string.
const std::string kZeros(5, '\0');

TEST_P(NCRFalhas, EachFaultGivesItsMessage) {
    const CasoFalha& c = GetParam();
    Ativacao();
    const int s = Proximo();
    // A 'Q' step always expects the same frame with the same sequence byte, so two of them in a
    // row describe a retransmission. "SOH-SEQ" is only a marker: the sequence is not known when
    // the table is built, so the reply with s + 1 is made here.
    for (const auto& [quando, resposta] : c.trocas) {
        const std::string pedido = quando == 'Q' ? QuadroNCR(s, 206) : kENQNCR;
        if (resposta.empty())
            peer.Expect(pedido);
        else if (resposta == "SOH-SEQ")
            peer.Respond(pedido, CodecNCR::Resposta(s + 1, 206, ""));
        else
            peer.Respond(pedido, resposta);
    }
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.AbreGaveta(); }), c.mensagem) << c.nome;
    Conclui();
}

// The first byte after the ENQ is judged only once five bytes are there: NAK and four NULs give
// the NAK message, while NAK alone counts as no answer.
INSTANTIATE_TEST_SUITE_P(
    Casos, NCRFalhas,
    ::testing::Values(
        CasoFalha{"nak", {{'Q', "\x15"}}, "Impressora NCR 7167/7197 não reconheceu o Comando\r\n (NAK)"},
        CasoFalha{"outro byte", {{'Q', "\x07"}}, "Erro. Resposta da Impressora NCR 7167/7197 inválida\r\n (ACK = 7)"},
        CasoFalha{"silêncio", {{'Q', ""}}, "Impressora NCR 7167/7197 não responde (ACK = 0)"},
        CasoFalha{"ocupada além do tempo", {{'Q', "\x11"}, {'Q', "\x11"}}, "Impressora NCR 7167/7197 ocupada (DC1)"},
        CasoFalha{"soh 0", {{'Q', "\x06"}, {'E', kZeros}}, kErroNCR + "Impressora NCR 7167/7197 não responde (SOH = 0)"},
        CasoFalha{"nak no enq", {{'Q', "\x06"}, {'E', std::string("\x15\0\0\0\0", 5)}},
                  kErroNCR + "Impressora NCR 7167/7197 não reconheceu o Comando\r\n (NAK)"},
        CasoFalha{"nak sozinho", {{'Q', "\x06"}, {'E', "\x15"}}, "Impressora NCR 7167/7197 não está respondendo"},
        CasoFalha{"início errado", {{'Q', "\x06"}, {'E', "\x02xxxx"}},
                  kErroNCR + "Erro. Resposta da Impressora NCR 7167/7197 inválida\r\n (SOH = 2)"},
        CasoFalha{"sequência", {{'Q', "\x06"}, {'E', "SOH-SEQ"}}, kErroNCR + "Sequencia de Resposta diferente da enviada"},
        CasoFalha{"ocupada no enq além do tempo", {{'Q', "\x06"}, {'E', "\x11"}, {'E', "\x11"}},
                  kErroNCR + "Impressora NCR 7167/7197 ocupada (DC1)"}),
    [](const ::testing::TestParamInfo<CasoFalha>& i) { return "caso" + std::to_string(i.index); });

TEST_F(NCRTroca, BusyBeforeTheAcknowledgementAndOnTheEnquiryIsWaitedFor) {
    // With the fixture's time-out of 1, two DC1 in a row end the exchange, as the cases above
    // show. The three busy answers here need more room.
    driver.SetTimeOut(3);
    Ativacao();
    const int s = Proximo();
    const std::string quadro = QuadroNCR(s, 206);
    peer.Respond(quadro, kDC1NCR);
    peer.Respond(quadro, kACKNCR);  // the same frame, the same sequence byte
    peer.Respond(kENQNCR, kDC1NCR);
    peer.Respond(kENQNCR, kDC1NCR);
    peer.Respond(kENQNCR, CodecNCR::Resposta(s, 206, ""));
    Inicia();
    // Read after Inicia, so the pauses of the activation are left out. The three DC1 cost 1000 ms
    // each, and the exchange adds another 100.
    const long long antes = pausas.Dormido();
    driver.AbreGaveta();
    EXPECT_EQ(pausas.Dormido() - antes, 3 * 1000 + 100);
    Conclui();
}

TEST_F(NCRTroca, ABadCheckByteAndALateReplyInBursts) {
    Ativacao();
    int s = Proximo();
    peer.Respond(QuadroNCR(s, 206), kACKNCR);
    std::string ruim = CodecNCR::Resposta(s, 206, "");
    // Only the lowest bit of the check byte changes. Sequence and LEN stay right, so the sum is
    // the only thing that can be refused.
    ruim.back() = char(ruim.back() ^ 1);
    peer.Respond(kENQNCR, ruim);
    // The failed command has used up its number, and nothing of its bad reply may be left to spoil
    // the next one.
    s = Proximo();
    peer.Respond(QuadroNCR(s, 220, {"02"}), kACKNCR);
    const std::string resposta = CodecNCR::Resposta(s, 220, "000123");
    peer.Expect(kENQNCR);
    peer.Pause(150);
    // The 12 bytes come as 3, 4 and 5. The first burst stops before LEN and the second ends two
    // digits into the data, so the driver must keep on reading with a partial header and a partial
    // block.
    peer.SendSplit({resposta.substr(0, 3), resposta.substr(3, 4), resposta.substr(7)}, 120);
    Inicia();
    const std::string erro = test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); });
    EXPECT_EQ(erro.rfind(kErroNCR, 0), 0u) << erro;
    EXPECT_NE(erro.find("CheckSum da Resposta não está correto."), std::string::npos) << erro;
    EXPECT_EQ(driver.NumCupom(), "000123");
    Conclui();
}

TEST_F(NCRTroca, AComponentTimeOutIsRaisedForTheCommandAndPutBack) {
    driver.SetTimeOut(1);
    Ativacao();
    const int s = Proximo();
    peer.Respond(QuadroNCR(s, 17, {"0", "0"}), kACKNCR);
    peer.Expect(kENQNCR);
    // 1.6 seconds is more than the component's 1 and less than the 2 that ReducaoZ allows itself,
    // so the reply arrives only if the time-out was really raised.
    peer.Pause(1600);
    peer.Send(CodecNCR::Resposta(s, 17, ""));
    Inicia();
    driver.SetTempoInicioMsg(0);  // the Z's own time-out: TempoInicioMsg + 2 seconds
    driver.ReducaoZ(TDateTime());
    EXPECT_EQ(driver.TimeOut(), 1);
    Conclui();
}

}  // namespace
}  // namespace vantre
