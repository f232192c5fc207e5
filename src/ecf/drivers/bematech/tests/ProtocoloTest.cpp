// The Bematech transport over a pseudo-terminal: the frame byte for byte, the acknowledgement and
// its retries, the status bytes and the errors raised from them, the end of a reply, the wait for
// the end of printing, activation on either protocol, the registers and the state.
#include <chrono>
#include <string>
#include <vector>

#include "BematechTeste.h"

namespace vantre::test {
namespace {

using std::chrono::steady_clock;

// steady_clock is monotonic, so a change of the system time during a test cannot disturb the
// limits measured with this. The cast truncates to whole milliseconds.
long long MsDesde(steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - t0).count();
}

TEST(BematechQuadro, TheFrameCarriesLengthAndSumLowByteFirst) {
    // The length counts the payload plus the two check bytes: 2 + 2 = 4, sent as 04 00. The sum
    // covers the payload alone: 1Ch + 13h = 2Fh, sent as 2F 00. The explicit size 7 is needed
    // because the frame holds NUL bytes, at which a plain literal would be cut.
    EXPECT_EQ(TDAZaECFBematech::MontaQuadro("\x1C\x13"), std::string("\x02\x04\x00\x1C\x13\x2F\x00", 7));
    EXPECT_EQ(TDAZaECFBematech::MontaQuadro("\x1B\x13"), std::string("\x02\x04\x00\x1B\x13\x2E\x00", 7));
    // 1Ch + 4 x 76h = 1F4h: the carry goes to the second check byte.
    const std::string q = TDAZaECFBematech::MontaQuadro("\x1Cvvvv");
    EXPECT_EQ(q.substr(q.size() - 2), "\xF4\x01");
    // Five payload bytes and two check bytes give a length of 7.
    EXPECT_EQ(q.substr(0, 3), std::string("\x02\x07\x00", 3));
}

TEST(BematechQuadro, StatusAndErrorTexts) {
    EXPECT_STREQ(TDAZaECFBematech::MensagemST3(0), "Comando ok");
    EXPECT_STREQ(TDAZaECFBematech::MensagemST3(1), "Comando inválido");
    EXPECT_STREQ(TDAZaECFBematech::MensagemST3(11), "Impressora sem papel");
    EXPECT_STREQ(TDAZaECFBematech::MensagemST3(165),
                 "Descrição do primeiro item do Bilhete de passagem diferente de “TARIFA”");
    EXPECT_STREQ(TDAZaECFBematech::MensagemST3(217), "Detectada abertura do equipamento");
    EXPECT_STREQ(TDAZaECFBematech::MensagemST3(218), "Cancelamento de Acréscimo/Desconto não permitido");
    // 219 is the first code past the table and yields an empty string, not a null pointer. The
    // error cases further down depend on that limit: 218 is reported, 219 is not.
    EXPECT_STREQ(TDAZaECFBematech::MensagemST3(219), "");
    // Every code from 1 to 218 must have a text, since an empty one would hide an error the
    // printer reported. The streamed n names the code that fails.
    for (int n = 1; n <= 218; ++n) EXPECT_STRNE(TDAZaECFBematech::MensagemST3(n), "") << n;
    const std::vector<std::string> st1 = {"Número de parâmetros de CMD inválido", "Cupom aberto", "Comando inexistente",
                                          "Primeiro dado de CMD não foi ESC (27d)", "Impressora em erro",
                                          "Erro no relógio", "Pouco papel", "Fim de papel"};
    const std::vector<std::string> st2 = {"Comando não executado", "CGC/IE do proprietário não programados",
                                          "Cancelamento não permitido", "Capacidade de alíquotas programáveis lotada",
                                          "Alíquota não programada", "Erro na Memória RAM CMOS não volátil",
                                          "Memória fiscal lotada", "Tipo de parâmetro de CMD inválido"};
    // The index is the bit number within the status byte: bit 1 of ST1 (02h) is "Cupom aberto",
    // and bit 7 of ST2 (80h) is "Tipo de parâmetro de CMD inválido".
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(TDAZaECFBematech::MensagemST1(i), st1[size_t(i)]);
        EXPECT_EQ(TDAZaECFBematech::MensagemST2(i), st2[size_t(i)]);
    }
}

