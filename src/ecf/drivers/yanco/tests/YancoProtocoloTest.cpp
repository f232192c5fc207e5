// The Yanco protocol over a pseudo-terminal: frames and sequence numbers, the acknowledgement and
// its retry question, the reply's end and check, the printer's error codes, activation.
#include <algorithm>
#include <chrono>

#include "YancoTeste.h"
#include "base/Dialogs.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::MensagemDoErro;
using test::QuadroYanco;
using test::RespostaYanco;

// The start of each message that the driver builds from an error code in a reply; the code's text
// follows it.
const std::string kPrefixo = "Erro retornado pela Impressora: Yanco\n\n";

// A frame is 02, the sequence number in four digits, the command, 03 and the sum of all those
// bytes, high byte first. For command 25 the sum is 2 + 144 + 49 + 50 + 53 + 3 = 301, sent as 01
// 2D.
TEST(YancoQuadro, FramesCarryTheSequenceNumberAndTheSixteenBitSum) {
    struct Caso {
        std::string cmd, hex;
    };
    const Caso casos[] = {
        {"1FDAZA", "02 30 30 30 31 31 46 44 41 5A 41 03 02 5D"},
        {"25", "02 30 30 30 31 32 35 03 01 2D"},
    };
    for (const Caso& c : casos) {
        // Building a frame advances the driver's counter, so each case needs a new driver to get
        // number 0001.
        test::TDonoECFTeste dono;
        TDAZaECFYanco& d = dono.Cria<TDAZaECFYanco>();
        const std::string q = d.MontaFrame(c.cmd);
        EXPECT_EQ(test::HexDosBytes(q), c.hex) << c.cmd;
        EXPECT_EQ(q, QuadroYanco(1, c.cmd)) << c.cmd;  // the sum recomputed
    }
    test::TDonoECFTeste dono;
    TDAZaECFYanco& d = dono.Cria<TDAZaECFYanco>();
    EXPECT_EQ(d.MontaFrame(""), "");  // an empty command builds no frame and uses no number
    EXPECT_EQ(d.SEQ(), 0);
    // These take the counter to 9998. The next frame uses 9999, the last number of four digits,
    // and the one after it goes back to 1: 0 is only the value before the first frame.
    for (int i = 1; i <= 9998; ++i) d.MontaFrame("25");
    EXPECT_EQ(d.MontaFrame("25"), QuadroYanco(9999, "25"));
    EXPECT_EQ(d.MontaFrame("25"), QuadroYanco(1, "25"));
}

