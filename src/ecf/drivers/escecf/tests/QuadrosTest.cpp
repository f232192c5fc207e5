// The ESC/ECF frames and error texts without a printer, checked on literal frames both through the
// driver's command and reply objects and, on its own, through the simulated printer's codec.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextUtils.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"
#include "ecf/drivers/escecf/DAZaECFEscECF.h"
#include "support/ecf/CodecEscECF.h"
#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {
namespace {

using std::string;

// Takes integers so that zero bytes and values above 0x7F can be listed plainly; a string literal
// would be cut at its first zero.
string Bytes(std::initializer_list<int> b) {
    string s;
    for (int c : b) s += char(c);
    return s;
}

// Start byte, SEQ, CMD, EXT, two length bytes and the checksum. The checksum leaves out the start
// byte: 0x21 + 0x06 = 0x27.
const string kQuadroSemParametros = Bytes({0x01, 0x21, 0x06, 0x00, 0x00, 0x00, 0x27});
// The five bytes of "15|0|" follow the length. The sum from SEQ to the last parameter byte is
// 0x1CE, of which the low byte 0xCE is sent.
const string kQuadro15 = Bytes({0x01, 0x21, 0x1A, 0x00, 0x05, 0x00, 0x31, 0x35, 0x7C, 0x30, 0x7C, 0xCE});
// After EXT a reply carries the category, four return bytes and the two-byte length TBR, low byte
// first. Here TBR is 4 for "12|3", and the sum 0x13E leaves 0x3E as checksum.
const string kRespostaTBR4 =
    Bytes({0x01, 0x21, 0x06, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x31, 0x32, 0x7C, 0x33, 0x3E});

TEST(EscECFQuadros, CommandFramesByteForByte) {
    TDAZaECFEscECFComando c;
    c.SetSEQ(0x21);
    c.SetCMD(6);
    EXPECT_EQ(c.Comando(), kQuadroSemParametros);

    c.SetCMD(0x1A);
    c.AddParamString("15");
    c.AddParamInteger(0);
    EXPECT_EQ(c.Comando(), kQuadro15);

    // Writing CMD empties the parameters and the extension.
    c.SetEXT(3);
    c.SetTimeOut(120);
    c.SetCMD(6);
    EXPECT_EQ(c.EXT(), 0);
    EXPECT_EQ(c.TimeOut(), 0);
    // SEQ outlives the change of command: the frame still carries the 0x21 set at the top.
    EXPECT_EQ(c.Comando(), kQuadroSemParametros);

    // 513 bytes of parameters (the "|" included) are cut to 512, the length says so.
    c.AddParamString(string(512, 'A'));
    const string quadro = c.Comando();
    // The 7 bytes around the parameters are the start byte, SEQ, CMD, EXT, the two length bytes
    // and the checksum.
    ASSERT_EQ(quadro.size(), 7u + 512u);
    // 512 is 0x0200, sent low byte first.
    EXPECT_EQ(quadro.substr(4, 2), Bytes({0x00, 0x02}));
    EXPECT_EQ(quadro.substr(6, 512), string(512, 'A'));
    EXPECT_EQ(quadro, CodecEscECF::Quadro(0x21, 6, 0, {string(512, 'A')}));
}

TEST(EscECFQuadros, ParameterForms) {
    TDAZaECFEscECFComando c;
    c.SetCMD(1);
    c.AddParamDouble(7.5, 3, "Valor");
    // Digits beyond the requested decimals are cut and not rounded: 12.349 gives 1234, not 1235.
    c.AddParamDouble(12.349, 2, "Valor");
    c.AddParamDouble(-1.25, 2, "Valor", true);
    c.AddParamDouble(0.29, 2, "Valor");  // 28.999999... rounds at the ninth place first
    c.AddParamInteger(-42);
    c.AddParamString("ab  ");
    // Params() shows control and high bytes as \x escapes, while the frame carries the bytes
    // themselves.
    c.AddParamString(string("\x01\xC7", 2));
    // An escape already in the text stays an escape in Params() and becomes its byte in the frame,
    // so \x41 is sent as "A". The \x7c stands for "|" and must not open another parameter; nothing
    // of it remains here.
    c.AddParamString("\\x41\\x7c");
    c.AddParamString("Suco|Laranja|1|9,99");  // a "|" of a text never splits it
    // "D" gives day, month and year, "H" and "T" both give the time, and the last form gives date
    // and time together.
    c.AddParamDateTime(EncodeDateTime(2026, 3, 4, 5, 6, 7), "D");
    c.AddParamDateTime(EncodeDateTime(2026, 3, 4, 5, 6, 7), "H");
    c.AddParamDateTime(EncodeDateTime(2026, 3, 4, 5, 6, 7), "T");
    c.AddParamDateTime(EncodeDateTime(2026, 3, 4, 5, 6, 7), "");
    const std::vector<string> esperado = {"7500", "1234", "-125", "29", "-42", "ab", "\\x01\\xC7", "\\x41", "Suco Laranja 1 9,99",
                                          "04032026", "050607", "050607", "04032026050607"};
    EXPECT_EQ(c.Params(), esperado);
    const string quadro = c.Comando();
    // Drops the six bytes before the parameters and the checksum after them.
    const string dados = quadro.substr(6, quadro.size() - 7);
    EXPECT_EQ(dados, string("7500|1234|-125|29|-42|ab|\x01\xC7|A|Suco Laranja 1 9,99|04032026|050607|050607|04032026050607|"));
}

TEST(EscECFQuadros, RawCommandTextsAndRefusals) {
    TDAZaECFEscECFComando c;
    // The first byte is CMD, the second EXT, and the rest is split at line feeds. The leading 0x0A
    // is therefore command 10 and no separator. The explicit length 2 keeps the zero byte.
    c.PreparaComando(string("\x0A\x00", 2) + "12\n34\nabc");
    EXPECT_EQ(c.CMD(), 10);
    EXPECT_EQ(c.Params(), (std::vector<string>{"12", "34", "abc"}));

    // The text needs at least 7 bytes: 2 + 4 are refused as invalid, while 2 + 5 get as far as the
    // EXT rules. Command 255 requires an EXT other than 0, and the other commands require 0.
    const struct {
        string Texto, Erro;
    } casos[] = {
        {"\x0A", "Comando EscECF inválido"},
        {string("\x0A\x00", 2) + "1234", "Comando EscECF inválido"},
        {string("\xFF\x00", 2) + "12345", "Erro ! CMD = 255 e EXT = 0"},
        {string("\x0A\x01", 2) + "12345", "Erro ! EXT deve ser 0 quando comando <> 255"},
    };
    for (const auto& caso : casos) {
        try {
            c.PreparaComando(caso.Texto);
            ADD_FAILURE() << caso.Erro;
        } catch (const EDAZaECFErro& e) {
            EXPECT_EQ(e.Message(), caso.Erro);
        }
    }
    // SetCMD() accepts 255 without an extension because writing CMD clears EXT, which can only be
    // set afterwards. The check waits until the frame is built.
    c.SetCMD(255);
    try {
        (void)c.Comando();
        ADD_FAILURE();
    } catch (const EDAZaECFErro& e) {
        EXPECT_EQ(e.Message(), "Para comandos 255, EXT deve ser especificado");
    }
    c.SetEXT(3);
    EXPECT_EQ(c.Comando()[3], '\x03');

    TDAZaECFEscECFRET ret;
    EXPECT_THROW(ret.SetRET("abc"), EDAZaECFErro);
    ret.SetRET(Bytes({1, 2, 3, 4}));
    // Each field has its own decimal place, 1 + 20 + 300 + 4000, so two fields read in the wrong
    // order would change the sum.
    EXPECT_EQ(ret.ECF() + ret.Fisco() * 10 + ret.SPR() * 100 + ret.Fabricante() * 1000, 4321);
    ret.Clear();
    EXPECT_TRUE(ret.RET().empty());
}

TEST(EscECFQuadros, RepliesParsed) {
    TDAZaECFEscECFResposta r;
    r.SetResposta(kRespostaTBR4);
    EXPECT_EQ(r.SEQ(), 0x21);
    EXPECT_EQ(r.CMD(), 6);
    EXPECT_EQ(r.CAT(), 0);
    EXPECT_EQ(r.RET().ECF(), 1);
    EXPECT_EQ(r.TBR(), 4);
    EXPECT_EQ(r.BRS(), "12|3");
    EXPECT_EQ(r.CHK(), 0x3E);
    EXPECT_EQ(r.Params(), (std::vector<string>{"12", "3"}));
    EXPECT_EQ(r.DescreveErroResposta(), "");

    // Parameters accumulate over the blocks until they are cleared; empty ones count.
    r.SetResposta(CodecEscECF::Bloco(0x21, 6, 0, 0, Bytes({1, 0, 0, 0}), "|x|"));
    // "|x|" adds an empty parameter and "x"; the closing separator adds none.
    EXPECT_EQ(r.Params(), (std::vector<string>{"12", "3", "", "x"}));
    r.Clear(true);
    EXPECT_TRUE(r.Params().empty());
    EXPECT_EQ(r.SEQ(), 5);

    // Short replies: busy, refused, or any 6 bytes.
    r.SetResposta(Bytes({0x11, 0, 1, 0, 0, 0}));
    EXPECT_EQ(r.CAT(), 0);
    EXPECT_EQ(r.RET().ECF(), 1);
    // A short reply is the marker, the category and the four return bytes, without length or
    // checksum.
    r.SetResposta(Bytes({0x15, 15, 2, 0, 0, 0}));
    EXPECT_EQ(r.CAT(), 15);
    EXPECT_EQ(r.RET().ECF(), 2);

    try {
        // Eleven bytes reach the end of TBR but leave no room for a checksum; even a block without
        // data has twelve.
        r.SetResposta(kRespostaTBR4.substr(0, 11));
        ADD_FAILURE();
    } catch (const EDAZaECFSemResposta& e) {
        EXPECT_EQ(e.Message(), "Tamanho de Resposta muito curto: 11 bytes");
    }
    string errada = kRespostaTBR4;
    errada.back() = '\x3F';
    try {
        r.SetResposta(errada);
        ADD_FAILURE();
    } catch (const EDAZaECFSemResposta& e) {
        EXPECT_EQ(e.Message(), "Erro CHK Resposta. Calculado:62 Recebido:63");
    }
    // A TBR longer than what came is a short reply, not a read past the end.
    EXPECT_THROW(r.SetResposta(kRespostaTBR4.substr(0, 14)), EDAZaECFSemResposta);
}

TEST(EscECFQuadros, ErrorTexts) {
    // Runs a block with the given category and return bytes through the parser and describes it.
    // `spr` only matters for the Epson row of category 16.
    auto texto = [](int cat, int ecf, TDAZaECFEscECFMarca marca = TDAZaECFEscECFMarca::Desconhecida, int spr = 0) {
        TDAZaECFEscECFResposta r;
        r.SetResposta(CodecEscECF::Bloco(1, 2, 0, cat, Bytes({ecf, 0, spr, 0}), ""));
        return r.DescreveErroResposta(marca);
    };
    EXPECT_EQ(texto(1, 1), "Categoria: 1-Comando Inválido\r\nMotivo: 1-O comando enviado para a impressora não "
                           "existe no Software Básico");
    EXPECT_EQ(texto(7, 11), "Categoria: 7-Erro em Relatório Gerencial ou CCD\r\nMotivo: 11-limite máximo de "
                            "CCD\u2019s por cupom foi excedido.");
    EXPECT_EQ(texto(14, 2), "Categoria: 14-Programação\r\nMotivo: 2-Índice de alíquota de ISSQN já existente  ");
    // This reason has the same text as reason 8 of category 5, so the expected value is taken from
    // there.
    EXPECT_EQ(texto(6, 7), "Categoria: 6-Erro em Comprovante Não Fiscal\r\nMotivo: 7-" +
                               DescricaoMotivoEscECF(5, 8, TDAZaECFEscECFMarca::Desconhecida, 0));
    EXPECT_EQ(texto(6, 3), "Categoria: 6-Erro em Comprovante Não Fiscal\r\nMotivo: 3-Comando enviado não pode ser "
                           "executado, pois existe um Comprovante de Crédito ou Débito aberto.");
    // A reason without a text shows its number alone, with no dash, whereas the unknown category
    // 40 below keeps its dash with nothing after it.
    EXPECT_EQ(texto(12, 0), "Categoria: 12-Sem Papel\r\nMotivo: 0");
    EXPECT_EQ(texto(2, 9), "Categoria: 2-Erro em parâmetro do comando\r\nMotivo: 9");
    EXPECT_EQ(texto(40, 3), "Categoria: 40-\r\nMotivo: 3");
    // Category 16: the maker's own table, by brand.
    EXPECT_EQ(texto(16, 1, TDAZaECFEscECFMarca::Daruma),
              "Categoria: 16-Erro específico do Fabricante\r\nMotivo: 1-Falha mecânica reportada pela bios");
    // The Epson text is looked up by the third return byte (2) together with the first (1), unlike
    // Daruma's, which needs the first one only.
    const string epson = DescricaoErroEpson(2, 1);
    EXPECT_EQ(texto(16, 1, TDAZaECFEscECFMarca::Epson, 2),
              "Categoria: 16-Erro específico do Fabricante\r\nMotivo: 1" + (epson.empty() ? "" : "-" + epson));
    EXPECT_EQ(texto(16, 1, TDAZaECFEscECFMarca::Bematech), "Categoria: 16-Erro específico do Fabricante\r\nMotivo: 1");
}

TEST(EscECFCodec, DecodesTheHostFramesAndBuildsTheReplies) {
    CodecEscECF codec;
    ECFPeerPedido p;
    // 0 means that the frame is not whole yet: 11 of its 12 bytes have come. A whole frame gives
    // its own length, even with further bytes behind it.
    EXPECT_EQ(codec.FimDoQuadro(kQuadro15.substr(0, 11)), 0u);
    EXPECT_EQ(codec.FimDoQuadro(kQuadro15 + "x"), kQuadro15.size());
    EXPECT_EQ(codec.FimDoQuadro("\x06"), ECFPeerCodec::Lixo);
    ASSERT_TRUE(codec.Decodifica(kQuadro15, p));
    EXPECT_EQ(p.Comando, "26");
    EXPECT_EQ(p.Sequencia, 0x21);
    EXPECT_EQ(p.Campos, (std::vector<string>{"15", "0"}));
    ASSERT_TRUE(codec.Decodifica(kQuadroSemParametros, p));
    EXPECT_EQ(p.Comando, "6");
    // `p` still held "15" and "0" from the frame before, so decoding must also empty the fields.
    EXPECT_TRUE(p.Campos.empty());
    string errado = kQuadro15;
    errado.back() = '\xCF';
    EXPECT_FALSE(codec.Decodifica(errado, p));

    // Ties the codec's builders to the literal frames; the scripted tests rely on these builders
    // for what the printer expects and answers.
    EXPECT_EQ(CodecEscECF::Quadro(0x21, 0x1A, 0, {"15", "0"}), kQuadro15);
    EXPECT_EQ(CodecEscECF::Bloco(0x21, 6, 0, 0, Bytes({1, 0, 0, 0}), "12|3"), kRespostaTBR4);
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST(EscECFEpsonDLL, CommandTextAndFiveFieldReplies) {
    TDAZaECFEscECFComando c;
    c.SetCMD(0x1A);
    c.AddParamString("15");
    c.AddParamString(std::string("a\0b", 3));
    // The command is written in hexadecimal, each parameter is closed by "|", and a zero byte is
    // spelled out as [NULL].
    EXPECT_EQ(TextoComandoEpsonDLL(c), "1A|15|a[NULL]b|");
    c.SetCMD(255);
    c.SetEXT(9);
    // EXT does not appear in this text, although it was set to 9.
    EXPECT_EQ(TextoComandoEpsonDLL(c), "FF|");

    TDAZaECFEscECFResposta r;
    LeRespostaEpsonDLL("0|0|0|0|0|", r);
    EXPECT_EQ(r.CAT(), 0);
    EXPECT_EQ(r.BRS(), "");
    EXPECT_EQ(r.TBR(), 0);
    EXPECT_TRUE(r.Params().empty());
    EXPECT_EQ(r.DescreveErroResposta(), "");

    // The five leading fields are the category and the four return bytes. What follows is the data
    // with its own separators, and TBR becomes its length, 4.
    LeRespostaEpsonDLL("2|1|0|3|4|12|3", r);
    EXPECT_EQ(r.CAT(), 2);
    EXPECT_EQ(r.RET().ECF(), 1);
    EXPECT_EQ(r.RET().SPR(), 3);
    EXPECT_EQ(r.RET().Fabricante(), 4);
    EXPECT_EQ(r.BRS(), "12|3");
    EXPECT_EQ(r.TBR(), 4);
    EXPECT_EQ(r.Params(), (std::vector<std::string>{"12", "3"}));

    LeRespostaEpsonDLL("0|1|0|0|0", r);  // five fields, the last without its separator
    EXPECT_EQ(r.RET().ECF(), 1);
    EXPECT_EQ(r.BRS(), "");

    // Too few fields, no text at all, a field that is no number, and 300, which does not fit in a
    // byte.
    for (const char* ruim : {"0|0|0|", "0|0|0|0|", "", "x|0|0|0|0|", "0|0|300|0|0|"}) {
        try {
            LeRespostaEpsonDLL(ruim, r);
            ADD_FAILURE() << ruim;
        } catch (const EDAZaECFCMDInvalido& e) {
            EXPECT_EQ(e.Message(), "Resposta Inválida de EPSON_Send_From_FileEX") << ruim;
        }
    }
}

}  // namespace
}  // namespace vantre::test
