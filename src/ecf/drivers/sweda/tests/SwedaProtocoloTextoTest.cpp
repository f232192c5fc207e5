// The older Sweda printers' text protocol: frames, the generations, the reply's classification,
// the activation on a pseudo-terminal with DTR dropped while the host writes, the end of
// printing, the reading in blocks, silence and replies in pieces, and the printer's state.
#include <algorithm>

#include "SwedaSTXTeste.h"
#include "SwedaTeste.h"
#include "base/Exception.h"
#include "ecf/drivers/sweda/DAZaECFSweda.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::QuadroTexto;
using test::RegistroC;
using test::RespostaCampos;
using test::Status28;
using test::HexDosBytes;

// Checks the text protocol from the inside out: first the static functions that frame a command,
// recognise a complete reply, derive the generation and classify a reply, then the driver using
// them on a pseudo-terminal. In the second part a test queues the activation registers and the
// expected exchanges, activates, calls the driver and ends with Termina. The sequence number of
// the last accepted reply is state carried between commands, and it decides whether a paper-end
// reply means failure or only a warning.
TEST(SwedaTextoQuadros, FramesAreEscDotCommandBrace) {
    EXPECT_EQ(HexDosBytes(TDAZaECFSweda::QuadroSweda("271")), "1B 2E 32 37 31 7D");
    EXPECT_EQ(HexDosBytes(TDAZaECFSweda::QuadroSweda("23")), "1B 2E 32 33 7D");
    EXPECT_TRUE(TDAZaECFSweda::RespostaCompletaSweda(".+0000}"));
    EXPECT_TRUE(TDAZaECFSweda::RespostaCompletaSweda(".+0000}\r\n"));
    EXPECT_TRUE(TDAZaECFSweda::RespostaCompletaSweda(".+0000}\r"));
    EXPECT_FALSE(TDAZaECFSweda::RespostaCompletaSweda(".+0000"));
    // A closing brace alone is no reply, so the check cannot rest on the last character only.
    EXPECT_FALSE(TDAZaECFSweda::RespostaCompletaSweda("}"));
}

TEST(SwedaTextoGeracoes, TheModelLetterAndFirmwareGiveTheGeneration) {
    struct Caso {
        char letra;
        const char* versao;
        TDAZaECFSwedaVersao geracao;
        bool arredonda;
    };
    // For letters A to E the firmware decides: 0.9 gives swdA, 1.0 and 1.1 give swdB, 1.2 and 2.0
    // give swdC. F gives swdD even with 0.9, and G and J give swdST. An unknown letter or an
    // unreadable version gives swdNenhum. Rounding ends within swdB: it holds for C with 1.0 but
    // not for D with 1.1.
    const Caso casos[] = {
        {'A', "0.9", swdA, true},  {'E', "0.9", swdA, true},  {'B', "1.A", swdB, true}, {'C', "1.0", swdB, true},
        {'D', "1.1", swdB, false}, {'C', "1.2", swdC, false}, {'E', "2.0", swdC, false}, {'F', "0.9", swdD, false},
        {'G', "1.0", swdST, false}, {'J', "3.1", swdST, false}, {' ', "1.2", swdNenhum, false},
        {'C', "x", swdNenhum, false},
    };
    for (const Caso& c : casos) {
        // Reset in each round, so a true left by the previous case cannot pass for this one's
        // result.
        bool arredonda = false;
        EXPECT_EQ(TDAZaECFSweda::GeracaoSweda(c.letra, c.versao, arredonda), c.geracao) << c.letra << c.versao;
        EXPECT_EQ(arredonda, c.arredonda) << c.letra << c.versao;
    }
    EXPECT_EQ(TDAZaECFSweda::SubModeloSweda('C'), "7000-II / 9000-IIE");
    EXPECT_EQ(TDAZaECFSweda::SubModeloSweda('G'), "ST1000");
    EXPECT_EQ(TDAZaECFSweda::SubModeloSweda('Z'), "???");
}

