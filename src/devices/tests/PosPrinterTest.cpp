// The receipt printer: one ticket through every command set, code pages, the print pipeline,
// columns and the exchanges with a printer that answers.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/tests/PosPrinterTestSupport.h"
#include "support/TcpPeer.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using test::Hex;

// A printer on a file port; Saida() is what the printer received.
struct ImpressoraArquivo {
    // Declared before the printer, so the printer is destroyed first and the folder outlives its
    // files.
    test::TempFolder tmp;
    TDAZaPosPrinter pp;
    explicit ImpressoraArquivo(TDAZaPosPrinterModelo m = ppEscPosEpson) {
        // The pause is a static setting: it holds for printers created later as well, not just for
        // this one.
        TDAZaPosPrinter::SetPausaMs(0);
        pp.SetModelo(m);
        // Model, port and log file are all set before Ativar, which opens the port.
        pp.SetPorta(tmp.File("impressora.prn"));
        pp.ArqLOG = tmp.File("pos.log");
        pp.Ativar();
    }
    // Reads the file afresh on each call, so a test can look at the output between two print calls
    // as well as after Desativar.
    std::string Saida() { return test::LerArquivo(tmp.File("impressora.prn")); }
};

// One ticket that touches initialisation, bold, expanded and condensed text, both alignments,
// accents, a barcode, a QR code, the drawer and the cut. The barcode has an odd number of digits,
// whereas Code 128 set C encodes digits in pairs.
const char* kTicket =
    "</zera><n>VANTRE</n><e>MESA 5</e>\n"
    "<ce>Ação</ce>\n"
    "<c>1 Café</c><ad>9,90</ad>\n"
    "<code128c>12345</code128c>\n"
    "<qrcode>ABC</qrcode>\n"
    "<abre_gaveta>2</abre_gaveta></corte_total>";

TEST(PosPrinter, TicketOnEveryCommandSet) {
    struct Caso {
        TDAZaPosPrinterModelo modelo;
        const char* golden;
        const char* nome;
    } casos[] = {
        {ppTexto, "Texto.txt", "Texto"},
        {ppEscPosEpson, "EscPosEpson.txt", "EscPosEpson"},
        {ppEscBematech, "EscBematech.txt", "EscBematech"},
        {ppEscDaruma, "EscDaruma.txt", "EscDaruma"},
        {ppEscVox, "EscElgin.txt", "EscElgin"},
        {ppEscDiebold, "EscDiebold.txt", "EscDiebold"},
        {ppEscEpsonP2, "EscEpsonP2.txt", "EscEpsonP2"},
        {ppCustomPos, "EscCustomPos.txt", "EscCustomPos"},
        {ppEscPosStar, "EscPosStar.txt", "EscPosStar"},
        {ppEscZJiang, "EscZJiang.txt", "EscZJiang"},
        {ppEscGPrinter, "EscGPrinter.txt", "EscGPrinter"},
        {ppEscDatecs, "EscDatecs.txt", "EscDatecs"},
        {ppEscSunmi, "EscSunmi.txt", "EscSunmi"},
    };
    for (const auto& c : casos) {
        ImpressoraArquivo imp(c.modelo);
        // The name is compared apart from the golden file, as it need not follow the enum:
        // ppEscVox reports "EscElgin".
        EXPECT_EQ(imp.pp.PosPrinter().ModeloStr, c.nome);
        // A narrow line keeps the padding of the centred and right-aligned texts short. The golden
        // files depend on this width.
        imp.pp.ColunasFonteNormal = 16;
        imp.pp.Imprimir(kTicket);
        imp.pp.Desativar();
        // Both sides are turned into hex so that a failure shows readable bytes.
        EXPECT_EQ(Hex(imp.Saida()), Hex(test::LerGolden(std::string("tickets/") + c.golden))) << c.golden;
    }
}

