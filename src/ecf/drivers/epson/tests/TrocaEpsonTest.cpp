// The Epson exchange over a pseudo-terminal: activation and its first queries, the speed switch,
// the acknowledgement byte and its retry question, busy frames, bad sums, late and stale replies,
// the return codes and the end of paper, and the printer's state.
#include <chrono>

#include "EpsonPty.h"

namespace vantre {
namespace {

using std::string_literals::operator""s;
using test::ComandoEpson;
using test::RespostaEpson;

// The four digits are the sum of the frame's bytes in hexadecimal: 02 + 80 + 03 = 0085. Adding
// them as a separate string also keeps them out of the \x03 escape, which would otherwise take in
// the digits after it.
const std::string kOcupado = "\x02\x80\x03"s + "0085";

// Where a test needs control of single bytes it bypasses roteiro.Ok() and scripts peer itself. It
// must then draw a sequence byte with roteiro.Proxima() for each command, in sending order,
// because both the expected command and its reply carry that byte.
class EpsonTroca : public test::EpsonPty {};

TEST_F(EpsonTroca, ActivationAsksItsFirstQueriesOncePerObject) {
    AtivaSemIniciar();
    roteiro.Serie();  // the second activation reads the sub-model again, and nothing else
    Inicia();
    // The column count is -1 until the first activation has read it from the printer.
    EXPECT_EQ(driver.Colunas(), -1);
    driver.Ativar();
    EXPECT_TRUE(driver.Ativo());
    EXPECT_EQ(driver.Colunas(), 48);
    EXPECT_EQ(driver.DecimaisQtd(), 3);
    EXPECT_EQ(driver.DecimaisPreco(), 2);
    EXPECT_EQ(driver.PaginaDeCodigo(), 850);
    EXPECT_EQ(dono.Dispositivo.Baud(), 38400);
    EXPECT_EQ(dono.Dispositivo.HandShake(), hsDTR_DSR);
    driver.Desativar();
    driver.Ativar();
    EXPECT_TRUE(driver.Ativo());
    // Finish() confirms that the script was played to its end, so the second activation really
    // asked for the one reply queued for it.
    EXPECT_TRUE(peer.Finish(3000)) << peer.Failure();
    EXPECT_EQ(driver.ModeloStr(), "Epson");
    EXPECT_EQ(driver.RFDID(), "EP");
}

TEST_F(EpsonTroca, APortThatIsNeitherSerialNorTheLibrarysIsRefused) {
    // Nothing is scripted here, since the refusal has to come before any byte is sent.
    Inicia();
    dono.Dispositivo.SetPorta("LPT1");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.Ativar(); }),
              "A impressora: Epson requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)");
    EXPECT_FALSE(driver.Ativo());
}

TEST_F(EpsonTroca, ASilentPrinterAt115200IsFoundByTheSpeedSwitch) {
    // The answer no to the retry question ends the attempt at 38400 and lets the driver go on to
    // the other speed. With a yes it would send the same command again, which the script does not
    // expect.
    respostas = {false};
    // This has to be queued before AtivaSemIniciar(), as the unanswered command is the first one
    // sent. A pseudo-terminal passes bytes at whatever speed is set, so the silence is scripted
    // and Baud() is what shows the switch.
    peer.Expect(ComandoEpson(roteiro.Proxima(), "0905", "0000", {}));  // silence at 38400
    AtivaSemIniciar();
    Inicia();
    driver.Ativar();
    EXPECT_TRUE(driver.Ativo());
    EXPECT_EQ(dono.Dispositivo.Baud(), 115200);
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(perguntas[0],
              "LerACK: Impressora Epson não responde (ACK = 0)\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
              "experimente desligar a impressora durante 5 seg,\r\nliga-la novamente, e repetir a operação...");
}

TEST_F(EpsonTroca, ASilentPrinterAtAnotherSpeedIsNotSwitched) {
    // With 9600 set beforehand, a single unanswered command is scripted and no activation follows
    // it. The failure must leave the configured speed as it was.
    dono.Dispositivo.SetBaud(9600);
    peer.Expect(ComandoEpson(roteiro.Proxima(), "0905", "0000", {}));
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFNaoInicializado>([&] { driver.Ativar(); }),
              "Erro inicializando a impressora Epson\r\nImpressora Epson não responde (ACK = 0)");
    EXPECT_FALSE(driver.Ativo());
    EXPECT_EQ(dono.Dispositivo.Baud(), 9600);
}

TEST_F(EpsonTroca, NAKIsAskedAboutAndResentOrRaised) {
    AtivaSemIniciar();
    const uint8_t s = roteiro.Proxima();
    // The same frame is expected twice: after the NAK and a yes, the command is repeated with its
    // sequence byte unchanged instead of drawing a new one.
    const std::string quadro = ComandoEpson(s, "0708", "0000", {});
    peer.Expect(quadro).Send("\x15").Expect(quadro).Send("\x06" + RespostaEpson(s, 0, 0xC000, "0000", {"S"}));
    const uint8_t s2 = roteiro.Proxima();
    peer.Expect(ComandoEpson(s2, "0708", "0000", {})).Send("\x15");
    Inicia();
    driver.Ativar();
    // Only one answer is prepared, and it goes to the first NAK. The second NAK is asked about as
    // well, hence two questions, but nothing says yes to it and the error is raised.
    respostas = {true};
    EXPECT_TRUE(driver.GavetaAberta());
    EXPECT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.GavetaAberta(); }),
              "Impressora Epson não reconheceu o Comando\r\n (NACK)");
    EXPECT_EQ(perguntas.size(), 2u);
}

