// The ICash protocol over a pseudo-terminal: frames, the acknowledgement with its silent
// repetitions and retry question, the three reply forms, the host's ACK and NAK, the status
// bytes and their texts, activation.
#include <chrono>
#include <thread>

#include "ICashTeste.h"
#include "base/Dialogs.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::BlocoICash;
using test::MensagemDoErro;
using test::QuadroICash;

TEST(ICashQuadro, FramesCarryTheSixteenBitSumHighByteFirst) {
    // The sum takes in the start and end bytes: 02 + 31 + 30 + 03 is 66 in hex, sent as 00 66. The
    // next frame adds up to 10B and so needs the high byte, 01 0B.
    EXPECT_EQ(test::HexDosBytes(TDAZaECFICash::MontaFrame("10")), "02 31 30 03 00 66");
    EXPECT_EQ(test::HexDosBytes(TDAZaECFICash::MontaFrame("67081")), "02 36 37 30 38 31 03 01 0B");
    EXPECT_EQ(TDAZaECFICash::MontaFrame("2601000000000000000003"), QuadroICash("2601000000000000000003"));
    // An empty command gives no frame at all, not an empty one with its start, end and sum.
    EXPECT_EQ(TDAZaECFICash::MontaFrame(""), "");
    // The explicit length is needed because a string built from the bare literal would stop at the
    // first nul.
    EXPECT_EQ(TDAZaECFICash::TrocaNulosPorEspacos(std::string("a\0b\0", 4)), "a b ");
}

TEST(ICashQuadro, StatusBytesHaveTheirTextsAndStates) {
    struct Caso {
        int st2;
        const char* texto;
    };
    // The blank, 0x20, is the printer's sign that all went well and has no text. A code without a
    // text of its own is reported by its decimal value, so 0x2E comes out as 46, and a nul counts
    // as such a code.
    const Caso erros[] = {
        {0x20, ""},
        {0x23, "Tamanho do Comando Inválido"},
        {0x24, "Comando Inválido"},
        {0x25, "O Comando deve ser executado após zerar toda a memória"},
        {0x26, "Não é após Redução Z"},
        {0x27, "Erro de Cupom Aberto"},
        {0x28, "Dados Numéricos Inválidos"},
        {0x29, "Data e Hora Inválida"},
        {0x2A, "Comando já executado ou proibido"},
        {0x2B, "Erro de Texto Inválido"},
        {0x2C, "Erro de Sequencia de Operação"},
        {0x2D, "Erro de Parametro Inválido"},
        {0x2F, "Necessário Programação Prévia"},
        {0x40, "Jumper de Intervenção na Posição Errada"},
        {0x43, "Redução Z do Dia já Realizada"},
        {0x44, "Efetuar Redução Z"},
        {0x4F, "Erro não Definido!"},
        {0x00, "Erro retornado pelo ECF ICash: 0"},
        {0x2E, "Erro retornado pelo ECF ICash: 46"},
    };
    for (const Caso& c : erros) EXPECT_EQ(TDAZaECFICash::TextoST2(c.st2, "ICash"), c.texto) << c.st2;
    struct Estado {
        int st1;
        const char* texto;
        TDAZaECFEstado estado;
    };
    // Having a text does not imply having a state: C and G are described but map to
    // estDesconhecido. Unlike in ST2, a nul here gives an empty text; an unlisted byte is again
    // named in decimal, Z being 90.
    const Estado estados[] = {
        {0x00, "", estDesconhecido},
        {'0', "Em período de vendas", estLivre},
        {'1', "Cupom Fiscal Aberto (Cabeçalho Impresso)", estVenda},
        {'2', "Cupom Fiscal em Posição de Efetuar Venda", estVenda},
        {'3', "Cupom Fiscal Totalizando Venda", estPagamento},
        {'4', "Cupom Fiscal Finalizando a Totalização (Formas de Pagamento)", estPagamento},
        {'5', "Cupom Fiscal com Totalização Finalizada", estPagamento},
        {'6', "Cupom Não Fiscal Aberto", estNaoFiscal},
        {'7', "Cupom Não Fiscal em Posição de Efetuar Venda", estNaoFiscal},
        {'8', "Cupom Não Fiscal Totalizando Venda", estNaoFiscal},
        {'9', "Cupom Não Fiscal Finalizando a Totalização", estNaoFiscal},
        {'A', "Cupom Não Fiscal com Totalização Finalizada", estNaoFiscal},
        {'B', "Emitindo Relatório Gerencial", estRelatorio},
        {'C', "Em Intervenção Técnica", estDesconhecido},
        {'D', "Dia já Encerrado", estBloqueada},
        {'E', "Obrigatório Fechar Dia", estRequerZ},
        {'F', "Comprovante de Crédito/Débito Aberto", estRelatorio},
        {'G', "Comprovante de Estorno Crédito/Débito Aberto", estDesconhecido},
        {'H', "Fora de Período de Vendas", estLivre},
        {'Z', "Status retornado pelo ECF ICash: 90", estDesconhecido},
    };
    for (const Estado& e : estados) {
        EXPECT_EQ(TDAZaECFICash::TextoST1(e.st1, "ICash"), e.texto) << e.st1;
        EXPECT_EQ(TDAZaECFICash::EstadoST1(e.st1), e.estado) << e.st1;
    }
}

