// The brand drivers' kit: number and text fields, sums, BCD, line fitting, the makers' libraries,
// the reply values, and the base's shared refusals and questions.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "ecf/DAZaECFKit.h"
#include "support/CaminhosTeste.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/TempFolder.h"
#include "support/ecf/DAZaECFTeste.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

// Each table pins one conversion: number to fixed-width digits, text to fixed-width text, amount
// to a whole number of units, and back from digits to an amount.
TEST(ECFKit, NumberAndTextFields) {
    struct Campo {
        int64_t valor;
        int digitos;
        const char* texto;
    };
    // The sign takes one of the positions, so -42 in 5 gives "-0042". A number too wide loses its
    // rightmost digits without an error (123456 in 4 gives "1234"), which is why amounts go
    // through CampoValor, where the width is checked.
    for (const Campo& c : {Campo{42, 5, "00042"}, Campo{123456, 4, "1234"}, Campo{-42, 5, "-0042"}, Campo{0, 1, "0"},
                           Campo{7, 0, ""}})
        EXPECT_EQ(CampoNumerico(c.valor, c.digitos), c.texto) << c.valor;
    // Text is padded on the right with spaces or cut at the width, so a field comes out at exactly
    // the length asked for.
    EXPECT_EQ(CampoTexto("ABC", 5), "ABC  ");
    EXPECT_EQ(CampoTexto("ABCDEF", 4), "ABCD");
    struct Valor {
        double valor;
        int casas;
        int64_t inteiro;
    };
    // Ties go to the even unit: 0.125 at 2 places is 12.5 and gives 12, while 2.675 is 267.5 and
    // gives 268. The double nearest to 2.675 lies slightly below it, so the tie shows only after
    // scaling by 100.
    for (const Valor& v : {Valor{2.675, 2, 268}, Valor{0.125, 2, 12}, Valor{1.5, 0, 2}, Valor{2.5, 0, 2},
                           Valor{10.001, 3, 10001}, Valor{-3.14159, 2, -314}})
        EXPECT_EQ(ValorInteiro(v.valor, v.casas, "Valor"), v.inteiro) << v.valor;
    // The decimal point is implied: 12.34 at 2 places becomes 1234 units, filled with zeros to 10
    // digits.
    EXPECT_EQ(CampoValor(12.34, 2, 10, "Valor"), "0000001234");
    EXPECT_DOUBLE_EQ(LeCampoValor("0000001234"), 12.34);
    // The first number is the count of decimals in the field, the second the places kept:
    // "000123456" with 3 decimals is 123.456, rounded to 123.46.
    EXPECT_DOUBLE_EQ(LeCampoValor("000123456", 3, 2), 123.46);
    // A field with a letter among its digits reads as 0 instead of throwing, so a caller cannot
    // tell it from a real zero.
    EXPECT_DOUBLE_EQ(LeCampoValor("12a4"), 0);
    EXPECT_EQ(LeCampoInteiro(" 000123 "), 123);
    EXPECT_EQ(LeCampoInteiro(""), 0);
}