// Three entries are not plain table rows: 00 means success and has no text, EE is what the driver
// reports for a reply it cannot accept, and 99 stands for a code without a text, which is shown
// with its number.
TEST(YancoQuadro, ErrorCodesHaveTheirTexts) {
    struct Caso {
        const char *codigo, *texto;
    };
    const Caso casos[] = {
        {"31", "Função não permitida após totalização"},
        {"32", "Função não permitida sem totalização"},
        {"34", "Situação tributária inválida"},
        {"35", "Campo numérico inválido"},
        {"36", "Números não permitidos neste campo"},
        {"37", "Mensagem inválida"},
        {"38", "Tamanho Máximo do Valor Inválido"},
        {"39", "Campo deve conter, no mínimo, um caractere"},
        {"40", "Função inexistente"},
        {"41", "Função não permitida sem inicio de operação Fiscal"},
        {"42", "Função não permitida sem início de operação Não Fiscal"},
        {"43", "Função não permitida durante operação Fiscal ou Não Fiscal"},
        {"44", "Função não permitida sem início do Dia"},
        {"45", "Função não permitida sem status de intervenção ou durante operação Fiscal ou Não-Fiscal"},
        {"46", "Função não permitida com status de intervenção"},
        {"47", "Função não permitida após o Início do Dia"},
        {"48", "Não são permitidos mais comentários"},
        {"49", "Não é permitido o Inicio do Dia após Redução Z"},
        {"50", "Necessita Redução Z"},
        {"51", "Hora / Data inválida"},
        {"52", "Data menor que a da Memória Fiscal"},
        {"53", "Última função não permite a execução deste comando"},
        {"54", "Cupom aberto mas não finalizado"},
        {"55", "Função não permitida sem abertura de Relatório X ou Z"},
        {"56", "É permitido apenas quatro validações"},
        {"57", "Tempo esgotado para este comando"},
        {"62", "Memória Fiscal Esgotada"},
        {"63", "Memória fiscal não disponível ou erro de leitura/gravação"},
        {"64", "Equipamento necessita Intervenção Técnica"},
        {"65", "Palavra de uso exclusivo do firmware fiscal"},
        {"67", "Leitura da Memória Fiscal chegou ao fim"},
        {"68", "Memória Fiscal não está esgotada"},
        {"69", "Impressora de cheque não está pronta"},
        {"70", "Impossível cancelar item"},
        {"71", "Excedido limite de cupons não fiscais vinculados"},
        {"EE", "Retorno da Impressora inválido."},
        {"99", "Erro Código (99)"},
        {"10", "Fim de Papel"},
        {"00", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(TDAZaECFYanco::TextoErroYanco(c.codigo), c.texto) << c.codigo;
}

// Gives the protocol's tests their own suite name over the same scripted peer.
class YancoProtocolo : public test::YancoNoPty {};

// A reply of exactly two characters is taken as a status, and one other than 00 raises its text.
// Replies of one, three and six characters come back as data, even when they hold only digits.
TEST_F(YancoProtocolo, StatusAnswersRaiseTheirTextAndOtherDataComesBack) {
    roteiro.Ativacao();
    roteiro.Ok("11" + std::string("A").append(12, ' '), "41");
    roteiro.Ok("11" + std::string("B").append(12, ' '), "99");
    roteiro.Ok("34077", "000123");  // data of another length is data
    roteiro.Ok("34076", "1");
    roteiro.Ok("34077", "ABC");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver->IdentificaOperador("A"); }),
              kPrefixo + "Função não permitida sem inicio de operação Fiscal");
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver->IdentificaOperador("B"); }),
              kPrefixo + "Erro Código (99)");
    EXPECT_EQ(driver->NumCupom(), "000123");
    EXPECT_EQ(driver->NumECF(), "1");
    EXPECT_EQ(driver->NumCupom(), "ABC");
    Termina();
}

// The replies are well formed but shorter than the positions the driver reads from. Each getter
// must give an empty string, or the unknown state, instead of failing on a position past the end.
TEST_F(YancoProtocolo, AFieldPastTheRepliesEndReadsAsEmpty) {
    roteiro.Ativacao();
    roteiro.Ok("2D0", "ABC").Ok("2E", "0018").Ok("25", "1X1");
    Ativa();
    EXPECT_EQ(driver->NumSerie(), "");
    EXPECT_EQ(driver->NumCRO(), "");
    EXPECT_EQ(driver->Estado(), estDesconhecido);
    Termina();
}

// Code 10 does not raise the general reply error: it has an exception of its own. When
// OnErrorSemPapel is assigned, the handler is called once and the exception does not reach the
// caller.
TEST_F(YancoProtocolo, PaperOutGoesToThePaperHandling) {
    roteiro.Ativacao();
    roteiro.Ok("26", "10");
    roteiro.Ok("26", "10");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemPapel>([&] { driver->AbreGaveta(); }), "FIM DE PAPEL");
    int avisos = 0;
    driver->OnErrorSemPapel = [&](TDAZaECFClass&) { ++avisos; };
    EXPECT_NO_THROW(driver->AbreGaveta());
    EXPECT_EQ(avisos, 1);
    Termina();
}

TEST_F(YancoProtocolo, AReplyOfAnotherSequenceIsRefusedAndOneWithAnotherSumRead) {
    roteiro.Ativacao();
    // The command goes with number 2 and its reply comes with number 3, so the data is refused
    // although the frame's sum is right.
    peer.Expect(QuadroYanco(2, "34077")).Send("\x14" + RespostaYanco(3, "000123"));
    std::string corrompida = RespostaYanco(3, "000124");
    // Flipping one bit of the last byte spoils only the sum; the sequence number and the data stay
    // intact.
    corrompida.back() = char(corrompida.back() ^ 0x01);
    peer.Expect(QuadroYanco(3, "34077")).Send("\x14" + corrompida);
    // The two exchanges above were given to the peer directly, so the script's counter is moved on
    // twice to make its next command number 4, as the driver's will be.
    roteiro.Proximo();
    roteiro.Proximo();
    roteiro.Ok("34077", "000125");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver->NumCupom(); }), kPrefixo + "Retorno da Impressora inválido.");
    EXPECT_EQ(driver->NumCupom(), "000124");
    EXPECT_EQ(driver->NumCupom(), "000125");
    Termina();
    // The wrong sum is accepted but leaves one line in the log. The reply refused for its sequence
    // adds none.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("Soma de verifica") != std::string::npos; }),
              1);
}