TEST(BematechQuadro, LibraryResultTexts) {
    EXPECT_EQ(TDAZaECFBematech::MensagemErroBiblioteca(-4), "Cod.: -4 - Arquivo BemaFI32.INI não encontrado. Verifique!");
    EXPECT_EQ(TDAZaECFBematech::MensagemErroBiblioteca(0), "Cod.: 0 - Erro de Comunicação !");
    // A code with no text of its own still yields its number, without the trailing dash.
    EXPECT_EQ(TDAZaECFBematech::MensagemErroBiblioteca(-27), "Cod.: -27");
}

using Bematech = ImpressoraBematech;

TEST_F(Bematech, ActivationOnAnFSThermalPrinterReadsItsGeneration) {
    AtivacaoFS(true, "5708000001");
    Inicia();
    EXPECT_TRUE(d.Ativo());
    EXPECT_TRUE(d.ProtocoloFS());
    EXPECT_TRUE(d.MFD());
    EXPECT_TRUE(d.Termica());
    EXPECT_EQ(d.NumVersao(), "010100");
    EXPECT_EQ(d.Prop(), "1");
    EXPECT_EQ(d.Colunas(), 40);
    EXPECT_EQ(d.SubModeloECF(), "MP-4000 TH FI");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(Bematech, ActivationFallsBackToTheESCProtocol) {
    AtivacaoESC();
    Inicia();
    EXPECT_FALSE(d.ProtocoloFS());
    EXPECT_FALSE(d.MFD());
    EXPECT_EQ(d.NumVersao(), "0310");
    EXPECT_EQ(d.Colunas(), 48);
    EXPECT_EQ(d.SubModeloECF(), "");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(Bematech, APrinterThatAnswersNeitherProtocolIsNotActivated) {
    // The status request in an FS frame is the only scripted exchange and gets no reply. Ativar is
    // called directly instead of through Inicia because it is expected to throw.
    peer.Expect(QFS("\x13"));
    peer.Start();
    const auto t0 = steady_clock::now();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { d.Ativar(); }), "Impressora Bematech não responde (ACK = 0)");
    EXPECT_FALSE(d.Ativo());
    // The failed activation must also leave the port closed, not just the driver inactive. The
    // time limit below covers the whole refusal.
    EXPECT_FALSE(dono.Dispositivo.Ativo());
    EXPECT_LE(MsDesde(t0), 9000);
}

TEST_F(Bematech, ADeviceThatIsNoSerialPortIsRefused) {
    dono.Dispositivo.SetPorta("LPT1");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.Ativar(); }),
              "A impressora: Bematech requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)");
}

TEST_F(Bematech, AnAcknowledgementOfFFIsTakenLike06) {
    AtivacaoFS();
    // The literal is split because d is a hexadecimal digit: "\x16d" would be read as one escape.
    // The four zero bytes after the FFh are ST1, ST2 and the two bytes of ST3.
    peer.Expect(QFS("\x16" "d")).Send(std::string("\xFF") + std::string(4, '\0'));
    Inicia();
    EXPECT_NO_THROW(d.AbreGaveta());
    // The byte is kept as received, not normalised to 06h.
    EXPECT_EQ(d.ACK(), 0xFF);
}