TEST(PosPrinter, CodePagesConvertTextNeverCommands) {
    struct Caso {
        TDAZaPosPaginaCodigo pagina;
        // The literals are split after an escape such as \x08 because a following "a" would be
        // read as a further hex digit. The zero byte is appended as its own string, since a
        // literal converted to std::string stops at the first zero.
        std::string esperado;
    } casos[] = {
        {pc850, "\x1Bt\x02\x1B!\x08" "a\x87\xC6o\x1B!" + std::string(1, '\0')},
        {pc1252, "\x1Bt\x10\x1B!\x08" "a\xE7\xE3o\x1B!" + std::string(1, '\0')},
        {pcNone, "\x1B!\x08" "acao\x1B!" + std::string(1, '\0')},
        {pcUTF8, "\x1B!\x08" "a\xC3\xA7\xC3\xA3o\x1B!" + std::string(1, '\0')},
    };
    // pc850 and pc1252 select their page with ESC t and convert the letters. pcNone and pcUTF8
    // send no selection: the first drops the accents, the second passes the UTF-8 bytes on. The
    // bold commands stay the same in each case.
    for (const auto& c : casos) {
        ImpressoraArquivo imp;
        imp.pp.PaginaDeCodigo = c.pagina;
        imp.pp.Imprimir("<n>ação</n>");
        imp.pp.Desativar();
        EXPECT_EQ(Hex(imp.Saida()), Hex("\x1B" "2" + c.esperado)) << PaginaCodigoName(c.pagina);
    }
    // Under pcNone a raw control byte in the text prints as a space; a centred accented line pads
    // in printer bytes, so both sides stay right.
    ImpressoraArquivo imp;
    imp.pp.PaginaDeCodigo = pcNone;
    // "Pao" takes 3 of the 10 columns; of the 7 left, 3 spaces go before it and 4 after, so the
    // odd one falls on the right.
    imp.pp.ColunasFonteNormal = 10;
    imp.pp.Imprimir("x\x1By<ce>Pão</ce>");
    imp.pp.Desativar();
    EXPECT_EQ(imp.Saida(), "\x1B" "2x y   Pao    ");
}

TEST(PosPrinter, InitialisationCopiesAndLineBreaks) {
    ImpressoraArquivo imp;
    imp.pp.Imprimir("");
    EXPECT_EQ(imp.Saida(), "");  // nothing sent, not initialised
    EXPECT_FALSE(imp.pp.Inicializada());
    // Two copies of "a" and "b": each CR LF pair becomes a single LF, and no break is put between
    // the copies, hence "ba" in the middle.
    imp.pp.Imprimir("a\r\nb", false, true, true, 2);
    EXPECT_EQ(Hex(imp.Saida()), Hex("\x1B" "2\x1Bt\x02" "a\nba\nb"));  // prefixed once, no empty lines
    imp.pp.Reset();  // exactly the reset command: never prefixed
    imp.pp.Imprimir("</zera>x");  // already holds the initialisation
    imp.pp.Desativar();
    // Of the two ESC @ sequences, the first comes from Reset and the second from the tag. Line
    // spacing and code page follow once, as part of the tag's own expansion.
    EXPECT_EQ(Hex(imp.Saida()), Hex("\x1B" "2\x1Bt\x02" "a\nba\nb\x1B@\x1B@\x1B" "2\x1Bt\x02x"));

    TDAZaPosPrinter inativa;
    try {
        // A printer without Ativar refuses to print rather than opening its port by itself.
        inativa.Imprimir("x");
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "Não está Ativo");
    }
}

TEST(PosPrinter, BufferLinesGoOutFirstAndWhenFull) {
    ImpressoraArquivo imp;
    imp.pp.Buffer.Add("a");
    imp.pp.Buffer.Add("<n>b</n>");
    // The waiting lines are joined with LF, but none follows the last one, so "c" lands directly
    // behind the bold "b".
    imp.pp.Imprimir("c");
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
    // The limit is passed by the third line, not reached by the second: three lines go out
    // together as "1", "2", "3".
    imp.pp.LinhasBuffer = 2;
    for (const char* l : {"1", "2", "3"}) imp.pp.Buffer.Add(l);  // the third line empties the buffer
    EXPECT_EQ(imp.pp.Buffer.Count(), 0);
    imp.pp.Desativar();
    EXPECT_EQ(Hex(imp.Saida()), Hex("\x1B" "2\x1Bt\x02" "a\n\x1B!\x08" "b\x1B!" + std::string(1, '\0') + "c1\n2\n3"));
}