// An amount goes out whole or not at all: one wider than its field, negative where the field
// takes no sign, or not a number is refused naming the field and its limit.
TEST(ECFKit, AmountFieldsRefuseWhatDoesNotFit) {
    struct Caso {
        double valor;
        int casas, digitos;
        bool sinal;
        const char* esperado;  // the field, or the refusal
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The limit is the largest number the digits can hold: 8 digits with 2 places stop at 99999999
    // units, or 999.999,99. A negative amount gives one digit to its sign, so the same field stops
    // at -99.999,99. The 1e300 rows lie far beyond int64_t, where converting a double is
    // undefined, so the range must be settled before the conversion.
    const Caso casos[] = {
        {999999.99, 2, 8, false, "99999999"},  // exactly at the limit
        {999999.994, 2, 8, false, "99999999"},
        {999999.995, 2, 8, false, "Preço: 1.000.000,00 excede o limite da impressora (999.999,99)"},  // half to even
        {1000000, 2, 8, false, "Preço: 1.000.000,00 excede o limite da impressora (999.999,99)"},
        {99.99, 2, 4, false, "9999"},
        {100, 2, 4, false, "Preço: 100,00 excede o limite da impressora (99,99)"},
        {9999.999, 3, 7, false, "9999999"},
        {10000, 3, 7, false, "Preço: 10.000,000 excede o limite da impressora (9.999,999)"},
        {12, 0, 4, false, "0012"},
        {-5.5, 2, 8, false, "Preço: -5,50 não pode ser negativo"},
        {-0.004, 2, 8, false, "00000000"},  // rounds to 0: nothing negative goes
        {-5.5, 2, 8, true, "-0000550"},
        {-99999.99, 2, 8, true, "-9999999"},
        {-100000, 2, 8, true, "Preço: -100.000,00 excede o limite da impressora (-99.999,99)"},
        {1e300, 2, 8, false, "Preço: 1E300 excede o limite da impressora (999.999,99)"},
        {-1e300, 2, 8, true, "Preço: -1E300 excede o limite da impressora (-99.999,99)"},
        {-9.2e18, 0, 4, true, "Preço: -9,2E18 excede o limite da impressora (-999)"},
        {nan, 2, 8, false, "Preço: valor inválido (NAN)"},
        {inf, 2, 8, false, "Preço: valor inválido (INF)"},
        {-inf, 2, 8, true, "Preço: valor inválido (-INF)"},
    };
    for (const Caso& c : casos) {
        std::string r;
        // The field and the refusal land in the same string, so one expected column serves both
        // outcomes. An exception of another type is not caught here and fails the test.
        try {
            r = CampoValor(c.valor, c.casas, c.digitos, "Preço", c.sinal);
        } catch (const EDAZaECFCMDInvalido& e) {
            r = e.Message();
        }
        EXPECT_EQ(r, c.esperado) << c.valor << " in " << c.digitos << " digits";
    }
    // Amounts already in units, parameters of their own length and decimal texts, by the same rule.
    EXPECT_EQ(CampoUnidades(123456, 2, 11, "Desconto"), "00000123456");
    // The amount is already in units: 100000000000 has 12 digits and the field 11. The message
    // still shows it as money, using the 2 places.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([] { CampoUnidades(100000000000, 2, 11, "Desconto"); }),
              "Desconto: 1.000.000.000,00 excede o limite da impressora (999.999.999,99)");
    // Here the limit is a number of units, not of digits: 21474836.47 is 2147483647 units, exactly
    // INT32_MAX, and one cent more is refused.
    EXPECT_EQ(ValorInteiroAte(21474836.47, 2, INT32_MAX, "Valor"), INT32_MAX);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([] { ValorInteiroAte(21474836.48, 2, INT32_MAX, "Valor"); }),
              "Valor: 21.474.836,48 excede o limite da impressora (21.474.836,47)");
    // ValorInteiro takes no limit from the caller, yet infinity is still refused, since no integer
    // stands for it.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { ValorInteiro(inf, 2, "Valor"); }),
              "Valor: valor inválido (INF)");
    EXPECT_EQ(ValorInteiro(-3.14159, 2, "Valor"), -314);
    // ValorConferido hands back the double itself, unrounded. Negatives are refused by default,
    // and NaN is refused even with the last argument true.
    EXPECT_DOUBLE_EQ(ValorConferido(12.5, "Valor"), 12.5);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([] { ValorConferido(-1, "Valor"); }),
              "Valor: -1 não pode ser negativo");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { ValorConferido(nan, "Valor", true); }),
              "Valor: valor inválido (NAN)");
}