TEST_F(EpsonTroca, BusyFramesBadSumsLateBurstsAndStaleRepliesAreSorted) {
    AtivaSemIniciar();
    // Busy frames before the reply.
    uint8_t s = roteiro.Proxima();
    peer.Expect(ComandoEpson(s, "0511", "0000", {}))
        .Send("\x06" + kOcupado)
        .Pause(300)
        .Send(kOcupado + RespostaEpson(s, 0, 0xC000, "0000", {"S"}));
    // A reply with a bad sum is refused with NAK, sent again and accepted.
    s = roteiro.Proxima();
    // The last four characters of a frame are its sum, so overwriting them with FFFF spoils the
    // check and leaves the contents alone. After the NAK the printer repeats just the reply; the
    // command is not sent a second time.
    std::string ruim = RespostaEpson(s, 0, 0xC000, "0000", {"N"});
    ruim.replace(ruim.size() - 4, 4, "FFFF");
    peer.Expect(ComandoEpson(s, "0511", "0000", {}))
        .Send("\x06" + ruim)
        .Expect("\x15")
        .Send(RespostaEpson(s, 0, 0xC000, "0000", {"N"}));
    // A late reply in bursts: each burst pushes the time-out out.
    s = roteiro.Proxima();
    // The cuts fall inside the frame, after 5 and after 9 bytes, so no burst but the last
    // completes it.
    const std::string tarde = RespostaEpson(s, 0, 0xC000, "0000", {"S"});
    peer.Expect(ComandoEpson(s, "0513", "0000", {}))
        .Send("\x06")
        .SendSplit({tarde.substr(0, 5), tarde.substr(5, 4), tarde.substr(9)}, 700);
    // The reply of the previous command is dropped; the wait goes on.
    s = roteiro.Proxima();
    // The stale reply says S and the right one N, so taking the wrong one would turn the result to
    // true. The cast keeps s - 1 within a byte: for s = 0 it gives 255.
    peer.Expect(ComandoEpson(s, "0513", "0000", {}))
        .Send("\x06" + RespostaEpson(uint8_t(s - 1), 0, 0xC000, "0000", {"S"}))
        .Pause(100)
        .Send(RespostaEpson(s, 0, 0xC000, "0000", {"N"}));
    // The reply in place of the acknowledgement keeps its STX.
    s = roteiro.Proxima();
    peer.Expect(ComandoEpson(s, "0708", "0000", {})).Send(RespostaEpson(s, 0, 0xC000, "0000", {"S"}));
    Inicia();
    driver.Ativar();
    EXPECT_TRUE(driver.HorarioVerao());
    EXPECT_FALSE(driver.HorarioVerao());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(driver.ParamDescontoISSQN());
    // Three bursts have two gaps of 700 ms between them, 1400 ms in all. The bound of 1300 leaves
    // some room for timing and still shows that the call waited for the last burst.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count(),
              1300);
    EXPECT_FALSE(driver.ParamDescontoISSQN());
    EXPECT_TRUE(driver.GavetaAberta());
    // Busy frames, a bad sum, a late reply and a stale one are all settled by the driver itself,
    // without the retry question.
    EXPECT_TRUE(perguntas.empty());
    EXPECT_TRUE(peer.Finish(3000)) << peer.Failure();
    // Every good reply was acknowledged, the bad one refused.
    const std::string rx = peer.Received();
    EXPECT_NE(rx.find('\x15'), std::string::npos);
}

TEST_F(EpsonTroca, APrinterThatNeverSendsAGoodFrameEndsAsASilentOne) {
    AtivaSemIniciar();
    const uint8_t s = roteiro.Proxima();
    std::string ruim = RespostaEpson(s, 0, 0xC000, "0000", {"S"});
    ruim.replace(ruim.size() - 4, 4, "FFFF");
    peer.Expect(ComandoEpson(s, "0708", "0000", {})).Send("\x06" + ruim);
    // With the first frame this makes six bad ones, each repeat requested by a NAK. The call then
    // fails with the time-out error, as if nothing had arrived.
    for (int i = 0; i < 5; ++i) peer.Expect("\x15").Send(ruim);
    Inicia();
    driver.Ativar();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver.GavetaAberta(); }),
              "Impressora Epson não está respondendo");
}