TEST_F(Bematech, ANegativeAcknowledgementIsRetriedTwiceThenRaised) {
    AtivacaoFS();
    // One first attempt and two retries, each sending the whole frame again. 15h is the 21 shown
    // in the message.
    for (int i = 0; i < 3; ++i) peer.Expect(QFS("\x12")).Send("\x15");
    Inicia();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { d.MudaHorarioVerao(); }),
              "Impressora Bematech não reconheceu o Comando\r\n (ACK = 21)");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(Bematech, NoAcknowledgementRetriesSilentlyTwiceAndTheThirdAsks) {
    AtivacaoFS();
    // Three unanswered sends use up the silent attempts. The fourth exchange happens only because
    // the handler below agrees to go on, and it is the one that gets an answer.
    for (int i = 0; i < 3; ++i) peer.Expect(QFS("\x12"));
    peer.Expect(QFS("\x12")).Send(RFS(""));
    Inicia();
    std::vector<std::string> perguntas;
    d.OnMsgRetentar = [&](const std::string& m, const std::string& s, bool& r) {
        perguntas.push_back(s + ": " + m);
        // Agrees to the first question only, so that a driver that kept asking would end in an
        // error instead of looping.
        r = perguntas.size() == 1;
    };
    EXPECT_NO_THROW(d.MudaHorarioVerao());
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(perguntas[0],
              "LerACK: Impressora Bematech não responde (ACK = 0)\r\n\r\nSe o problema persistir, verifique os cabos, "
              "ou\r\nexperimente desligar a impressora durante 5 seg,\r\nliga-la novamente, e repetir a operação...");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(Bematech, AnUnknownAcknowledgementByteIsInvalid) {
    AtivacaoFS();
    // 07h is neither an acceptance nor a refusal, yet it gets the same three attempts before the
    // error. The message differs from the one for 15h, although the exception class is the same.
    for (int i = 0; i < 3; ++i) peer.Expect(QFS("\x12")).Send("\x07");
    Inicia();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { d.MudaHorarioVerao(); }),
              "Erro. Resposta da Impressora Bematech inválida\r\n (ACK = 7)");
}

TEST_F(Bematech, SilenceAfterTheAcknowledgementIsATimeOut) {
    AtivacaoFS();
    // Once the 06h has arrived, the failure has its own class, EDAZaECFTimeOut, and the script
    // holds a single exchange: the command is not expected again, unlike after a missing
    // acknowledgement.
    peer.Expect(QFS("\x12")).Send("\x06");
    Inicia();
    EXPECT_EQ(MensagemDoErro<EDAZaECFTimeOut>([&] { d.MudaHorarioVerao(); }),
              "Impressora Bematech não está respondendo");
    EXPECT_EQ(d.BytesResp(), 0);
}

