// The Daruma exchange over a pseudo-terminal: frames of the three kinds, replies among noise and in
// pieces, the error, extended error and notice codes by family, busy retries, silence, paper, the
// end-of-printing poll, the numbered registers, and a whole sale against its golden exchange.
#include <gtest/gtest.h>

#include <chrono>

#include "DarumaPty.h"
#include "base/DateTime.h"
#include "ecf/DAZaECFErros.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre::test {
namespace {

using std::string;

// The calls must keep the order of the transcript. The last check compares every byte sent,
// activation included, so one extra query from any call makes the test fail.
TEST_F(DarumaPty, ASaleOnAnFS700HFollowsItsGoldenExchange) {
    const TrocaGolden golden = LeTrocaGolden("venda_fs700H.txt");
    Segue(golden);
    Ativa();
    EXPECT_EQ(ecf.ModeloDaruma(), fs700H);
    EXPECT_EQ(ecf.SubModeloECF(), "FS-700H");
    EXPECT_TRUE(ecf.MFD());
    EXPECT_EQ(ecf.NumVersao(), "010200");
    EXPECT_EQ(ecf.DecimaisQtd(), 3);
    EXPECT_EQ(ecf.DecimaisPreco(), 2);
    ecf.AbreCupom();
    EXPECT_EQ(ecf.NumCupom(), "000123");  // from the opening, nothing sent
    EXPECT_EQ(ecf.NumCCF(), "000045");
    ecf.VendeItem("1", "PAO", "17", 1, 2.50, 0, "UN", "%", "D", -1);
    EXPECT_EQ(ecf.RespostasComando().Valor("NumeroItem"), "001");
    EXPECT_EQ(ecf.NumUltItem(), 1);
    ecf.SubtotalizaCupom(0, "");
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 2.50);
    ecf.EfetuaPagamento("01", 2.50, "", false, 0);
    // The payment of 2.50 covers the whole subtotal, so the balance in the reply is zero.
    EXPECT_EQ(ecf.RespostasComando().Valor("Saldo"), "000000000000");
    ecf.FechaCupom("Obrigado", 0);
    EXPECT_EQ(ecf.RespostasComando().Valor("COO"), "000123");
    ecf.LeituraX();
    ecf.ReducaoZ(EncodeDateTime(2023, 12, 31, 23, 59, 30));
    Conclui();
    EXPECT_EQ(Hexa(peer.Received()), Hexa(golden.Enviado()));
}

// The older families sell the same coupon with their own commands.
struct VendaAntiga {
    const char* Nome;
    // Poll is stored as a complete frame, while the commands below are stored bare and framed by
    // the test. Passing Poll through Quadro again would add a second ending.
    string RespostaC3, Poll, PollPronto;
    string Abre, Item, Subtotal, LeSubtotal, Pagamento, Fecha, X, Z;
};

class DarumaVendaAntiga : public DarumaPty, public ::testing::WithParamInterface<VendaAntiga> {};

// The whole exchange is laid down before Ativa, in the order in which the calls below will cause
// it. A new call must have its exchange inserted at the same place.
TEST_P(DarumaVendaAntiga, SellsWithTheFamilysCommands) {
    const VendaAntiga& v = GetParam();
    AtivacaoAntiga(v.RespostaC3, ":\r", ":00000000\r");
    // A command that prints is followed by an end-of-printing poll. The item, the subtotal and the
    // payment are not polled, so they use Troca alone.
    auto imprime = [&](const string& cmd) {
        Troca(Quadro(cmd), ":\r");
        Troca(v.Poll, v.PollPronto);
    };
    imprime(v.Abre);
    Troca(Quadro(v.Item), ":\r");
    Troca(Quadro(v.Subtotal), ":\r");
    // The amount still to pay starts as the printer's subtotal.
    Troca(Quadro(v.LeSubtotal), string(":") + v.LeSubtotal + string(25, '0') + "00000000000250\r");
    Troca(Quadro(v.Pagamento), ":\r");
    imprime(v.Fecha);
    imprime(v.X);
    imprime(v.Z);
    Ativa();
    EXPECT_FALSE(ecf.MFD());
    ecf.AbreCupom();
    ecf.VendeItem("1", "PAO", "TA", 1, 2.50, 0, "UN", "%", "D", -1);
    ecf.SubtotalizaCupom(0, "");
    EXPECT_EQ(ecf.Estado(), estPagamento);  // from the payment phase, nothing sent
    ecf.EfetuaPagamento("A", 2.50, "", false, 0);
    ecf.FechaCupom("Obrigado", 0);
    ecf.LeituraX();
    ecf.ReducaoZ(EncodeDateTime(2023, 12, 31, 23, 59, 30));
    Conclui();
}