class ICashProtocolo : public test::ICashNoPty {};

TEST_F(ICashProtocolo, StatusOnlyRepliesAreDoneAtOnceAndFramedOnesAcknowledged) {
    roteiro.Ativacao();
    roteiro.Ok("10", '0');
    roteiro.Ok("10", 'C');  // technical intervention: a state, not an error
    roteiro.Dados("67002", "000001000042");
    Ativa();
    EXPECT_EQ(driver.Estado(), estLivre);
    // These accessors show the bytes of the latest reply, so they must be checked before the next
    // command. 0x30 is the character 0 and 0x20 the blank.
    EXPECT_EQ(driver.ST1(), 0x30);
    EXPECT_EQ(driver.ST2(), 0x20);
    EXPECT_EQ(driver.ACK(), 0x06);
    EXPECT_EQ(driver.Estado(), estDesconhecido);
    EXPECT_EQ(driver.NumCupom(), "000042");
    Termina();
    // Nothing went back after the status-only replies: the one ACK is the framed reply's.
    const std::string recebido = peer.Received();
    // The other ACK answers the version reply that activation reads. The count runs over all
    // received bytes, frames included; it works because neither the frame for 10, with sum 00 66,
    // nor the one for 67002, with sum 01 04, has a 06 in it.
    EXPECT_EQ(std::count(recebido.begin(), recebido.end(), '\x06'), 2);
}

TEST_F(ICashProtocolo, ErrorsCarryTheErrorAndTheStatusLines) {
    roteiro.Ativacao();
    roteiro.Ok("45", '0', 'D');
    // A nul in ST2 is an error like any other unlisted code; it must not be taken for the blank
    // that means success.
    roteiro.Ok("45", '2', '\0');
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); }),
              "Erro retornado pela Impressora: ICash\r\n\r\nErro..: Efetuar Redução Z\r\nStatus: Em período de vendas");
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); }),
              "Erro retornado pela Impressora: ICash\r\n\r\nErro..: Erro retornado pelo ECF ICash: 0\r\nStatus: Cupom "
              "Fiscal em Posição de Efetuar Venda");
    Termina();
}

TEST_F(ICashProtocolo, ABadSumIsRefusedAndReadAgainButNotForEver) {
    roteiro.Ativacao();
    std::string ruim = BlocoICash('0', ' ', "000001000042");
    // Flipping one bit of the last byte spoils only the sum. Length and end mark stay right, so
    // the driver finds a complete block and has to refuse it for its sum.
    ruim.back() = char(ruim.back() ^ 1);
    const std::string boa = BlocoICash('0', ' ', "000001000042");
    peer.Expect(QuadroICash("67002")).Send("\x06" + ruim).Expect("\x15").Send(boa).Expect("\x06");
    // The second reading never gets a good block. The first bad one and the two after it are each
    // refused with a NAK, as is asked for by the loop's three rounds; the fourth bad block ends in
    // the error without another NAK.
    peer.Expect(QuadroICash("67002")).Send("\x06" + ruim);
    for (int i = 0; i < 3; ++i) peer.Expect("\x15").Send(ruim);
    Ativa();
    EXPECT_EQ(driver.NumCupom(), "000042");
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.NumCupom(); }),
              "Erro. Resposta da Impressora ICash inválida\r\n (checksum)");
    Termina();
    const std::string recebido = peer.Received();
    EXPECT_EQ(std::count(recebido.begin(), recebido.end(), '\x15'), 4);  // 1 + 3, and no more
}

