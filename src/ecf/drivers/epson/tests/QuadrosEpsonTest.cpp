// The Epson frames byte for byte: the command frame and its library text, the sequence byte, the
// parameter encodings, the stuffing and the sum, the parsing of replies, and the return-code table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoteiroEpson.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using std::string_literals::operator""s;

// Builds commands, feeds raw replies to the parser and looks up return codes, comparing the
// results with literal bytes or with frames from the test codec. A command object moves its
// sequence byte at SetComando, then gathers extension and parameters, and renders them either as a
// serial frame or as library text. The reply object belongs to a driver, whose checksum switch it
// obeys, and it accepts both serial frames and the library's text. Sums are the plain addition of
// the bytes, STX to ETX, written in hex.
TEST(EpsonQuadros, CommandFramesAsTheRulesWriteThem) {
    TDAZaECFEpsonComando c;
    c.SetComando("0001");
    // The counter rests at 81h and moves before the frame is built, so a first command carries
    // 82h.
    EXPECT_EQ(c.Seq(), 0x82);
    EXPECT_EQ(c.FrameEnvio(), "\x02\x82\x00\x01\x1C\x00\x00\x03"s + "00A4");
    EXPECT_EQ(c.FrameEnvioDLL(), "0001|0000");

    c.SetComando("0A01");
    c.AddParamString("");
    c.AddParamString("");
    EXPECT_EQ(c.FrameEnvioDLL(), "0A01|0000||");
    // Two empty parameters leave two bare 1Ch separators. The sequence is now 83h, and the sum
    // runs 02+83+0A+01+1C+1C+1C+03 = E7h.
    EXPECT_EQ(c.FrameEnvio(), "\x02\x83\x0A\x01\x1C\x00\x00\x1C\x1C\x03"s + "00E7");
    // The same frame with the sequence 82h, as a first command.
    TDAZaECFEpsonComando primeiro;
    primeiro.SetComando("0A01");
    primeiro.AddParamString("");
    primeiro.AddParamString("");
    EXPECT_EQ(primeiro.FrameEnvio(), "\x02\x82\x0A\x01\x1C\x00\x00\x1C\x1C\x03"s + "00E6");
    EXPECT_EQ(primeiro.FrameEnvio(), test::ComandoEpson(0x82, "0A01", "0000", {"", ""}));

    // A command byte in the stuffed range goes with its ESC; the library text does not.
    c.SetComando("0E1A");
    // Position 2 is just after STX and the sequence byte. 0Eh goes plain, while 1Ah gets an ESC in
    // front.
    EXPECT_EQ(c.FrameEnvio().substr(2, 3), "\x0E\x1B\x1A"s);
    EXPECT_EQ(c.FrameEnvioDLL().substr(0, 4), "0E1A");
    c.SetExtensao("0001");
    c.AddParamString("a\x1C"s + "b");
    c.AddParamString("\x1B"s);
    c.AddParamString("x|y");
    EXPECT_EQ(c.FrameEnvio(), test::ComandoEpson(c.Seq(), "0E1A", "0001", {"a\x1C"s + "b", "\x1B", "x|y"}));
    EXPECT_NE(c.FrameEnvio().find("a\x1B\x1C"s + "b"), std::string::npos);
    // The parameter that is a lone ESC appears as 1B 1B between two separators, which are not
    // stuffed themselves.
    EXPECT_NE(c.FrameEnvio().find("\x1C\x1B\x1B\x1C"s), std::string::npos);
    // The library text separates fields with "|", so a bar inside a parameter is replaced by "/".
    // Control bytes pass unchanged.
    EXPECT_EQ(c.FrameEnvioDLL(), "0E1A|0001|a\x1C"s + "b|\x1B|x/y");
}

TEST(EpsonQuadros, SequenceCyclesFrom81hToFFhAndSkips80h) {
    TDAZaECFEpsonComando c;
    c.SetComando("0001");
    EXPECT_EQ(c.Seq(), 0x82);
    // 82h plus 125 steps is FFh. The next step lands on 81h, because 80h marks the printer's
    // intermediate frame.
    for (int i = 0; i < 125; ++i) c.SetComando("0001");
    EXPECT_EQ(c.Seq(), 0xFF);
    c.SetComando("0001");
    EXPECT_EQ(c.Seq(), 0x81);
    // A refused command text still moves the sequence; the extension does not.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { c.SetComando("0A0"); }),
              "Comando Epson deve ter 4 Caracteres em Hexadecimal");
    EXPECT_EQ(c.Seq(), 0x82);
    c.SetExtensao("0002");
    EXPECT_EQ(c.Seq(), 0x82);
}