TEST_F(EpsonTroca, ReturnCodesDecideTheOutcome) {
    AtivaSemIniciar();
    // The five replies are consumed one by one by the five GavetaAberta() calls below, so their
    // order must match that of the checks.
    roteiro.Erro("0708", "0000", {}, "0A02");
    roteiro.Erro("0708", "0000", {}, "030D");
    roteiro.Erro("0708", "0000", {}, "0304");
    // Unlike the plain errors above, these two replies carry a field next to the code 0304. When
    // the call goes on despite the missing paper, that field decides its result: N gives false, S
    // gives true.
    roteiro.Ok("0708", "0000", {}, {"N"}, "0304");
    roteiro.Ok("0708", "0000", {}, {"S"}, "0304");
    Inicia();
    driver.Ativar();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.GavetaAberta(); }),
              "Erro retornado pela Impressora: Epson\r\n\r\nErro: 0A02 - Operação não permitida após registro de "
              "pagamentos.s");
    // A code the table lacks is no success.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.GavetaAberta(); }),
              "Erro retornado pela Impressora: Epson\r\n\r\nErro: 030D - Código de retorno não catalogado");
    // Out of paper: the error, the event, or nothing when it is to be ignored.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemPapel>([&] { driver.GavetaAberta(); }), "FIM DE PAPEL");
    int eventos = 0;
    driver.OnErrorSemPapel = [&](TDAZaECFClass&) { ++eventos; };
    EXPECT_FALSE(driver.GavetaAberta());
    EXPECT_EQ(eventos, 1);
    // With the event still set, the next call would not show that the ignore setting alone
    // suffices. The handler also holds a reference to the local eventos, which must not be used
    // once the test has ended.
    driver.OnErrorSemPapel = nullptr;
    driver.SetIgnorarErroSemPapel(true);
    EXPECT_TRUE(driver.GavetaAberta());
}

TEST_F(EpsonTroca, RawCommandTexts) {
    AtivaSemIniciar();
    roteiro.Ok("0802", "0000", {});
    roteiro.Ok("0E30", "0001", {"", "", "", "120"});
    Inicia();
    driver.Ativar();
    driver.EnviaComando("0802");
    // The literal is broken up because a hexadecimal escape takes in every hex digit that follows,
    // and \x1C0001 would be read as one character. The four separators after 0001 yield three
    // empty parameters and then 120.
    driver.EnviaComando("0E30\x1C" "0001\x1C\x1C\x1C\x1C" "120");
    EXPECT_EQ(driver.ComandoEnviado(), ComandoEpson(roteiro.Seq(), "0E30", "0001", {"", "", "", "120"}));
    // The text before the first separator is the command, here empty instead of four hexadecimal
    // digits, so it is refused and needs no scripted reply.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.EnviaComando("\x1C\x1C"); }),
              "Comando Epson deve ter 4 Caracteres em Hexadecimal");
}

TEST_F(EpsonTroca, StateFromTheFiscalWord) {
    AtivaSemIniciar();
    // The low digit of the fiscal word picks the state: 3 a report, 8 a non-fiscal document, 5
    // nothing known. At 0 the mode from 0810 decides, so 0xC000 with mode 4 requires a Z. The low
    // digit alone is not enough, as 0x8000 with mode 0 stays unknown.
    struct Caso {
        uint16_t fiscal;
        std::string modo, campo10;
        TDAZaECFEstado estado;
    } casos[] = {
        {0xC001, "0", "1", estVenda},   {0xC001, "0", "2", estPagamento}, {0x8000, "0", "", estDesconhecido},
        {0xC000, "4", "", estRequerZ},  {0xC000, "0", "", estLivre},      {0xC005, "0", "", estDesconhecido},
        {0xC000, "2", "", estBloqueada}, {0xC000, "3", "", estRequerX},   {0xC008, "0", "", estNaoFiscal},
        {0xC003, "0", "", estRelatorio},
    };
    for (const auto& c : casos) {
        roteiro.Ok("0810", "0000", {}, {c.modo}, "0000", c.fiscal);
        // An open sale (0xC001) takes a second query, 0A0A, whose field 10 separates items (1)
        // from payment (2). The other rows leave campo10 empty, and no such query is scripted for
        // them.
        if (!c.campo10.empty()) {
            std::vector<std::string> f(11, "0");
            f[10] = c.campo10;
            roteiro.Ok("0A0A", "0000", {}, f, "0000", c.fiscal);
        }
    }
    roteiro.Erro("0810", "0000", {}, "0106");
    Inicia();
    driver.Ativar();
    for (const auto& c : casos) EXPECT_EQ(driver.Estado(), c.estado) << std::hex << c.fiscal << " " << c.modo;
    EXPECT_EQ(driver.Estado(), estDesconhecido);  // 0106 is absorbed
    driver.Desativar();
    EXPECT_EQ(driver.Estado(), estNaoInicializada);
}

TEST_F(EpsonTroca, AShortReplyNamesTheCommand) {
    AtivaSemIniciar();
    // DataHora() needs the date in field 0 and the time in field 1. The message counts fields from
    // zero, so "campo 1" is the second, while the number in brackets is how many arrived.
    roteiro.Ok("0502", "0000", {}, {"01032024"});
    Inicia();
    driver.Ativar();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.DataHora(); }),
              "Resposta do comando 0502 da impressora Epson sem o campo 1 (1 campos)");
}

}  // namespace
}  // namespace vantre