// A printer that keeps sending bytes that never end a reply keeps pushing the wait out; the
// reply's wait ends a few time-outs after its frame.
TEST_F(YancoProtocolo, AReplyThatNeverEndsIsLeftAfterAFewTimeOuts) {
    // The bytes come every 100 ms for about 10 seconds, well within the time-out of 1 second. A
    // wait that only measured silence would last as long as the printer kept sending.
    roteiro.Ativacao();
    peer.Expect(QuadroYanco(roteiro.Proximo(), "34077")).Send("\x14");
    for (int i = 0; i < 100; ++i) peer.Pause(100).Send("x");
    driver->SetTimeOut(1);
    Ativa();
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(MensagemDoErro<EDAZaECFTimeOut>([&] { driver->NumCupom(); }), "Impressora Yanco não está respondendo");
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    // With a time-out of 1 second the limit in seconds equals kTemposResposta; the other 2 seconds
    // are slack for a slow machine.
    EXPECT_LT(segundos, TDAZaECFClass::kTemposResposta + 2.0);
}

// 14 is the acknowledgement and 15 the refusal. 06 is neither, so it leads to a question with a
// text of its own. A retry sends the same frame again, number included, which is why numbers 2 and
// 3 are each expected twice.
TEST_F(YancoProtocolo, ANakOrAStrangeByteAsksAndTheRetryKeepsItsSequenceNumber) {
    roteiro.Ativacao();
    peer.Expect(QuadroYanco(2, "34077")).Send("\x15");
    peer.Expect(QuadroYanco(2, "34077")).Send("\x14" + RespostaYanco(2, "000007"));
    peer.Expect(QuadroYanco(3, "34077")).Send("\x06");
    peer.Expect(QuadroYanco(3, "34077")).Send("\x15");
    Ativa();
    std::vector<std::string> perguntas;
    // Two questions are answered yes and the third no. The first yes recovers command 2, the
    // second sends command 3 again, and the no turns its next refusal into the exception.
    int respostas = 2;
    driver->OnMsgRetentar = [&](const std::string& texto, const std::string& situacao, bool& resultado) {
        perguntas.push_back(situacao + ": " + texto);
        resultado = respostas-- > 0;
    };
    EXPECT_EQ(driver->NumCupom(), "000007");
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver->NumCupom(); }),
              "Impressora Yanco não reconheceu o Comando");
    // The advice is added to the question only: the exception raised after the no carries the bare
    // message.
    const std::string dica =
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\nexperimente desligar a impressora durante 5 "
        "seg,\r\nliga-la novamente, e repetir a operação...";
    ASSERT_EQ(perguntas.size(), 3u);
    EXPECT_EQ(perguntas[0], "LerACK: Impressora Yanco não reconheceu o Comando" + dica);
    EXPECT_EQ(perguntas[1], "LerACK: Erro. Resposta da Impressora Yanco inválida" + dica);
    EXPECT_EQ(perguntas[2], "LerACK: Impressora Yanco não reconheceu o Comando" + dica);
    Termina();
}

// Each call sends its frame once and gets no acknowledgement. No retry handler is assigned, so the
// silence ends in the exception and the next call moves on to a new sequence number.
TEST_F(YancoProtocolo, SilenceWaitsTheTimeOutCappedAtFiveSeconds) {
    roteiro.Ativacao();
    peer.Expect(QuadroYanco(2, "34077"));
    peer.Expect(QuadroYanco(3, "34077"), 8000);
    Ativa();
    struct Caso {
        int timeOut, minimoMs, maximoMs;
    };
    // The time-out of 3 is waited in full, while 10 is cut to 5 seconds. The lower bounds allow
    // 100 ms of clock error and the upper ones about a second of delay.
    for (const Caso c : {Caso{3, 2900, 4200}, Caso{10, 4900, 6200}}) {
        driver->SetTimeOut(c.timeOut);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver->NumCupom(); }),
                  "Impressora Yanco não responde (ACK = 0)");
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_GE(ms, c.minimoMs) << c.timeOut;
        EXPECT_LE(ms, c.maximoMs) << c.timeOut;
    }
    Termina();
}