TEST(ECFKit, SumsAndBCD) {
    // Three of the bytes are above 0x7f and would count as negative where char is signed. Taken as
    // unsigned they add up to 677, which is 0x02A5.
    const std::string quadro = "\x1b\xfb\x10\x80\xff";
    EXPECT_EQ(Soma8(quadro), uint8_t((0x1b + 0xfb + 0x10 + 0x80 + 0xff) & 0xff));
    EXPECT_EQ(Soma16(quadro), 0x1b + 0xfb + 0x10 + 0x80 + 0xff);
    // True puts the high byte first (02 A5), false the low byte first (A5 02).
    EXPECT_EQ(Soma16Bytes(quadro, true), std::string("\x02\xa5", 2));
    EXPECT_EQ(Soma16Bytes(quadro, false), std::string("\xa5\x02", 2));
    // SomaZero is the byte that brings the 8-bit sum to zero: 0xA5 + 0x5B = 0x100. The cast is
    // needed because the addition is done in int and would otherwise give 256.
    EXPECT_EQ(uint8_t(Soma8(quadro) + SomaZero(quadro)), 0);
    EXPECT_EQ(SomaZero(""), 0);
    EXPECT_EQ(XorBytes("\x01\x02\x04"), 7);
    EXPECT_EQ(XorBytes("AA"), 0);
    // The length is given explicitly because the data holds a zero byte, where a plain literal
    // would end. Each byte gives two digits, so 0x00 must give "00".
    EXPECT_EQ(BCDParaDigitos(std::string("\x12\x34\x00\x99", 4)), "12340099");
    // 300 * 255 is 76500, which wraps past 65536 to 10964.
    EXPECT_EQ(Soma16(std::string(300, '\xff')), uint16_t(300 * 255));
}

TEST(ECFKit, LineFittingAndMessages) {
    EXPECT_EQ(AjustaLinhas("abcdefgh", 3), (std::vector<std::string>{"abc", "def", "gh"}));
    // CRLF and LF both end a line, an empty line in the middle is kept, and the final line break
    // adds no empty line after it.
    EXPECT_EQ(AjustaLinhas("ab\r\ncd\n\nef\n", 5), (std::vector<std::string>{"ab", "cd", "", "ef"}));
    // Empty text gives no lines at all, not one empty line.
    EXPECT_EQ(AjustaLinhas("", 5), std::vector<std::string>{});
    EXPECT_EQ(FormataMensagem("Aguarde %d seg", {5}), "Aguarde 5 seg");
    EXPECT_EQ(FormataMensagem("Aguarde %s e %d", {5}), "Aguarde %s e %d");  // a typed text that does not fit
}

TEST(ECFKit, MakersLibrariesResolveEverythingOrNothing) {
    const std::string pasta = VANTRE_FAKE_PRINTER_LIBS;
    TDAZaECFBiblioteca lib;
    // Entrada ties an exported name to one of these variables, and the library object writes to
    // them both when loading and when releasing.
    void (*reset)() = nullptr;
    void (*set)(int, int, int) = nullptr;
    int (*falta)() = nullptr;
    lib.Carrega(pasta, "HprtPrinter.dll",
                {TDAZaECFBiblioteca::Entrada("FakeReset", reset), TDAZaECFBiblioteca::Entrada("FakeSet", set)});
    EXPECT_TRUE(lib.Carregada());
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(set, nullptr);
    // Calling through the pointer shows that it leads to real code; this has to happen before
    // Libera.
    reset();
    lib.Libera();
    // Releasing clears the caller's pointer too, so nobody is left with an address inside an
    // unloaded library.
    EXPECT_EQ(reset, nullptr);

    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] {
                  // The missing name sits between two that exist, so both the one resolved before
                  // it and the one after it are checked. The folder ends in a slash here, and the
                  // path in the message must still have just one.
                  lib.Carrega(pasta + "/", "HprtPrinter.dll",
                              {TDAZaECFBiblioteca::Entrada("FakeReset", reset),
                               TDAZaECFBiblioteca::Entrada("NaoExiste", falta), TDAZaECFBiblioteca::Entrada("FakeSet", set)});
              }),
              "Erro ao carregar a função:NaoExiste de: " + pasta + "/HprtPrinter.dll");
    EXPECT_FALSE(lib.Carregada());
    EXPECT_EQ(reset, nullptr);  // what was resolved before the missing one is forgotten
    EXPECT_EQ(falta, nullptr);
    EXPECT_EQ(set, nullptr);
    EXPECT_THROW(lib.Carrega(pasta, "NaoHa.dll", {TDAZaECFBiblioteca::Entrada("FakeReset", reset)}), EDAZaECFErro);
}

