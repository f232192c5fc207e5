// The Sweda STX block protocol: the frames byte for byte, the reply's pieces, the codes' texts,
// and the exchange over a pseudo-terminal: acknowledgements both ways, retries, bad check bytes,
// wrong sequence numbers, noise, late and split blocks, status and text blocks, paper, silence.
#include <chrono>

#include "SwedaSTXTeste.h"
#include "base/Clock.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::BlocoSTX;
using test::BytesDoHex;
using test::MensagemDoErro;
using test::QuadroSTX;
using test::StatusSTX;

// The sequence number lives in the driver and moves on with each frame built, so the order of the
// calls here decides the bytes expected.
TEST(SwedaSTXQuadro, FramesCarryTheirSequenceFrom43To254AndTheByteSum) {
    test::TDonoECFTeste dono;
    auto& d = dono.Cria<TDAZaECFSwedaSTX>();
    // An empty command gives no frame and uses up no number: the next frame still carries 43
    // (2Bh).
    EXPECT_EQ(d.MontaBlocoSTX(""), "");
    // The check byte is the low byte of the sum from STX through ETX: 2 + 43 + 51 + 52 + 3 = 151,
    // which is 97h.
    EXPECT_EQ(d.MontaBlocoSTX("34"), BytesDoHex("02 2B 33 34 03 97"));
    EXPECT_EQ(d.MontaBlocoSTX("01"), BytesDoHex("02 2C 30 31 03 92"));
    while (d.SEQ() != 253) d.MontaBlocoSTX("34");
    // Here the sum passes one byte: 2 + 254 + 51 + 52 + 3 = 362, and 362 - 256 = 106, or 6Ah.
    EXPECT_EQ(d.MontaBlocoSTX("34"), BytesDoHex("02 FE 33 34 03 6A"));
    // After 254 the number goes back to 43, not to 0, so the sequence byte can't be taken for STX,
    // ETX, ACK or NAK.
    EXPECT_EQ(uint8_t(d.MontaBlocoSTX("34")[1]), 43);
}

TEST(SwedaSTXQuadro, RepliesArePostProcessedAsTheProtocolSays) {
    using D = TDAZaECFSwedaSTX;
    // ESC and the count character '$' stand for five more of the character before them, which
    // makes six X in all.
    EXPECT_EQ(D::ExpandeRepeticoes("X\x1B$"), "XXXXXX");
    EXPECT_EQ(D::ExpandeRepeticoes("AB\x03\x1B$"), "AB\x03\x1B$");  // a check byte that is ESC
    // With no character before the ESC there is nothing to repeat, so the bytes stay as they came.
    EXPECT_EQ(D::ExpandeRepeticoes("\x1B$"), "\x1B$");
    // The length is given because the literal would otherwise end at its first NUL; each NUL
    // becomes a space, which keeps the positions of fixed fields.
    EXPECT_EQ(D::TextoSecao(std::string("A\0\0B", 4)), "A  B");
    // The text ends at ETX. The literal is split because "\x03CD" would be read as one long hex
    // escape.
    EXPECT_EQ(D::TextoSecao("AB\x03" "CD"), "AB");
    EXPECT_EQ(D::TextoSecao("ABCD"), "ABCD");
    // The helper's arguments are sequence, command, block type, code and data. Type '!' is a
    // status, '+' the final answer, '>' text and '-' an error.
    const std::string status = BlocoSTX(50, "34", '!', "0054");
    const std::string cmc7 = BlocoSTX(50, "24", '!', "0110", "123");
    const std::string final = BlocoSTX(50, "15", '+', "0000");
    // The stray "ru" and the plain status go, but the block of command 24 stays although its type
    // is '!' too: it carries data, "123", that the caller needs.
    EXPECT_EQ(D::RemoveBlocosStatus("ru" + status + cmc7 + final), cmc7 + final);
    EXPECT_EQ(D::RemoveBlocosStatus("abc"), "abc");
    // Three bytes come back untouched, while six bytes that hold no block give an empty text.
    EXPECT_EQ(D::RemoveBlocosStatus("abcdef"), "");
    // The text is taken from one character after the type, so three zeros of the code "0000" stay
    // in front of each line. Byte 97h becomes '-', and the status between the two text blocks
    // leaves no trace.
    const std::string texto = BlocoSTX(50, "15", '>', "0000", "L1\x97\n") + status + BlocoSTX(50, "15", '>', "0000", "L2\n");
    EXPECT_EQ(D::ExtraiTextoBlocos(texto), "000L1-\n000L2\n");
    // A block whose check byte is 02h ends there: the next block is not hidden behind it.
    const std::string soma02 = BlocoSTX(48, "15", '>', "0", "LINHA 12\n");
    // Guards the example itself: the block's bytes add up to 770, which is 3 * 256 + 2. If the
    // text were changed, the check byte would no longer be 02h and the case below would prove
    // nothing.
    ASSERT_EQ(soma02.back(), '\x02');
    EXPECT_EQ(D::ExtraiTextoBlocos(soma02 + BlocoSTX(48, "15", '>', "0", "LINHA 13\n")), "LINHA 12\nLINHA 13\n");
    // The first argument is the number of decimals: missing ones are filled with zeros, the
    // separator is a comma, and with 0 decimals there is no comma.
    EXPECT_EQ(D::FormataNumeroSTX(2, 12.5), "12,50");
    EXPECT_EQ(D::FormataNumeroSTX(2, 5), "5,00");
    EXPECT_EQ(D::FormataNumeroSTX(3, 1.5), "1,500");
    EXPECT_EQ(D::FormataNumeroSTX(0, 7), "7");
}