TEST(SwedaTextoRespostas, EachReplyIsClassifiedByItsPositions) {
    struct Caso {
        std::string resposta;
        char letra;
        std::string erro;
        bool verifique, fimDePapel, poucoPapel;
    };
    // Positions count from 1. In ".-P100  0000}" the 1 at position 4 means off line; in ".-P060
    // 0000}" the 6 at position 5 means not ready. The sequence number stands at positions 9 to 12
    // of these longer replies.
    const Caso casos[] = {
        {".-P002}", 'C', "Comando não foi enviado a Impressora.", true, false, false},
        {".-P006}", 'C', "Não foi recebida a resposta da Impressora.", true, false, false},
        {".-P009}", 'C', "", true, false, false},
        // eight characters: a status reply, S6 "2"
        {".-P0026}", 'C', "Time-out de Transmissao\r\n", true, false, false},
        {".-P100  0000}", 'C', "Impressora fora de linha\r\n", true, false, false},
        {".-P060  0000}", 'C', "Impressora não está pronta para aceitar novo comando\r\n", true, false, false},
        // letter B: a "1" at position 5 is not read
        {".-P010  0000}", 'B', "", false, false, false},
        {".-P010  0000}", 'C', "Impressora fora de linha\r\n", true, false, false},
        // paper: the same sequence as the last accepted reply means not done
        {".-P005  0042}", 'C', "FIM DE PAPEL", false, true, false},
        {".-P005  0043}", 'C', "", false, false, true},
        {".-0001ERRO DE SINTAXE}", 'C', "ERRO DE SINTAXE", false, false, false},
        {"", 'C', "^TIMEOU", false, false, false},
        {"\r\n .+00431234}", 'C', "", false, false, false},
    };
    for (const Caso& c : casos) {
        // A copy, because the classifier strips leading blanks and line ends from the string it is
        // given.
        std::string r = c.resposta;
        // 0042 plays the last accepted sequence. A paper-end reply with 0042 means the command was
        // not carried out; with 0043 the printer moved on, so only the low-paper flag is set.
        const auto a = TDAZaECFSweda::ClassificaRespostaSweda(r, c.letra, "0042");
        EXPECT_EQ(a.Erro, c.erro) << c.resposta;
        EXPECT_EQ(a.Verifique, c.verifique) << c.resposta;
        EXPECT_EQ(a.FimDePapel, c.fimDePapel) << c.resposta;
        EXPECT_EQ(a.PoucoPapel, c.poucoPapel) << c.resposta;
    }
    std::string r = "\r\n .+00431234}";
    TDAZaECFSweda::ClassificaRespostaSweda(r, 'C', "");
    EXPECT_EQ(r, ".+00431234}");
}

// ---- on the pseudo-terminal ----

std::string Registro271(char letra, const std::map<int, std::string>& campos = {}) {
    std::map<int, std::string> c = campos;
    // Position 125 holds the model letter, written last so that it replaces any value the caller
    // gave there.
    c[125] = std::string(1, letra);
    return RegistroC('1', 130, c);
}

class SwedaTextoNoPty : public test::TextoNoPty<TDAZaECFSweda> {
protected:
    // The activation's two registers: the model letter and the firmware.
    void Geracao(char letra, const std::string& versao, const std::map<int, std::string>& campos271 = {}) {
        roteiro.Ok("271", Registro271(letra, campos271)).Ok("27G", RegistroC('G', 40, {{28, versao}}));
    }
};

TEST_F(SwedaTextoNoPty, ActivationDetectsTheGenerationWithDtrDroppedWhileWriting) {
    Geracao('C', "1.2");
    Ativa();
    Termina();
    EXPECT_EQ(driver.VersaoSweda(), swdC);
    EXPECT_EQ(driver.ModeloStr(), "Sweda 7000-II / 9000-IIE (C)");
    EXPECT_EQ(driver.SubModeloECF(), "7000-II / 9000-IIE");
    EXPECT_FALSE(driver.Arredonda());
    const std::vector<std::string> h = linhas->Historico();
    // The line history keeps a whole frame as one entry, so its two neighbours show whether DTR
    // was down for exactly the time of the write.
    const auto quadro = std::find(h.begin(), h.end(), QuadroTexto("271"));
    ASSERT_NE(quadro, h.end());
    // Guards the step back below: with the frame as first entry, quadro - 1 would be out of range.
    ASSERT_NE(quadro, h.begin());
    EXPECT_EQ(*(quadro - 1), "DTR-");
    ASSERT_NE(quadro + 1, h.end());
    EXPECT_EQ(*(quadro + 1), "DTR+");
}

TEST_F(SwedaTextoNoPty, AnStPrinterReadsItsVersionFromRegisterH) {
    roteiro.Ok("271", Registro271('H'))
        .Ok("27G", RegistroC('G', 40, {{28, "1.0"}}))
        .Ok("27H", RegistroC('H', 90, {{28, "01.00.05    "}}));
    Ativa();
    Termina();
    EXPECT_EQ(driver.VersaoSweda(), swdST);
    EXPECT_EQ(driver.ModeloStr(), "Sweda ST100 (ST)");
    EXPECT_TRUE(driver.MFD());
    EXPECT_TRUE(driver.Termica());
    EXPECT_EQ(driver.NumVersao(), "01.00.05    ");
}