TEST(ECFKit, ReplyValues) {
    test::TempFolder tmp;
    TDAZaInformacoes v;
    v.Define("Valor", "1.234,56");
    v.Define("COO", "004567");
    // Names match without regard to case, so this replaces the first value and the count stays at
    // 2.
    v.Define("valor", "12,00");  // the same name
    EXPECT_EQ(v.Count(), 2);
    EXPECT_EQ(v.Valor("VALOR"), "12,00");
    EXPECT_DOUBLE_EQ(v.ValorNumerico("Valor"), 12);
    // Without a comma the last two digits are the decimals, so "004567" reads as 45.67, while
    // "12,00" is read as written.
    EXPECT_DOUBLE_EQ(v.ValorNumerico("COO"), 45.67);
    EXPECT_DOUBLE_EQ(v.ValorNumerico("Nada"), 0);
    EXPECT_FALSE(v.Existe("Nada"));
    v.SalvaArquivo(tmp.File("respostas.txt"));
    TDAZaInformacoes w;
    // A value put in beforehand shows that loading replaces the contents instead of adding to
    // them.
    w.Define("Velho", "1");
    w.CarregaArquivo(tmp.File("respostas.txt"));
    EXPECT_EQ(w.Count(), 2);
    EXPECT_EQ(w.Valor("coo"), "004567");
    EXPECT_FALSE(w.Existe("Velho"));
    EXPECT_THROW(w.CarregaArquivo(tmp.File("nao-existe.txt")), EInOutError);
}

// The shared refusals, questions and caches, on the pseudo-terminal driver.
TEST(ECFKit, SharedRefusalsQuestionsAndFacts) {
    test::TDonoECFTeste dono;
    auto& d = dono.Cria<test::TDAZaECFTeste>();
    dono.Dispositivo.SetPorta("/tmp/saida-ecf.txt");  // a file, not a serial port
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.Ativar(); }),
              "A impressora: Teste requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)");
    EXPECT_FALSE(d.Ativo());

    std::vector<std::string> perguntas;
    // The handler gets the message, the name of the step that failed and the answer by reference;
    // setting the answer to true is what makes PerguntaRetentarACK return true.
    d.OnMsgRetentar = [&](const std::string& m, const std::string& s, bool& r) {
        perguntas.push_back(s + ":" + m);
        r = true;
    };
    EXPECT_TRUE(d.PerguntaRetentarACK("Impressora não reconheceu o comando"));
    EXPECT_EQ(perguntas, std::vector<std::string>{
                             "LerACK:Impressora não reconheceu o comando\r\nSe o problema persistir, verifique os cabos, "
                             "ou\r\nexperimente desligar a impressora durante 5 seg,\r\nliga-la novamente, e repetir a "
                             "operação..."});

    // A printer that answers the serial number with nothing does not start.
    test::PtyPeer peer;
    const std::string ok = test::QuadroTesteECF("OK");
    // The script allows exactly three serial number requests: one answered without a number, then
    // one for each successful activation. A further request would find no line in it.
    peer.Expect(test::QuadroTesteECF("NS")).Send(ok);
    peer.Expect(test::QuadroTesteECF("NS")).Send(test::QuadroTesteECF("OK|SN123"));
    peer.Expect(test::QuadroTesteECF("NS")).Send(test::QuadroTesteECF("OK|SN456"));
    peer.Start();
    auto linhas = std::make_shared<test::SerialLinesStandIn>();
    linhas->SetDSR(true);
    dono.Dispositivo.SetPorta(peer.Path());
    dono.Dispositivo.Serial().SetLines(linhas);
    d.SetIntervaloAposComando(0);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFNaoInicializado>([&] { d.Ativar(); }), "Erro inicializando a impressora Teste");
    EXPECT_FALSE(d.Ativo());
    // The failed activation must close the device as well, or the next Ativar would start on a
    // port left open.
    EXPECT_FALSE(dono.Dispositivo.Ativo());
    d.Ativar();
    EXPECT_EQ(d.NumSerie(), "SN123");
    EXPECT_EQ(d.NumSerie(), "SN123");  // read once per activation
    d.Desativar();
    d.Ativar();  // a new activation reads it again
    EXPECT_EQ(d.NumSerie(), "SN456");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

}  // namespace
}  // namespace vantre