TEST_F(Bematech, ALateReplyWithinTheTimeOutCompletes) {
    AtivacaoFS();
    // The acknowledgement comes alone and the four status bytes follow 600 ms later, so the driver
    // has to keep reading past a gap instead of judging the reply by its first read.
    peer.Expect(QFS("\x12")).Send("\x06").Pause(600).Send(std::string(4, '\0'));
    Inicia();
    EXPECT_NO_THROW(d.MudaHorarioVerao());
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// ---- errors from the status bytes ----

struct CasoErroBematech {
    // Chooses the framing, and with it the size of the status: the ESC reply is built from ST1 and
    // ST2 only, so st3 has no effect in those rows.
    bool fs;
    std::string cmd;   // without the prefix
    int st1, st2, st3;
    std::string esperado;  // "sem erro", the message, or "FIM DE PAPEL"
};

class BematechErros : public ImpressoraBematech, public ::testing::WithParamInterface<CasoErroBematech> {};

// Sends one raw command and compares the outcome as text. Only the two expected exception classes
// are caught; another one escapes and fails the test. The handler is attached after Inicia, so a
// notice raised during activation would not be counted.
TEST_P(BematechErros, TheStatusBytesDecideTheError) {
    const CasoErroBematech& c = GetParam();
    if (c.fs) {
        AtivacaoFS();
        peer.Expect(QFS(c.cmd)).Send(RFS("", c.st1, c.st2, c.st3));
    } else {
        AtivacaoESC();
        peer.Expect(QESC(c.cmd)).Send(RESC("", c.st1, c.st2));
    }
    Inicia();
    int avisos = 0;
    d.OnMsgPoucoPapel = [&](TDAZaECFClass&) { ++avisos; };
    std::string msg;
    try {
        d.EnviaComando(c.cmd);
        msg = "sem erro";
    } catch (const EDAZaECFSemPapel& e) {
        msg = e.Message();
    } catch (const EDAZaECFSemResposta& e) {
        msg = e.Message();
    }
    EXPECT_EQ(msg, c.esperado);
    // Low paper is bit 6 of ST1 and gives exactly one notice, with or without an error: 42h gives
    // one, 81h gives none.
    EXPECT_EQ(avisos, (c.st1 & 0x40) ? 1 : 0);
    // The status bytes must stay readable after an exception too, so they have to be stored before
    // the error is raised.
    EXPECT_EQ(d.ST1(), c.st1);
    EXPECT_EQ(d.ST2(), c.st2);
}

const std::string kHead = "Erro retornado pela Impressora: Bematech\r\n\r\n";

// On FS, ST3 = 11 means end of paper whether ST1 is 01h or 80h, while 80h with ST3 = 0 passes. ST3
// = 7 is an error with ST2 = 01h but not when ST1 and ST2 are both zero. On ESC the bits
// themselves give the texts, taken by bit number across both bytes: 42h and 81h yield ST2 bit 0,
// ST1 bit 1, then ST2 bit 7, while ST1 bit 6 becomes the notice. An open coupon is no error for
// the status request 13h, and in 81h the end of paper displaces the text of bit 0.
INSTANTIATE_TEST_SUITE_P(
    Tabela, BematechErros,
    ::testing::Values(
        CasoErroBematech{true, "\x12", 0x01, 0, 11, "FIM DE PAPEL"},
        CasoErroBematech{true, "\x12", 0x80, 0, 11, "FIM DE PAPEL"},
        CasoErroBematech{true, "\x12", 0x40, 0, 0, "sem erro"},
        CasoErroBematech{true, "\x12", 0x00, 0x01, 7, kHead + "Cupom fiscal aberto\r\n"},
        CasoErroBematech{true, "\x12", 0x00, 0x00, 7, "sem erro"},
        CasoErroBematech{true, "\x12", 0x02, 0x00, 218, kHead + "Cancelamento de Acréscimo/Desconto não permitido\r\n"},
        // On FS only ST3 names an error: ST1 bit 1 is the open coupon, an ST3 of 0 or above 218
        // names nothing.
        CasoErroBematech{true, std::string(1, '\0'), 0x02, 0x00, 0, "sem erro"},  // the opening
        CasoErroBematech{true, "\x12", 0x04, 0x00, 0, "sem erro"},
        CasoErroBematech{true, "\x12", 0x00, 0x01, 219, "sem erro"},
        CasoErroBematech{true, "\x12", 0x80, 0x00, 0, "sem erro"},
        CasoErroBematech{true, "\x12", 0x80, 0x00, 300, "sem erro"},
        CasoErroBematech{false, "\x13", 0x02, 0x00, 0, "sem erro"},
        CasoErroBematech{false, "\x12", 0x02, 0x00, 0, kHead + "Cupom aberto\r\n"},
        CasoErroBematech{false, "\x12", 0x42, 0x81, 0,
                 kHead + "Comando não executado\r\nCupom aberto\r\nTipo de parâmetro de CMD inválido\r\n"},
        CasoErroBematech{false, "\x12", 0x40, 0x00, 0, "sem erro"},
        CasoErroBematech{false, "\x12", 0x81, 0x00, 0, "FIM DE PAPEL"}));

TEST_F(Bematech, AnEndOfPaperCanBeIgnored) {
    AtivacaoFS();
    // The same status as the first row of the table, which raises the end of paper unless it is
    // ignored.
    peer.Expect(QFS("\x12")).Send(RFS("", 0x01, 0, 11));
    Inicia();
    d.SetIgnorarErroSemPapel(true);
    EXPECT_NO_THROW(d.MudaHorarioVerao());
}

// ---- the end of a reply ----

TEST_F(Bematech, AVariableReplyBeginningWithTwoZerosIsCompleteAtOnce) {
    AtivacaoESC();
    // Acknowledgement, ST1 and ST2 with no text and no ETX. Waiting for an ETX here would run into
    // the time-out, which the 900 ms limit rules out.
    peer.Expect(QESC("E")).Send(std::string("\x06\x00\x00", 3));
    Inicia();
    // The old line proves that the list is cleared even when the reply brings no text.
    std::vector<std::string> linhas{"velha"};
    const auto t0 = steady_clock::now();
    d.LeituraXSerial(linhas);
    EXPECT_TRUE(linhas.empty());
    EXPECT_LE(MsDesde(t0), 900);
}

TEST_F(Bematech, BytesAfterTheETXExtendTheVariableReply) {
    AtivacaoFS();
    // An ETX alone does not end the reply, since text may contain one: the driver must go on
    // listening, here across a 300 ms gap.
    peer.Expect(QFS("E"))
        .Send(std::string("\x06\x40\x00\x00\x00", 5) + "LEITURA X\nLINHA 1\n\x03")
        .Pause(300)
        .Send("LINHA 2\n\x03");
    Inicia();
    std::vector<std::string> linhas;
    d.LeituraXSerial(linhas);
    // Only the final ETX is removed. The earlier one stays as data and, coming after a line feed,
    // opens the third line.
    EXPECT_EQ(linhas, (std::vector<std::string>{"LEITURA X", "LINHA 1", "\x03LINHA 2"}));
    EXPECT_EQ(d.BytesResp(), 0);
}

// ---- the end of printing ----

TEST_F(Bematech, ThePrintEndPollAsksTheStatusUntilItComes) {
    AtivacaoFS();
    peer.Expect(QFS("\x06")).Send(RFS(""));
    peer.Expect(QFS("\x13")).Send("\x15");        // busy: not acknowledged
    // The reply to the poll carries only ST1 and ST2 even on an FS printer, hence RESC here and
    // not RFS.
    peer.Expect(QFS("\x13")).Send(RESC(""));  // done
    Inicia();
    std::vector<std::string> log;
    d.OnGravarLog = [&](const std::string& l, bool&) {
        // Keeps only the lines of the poll and cuts whatever precedes the routine name, so the
        // comparison does not depend on a prefix.
        if (l.find("VerificaFimImpressao") != std::string::npos) log.push_back(l.substr(l.find("VerificaFimImpressao")));
    };
    d.LeituraX();
    // The numbers are decimal: 19 is the request 13h and 21 is the refusal 15h. The first refusal
    // is logged with zero failures, so the line shows the count before it is included.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "VerificaFimImpressao: Pedindo o Status (19)",
                       "VerificaFimImpressao: ACK = 21 - Falhas = 0 - Erro: EDAZaECFErro ACK não válido",
                       "VerificaFimImpressao: Pedindo o Status (19)",
                       "VerificaFimImpressao: ACK = 6, OK... Aguardando ST1 e ST2"}));
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(Bematech, TenFailedPollsOfAVariableReplyRaise) {
    AtivacaoFS();
    // The range 1 to 2 travels as two six-digit numbers. This reply is complete, so the error can
    // only come from the poll that follows it.
    peer.Expect(QFS(">EC000001000002" "1")).Send(std::string("\x06\x40\x00\x00\x00", 5) + "X\x03");
    // Each status request is refused without end, so the driver's own limit has to stop the poll.
    // With no last exchange in the script, Finish is not checked.
    peer.RespondForever(QFS("\x13"), "\x15");
    Inicia();
    std::vector<std::string> linhas;
    d.SetAguardaImpressao(true);
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { d.LeituraMFDSerial(1, 2, linhas, {}); }),
              "VerificaFimImpressao: Impressora Bematech não está em linha");
}