// The variable-length texts end in FFh. The date is day, month, two-digit year and time, matching
// the 31/12/2023 23:59:30 given to ReducaoZ, and the payment is the form A followed by 2.50 in
// cents over 12 digits. Where a bare literal comes first, string(1, kFF) is needed: adding a char
// to a literal would only move its pointer.
const string kDescricao = string("PAO") + kFF;
const string kData = "311223235930";
const string kPagamento = "A000000000250" + string(1, kFF);
const string kFecha = "Obrigado" + string(1, kFF);

// The same command byte can mean different things in each family: CFh is the X reading on the
// FS345 but the payment on the FS2000. Widths differ too: the product code "1" is filled with
// blanks to 13 places on the first and to 18 on the second.
INSTANTIATE_TEST_SUITE_P(
    Familias, DarumaVendaAntiga,
    ::testing::Values(
        VendaAntiga{"FS345", ":10043\r", Quadro(string{kGS, char(0xFF)}), ":000000000\r", ESC(0xC8),
                    ESC(0xE1, "TA" + string("1") + string(12, ' ') + "000" + "00000" + "000002500" + "000001" + "UN" +
                                  kDescricao),
                    ESC(0xF1, "1000000000000"), ESC(0xEF), ESC(0xF2, kPagamento), ESC(0xF3, kFecha), ESC(0xCF),
                    ESC(0xD0, kData)},
        VendaAntiga{"FS2000", ":10004\r", Quadro(string{kGS, 0x05}), ":00001\r", ESC(0xC8),
                    ESC(0xCA, "TA" + string("1") + string(17, ' ') + "0000000000" + "0000002500" + "00001000" + "UN" +
                                  kDescricao),
                    ESC(0xCE, "1000000000000"), ESC(0xEB), ESC(0xCF, kPagamento), ESC(0xD1, kFecha), ESC(0xFA),
                    ESC(0xFC, kData)}),
    [](const ::testing::TestParamInfo<VendaAntiga>& i) { return string(i.param.Nome); });

// ---- frames and replies ----

TEST_F(DarumaPty, FramesOfTheThreeKindsGoOutAsTheRulesSay) {
    // An FS frame ends in its XOR, an ESC frame in a CR with no check. The cheque cancellation is
    // written out byte by byte, so that expectation does not depend on Quadro.
    AtivacaoMFD();
    const string reg66 = {kFS, 'R', char(0xC8), '0', '6', '6'};
    // The check covers the FS byte too: 1Ch, 52h and C8h give 86h, '0' turns it into B6h, and the
    // two equal '6' cancel out.
    EXPECT_EQ(Hexa(Quadro(reg66)), "1c 52 c8 30 36 36 b6");
    Troca(Quadro(reg66), RespostaRegistro(66, "31122023235930"));
    Troca(Quadro(FS('C', 0xD1, "OPERADOR            ")), OkMFD());
    Troca(string{kESC, 'm', 'E', kCR}, ":\r");
    Ativa();
    EXPECT_EQ(ecf.DataHora(), EncodeDateTime(2023, 12, 31, 23, 59, 30));
    ecf.IdentificaOperador("OPERADOR");
    ecf.CancelaImpressaoCheque();
    Conclui();
}

TEST_F(DarumaPty, AnFSCommandWhoseCheckIsAControlByteCarriesANul) {
    AtivacaoMFD();
    // The voucher opening ends with three FFh; a one-letter document brings its XOR to 1Ch.
    string documento;
    // Before the letter the XOR stands at 7Eh, so 'b' (62h) gives 1Ch. No two letters share a
    // check, so there is at most one match, and the assertion stops the test if there is none.
    for (char c = 0x21; c < 0x7F && documento.empty(); ++c)
        if (Xor(FS('F', 0xDB, string(1, c) + kFF + kFF + kFF)) == 0x1C) documento = string(1, c);
    ASSERT_FALSE(documento.empty());
    const string cmd = FS('F', 0xDB, documento + kFF + kFF + kFF);
    // The hex of the command has no trailing blank, so what remains starts with the separator,
    // followed by the check and the NUL.
    EXPECT_EQ(Hexa(Quadro(cmd)).substr(Hexa(cmd).size()), " 1c 00");
    Troca(cmd + char(0x1C) + '\0', OkMFD());
    Ativa();
    ecf.AbreNaoFiscal(documento, "", "");
    Conclui();
}

// 1Dh XOR 06h is 1Bh, and the frame ends there. Estado asks for register 56 first and the GS
// status second, so the two exchanges must stay in this order.
TEST_F(DarumaPty, GS06GoesWithItsXorAndNoCR) {
    EXPECT_EQ(Hexa(Quadro(string{kGS, 0x06})), "1d 06 1b");
    AtivacaoMFD();
    Troca(Registro(56), RespostaRegistro(56, "0"));
    Troca("\x1d\x06\x1b", ":00000000\r");
    Ativa();
    EXPECT_EQ(ecf.Estado(), estLivre);
    Conclui();
}