TEST_F(ICashProtocolo, TwoFailedAcknowledgementsAreRepeatedSilentlyTheThirdAsks) {
    roteiro.Ativacao();
    // Each failed acknowledgement makes the driver send the whole frame again. A byte that is
    // neither ACK nor NAK, such as 07, counts as a failure just like the NAK.
    peer.Expect(QuadroICash("10")).Send("\x15");
    peer.Expect(QuadroICash("10")).Send("\x07");
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the 0 would become part of the escape.
    peer.Expect(QuadroICash("10")).Send("\x06" "0 ");
    // Three sends fail here, two repeated silently and the third put to the user. The yes leads to
    // the fourth send below, which fails too and is asked about without two more silent attempts.
    for (int i = 0; i < 3; ++i) peer.Expect(QuadroICash("10"), 4000).Send("\x15");
    peer.Expect(QuadroICash("10")).Send("\x15");
    Ativa();
    std::vector<std::string> perguntas;
    int sim = 1;
    driver.OnMsgRetentar = [&](const std::string& texto, const std::string& situacao, bool& resultado) {
        perguntas.push_back(situacao + ": " + texto);
        // With sim starting at 1, the first question is answered yes and each later one no, which
        // ends the command with the error.
        resultado = sim-- > 0;
    };
    EXPECT_EQ(driver.Estado(), estLivre);
    EXPECT_TRUE(perguntas.empty());
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.Estado(); }),
              "Impressora ICash não reconheceu o Comando\r\n (ACK = 21)");
    const std::string dica =
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\nexperimente desligar a impressora durante 5 "
        "seg,\r\nliga-la novamente, e repetir a operação...";
    // Asked at the third failure and, the counter going on, at once at the fourth.
    EXPECT_EQ(perguntas, (std::vector<std::string>{"LerACK: Impressora ICash não reconheceu o Comando\r\n (ACK = 21)" + dica,
                                                   "LerACK: Impressora ICash não reconheceu o Comando\r\n (ACK = 21)" + dica}));
    Termina();
}

TEST_F(ICashProtocolo, SilenceIsRepeatedTwiceThenAsked) {
    roteiro.Ativacao();
    // The frame arrives three times and gets no answer. The longer limit leaves room for the 1.5 s
    // the driver waits before it repeats.
    for (int i = 0; i < 3; ++i) peer.Expect(QuadroICash("10"), 4000);
    Ativa();
    int perguntas = 0;
    driver.OnMsgRetentar = [&](const std::string&, const std::string&, bool& resultado) {
        ++perguntas;
        resultado = false;
    };
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.Estado(); }), "Impressora ICash não responde (ACK = 0)");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(perguntas, 1);
    // Three waits make 4.5 s; the lower bound leaves a tenth of a second for timer tolerance.
    EXPECT_GE(ms, 4400);  // three reads of 1.5 s
    EXPECT_LE(ms, 6500);
    Termina();
}

TEST_F(ICashProtocolo, TextReadingsEndInFormFeedAndTheFlagNeverOutlivesTheCommand) {
    roteiro.Ativacao();
    // The text starts after five leading characters, which are dropped, and ends at the form feed;
    // the two status bytes come after that. The length, 28, has to be given because of the nul
    // inside, which turns into the blank before linha 2.
    peer.Expect(QuadroICash("650")).Send(std::string("\x06" "12345linha 1\r\n\0linha 2\r\n\x0C" "0 ", 28));
    peer.Expect(QuadroICash("660")).Send(std::string("\x06" "12345x\x0C" "0D", 10));  // refused
    roteiro.Dados("67002", "000001000042");
    Ativa();
    std::vector<std::string> linhas{"antiga"};
    driver.LeituraXSerial(linhas);
    // The old content, antiga, is gone: the reading replaces the caller's lines and does not add
    // to them.
    EXPECT_EQ(linhas, (std::vector<std::string>{"linha 1", " linha 2"}));
    EXPECT_FALSE(driver.LeDadosSerial());
    EXPECT_THROW(driver.LeituraMemoriaFiscalSerial(1, 2, linhas, false), EDAZaECFSemResposta);
    // The flag has to fall on the error path as well. Left on, it would make the next command wait
    // for a form feed that a framed reply does not have.
    EXPECT_FALSE(driver.LeDadosSerial());
    EXPECT_EQ(driver.NumCupom(), "000042");  // framed again
    Termina();
}