TEST(EpsonQuadros, CommandTextsAreCheckedBeforeAnythingIsKept) {
    TDAZaECFEpsonComando c;
    c.SetComando("0A01");
    c.AddParamInteger(7);
    // One text is too short, and two have five characters, one of them because of an inner blank
    // that trimming does not remove.
    for (const char* ruim : {"0A0", "0A 01", "0A011"})
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { c.SetComando(ruim); }),
                  "Comando Epson deve ter 4 Caracteres em Hexadecimal")
            << ruim;
    // The check comes before the old parameters are cleared, so a refused text leaves the 7 in
    // place.
    EXPECT_EQ(c.Params(), std::vector<std::string>{"7"});  // kept as it was
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { c.SetExtensao("001"); }),
              "Extensao de Comando Epson deve ter 4 Caracteres em Hexadecimal");
    // Outer blanks are trimmed before the length is checked, and an accepted command starts with
    // an empty parameter list.
    c.SetComando("  0A01 ");
    EXPECT_TRUE(c.Params().empty());
    EXPECT_EQ(c.FrameEnvioDLL(), "0A01|0000");
    // Four characters pass the length check, so the G fails only at the hex conversion, with a
    // different exception class.
    EXPECT_THROW(c.SetComando("0G01"), EConvertError);
}

TEST(EpsonQuadros, ParameterEncodings) {
    TDAZaECFEpsonComando c;
    c.SetComando("0A02");
    c.AddParamDouble(12.5, 3, "Valor");
    // This value and the next are exact in binary and fall on a half: 12.5 goes to 12 and 37.5 to
    // 38, which is rounding to the even neighbour.
    c.AddParamDouble(0.125, 2, "Valor");
    c.AddParamDouble(0.375, 2, "Valor");
    c.AddParamInteger(-15);
    c.AddParamBool(true);
    c.AddParamBool(false);
    // 'D' gives day, month and four-digit year; 'T' gives hour, minute and second, each padded
    // with a zero.
    c.AddParamDateTime(EncodeDateTime(2024, 3, 7, 9, 5, 4), 'D');
    c.AddParamDateTime(EncodeDateTime(2024, 3, 7, 9, 5, 4), 'T');
    EXPECT_EQ(c.Params(), (std::vector<std::string>{"12500", "12", "38", "-15", "S", "N", "07032024", "090504"}));
}

TEST(EpsonQuadros, StuffingAndSum) {
    // 19h and 20h are the neighbours just outside the range 1Ah to 1Fh and stay bare.
    EXPECT_EQ(EscapaTextoEpson("\x02\x03\x1A\x1B\x1C\x1F\x20\x19"s), "\x1B\x02\x1B\x03\x1B\x1A\x1B\x1B\x1B\x1C\x1B\x1F\x20\x19"s);
    // An ESC is removed only before a byte that needs stuffing. The first pair becomes one 1Bh;
    // the ESC before 41h and the one at the end stay.
    EXPECT_EQ(RemoveEscapeEpson("\x1B\x1B\x1B\x41\x1B"s), "\x1B\x1B\x41\x1B"s);
    EXPECT_EQ(RemoveEscapeEpson(EscapaTextoEpson("\x01\x02\x1B\xFF"s)), "\x01\x02\x1B\xFF"s);
    EXPECT_EQ(ChecksumEpson(""), "0000");
    // A sum above FFFFh keeps all its digits, as the printer writes it.
    const std::string grande(300, '\xFF');
    // 300 times 255 is 76500, or 12AD4h: five digits, so four is a minimum width and not a cut.
    EXPECT_EQ(ChecksumEpson(grande), "12AD4");
    EXPECT_EQ(test::SomaEpson(grande), "12AD4");
}

// The members are initialized in this order because each needs the one before. The reply is a
// reference into the driver, so a setting changed on the driver acts on the same object.
class EpsonRespostas : public ::testing::Test {
protected:
    test::TDonoECFTeste dono;
    TDAZaECFEpson& driver = dono.Cria<TDAZaECFEpson>();
    TDAZaECFEpsonResposta& r = driver.EpsonResposta();
};

TEST_F(EpsonRespostas, FieldsStatusWordsAndReturnCode) {
    r.SetResposta(test::RespostaEpson(0x85, 0x1C03, 0xC001, "0304", {"48", "", "a\x1C\x1C" "b"}));
    EXPECT_EQ(r.Seq(), 0x85);
    EXPECT_EQ(r.StatusPrinter(), 0x1C03);  // a stuffed 1Ch inside the status field
    EXPECT_EQ(r.StatusFiscal(), 0xC001);
    EXPECT_EQ(r.Retorno(), "0304");
    EXPECT_EQ(r.DescRetorno(), "Falta de papel.");
    EXPECT_EQ(r.Params(), (std::vector<std::string>{"48", "", "a\x1C\x1C" "b"}));
    EXPECT_EQ(r.ChkSum(), r.Resposta().substr(r.Resposta().size() - 4));

    // An empty fifth field is dropped, so the sixth becomes the first data field.
    std::string semVazio = "\x02\x85\x00\x00\x1C\xC0\x00\x1C\x1C\x00\x00\x1C\x1C" "7" "\x03"s;
    r.SetResposta(semVazio + test::SomaEpson(semVazio));
    EXPECT_EQ(r.Params(), std::vector<std::string>{"7"});
    // An empty reply raises nothing and clears the fields left by the previous one.
    r.SetResposta("");
    EXPECT_EQ(r.Resposta(), "");
    EXPECT_TRUE(r.Params().empty());
}