TEST(SwedaSTXQuadro, CodesHaveTheirTexts) {
    struct Caso {
        int codigo;
        const char* texto;
    } casos[] = {
        {0, ""},
        {-1, "Erro na Interpretação da Resposta do ECF"},
        {1, "Consulte o manual"},
        {24, "Chamar Assistência Técnica"},
        {27, "Data com formato inválido"},
        {28, "Hora com formato inválido"},
        {39, "Chamar Assistência Técnica"},
        {58, "Comando ou operação inválida!"},
        {125, "Sem Papel"},
        {251, "Consulte o manual"},
        {-7, "Consulte o manual"},
    };
    // The code is added to the failure message, since several cases share one text and the text
    // alone would not tell which failed.
    for (const Caso& c : casos) EXPECT_EQ(TDAZaECFSwedaSTX::DescricaoErroSTX(c.codigo), c.texto) << c.codigo;
    EXPECT_EQ(TDAZaECFSwedaSTX::DescricaoRetornoDLL(-27),
              "Cod.: -27 - Status do ECF diferente de 6,0,0,0 (Ack,St1,St2,St3).");
    // A return code without a text of its own gives just its number, with no dash after it.
    EXPECT_EQ(TDAZaECFSwedaSTX::DescricaoRetornoDLL(7), "Cod.: 7");
}

// The script is filled first, through peer or roteiro, and then the exchange is started. Termina
// comes before peer.Received() is read, so that the bytes compared are complete.
class SwedaSTXTroca : public test::SwedaSTXNoPty {};

TEST_F(SwedaSTXTroca, TheFirstFrameOnTheWireIsTheLiteralStatusQuery) {
    // The script runs in order: it waits for the frame, answers with ACK (06h) and the block, then
    // waits for the driver's own ACK of that block.
    peer.Expect(BytesDoHex("02 2B 33 34 03 97")).Send("\x06" + BlocoSTX(43, "34", '+', "0000", StatusSTX('A', 'A'))).Expect("\x06");
    Inicia();
    const std::string r = driver.EnviaComando("34");
    // The caller gets the block as received, from STX to check byte, without the ACK that came
    // before it.
    EXPECT_EQ(r, BlocoSTX(43, "34", '+', "0000", StatusSTX('A', 'A')));
    Termina();
    EXPECT_EQ(peer.Received(), BytesDoHex("02 2B 33 34 03 97") + "\x06");
}