TEST_F(ICashProtocolo, AFramedReplyWithoutItsEndKeepsTheReadGoingUntilTheTimeOut) {
    roteiro.Ativacao();
    const std::string r = BlocoICash('0', ' ', "000001000042");
    peer.Expect(QuadroICash("67002")).Send("\x06").Pause(200);
    // The block comes in three pieces 200 ms apart, cut inside its fields, so the driver has to go
    // on collecting and not judge the first piece as a whole reply.
    peer.SendSplit({r.substr(0, 5), r.substr(5, 5), r.substr(10)}, 200);
    peer.Expect("\x06");
    // The byte third from the end is the end mark, before the two sum bytes. With an X there the
    // block never looks complete, so the outcome is a time-out and not a checksum error.
    peer.Expect(QuadroICash("67002")).Send("\x06" + r.substr(0, r.size() - 3) + "X" + r.substr(r.size() - 2));
    Ativa();
    EXPECT_EQ(driver.NumCupom(), "000042");  // in bursts
    driver.SetTimeOut(1);
    EXPECT_EQ(MensagemDoErro<EDAZaECFTimeOut>([&] { driver.NumCupom(); }), "Impressora ICash não está respondendo");
    Termina();
}

// The user interface's idle processing, where an event handler sends a command of its own.
TDAZaECFICash* g_driverDoGancho = nullptr;
std::string g_erroDoGancho;
void GanchoQueEnviaComando() {
    // One attempt is enough, and the recorded text doubles as the mark that it was made. That is
    // why the test must clear it before installing the hook.
    if (!g_driverDoGancho || !g_erroDoGancho.empty()) return;
    try {
        g_driverDoGancho->Estado();
        g_erroDoGancho = "sem erro";
    } catch (const EDAZaECFOcupado& e) {
        g_erroDoGancho = e.Message();
    } catch (const std::exception& e) {
        g_erroDoGancho = std::string("outro erro: ") + e.what();
    }
}

TEST_F(ICashProtocolo, ACommandFromTheIdleProcessingWhileOneWaitsIsRefusedAsBusy) {
    roteiro.Ativacao();
    // The pause between the ACK and the block keeps the driver waiting, which gives the idle
    // processing time to run the hook in the middle of the command.
    peer.Expect(QuadroICash("67002")).Send("\x06").Pause(300).Send(BlocoICash('0', ' ', "000001000042")).Expect("\x06");
    Ativa();
    g_driverDoGancho = &driver;
    g_erroDoGancho.clear();
    SetProcessMessagesHook(&GanchoQueEnviaComando);
    std::string numero;
    // An exception is caught here so that the two lines below still run; otherwise the hook would
    // stay installed and keep pointing at a driver that is gone.
    EXPECT_NO_THROW(numero = driver.NumCupom());
    SetProcessMessagesHook(nullptr);
    g_driverDoGancho = nullptr;
    EXPECT_EQ(numero, "000042");
    EXPECT_EQ(g_erroDoGancho, "Componente DAZaECF ocupado\r\nAguardando resposta do comando anterior");
    Termina();
}

TEST_F(ICashProtocolo, EveryActivationReadsTheVersionAgain) {
    roteiro.Ativacao("01.00.00");
    // The second activation gets only the status bytes, with no block behind them. A successful
    // status is not enough: without a version the driver refuses to become active.
    roteiro.Ok("67089");  // no version: no printer
    Ativa();
    EXPECT_EQ(driver.NumVersao(), "01.00.00");  // cached while active
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the reply's ACK read before the port closes
    driver.Desativar();
    EXPECT_EQ(MensagemDoErro<EDAZaECFNaoInicializado>([&] { driver.Ativar(); }),
              "Erro inicializando a impressora ICash");
    EXPECT_FALSE(driver.Ativo());
    EXPECT_EQ(dono.Dispositivo.HandShake(), hsNenhum);
    Termina();
    // A file name is no serial port, and the driver rejects it with a message of its own before
    // the printer is asked for anything.
    dono.Dispositivo.SetPorta("/tmp/arquivo.txt");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.Ativar(); }),
              "A impressora: ICash requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
}

}  // namespace
}  // namespace vantre