TEST_F(EpsonRespostas, MalformedRepliesAndTheChecksumSwitch) {
    // Three fields with a correct sum, so that the missing return code is what gets refused. The
    // last case below has the needed four and a wrong sum.
    const std::string tres = "\x02\x85\x00\x00\x1C\xC0\x00\x1C\x03"s;
    struct Caso {
        std::string resposta, mensagem;
    } casos[] = {
        {"X\x85\x03" "0000", "Resposta inválida. Não inicia com STX (02)"},
        {"\x02\x85\x1C\x1C\x1C" "0000", "Resposta inválida. Não finaliza com ETX (03)"},
        {tres + test::SomaEpson(tres), "Resposta Incompleta"},
        {"\x02\x85\x00\x00\x1C\xC0\x00\x1C\x1C\x00\x00\x03"s + "FFFF",
         "Resposta inválida. CheckSum da Resposta não está correto."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { r.SetResposta(c.resposta); }), c.mensagem);
    // The raw bytes are stored before they are checked, so they survive the exception.
    EXPECT_EQ(r.Resposta(), casos[3].resposta);  // kept for the log

    driver.SetVerificaChecksum(false);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { r.SetResposta(casos[3].resposta); }), "sem erro");
    // The same bytes now parse to the end, which shows that the sum was their only obstacle.
    EXPECT_EQ(r.Retorno(), "0000");
}

TEST_F(EpsonRespostas, TheLibrarysReplyIsReadFromItsHead) {
    // Head: 4 unread, transfer error 0000, printer status (3 digits) and one unread, fiscal
    // status, return code; "|:|" at the 21st character; then the fields split at "|".
    r.SetResposta("\x02xyz" "0000" "0405" "C001" "0A15" "|:|" "12|S|fim");
    // Of "0405" the first three digits are the status, 040h, and the 5 is skipped. The leading STX
    // does not turn this text into a serial frame.
    EXPECT_EQ(r.StatusPrinter(), 0x040);
    EXPECT_EQ(r.StatusFiscal(), 0xC001);
    EXPECT_EQ(r.Retorno(), "0A15");
    EXPECT_EQ(r.DescRetorno(), "Cancelamento de CDC necessária.");
    EXPECT_EQ(r.Params(), (std::vector<std::string>{"12", "S", "fim"}));
    // ZZZ stands where the printer status is read as hex, so the conversion itself throws.
    EXPECT_THROW(r.SetResposta("0000" "0000" "ZZZ0" "C001" "0000" "|:|"), EConvertError);
}

TEST(EpsonCodigos, ReturnCodeTexts) {
    struct Caso {
        uint8_t g, c;
        const char* texto;
    } casos[] = {
        {0x00, 0x00, ""},
        {0x03, 0x0D, ""},
        {0xFF, 0x01, ""},
        {0x0B, 0x01, ""},
        {0x03, 0x04, "Falta de papel."},
        {0x0A, 0x15, "Cancelamento de CDC necessária."},
        {0xFF, 0xFF, "Erro desconhecido."},
        {0x01, 0x09, "Exceço de intervenções."},
        {0x0A, 0x02, "Operação não permitida após registro de pagamentos.s"},
        {0x0E, 0x1B, "Número de parcelas inválido para a emissão de CCD"},
        {0x09, 0x14, "Leitura da Memória Fiscal \u2013 intervalo CRZ inválido."},
        {0x09, 0x15, "Leitura da Memória Fiscal \u2013 intervalo de data inválido."},
        {0x00, 0x01, "Erro interno."},
        {0x12, 0x07, "Número máximo de autenticações já impresso."},
    };
    // The casts to int make a failure print the two codes as numbers, since uint8_t would be
    // streamed as characters.
    for (const auto& c : casos) EXPECT_EQ(DescricaoErroEpson(c.g, c.c), c.texto) << int(c.g) << "/" << int(c.c);
    int listados = 0;
    for (int g = 0; g < 256; ++g)
        for (int c = 0; c < 256; ++c) listados += DescricaoErroEpson(uint8_t(g), uint8_t(c)).empty() ? 0 : 1;
    // Counting over all 65536 pairs notices a text added or lost outside the sample above. A new
    // entry in the driver's table has to change this number too.
    EXPECT_EQ(listados, 194);
}

}  // namespace
}  // namespace vantre