TEST_F(SwedaSTXTroca, ActivationReadsVersionDecimalsAndColumns) {
    roteiro.Registro("I1", test::RegistroI1('E'));
    roteiro.Registro("H2", "00001" "0001" "NS");
    roteiro.Registro("U2", "2");
    // The numbers 16 and 0640 in this register go with the 40 columns expected below: 640 / 16 =
    // 40.
    roteiro.Registro("R2", std::string(35, ' ') + "B" + "    " + "16" + "  " + "0640");
    peer.Start();
    driver.Ativar();
    Termina();
    EXPECT_TRUE(driver.Ativo());
    EXPECT_EQ(driver.VerProtocolo(), "E");
    EXPECT_EQ(driver.DecimaisPreco(), 1);
    EXPECT_EQ(driver.DecimaisQtd(), 2);
    EXPECT_EQ(driver.Colunas(), 40);
    EXPECT_TRUE(driver.MFD());
    EXPECT_TRUE(driver.Termica());
    // Pins both the registers asked for and their order: activation makes these four queries and
    // no others.
    EXPECT_EQ(dono.Chamadas, (std::vector<std::string>{"RetornaInfoECF(I1)", "RetornaInfoECF(H2)", "RetornaInfoECF(U2)",
                                                       "RetornaInfoECF(R2)"}));
}

TEST_F(SwedaSTXTroca, AnEmptyVersionIsNoPrinterAndDeactivates) {
    // The text is too short to hold a version, so the version reads empty. Activation then raises
    // and has to leave the driver inactive, not half open.
    roteiro.Registro("I1", "curto");
    peer.Start();
    EXPECT_EQ(MensagemDoErro<EDAZaECFNaoInicializado>([&] { driver.Ativar(); }),
              "Erro inicializando a impressora SWEDA");
    EXPECT_FALSE(driver.Ativo());
    Termina();
}

TEST_F(SwedaSTXTroca, ColumnsThatCannotBeReadStay56) {
    // This register stops after 38 characters, before the place where the two widths stand, so the
    // driver keeps its 56 columns.
    roteiro.Ativacao('F', std::string(35, ' ') + "Axx");
    peer.Start();
    driver.Ativar();
    Termina();
    EXPECT_EQ(driver.Colunas(), 56);
}

TEST_F(SwedaSTXTroca, AnErrorBlockRaisesWithItsCodeTextAndStopsTheWaitForPrinting) {
    roteiro.Ativacao();
    roteiro.Erro("15", "0058");
    // A code that is not a number is shown as received, but gets the text of code -1, the one for
    // a reply that can't be interpreted.
    roteiro.Erro("11", "00X1");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.LeituraX(); }),
              "Erro retornado pela Impressora: SWEDA\r\n\r\nErro (0058) Comando ou operação inválida!");
    // After the error there is no document to wait for. Were the flag still set, the next command
    // would first poll with "34", which the script does not hold.
    EXPECT_FALSE(driver.AguardaImpressao());
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); }),
              "Erro retornado pela Impressora: SWEDA\r\n\r\nErro (00X1) Erro na Interpretação da Resposta do ECF");
    Termina();
}

TEST_F(SwedaSTXTroca, PaperEndCodeGoesToThePaperHandling) {
    roteiro.Ativacao();
    // The replies are used up in the order scripted, so each call below meets one of them: two
    // error blocks, one status block, then two bare statuses.
    roteiro.Erro("11", "0125");
    roteiro.Erro("11", "0125");
    // A status block 125 ends the reply as well.
    roteiro.Resposta("11", [](uint8_t s) { return std::vector<std::string>{BlocoSTX(s, "11", '!', "0125")}; });
    // The bare status: bit 6 of byte 12 is paper end, bit 5 little paper.
    roteiro.Ok("34", StatusSTX('A', 'A', 0x40));
    // 40h is bit 6 and 20h is bit 5: the first status raises, this one just calls the event.
    roteiro.Ok("34", StatusSTX('A', 'A', 0x20));
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemPapel>([&] { driver.AbreGaveta(); }), "FIM DE PAPEL");
    driver.SetIgnorarErroSemPapel(true);
    EXPECT_NO_THROW(driver.AbreGaveta());
    // The error raises again here although the setting was switched on above and has not been
    // switched off by the test.
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemPapel>([&] { driver.AbreGaveta(); }), "FIM DE PAPEL");
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemPapel>([&] { driver.EnviaComando("34"); }), "FIM DE PAPEL");
    int avisos = 0;
    // Set just before the last command, so the count covers that command alone.
    driver.OnMsgPoucoPapel = [&](TDAZaECFClass&) { ++avisos; };
    driver.EnviaComando("34");
    EXPECT_EQ(avisos, 1);
    Termina();
}