TEST_F(SwedaTextoNoPty, AnUndetectedPrinterIsNotInitialised) {
    // Both replies are too short to reach positions 125 and 28, so there is neither letter nor
    // firmware to derive a generation from.
    roteiro.Ok("271", ".+C0001}").Ok("27G", ".+C000G}");
    // Inicia is used instead of Ativa because Ativar itself has to throw inside the try block.
    Inicia();
    try {
        driver.Ativar();
        ADD_FAILURE() << "activated";
    } catch (const EDAZaECFNaoInicializado& e) {
        EXPECT_EQ(e.Message(), "Erro inicializando a impressora Sweda");
    }
    EXPECT_FALSE(driver.Ativo());
    Termina();
}

TEST_F(SwedaTextoNoPty, ARefusalRaisesThePrinterErrorWithTheCheckLines) {
    Geracao('C', "1.2");
    // This reply carries the check flag, so the driver adds the "Verifique" lines to the message
    // and raises EDAZaECFSemResposta.
    roteiro.Ok("13N", ".-P002}");
    Ativa();
    try {
        driver.EnviaComando("13N");
        ADD_FAILURE() << "no error";
    } catch (const EDAZaECFSemResposta& e) {
        EXPECT_EQ(e.Message(),
                  "Erro retornado pela Impressora: Sweda 7000-II / 9000-IIE (C)\r\n\r\n"
                  "Comando não foi enviado a Impressora.\r\nVerifique:\r\n- A impressora está ligada ? \r\n"
                  "- A tampa está aberta ?\r\n- Os cabos estão conectados ?");
    }
    Termina();
}

TEST_F(SwedaTextoNoPty, PaperEndDependsOnWhetherTheSequenceMoved) {
    Geracao('C', "1.2");
    // The first reply makes 0042 the last accepted sequence. The second repeats it and raises the
    // paper error; the third brings 0043, so its command counts as done and only the low-paper
    // event fires.
    roteiro.Ok("23", ".+0042}").Ok("23", ".-P005  0042}").Ok("23", ".-P005  0043}");
    Ativa();
    driver.EnviaComando("23");
    try {
        driver.EnviaComando("23");
        ADD_FAILURE() << "no paper error";
    } catch (const EDAZaECFSemPapel& e) {
        EXPECT_EQ(e.Message(), "FIM DE PAPEL");
    }
    int avisos = 0;
    driver.OnMsgPoucoPapel = [&](TDAZaECFClass&) { ++avisos; };
    EXPECT_NO_THROW(driver.EnviaComando("23"));
    EXPECT_EQ(avisos, 1);
    Termina();
}

TEST_F(SwedaTextoNoPty, ALateReplyInBurstsIsCollectedAndSilenceTimesOut) {
    Geracao('C', "1.2");
    // The reply comes in three pieces with pauses between them; the driver has to go on reading
    // until the closing brace.
    peer.Expect(QuadroTexto("29H")).SendSplit({".+T000H", "12345678", "9}"}, 150);
    peer.Expect(QuadroTexto("23"));  // no reply at all
    peer.Expect(QuadroTexto("23")).Send(".+0000");  // a reply cut before its end
    Ativa();
    EXPECT_EQ(driver.EnviaComando("29H"), ".+T000H123456789}");
    // Shortened only after the reply in pieces has been collected, so the two timeouts below do
    // not hold up the test.
    driver.SetTimeOut(1);
    tempo.reset();
    EXPECT_THROW(driver.EnviaComando("23"), EDAZaECFTimeOut);
    // A reply without its closing brace ends in the same timeout as silence; the partial text is
    // not handed to the caller.
    EXPECT_THROW(driver.EnviaComando("23"), EDAZaECFTimeOut);
    Termina();
}

TEST_F(SwedaTextoNoPty, TheEndOfPrintingIsPolledWhileThePrinterIsBusy) {
    Geracao('C', "1.2");
    // After the report command the driver repeats 23 while the reply says busy: 0006 makes it ask
    // again and 0000 ends the wait.
    roteiro.Ok("13N").Ok("23", ".+0006}").Ok("23", ".+0000}");
    Ativa();
    driver.LeituraX();
    Termina();
}

TEST_F(SwedaTextoNoPty, GenerationAPollsRegister1ForTheEndOfPrinting) {
    Geracao('A', "0.9");
    // Here the wait reads position 14 of register 1: 0000 means still printing, and any further
    // poll stops once 0043 appears.
    roteiro.Ok("13N").Ok("271", RegistroC('1', 20, {{14, "0000"}})).Ok("271", RegistroC('1', 20, {{14, "0043"}}));
    Ativa();
    EXPECT_TRUE(driver.Arredonda());
    driver.LeituraX();
    Termina();
}