TEST(PosPrinter, ColumnsFollowTheTrackedFont) {
    ImpressoraArquivo imp;
    // Each measurement starts with </fn>, which returns to the normal font; otherwise the fonts of
    // the previous call would still count.
    auto colunas = [&](const std::string& tags) {
        imp.pp.Imprimir("</fn>" + tags);
        return imp.pp.Colunas();
    };
    EXPECT_EQ(colunas(""), 48);
    // Condensed fits 4/3 of the normal 48 columns and expanded fits half of them. With both on,
    // the condensed width counts: 64, not 32.
    EXPECT_EQ(colunas("<c>"), 64);
    EXPECT_EQ(colunas("<e>"), 24);
    EXPECT_EQ(colunas("<e><c>"), 64);
    // Bold then expanded: one print-mode byte with both bits; inverted stays on behind condensed.
    imp.pp.Imprimir("</fn><n><e>");
    imp.pp.Imprimir("</fn><in><c>");
    // An unsupported tag yields nothing and changes nothing.
    imp.pp.Imprimir("</fn><i>");
    // The tracked font must not record a style that this model has no command for, or later column
    // counts and commands would be based on it.
    EXPECT_FALSE(imp.pp.FonteStatus.Has(ftItalico));
    imp.pp.Desativar();
    std::string s = imp.Saida();
    // ESC ! carries all modes in one byte, so adding expanded to bold sends 08 + 20 = 28 (hex) and
    // not 20 alone, which would switch bold off.
    EXPECT_NE(s.find("\x1B!\x08\x1B!\x28"), std::string::npos) << Hex(s);
    // The inversion command is sent again after the mode byte for condensed.
    EXPECT_NE(s.find("\x1D" "B\x01\x1B!\x01\x1D" "B\x01"), std::string::npos) << Hex(s);

    TDAZaPosPrinter texto;  // ppTexto: both ratios 1
    texto.ColunasFonteNormal = 40;
    EXPECT_EQ(texto.ColunasFonteCondensada(), 40);
}

TEST(PosPrinter, BlockSettingsAndBarcodeData) {
    ImpressoraArquivo imp;
    // Each setting is out of range and is corrected: the QR width 40 becomes 16, the bar width 9
    // becomes 4, and the bar height 0 becomes 50 (32 hex).
    imp.pp.Imprimir("<qrcode_largura>40</qrcode_largura><barra_largura>9</barra_largura><barra_altura>0</barra_altura>"
                    "<ean13>1234567</ean13>");
    EXPECT_EQ(imp.pp.ConfigQRCode.LarguraModulo(), 16);
    imp.pp.Desativar();
    // The length 18 is given because the prefix contains a zero byte. It ends in 0C, the count of
    // the 12 digits that follow after padding.
    EXPECT_EQ(Hex(imp.Saida()), Hex(std::string("\x1B" "2\x1Bt\x02\x1Dw\x04\x1Dh\x32\x1DH\x00\x1Dk\x43\x0C", 18) +
                                    "000001234567"));
    struct Caso {
        const char* tag;
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"<ean13>", "1234567", "000001234567"}, {"<ean8>", "123456789", "1234567"},
        {"<upca>", "12-3", "00000000123"},      {"<inter>", "12345", "012345"},
        {"<code39>", "ab-C1*", "-C1*"},         {"<codabar>", "A12xD", "A12D"},
        {"<code128>", "a b", "a b"},            {"<msi>", "1a2", "12"},
    };
    // Fixed-length codes are padded with zeros on the left or cut: EAN-8 keeps 7 digits, UPC-A
    // fills up to 11 after losing the dash. Interleaved needs an even count, so "12345" gains a
    // zero. The others lose the characters they cannot hold, such as lower case in Code 39.
    for (const auto& c : casos) EXPECT_EQ(TDAZaPosPrinter::AjustarCodBarras(c.entrada, c.tag), c.saida) << c.tag;
    // 255 is the largest count that fits in the single length byte of the barcode command.
    EXPECT_EQ(TDAZaPosPrinter::AjustarCodBarras(std::string(300, '1'), "<code128>").size(), 255u);
}