// ---- registers and state ----

TEST_F(Bematech, RegistersAreTakenModulo256) {
    AtivacaoFS();
    // "01" and "1" both ask for register 1, 256 wraps to 0, and text that is no number also counts
    // as 0. The packed digits come back as text, while register 0 comes back as the whole field
    // sent.
    peer.Expect(QFS(Reg(1))).Send(RFS(BCD("0123")));
    peer.Expect(QFS(Reg(1))).Send(RFS(BCD("0123")));
    peer.Expect(QFS(Reg(0))).Send(RFS(Campo("SERIE", 15)));
    peer.Expect(QFS(Reg(0))).Send(RFS(Campo("SERIE", 15)));
    Inicia();
    EXPECT_EQ(d.RetornaInfoECF("01"), "0123");
    EXPECT_EQ(d.RetornaInfoECF("1"), "0123");
    EXPECT_EQ(d.RetornaInfoECF("256"), Campo("SERIE", 15));
    EXPECT_EQ(d.RetornaInfoECF("abc"), Campo("SERIE", 15));
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

struct CasoEstado {
    // A negative r65, an empty movimento or an empty agora marks a register the driver must not
    // request in that case.
    int r17, r65;
    std::string movimento, agora;
    TDAZaECFEstado esperado;
};

class BematechEstado : public ImpressoraBematech, public ::testing::WithParamInterface<CasoEstado> {};

// The script holds just the registers needed for each decision, so this also checks where the
// driver stops reading: flags in register 17 settle the state first, then register 65, then the
// dates.
TEST_P(BematechEstado, TheStateComesFromTheFlagsAndTheDay) {
    const CasoEstado& c = GetParam();
    AtivacaoFS(true);
    peer.Expect(QFS(Reg(17))).Send(RFS(std::string(1, char(c.r17))));
    if (c.r65 >= 0) peer.Expect(QFS(Reg(65))).Send(RFS(std::string(1, char(c.r65))));
    if (!c.movimento.empty()) {
        peer.Expect(QFS(Reg(27))).Send(RFS(BCD(c.movimento)));
        // A day of 000000 means no movement is open, so the clock is not read.
        if (c.movimento != "000000") peer.Expect(QFS(Reg(23))).Send(RFS(BCD(c.agora)));
    }
    Inicia();
    EXPECT_EQ(d.Estado(), c.esperado);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Payment wins over sale when both bits are set (03h against 01h). The dates are day, month, year:
// with movement 01/03/24, the clock at 01:30 on 02/03/24 still gives estLivre, and at 02:00 it
// gives estRequerZ, so the day may run up to two hours past midnight.
INSTANTIATE_TEST_SUITE_P(Tabela, BematechEstado,
                         ::testing::Values(CasoEstado{0x03, -1, "", "", estPagamento},
                                           CasoEstado{0x01, -1, "", "", estVenda},
                                           CasoEstado{0x08, -1, "", "", estBloqueada},
                                           CasoEstado{0x00, 0x01, "", "", estNaoFiscal},
                                           CasoEstado{0x00, 0x04, "", "", estRelatorio},
                                           CasoEstado{0x00, 0x00, "000000", "", estLivre},
                                           CasoEstado{0x00, 0x00, "010324", "020324013000", estLivre},
                                           CasoEstado{0x00, 0x00, "010324", "020324020000", estRequerZ},
                                           CasoEstado{0x00, 0x00, "010324", "010324230000", estLivre}));

// Neither the peer nor the driver is started: the state must come without any exchange with the
// printer.
TEST_F(Bematech, StateOfAnInactiveDriver) { EXPECT_EQ(d.Estado(), estNaoInicializada); }

}  // namespace
}  // namespace vantre::test