TEST_F(SwedaSTXTroca, ProgressStatusBlocksAreSkippedAndLittlePaperWarns) {
    roteiro.Ativacao();
    int avisos = 0;
    driver.OnMsgPoucoPapel = [&](TDAZaECFClass&) { ++avisos; };
    // One command gets three blocks. 0054 is logged as a change of state, 0217 gives the single
    // little paper warning, and '+' ends the reply.
    roteiro.Resposta("11", [](uint8_t s) {
        return std::vector<std::string>{BlocoSTX(s, "11", '!', "0054"), BlocoSTX(s, "11", '!', "0217"),
                                        BlocoSTX(s, "11", '+', "0000")};
    });
    Ativa();
    driver.AbreGaveta();
    Termina();
    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(NoLog("Alteração de Estado: 54-Emitindo Leitura de Memória Fiscal, aguarde..."));
}

TEST_F(SwedaSTXTroca, WhilePrintingTheStatusIsPolledUntilTheDocumentIsDone) {
    roteiro.Ativacao();
    roteiro.Ok("15");
    // Busy: a progress block, then a status of a report still printing, then done.
    roteiro.Resposta("34", [](uint8_t s) {
        return std::vector<std::string>{BlocoSTX(s, "34", '!', "0098"), BlocoSTX(s, "34", '+', "0000", StatusSTX('A', 'B'))};
    });
    // The first poll ended with state 'B', so a second "34" goes out; its 'A' ends the wait and
    // clears the flag checked below.
    roteiro.Ok("34", StatusSTX('A', 'A'));
    Ativa();
    driver.LeituraX();
    Termina();
    EXPECT_FALSE(driver.AguardaImpressao());
    EXPECT_TRUE(NoLog("OK... Aguardando Bloco"));
}

TEST_F(SwedaSTXTroca, AnErrorReportedByThePollIsTheCommandsError) {
    roteiro.Ativacao();
    roteiro.Ok("15");
    // The "15" itself was accepted. The error block answers the poll that follows it, and still
    // has to come out of LeituraX.
    roteiro.Resposta("34", [](uint8_t s) { return std::vector<std::string>{BlocoSTX(s, "34", '-', "0121")}; });
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.LeituraX(); }),
              "Erro retornado pela Impressora: SWEDA\r\n\r\nErro (0121) Erro mecânico na impressora!");
    Termina();
}

TEST_F(SwedaSTXTroca, ANakIsRetriedTwiceSilentlyThenTheQuestionDecides) {
    roteiro.Ativacao();
    std::vector<std::string> perguntas;
    driver.OnMsgRetentar = [&](const std::string& m, const std::string& situacao, bool& r) {
        perguntas.push_back(situacao + ": " + m);
        // The answer is yes after the first question (1 < 2) and no after the second, which ends
        // the attempts.
        r = perguntas.size() < 2;  // once more, then give up
    };
    // Taken after the activation has been scripted, so that s is the number the first command
    // after it will carry.
    const uint8_t s = roteiro.Proximo();
    // Four sendings of the same frame with the same number: the first, two silent repeats, and one
    // allowed by the question. The count in the messages starts at 0, so the third NAK shows
    // "Falha: 2" and the fourth "Falha: 3".
    for (int i = 0; i < 4; ++i) peer.Expect(QuadroSTX(s, "11")).Send("\x15");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); }),
              "Impressora SWEDA não reconheceu o Comando\r\n (ACK = 21). Falha: 3");
    Termina();
    ASSERT_EQ(perguntas.size(), 2u);
    EXPECT_EQ(perguntas[0], "LerACK: Impressora SWEDA não reconheceu o Comando\r\n (ACK = 21). Falha: 2\r\n\r\n"
                            "Se o problema persistir, verifique os cabos, ou\r\nexperimente desligar a impressora durante 5 "
                            "seg,\r\nliga-la novamente, e repetir a operação...");
}

TEST_F(SwedaSTXTroca, AnyOtherAcknowledgementIsAnInvalidReply) {
    roteiro.Ativacao();
    const uint8_t s = roteiro.Proximo();
    // The frame goes out three times, as with a NAK; no question handler is set in this test, and
    // the third wrong byte raises.
    for (int i = 0; i < 3; ++i) peer.Expect(QuadroSTX(s, "11")).Send("\x07");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); }),
              "Erro. Resposta da Impressora SWEDA inválida\r\n (ACK = 7)");
    Termina();
}