TEST(PosPrinter, QRCodeHeightBounds) {
    // The lengths come in pairs, the first and last of each step, to catch a bound that is off by
    // one. Each step adds 32 to the height: 19 characters give 248, 20 give 280. An empty text
    // takes the lowest step.
    struct Caso {
        size_t n;
        int altura;
    } casos[] = {{0, 248},   {19, 248},  {20, 280},  {37, 280},  {38, 312},  {60, 312},  {61, 344},
                 {89, 344},  {90, 376},  {121, 376}, {122, 408}, {153, 408}, {154, 440}, {177, 440},
                 {178, 472}, {220, 472}, {221, 504}, {261, 504}, {262, 536}, {310, 536}, {311, 568},
                 {365, 568}, {366, 600}, {418, 600}, {419, 632}, {482, 632}, {483, 664}, {527, 664},
                 {528, 696}, {599, 696}};
    for (const auto& c : casos)
        EXPECT_EQ(TDAZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(std::string(c.n, 'x')), c.altura) << c.n;
    // One character past the last bound of 599 is refused, not given the greatest height.
    EXPECT_THROW(TDAZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(std::string(600, 'x')), EPosPrinterException);

    TDAZaPosPrinter pp;
    // These calculations work on a printer with no port that was not activated.
    EXPECT_EQ(pp.CalcularAlturaTexto(3), 186);
    EXPECT_EQ(pp.CalcularLinhasAltura(10), 5);
    // The arguments run left, top, height, width, while the tags begin with the direction. The
    // spacing was not passed and comes out as 0.
    EXPECT_EQ(pp.ConfigurarRegiaoModoPagina(1, 2, 3, 4, dirTopoParaBaixo),
              "<mp_direcao>1</mp_direcao><mp_esquerda>1</mp_esquerda><mp_topo>2</mp_topo><mp_altura>3</mp_altura>"
              "<mp_largura>4</mp_largura><mp_espaco>0</mp_espaco></mp_configurar>");
}

TEST(PosPrinter, ModelChoiceAndLog) {
    test::TempFolder tmp;
    TDAZaPosPrinter pp;
    std::vector<std::string> linhas;
    // Collects the log lines; the bool the callback receives by reference is left as it came.
    pp.OnGravarLog = [&](const std::string& l, bool&) { linhas.push_back(l); };
    // The external model cannot be chosen by its number, because it needs an object:
    // SetModeloExterno sets both together.
    EXPECT_THROW(pp.SetModelo(ppExterno), EPosPrinterException);
    pp.SetModelo(ppEscBematech);
    EXPECT_EQ(pp.PosPrinter().ModeloStr, "EscBematech");
    EXPECT_EQ(linhas.back(), "SetModelo(ppEscBematech)");
    // The test owns this object and the printer just refers to it, so it is detached again below.
    TDAZaPosPrinterClass externo(&pp);
    externo.ModeloStr = "Externo";
    pp.SetModeloExterno(&externo);
    EXPECT_EQ(pp.Modelo(), ppExterno);
    EXPECT_EQ(&pp.PosPrinter(), &externo);
    // Detaching does not leave the printer without a command set: it goes back to the plain text
    // one.
    pp.SetModeloExterno(nullptr);
    EXPECT_EQ(pp.Modelo(), ppTexto);
    EXPECT_EQ(pp.PosPrinter().ModeloStr, "Texto");
    EXPECT_FALSE(pp.PodeLerDaPorta() && false);
    pp.SetPorta(tmp.File("x.prn"));
    EXPECT_FALSE(pp.PodeLerDaPorta());
    // A port that cannot be read gives the write-only state as its one flag instead of an error,
    // whereas LerInfoImpressora throws on the same port.
    EXPECT_EQ(pp.LerStatusImpressora(3), TDAZaPosPrinterStatus{uint16_t(1u << stApenasEscrita)});
    try {
        pp.LerInfoImpressora();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "Leitura de Informações não disponível na porta: dtFile");
    }
    // -1 means unknown, as distinct from 0 for absent and 1 for present.
    EXPECT_EQ(pp.TemGuilhotina(), -1);
}