TEST_F(SwedaTextoNoPty, ASerialReadingGathersBlocksUntilTheEndMark) {
    Geracao('G', "1.0");
    // The reading starts with 13| and asks for further blocks with ++. The four digits after the
    // sign are dropped from the text, and the ".]}" behind the third block ends the loop without
    // another request.
    roteiro.Ok("27H", RegistroC('H', 40, {}))
        .Ok("13|", ".+0001LINHA 1}")
        .Ok("++", ".+0002LINHA 2}")
        .Ok("++", ".+0003LINHA 3}.]}");
    Ativa();
    std::vector<std::string> linhas;
    driver.LeituraXSerial(linhas);
    Termina();
    EXPECT_EQ(linhas, (std::vector<std::string>{"LINHA 1", "LINHA 2", "LINHA 3"}));
}

TEST_F(SwedaTextoNoPty, AFailedBlockStopsTheReadingWith41) {
    Geracao('G', "1.0");
    // A refused block raises nothing: the driver sends 41 to end the reading and returns the lines
    // gathered so far.
    roteiro.Ok("27H", RegistroC('H', 40, {})).Ok("13|", ".+0001LINHA 1}").Ok("++", ".-0001ERRO}").Ok("41");
    Ativa();
    std::vector<std::string> linhas;
    driver.LeituraXSerial(linhas);
    Termina();
    EXPECT_EQ(linhas, (std::vector<std::string>{"LINHA 1"}));
}

TEST_F(SwedaTextoNoPty, TheStateFollowsTheStatusRegister) {
    Geracao('C', "1.2");
    Status28 requerZ;
    requerZ.Letra = 'E';
    requerZ.Z = 'F';  // even while the operation reads "VENDAS"
    Status28 venda;
    Status28 naoFiscal;
    naoFiscal.Operacao = "N.FISCAL";
    naoFiscal.NaoFiscal = "000000000500";
    Status28 relatorio;
    relatorio.Operacao = "LEIT. X";
    Status28 pagamento;
    pagamento.Subtotal = "000000001000";
    pagamento.APagar = "000000000400";
    pagamento.Letra = 'P';
    // Every call to Estado or TotalPago reads the status afresh, so the replies must stand in the
    // order of the calls below.
    roteiro.Status(requerZ).Status(venda).Status(naoFiscal).Status(relatorio).Status(pagamento).Status(pagamento)
        .Ok("28", ".+0000}");
    Ativa();
    EXPECT_EQ(driver.Estado(), estRequerZ);
    EXPECT_EQ(driver.Estado(), estVenda);
    EXPECT_EQ(driver.Estado(), estNaoFiscal);
    EXPECT_EQ(driver.Estado(), estRelatorio);
    EXPECT_EQ(driver.Estado(), estPagamento);
    // What has been paid is the subtotal less what is still owed: 10.00 - 4.00 = 6.00.
    EXPECT_DOUBLE_EQ(driver.TotalPago(), 6.00);
    // The last reply is accepted but too short to hold the status fields, which gives the unknown
    // state instead of an error.
    EXPECT_EQ(driver.Estado(), estDesconhecido);
    Termina();
    driver.Desativar();
    // Once deactivated the driver answers without asking the printer, so no reply is queued for
    // this call.
    EXPECT_EQ(driver.Estado(), estNaoInicializada);
}

TEST_F(SwedaTextoNoPty, StatusGettersReadTheirPositions) {
    Geracao('B', "1.0");
    Status28 s;
    // Day, month, two-digit year, hour and minute, then S for daylight saving time: 15/03/2024
    // 18:30.
    s.DataHora = "1503241830S";
    s.Subtotal = "000000012345";
    // One reply for each getter, in the order they are called: three status reads, 23 for the
    // paper, 23 for the cheque and 22 for the drawer.
    roteiro.Status(s).Status(s).Status(s).Ok("23", ".+0005}").Ok("23", ".+0000}").Ok("22", ".+G000}");
    Ativa();
    const DateParts d = DecodeDateTime(driver.DataHora());
    EXPECT_EQ(d.Day, 15);
    EXPECT_EQ(d.Month, 3);
    EXPECT_EQ(d.Year, 2024);
    EXPECT_EQ(d.Hour, 18);
    EXPECT_EQ(d.Minute, 30);
    EXPECT_TRUE(driver.HorarioVerao());
    EXPECT_DOUBLE_EQ(driver.Subtotal(), 123.45);
    EXPECT_TRUE(driver.PoucoPapel());
    EXPECT_TRUE(driver.ChequePronto());
    EXPECT_TRUE(driver.GavetaAberta());  // letter B asks "22"
    Termina();
}

}  // namespace
}  // namespace vantre