TEST_F(SwedaSTXTroca, ABadCheckByteIsRefusedAndTheBlockSentAgain) {
    roteiro.Ativacao();
    const uint8_t s = roteiro.Proximo();
    const std::string bom = BlocoSTX(s, "11", '+', "0000");
    std::string ruim = bom;
    // Changing the check byte alone leaves the block's layout whole, so it is the sum that refuses
    // it.
    ruim.back() = char(ruim.back() + 1);
    // The refusal is a NAK; the printer sends the block again.
    peer.Expect(QuadroSTX(s, "11")).Send("\x06" + ruim).Expect("\x15").Send(bom).Expect("\x06");
    Ativa();
    driver.AbreGaveta();
    Termina();
    EXPECT_TRUE(NoLog("Erro no CheckSum, NACK retornado"));
    // The refused copy must not stay in front of the good one in the stored reply.
    EXPECT_EQ(driver.RespostaComando(), bom);
}

TEST_F(SwedaSTXTroca, TheFifthBadCheckByteOfOneCommandRaises) {
    roteiro.Ativacao();
    const uint8_t s = roteiro.Proximo();
    std::string ruim = BlocoSTX(s, "11", '+', "0000");
    ruim.back() = char(ruim.back() + 1);
    peer.Expect(QuadroSTX(s, "11")).Send("\x06" + ruim);
    // With the one after the ACK this makes five bad blocks but four NAKs: the fifth raises in
    // place of being refused. The count starts at 0, hence "Falha: 4".
    for (int i = 0; i < 4; ++i) peer.Expect("\x15").Send(ruim);
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.AbreGaveta(); }),
              "Erro no digito Verificador da Resposta.\r\nFalha: 4");
    Termina();
    // Skips the activation's bytes and the frame itself, which is 6 long: STX, sequence, two
    // command characters, ETX and check byte.
    const std::string depois = peer.Received().substr(peer.Received().find(QuadroSTX(s, "11")) + 6);
    EXPECT_EQ(depois, std::string(4, '\x15'));
}

TEST_F(SwedaSTXTroca, WrongSequenceNoiseAndSplitBlocksAreHandled) {
    roteiro.Ativacao();
    const uint8_t s = roteiro.Proximo();
    const std::string bom = BlocoSTX(s, "11", '+', "0000");
    // Noise before STX, a block of another command (acknowledged and dropped), then the reply in
    // three pieces with pauses.
    peer.Expect(QuadroSTX(s, "11")).Send("\x06" "\xFF\x00ru");
    // The block is sound but numbered s - 1. It still gets its ACK, and the driver goes on waiting
    // for the block numbered s.
    peer.Send(BlocoSTX(uint8_t(s - 1), "11", '+', "0000")).Expect("\x06");
    // The block is 11 bytes long and comes as 3, 5 and 3, so the ETX and the check byte arrive
    // with the last piece.
    peer.SendSplit({bom.substr(0, 3), bom.substr(3, 5), bom.substr(8)}, 300).Expect("\x06");
    Ativa();
    driver.AbreGaveta();
    Termina();
    EXPECT_TRUE(NoLog("Sequencia diferente da enviada (" + std::to_string(s) + ")"));
    EXPECT_EQ(driver.RespostaComando(), bom);
}

TEST_F(SwedaSTXTroca, SilenceAfterTheAcknowledgementIsATimeOut) {
    roteiro.Ativacao();
    driver.SetTimeOut(1);
    const uint8_t s = roteiro.Proximo();
    peer.Expect(QuadroSTX(s, "11")).Send("\x06");
    Ativa();
    // The command was acknowledged, so this is a time-out error and not the no-answer error of the
    // next test.
    EXPECT_EQ(MensagemDoErro<EDAZaECFTimeOut>([&] { driver.AbreGaveta(); }), "Impressora SWEDA não está respondendo");
    Termina();
}

TEST_F(SwedaSTXTroca, NoAcknowledgementAtAllIsNoAnswer) {
    roteiro.Ativacao();
    driver.SetTimeOut(1);
    Ativa();
    // ACK = 0 stands for no byte received at all; a wrong byte would be shown by its value, as
    // with the 7 above.
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); }),
              "Impressora SWEDA não responde (ACK = 0)");
    Termina();
}

}  // namespace
}  // namespace vantre