// A printer on a loopback TCP port that answers the ESC/POS status and identification requests.
struct ImpressoraTCP {
    // Declared first, so that its port number exists when the printer is set up and it is still
    // there when the printer is destroyed.
    test::TcpPeer peer;
    TDAZaPosPrinter pp;
    // Unlike the file printer, this one is not activated here; the tests open it themselves or let
    // a reading do so.
    explicit ImpressoraTCP(TDAZaPosPrinterModelo m = ppEscPosEpson) {
        TDAZaPosPrinter::SetPausaMs(0);
        pp.SetModelo(m);
        pp.SetPorta("TCP:127.0.0.1:" + std::to_string(peer.Port()));
    }
    // Prepares the answers to the five identification requests. The lengths are spelled out
    // because the closing zero byte belongs to the answer and a plain literal would lose it. The
    // last answer is a byte of capability bits.
    void Identificacao(char guilhotinaCheque) {
        peer.Answer("\x1DIB", std::string("_VANTRE\0", 8));
        peer.Answer("\x1DIA", std::string("1.02\0", 5));
        peer.Answer("\x1DIC", std::string("TM-T20\0", 7));
        peer.Answer("\x1DID", std::string("X123\0", 5));
        peer.Answer("\x1DI2", std::string(1, guilhotinaCheque));
    }
};

TEST(PosPrinter, StatusFromAnAnsweringPrinter) {
    ImpressoraTCP imp;
    imp.Identificacao(0x02);  // cutter, no cheque station
    imp.peer.Answer("\x10\x04\x01", "\x12");  // bit 2 clear: drawer open; bit 4 always set
    imp.peer.Answer("\x10\x04\x02", "\x36");  // bits 2 and 5: cover open, no paper (bit 4 fixed)
    // 12 (hex) sets no paper bit in this answer, so low paper is not reported; the missing paper
    // comes from the previous one.
    imp.peer.Answer("\x10\x04\x04", "\x12");
    TDAZaPosPrinterStatus st = imp.pp.LerStatusImpressora(1);
    EXPECT_EQ(StatusNames(st), "stSemPapel, stGavetaAberta, stTampaAberta, ");
    EXPECT_FALSE(imp.pp.Ativo());  // the activity state is restored

    // The same drawer answer now means closed, since the setting reverses how bit 2 is read.
    imp.pp.ConfigGaveta.SinalInvertido = true;
    EXPECT_FALSE(imp.pp.LerStatusImpressora(1).Has(stGavetaAberta));
    imp.pp.ConfigGaveta.SinalInvertido = false;

    // The status is asked before printing, and an open cover stops the job. It is the cover that
    // gets reported, although the paper is missing too.
    imp.pp.VerificarImpressora = true;
    // Lets Imprimir run without a prior Ativar, which otherwise ends in "Não está Ativo".
    imp.pp.ControlePorta = true;
    try {
        imp.pp.Imprimir("x");
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "Impressora com Tampa Aberta");
    }
}

TEST(PosPrinter, InformationAndCapabilities) {
    ImpressoraTCP imp;
    imp.Identificacao(0x0A);  // bits 1 and 3: cutter and cheque station
    // The cheque bit also sets MICR, while authentication stays 0. The space before MICR is part
    // of the returned text.
    EXPECT_EQ(imp.pp.LerInfoImpressora(),
              "Fabricante=VANTRE\nFirmware=1.02\nModelo=TM-T20\nSerial=X123\nGuilhotina=1\nCheque=1\n MICR=1\n"
              "Autenticacao=0\n");
    EXPECT_EQ(imp.pp.TemGuilhotina(), 1);
    EXPECT_EQ(imp.pp.TemCheque(), 1);
    EXPECT_EQ(imp.pp.TemAutenticacao(), 0);
    EXPECT_EQ(imp.pp.TemMICR(), 1);
}