TEST_F(DarumaPty, TheReplyStartsAtTheLastColonOfTheFirstRunAndEndsAtTheLastCR) {
    AtivacaoMFD();
    // Noise and two colons before the answer, sent in pieces with a gap.
    peer.Expect(Quadro(ESC(0xE5))).SendSplit({"xx::1", "2\r"}, 150);
    Ativa();
    // Of the two colons the second starts the reply, and the 150 ms gap between the pieces must
    // not end it.
    EXPECT_EQ(ecf.EnviaComando(ESC(0xE5)), ":12\r");
    EXPECT_EQ(ecf.RespostaComando(), ":12\r");
    Conclui();
}

TEST_F(DarumaPty, AReplyWithoutItsCRIsNotCompleteAndEndsAsATimeOut) {
    AtivacaoMFD();
    Troca(Quadro(ESC(0xE5)), ":123");
    Ativa();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(ecf.EnviaComando(ESC(0xE5)), EDAZaECFTimeOut);
    // The lower bound shows that the driver kept waiting for the CR instead of rejecting the
    // partial reply at once.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));
    Conclui();
}

TEST_F(DarumaPty, ARegisterDropsItsNulsAndBlanks) {
    AtivacaoMFD();
    // The NUL is added as a char because inside the literal it would end the text and never reach
    // the reply.
    Troca(Registro(25), RespostaRegistro(25, string("0012") + '\0'));
    Ativa();
    EXPECT_EQ(ecf.RetornaInfoECF("25"), "0012");
    // 0 and 579 have no exchange laid down: they are refused by their number, without asking the
    // printer.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.RetornaInfoECF("0"); }),
              "Não existe nenhum Informação com o Registrador: 0(0)");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.RetornaInfoECF("579"); }),
              "Não existe nenhum Informação com o Registrador: 579(579)");
    Conclui();
}

// After the third answer for the wrong register no error is raised: the caller gets the raw reply,
// colon and CR included, instead of a value.
TEST_F(DarumaPty, ARegisterAnsweredForAnotherIsAskedThreeTimes) {
    AtivacaoMFD();
    for (int i = 0; i < 3; ++i) Troca(Registro(25), RespostaRegistro(24, "9"));
    Ativa();
    EXPECT_EQ(ecf.RetornaInfoECF("25"), RespostaRegistro(24, "9"));
    Conclui();
}

// ---- error codes by family ----

struct CasoErro {
    const char* Nome;
    bool Mfd;         // the command goes to an MFD printer (FS) or as ESC to it
    string Cmd, Resposta;
    string Erro;      // the message raised, "sem erro" for none
    int Avisos;       // little-paper warnings shown
};

class DarumaErros : public DarumaPty, public ::testing::WithParamInterface<CasoErro> {};

// The command goes through EnviaComando directly, so each case depends only on the reply and on
// the kind of command, FS or ESC.
TEST_P(DarumaErros, AreReadFromTheirPositions) {
    const CasoErro& c = GetParam();
    AtivacaoMFD();
    Troca(Quadro(c.Cmd), c.Resposta);
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.EnviaComando(c.Cmd); }), c.Erro);
    EXPECT_EQ(avisosPoucoPapel, c.Avisos);
    Conclui();
}


// An FS reply is read as two digits of error, three of extended error and two of notice:
// ":1630100" is 16, 301 and 00. End of paper can come from either code, as 50 in the first or 072
// in the second. The same ":E18" is error 18 after an ESC command and no error after an FS one.
// Error 21 and bit 0 of the notice only warn about little paper.
INSTANTIATE_TEST_SUITE_P(
    Codigos, DarumaErros,
    ::testing::Values(
        CasoErro{"E18ParaESC", true, ESC(0xE5), ":E18\r",
                 kPrefixo + "Totalizador Tributário selecionado não possui aliquota definida", 0},
        CasoErro{"E18ParaFS", true, FS('C', 0xD7, "1"), ":E18\r", "sem erro", 0},
        CasoErro{"AvisoBit0", true, FS('C', 0xD7, "1"), ":0000001xx\r", "sem erro", 1},
        CasoErro{"Erro21Avisa", true, FS('C', 0xD7, "1"), ":2100000\r", "sem erro", 1},
        CasoErro{"Estendido", true, FS('C', 0xD7, "1"), ":1630100\r",
                 kPrefixo + "Erro de sintaxe no comando\r\nErro estendido (301 -> CFBP Inibido)", 0},
        CasoErro{"NaoCatalogado", true, FS('C', 0xD7, "1"), ":0700000\r", kPrefixo + "Erro retornado pelo ECF: 07", 0},
        CasoErro{"FimDePapel50", true, FS('C', 0xD7, "1"), ":5000000\r", "FIM DE PAPEL", 0},
        CasoErro{"FimDePapel72", true, FS('C', 0xD7, "1"), ":0207200\r", "FIM DE PAPEL", 0}),
    [](const ::testing::TestParamInfo<CasoErro>& i) { return string(i.param.Nome); });