TEST_F(YancoProtocolo, ALateReplyInBurstsIsReadWholeAndAShortOneNeverEnds) {
    roteiro.Ativacao();
    const std::string r = RespostaYanco(2, "000042");
    // The reply starts 300 ms after the acknowledgement and its first piece stops inside the
    // sequence number, so the driver has to gather the pieces before it reads any field.
    peer.Expect(QuadroYanco(2, "34077")).Send("\x14").Pause(300);
    peer.SendSplit({r.substr(0, 4), r.substr(4, 6), r.substr(10)}, 200);
    // An empty reply cut to nine bytes has its end mark but not its whole sum, so it cannot count
    // as finished and the wait runs out.
    peer.Expect(QuadroYanco(3, "34077")).Send("\x14" + RespostaYanco(3, "").substr(0, 9));
    Ativa();
    EXPECT_EQ(driver->NumCupom(), "000042");
    driver->SetTimeOut(1);
    EXPECT_EQ(MensagemDoErro<EDAZaECFTimeOut>([&] { driver->NumCupom(); }), "Impressora Yanco não está respondendo");
    Termina();
}

// The user interface's idle processing, where an event handler sends a command of its own.
TDAZaECFYanco* g_driverDoGancho = nullptr;
// The hook is a plain function pointer and can capture nothing, so the driver and the outcome are
// passed through globals. An empty string means that the hook has not had its turn yet.
std::string g_erroDoGancho;
void GanchoQueEnviaComando() {
    // Idle processing may run many times during one wait; once an outcome is recorded the hook
    // does nothing more, which keeps the first result.
    if (!g_driverDoGancho || !g_erroDoGancho.empty()) return;
    try {
        g_driverDoGancho->NumCupom();
        // Reached only if the command was let through, which makes the final comparison fail with
        // a clear text.
        g_erroDoGancho = "sem erro";
    } catch (const EDAZaECFOcupado& e) {
        g_erroDoGancho = e.Message();
    } catch (const std::exception& e) {
        g_erroDoGancho = std::string("outro erro: ") + e.what();
    }
}

TEST_F(YancoProtocolo, ACommandFromTheIdleProcessingWhileOneWaitsIsRefusedAsBusy) {
    roteiro.Ativacao();
    // The pause between the acknowledgement and the reply is when the idle processing runs. The
    // script has no 34077, so the hook's command must be refused without sending a byte or
    // disturbing the reply being awaited.
    peer.Expect(QuadroYanco(2, "34076")).Send("\x14").Pause(300).Send(RespostaYanco(2, "0001"));
    Ativa();
    g_driverDoGancho = driver;
    g_erroDoGancho.clear();
    SetProcessMessagesHook(&GanchoQueEnviaComando);
    std::string numero;
    // An exception that left the test here would skip the lines that remove the hook, and later
    // tests would run with it still set.
    EXPECT_NO_THROW(numero = driver->NumECF());
    SetProcessMessagesHook(nullptr);
    g_driverDoGancho = nullptr;
    EXPECT_EQ(numero, "0001");
    EXPECT_EQ(g_erroDoGancho, "Componente DAZaECF ocupado\r\nAguardando resposta do comando anterior");
    Termina();
}

TEST_F(YancoProtocolo, ActivationNeedsTheEchoAndASerialPort) {
    // Activation sends DAZA and needs the same text back. This wrong echo leaves the driver
    // inactive, and the second attempt goes on with the next sequence number.
    roteiro.Ok("1FDAZA", "XXXX");
    roteiro.Ativacao();
    // The peer is started by hand because the first activation is meant to fail.
    peer.Start();
    EXPECT_EQ(MensagemDoErro<EDAZaECFNaoInicializado>([&] { driver->Ativar(); }),
              "Erro inicializando a impressora Yanco");
    EXPECT_FALSE(driver->Ativo());
    EXPECT_NO_THROW(driver->Ativar());
    EXPECT_TRUE(driver->Ativo());
    EXPECT_EQ(dono.Dispositivo.HandShake(), hsRTS_CTS);
    Termina();
    driver->Desativar();
    // The port is changed once the driver is inactive again. A file name is refused because this
    // model only works over a serial port.
    dono.Dispositivo.SetPorta("/tmp/arquivo.txt");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver->Ativar(); }),
              "Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
}

}  // namespace
}  // namespace vantre