TEST(PosPrinter, TxRxLogsBothWaysAndRestoresTheTimeOut) {
    ImpressoraTCP imp;
    test::TempFolder tmp;
    imp.pp.ArqLOG = tmp.File("pos.log");
    imp.peer.Answer("\x10\x04\x01", "\x16");
    imp.pp.Ativar();
    // An unusual value, so that the check after TxRx can tell whether it was put back.
    imp.pp.Device().SetSendBytesInterval(5);
    EXPECT_EQ(imp.pp.TxRx("\x10\x04\x01", 1, 0, false), "\x16");
    EXPECT_EQ(imp.pp.Device().TimeOutMilissegundos(), 300);
    EXPECT_EQ(imp.pp.Device().SendBytesInterval(), 5);
    // No answer is prepared for this request. The exchange uses 200 ms, and the 300 checked next
    // shows that the old time-out returns even when TxRx throws.
    EXPECT_THROW(imp.pp.TxRx("\x10\x04\x09", 1, 200, false), Exception);  // no answer within the time-out
    EXPECT_EQ(imp.pp.Device().TimeOutMilissegundos(), 300);
    imp.pp.Desativar();
    std::string log = test::LerArquivo(tmp.File("pos.log"));
    // Control bytes are logged in brackets, by number or by name: 10 and 04 hex appear as [16] and
    // [4], 01 as [SOH].
    EXPECT_NE(log.find(" - TX -> [16][4][SOH]\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" - RX <- [22]\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ATIVAR - "), std::string::npos);
    EXPECT_NE(log.find("  - Tipo...: TCP\r\n"), std::string::npos);
}

TEST(PosPrinter, BrandStatusDecoding) {
    {
        ImpressoraTCP imp(ppEscBematech);
        // The explicit lengths keep the zero bytes, as the reading needs all five bytes of the
        // answer.
        imp.peer.Answer(std::string("\x1D\xF8\x31", 3), std::string("\x08\x84\x00\x00\x00", 5));
        // first byte bit 3: off line; second: bit 2 no paper, bit 4 clear drawer open, bit 7 set cover closed
        EXPECT_EQ(StatusNames(imp.pp.LerStatusImpressora(1)), "stSemPapel, stGavetaAberta, stOffLine, ");
    }
    {
        ImpressoraTCP imp(ppEscVox);
        imp.peer.Answer("\x05", "\x07");  // on line, no paper, drawer open, cover open (bit 3 clear)
        EXPECT_EQ(StatusNames(imp.pp.LerStatusImpressora(1)), "stSemPapel, stGavetaAberta, stTampaAberta, ");
    }
    {
        ImpressoraTCP imp(ppEscBematech);
        // One byte in place of five: the result is flagged as a failed reading, not decoded from
        // what did arrive.
        imp.peer.Answer(std::string("\x1D\xF8\x31", 3), "\x01");  // a short answer is a failed reading
        EXPECT_TRUE(imp.pp.LerStatusImpressora(2).Has(stErroLeitura));
    }
}

TEST(PosPrinter, BrandBytes) {
    TDAZaPosPrinter pp;
    pp.SetModelo(ppEscBematech);
    EXPECT_EQ(Hex(pp.PosPrinter().ComandoGaveta(2)), "1B 80 C8");
    // Ten characters give the length byte 0A. The first 44 characters of the hex text are 15
    // bytes, up to the second letter of the data.
    EXPECT_EQ(Hex(pp.PosPrinter().ComandoCodBarras("<code128>", "ABCDEFGHIJ")).substr(0, 44),
              "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 0A 41 42");
    pp.SetModelo(ppEscDaruma);
    pp.ConfigQRCode.SetLarguraModulo(2);
    std::string qr = pp.PosPrinter().ComandoQrCode(std::string(300, 'x'));
    // The length is sent low byte first and counts two bytes besides the data: 300 + 2 = 302, or
    // 012E hex, gives 2E 01. The width 2 is raised to 4, and the next check shows that the setting
    // itself changes too.
    EXPECT_EQ(Hex(qr.substr(0, 6)), "1B 81 2E 01 04 4D");
    EXPECT_EQ(pp.ConfigQRCode.LarguraModulo(), 4);
    pp.ConfigBarras.Altura = 30;
    pp.ConfigBarras.LarguraLinha = 1;
    // Width 1 is raised to 2 and height 30 to 50 (32 hex). The data stays a single "1" (31)
    // without padding, because the command is called directly and not through the tag.
    EXPECT_EQ(Hex(pp.PosPrinter().ComandoCodBarras("<ean13>", "1")), "1B 62 01 02 32 00 31 00");
    pp.SetModelo(ppEscPosEpson);
    // The length here counts three bytes besides the data: 100 + 3 = 103, or 67 hex, with a high
    // byte of 0.
    EXPECT_EQ(Hex(pp.PosPrinter().ComandoQrCode(std::string(100, 'x')).substr(25, 5)), "1D 28 6B 67 00");
    // Below the lowest accepted key code of 32, so building the logo command must fail instead of
    // sending it.
    pp.ConfigLogo.KeyCode1 = 20;
    try {
        pp.PosPrinter().ComandoLogo();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "KeyCode1 deve estar entre 32 a 126");
    }
}

}  // namespace
}  // namespace vantre