TEST_F(DarumaPty, EndOfPaperIsSilentWhenAskedToIgnoreIt) {
    AtivacaoMFD();
    Troca(Quadro(FS('C', 0xD7, "1")), ":5000000\r");
    Ativa();
    // This is the reply that raises "FIM DE PAPEL" in the FimDePapel50 case; only this setting
    // makes the difference.
    ecf.SetIgnorarErroSemPapel(true);
    EXPECT_NO_THROW(ecf.LegendaInmetroProximoItem());
    Conclui();
}

TEST_F(DarumaPty, OnTheFS2000AnError08IsNone) {
    AtivacaoAntiga(":10004\r", ":\r", ":00000000\r");
    // The error is in the two digits after the first one: ":008" gives 08, which is passed over,
    // and ":018" gives 18, which is raised. Both commands are the same, so the order of the
    // replies decides which call fails.
    Troca(Quadro(ESC(0xE5)), ":008\r");
    Troca(Quadro(ESC(0xE5)), ":018\r");
    Ativa();
    EXPECT_EQ(ecf.NumVersao(), "2000");
    EXPECT_NO_THROW(ecf.EnviaComando(ESC(0xE5)));
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.EnviaComando(ESC(0xE5)); }),
              kPrefixo + "Totalizador Tributário selecionado não possui aliquota definida");
    Conclui();
}

// ---- busy, silence, the end of printing ----

TEST_F(DarumaPty, ABusyPrinterIsAskedAgainUntilItAnswers) {
    AtivacaoMFD();
    const string cmd = FS('C', 0xD7, "1");
    // Error 10 (a document being printed) with notice 40: busy.
    for (int i = 0; i < 3; ++i) Troca(Quadro(cmd), ":1000040\r");
    Troca(Quadro(cmd), ":0000000\r");
    Ativa();
    std::vector<string> log;
    ecf.OnGravarLog = [&](const string& l, bool& tratado) {
        log.push_back(l);
        tratado = true;
    };
    EXPECT_NO_THROW(ecf.LegendaInmetroProximoItem());
    // Each busy answer leaves one line in the log and the successful fourth send leaves none, so
    // the count is 3 and not 4.
    int tentativas = 0;
    for (const string& l : log)
        if (l.find("Daruma: Falha no Envio do CMD. Tentativa: ") != string::npos) ++tentativas;
    EXPECT_EQ(tentativas, 3);
    Conclui();
}

TEST_F(DarumaPty, TenBusyAnswersGiveTheLastErrorToTheCaller) {
    AtivacaoMFD();
    const string cmd = FS('C', 0xD7, "1");
    // Error 35 also counts as busy. The command goes out ten times in all, and then the last error
    // is raised with the generic text, as 35 has none of its own.
    for (int i = 0; i < 10; ++i) Troca(Quadro(cmd), ":3500000\r");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.LegendaInmetroProximoItem(); }),
              kPrefixo + "Erro retornado pelo ECF: 35");
    Conclui();
}

TEST_F(DarumaPty, SilenceIsATimeOut) {
    AtivacaoMFD();
    // The frame is expected but no reply is given, so the time-out comes from complete silence,
    // not from a partial answer.
    peer.Expect(Quadro(FS('C', 0xD7, "1")));
    Ativa();
    EXPECT_THROW(ecf.LegendaInmetroProximoItem(), EDAZaECFTimeOut);
    Conclui();
}

TEST_F(DarumaPty, ThePrintEndPollAsksUntilThePrinterIsDone) {
    AtivacaoMFD();
    // The X reading itself is sent once; only the poll is repeated, here four times, because
    // sending the command again would print a second reading.
    Troca(Quadro(FS('F', 0xEB, "0")), OkMFD());
    for (int i = 0; i < 3; ++i) Troca(PollMFD(), ":000001\r");  // still printing: bit 0 of position 7
    // Counting the colon as position 1, position 7 is the last digit; at 0 its bit 0 is clear and
    // the wait ends.
    Troca(PollMFD(), ":000000\r");
    Ativa();
    ecf.LeituraX();
    Conclui();
}

}  // namespace
}  // namespace vantre::test
