/*
 * Prints NFC-e receipts through the ESC/POS print and checks the tag text the printer buffer
 * receives and the bytes that leave it. A table of cases is compared with golden files, while the
 * other tests look for chosen lines, expected exception texts, recovery after a failed print, page
 * mode and the QR code held in the bytes. Notes come signed from the NFCeTeste fixture, and
 * ImpressoraTeste stands for the printer. The printer must be linked with SetPosPrinter before a
 * print, or the print raises. Settings stay on the print object, so tables build new fixtures for
 * each row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "base/Exception.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/printing/tests/NFCeTeste.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Chooses the print method of a row. The last two values also need data loaded into the component
// first: the cancellation event or the range of voided numbers.
enum class Impressao { Completa, Resumida, Cancelada, Inutilizacao };

// One golden-file row. montar changes the note before it is signed, and the flags are copied to
// the print object or, for the last one, applied to the signed note.
struct CasoCupom {
    const char* golden;
    void (*montar)(TNFe&);
    Impressao impressao;
    int colunas;
    bool condensado;
    bool umaLinha;
    bool qrLateral;
    bool logoLateral;
    bool qrDoComponente;  // the stored QR content and query address cleared
};

// For the row that prints a voided range: a note is still signed, but nothing in it needs filling,
// since ImprimirINUTILIZACAO is called without one.
void Nada(TNFe&) {}

// An 8 x 8 monochrome bitmap.
std::string BitmapMonocromatico() {
    std::string b = "BM";
    // Writes the low byte first, as the BMP format requires: 94 becomes 5E 00 00 00.
    auto le32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [&b](uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    // The pixels start after 14 bytes of file header, 40 of information header and 8 of palette,
    // which makes 62. Eight rows of 4 bytes add 32, so the file has 94. A change of size must be
    // carried to these numbers and to the image size of 32 below.
    le32(94), le32(0), le32(62);                  // file size, reserved, pixel offset
    le32(40), le32(8), le32(8), le16(1), le16(1);  // header, width, height, planes, bits
    le32(0), le32(32), le32(2835), le32(2835), le32(2), le32(2);
    le32(0x00000000), le32(0x00FFFFFF);            // palette
    // Eight one-bit pixels fill one byte, but BMP rows are padded to 4 bytes. The low byte is
    // written first, so it is the one that holds the pixels. Alternating 0x55 and 0xAA shifts the
    // dots by one from row to row, like a chessboard.
    for (int linha = 0; linha < 8; ++linha) le32(linha % 2 ? 0x000000AA : 0x00000055);
    return b;
}

// The rows combine note state, column count, font, item layout and side placement. Only the
// 48-column offline row clears the stored QR code, so its golden file also covers the content the
// component builds.
const CasoCupom kCasos[] = {
    {"nfce/autorizada_48_condensada.txt", Autorizada, Impressao::Completa, 48, true, false, false, false, false},
    {"nfce/autorizada_42_normal.txt", Autorizada, Impressao::Completa, 42, false, false, false, false, false},
    {"nfce/autorizada_42_condensada_uma_linha.txt", Autorizada, Impressao::Completa, 42, true, true, false, false,
     false},
    {"nfce/contingencia_offline_48.txt", ContingenciaOffline, Impressao::Completa, 48, true, false, false, false,
     true},
    {"nfce/contingencia_offline_42_normal.txt", ContingenciaOffline, Impressao::Completa, 42, false, false, false,
     false, false},
    {"nfce/homologacao_48_uma_linha.txt", Homologacao, Impressao::Completa, 48, true, true, false, false, false},
    {"nfce/ajustes_itens_48_condensada.txt", ComAjustesNosItens, Impressao::Completa, 48, true, false, false, false,
     false},
    {"nfce/ajustes_itens_42_normal_uma_linha.txt", ComAjustesNosItens, Impressao::Completa, 42, false, true, false,
     false, false},
    {"nfce/resumida_48.txt", Autorizada, Impressao::Resumida, 48, true, false, false, false, false},
    {"nfce/cancelada_com_evento_48.txt", Autorizada, Impressao::Cancelada, 48, true, false, false, false, false},
    {"nfce/inutilizacao_48.txt", Nada, Impressao::Inutilizacao, 48, true, false, false, false, false},
    {"nfce/qrcode_lateral_48.txt", ComAjustesNosItens, Impressao::Completa, 48, true, false, true, false, false},
    {"nfce/qrcode_lateral_offline_48.txt", ContingenciaOffline, Impressao::Completa, 48, true, false, true, false,
     false},
    // 47 columns never use page mode: the QR code and the logo stay below and above.
    {"nfce/qrcode_lateral_47_sem_modo_pagina.txt", Autorizada, Impressao::Completa, 47, true, false, true, true,
     false},
    {"nfce/logo_lateral_48.txt", Autorizada, Impressao::Completa, 48, true, false, false, true, false},
};

}  // namespace

// Each row gets a new note, print object and printer, so a setting of one row cannot leak into the
// next golden comparison.
TEST(NFCeEscPos, TagTextTheBufferReceives) {
    for (const CasoCupom& c : kCasos) {
        SCOPED_TRACE(c.golden);
        NFCeTeste t;
        ImpressoraTeste impressora(c.colunas);
        TNFe& nota = t.Assinada(c.montar);
        // Cleared after signing, so the note is otherwise complete and only these two texts have
        // to be supplied during the print.
        if (c.qrDoComponente) {  // the component gives the QR content and the query address
            nota.infNFeSupl.qrCode.clear();
            nota.infNFeSupl.urlChave.clear();
        }
        const std::string logo = impressora.pasta.File("logo.bmp");
        // The temporary stream closes at the end of this statement, so the bitmap is complete on
        // disk before a print opens it. Binary mode keeps the bytes as built.
        std::ofstream(logo, std::ios::binary) << BitmapMonocromatico();

        TDAZaNFeDANFeESCPOS& d = t.danfe;
        d.SetPosPrinter(&impressora.pos);
        d.SuportaCondensado = c.condensado;
        d.SetImprimeEmUmaLinha(c.umaLinha);
        d.ImprimeQRCodeLateral = c.qrLateral;
        d.ImprimeLogoLateral = c.logoLateral;
        d.Logo = c.logoLateral ? logo : "";
        d.ViaConsumidor = true;
        switch (c.impressao) {
            case Impressao::Completa: d.ImprimirDANFE(); break;
            case Impressao::Resumida: d.ImprimirDANFEResumido(); break;
            case Impressao::Cancelada:
                // The event has to be in the component before ImprimirEVENTO, which is called
                // without a note and finds its data there.
                EventoCancelamento(t.nfe, nota);
                d.ImprimirEVENTO();
                break;
            case Impressao::Inutilizacao:
                InutilizacaoFaixa(t.nfe);
                d.ImprimirINUTILIZACAO();
                break;
        }
        const std::string texto = impressora.Texto();
        EXPECT_EQ(texto, Golden(c.golden, texto));
        EXPECT_TRUE(d.ImprimeItens);                     // restored after the summary
        EXPECT_EQ(impressora.pos.Buffer.Count(), 0);     // the printer took it all
        // An empty buffer alone could also mean the text was dropped; bytes on the printer side
        // show that it was sent.
        EXPECT_FALSE(impressora.Bytes().empty());
    }
}

// Covers the fallbacks of a note with nothing filled in, then the order in which the consumer's
// identification is chosen. The lambda does not call Autorizada, so the note carries no protocol.
TEST(NFCeEscPos, DocumentsWithoutConsumerProtocolOrItems) {
    NFCeTeste t;
    ImpressoraTeste impressora;
    TNFe& nota = t.Assinada([](TNFe& n) {
        n.Det.Clear();
        n.pag.Clear();
        n.pag.vTroco = 0;
        // The totals are reset with the items and payments, so no amount of the fixture remains to
        // be printed.
        n.Total.ICMSTot = TICMSTot();
        n.InfAdic.infCpl.clear();
    });
    t.danfe.SetPosPrinter(&impressora.pos);
    t.danfe.vTroco = 2.5;  // no change in the note: the print's own
    t.danfe.ImprimirDANFE(&nota);
    const std::string texto = impressora.Texto();
    EXPECT_NE(texto.find("<c>CONSUMIDOR NÃO IDENTIFICADO\r\n"), std::string::npos);
    EXPECT_NE(texto.find("Qtde. total de itens"), std::string::npos);
    EXPECT_NE(texto.find("000"), std::string::npos);
    EXPECT_NE(texto.find(" Via Empresa"), std::string::npos);  // no protocol: the copy is named
    EXPECT_NE(texto.find("Troco R$"), std::string::npos);
    EXPECT_EQ(texto.find("Data de Autorização"), std::string::npos);

    // A foreign id wins over the CPF; 12 or more characters print as a CNPJ.
    nota.Dest.CNPJCPF = "12345678909";
    // The CPF set just above stays in place, which is what proves the precedence: both are filled
    // and only the foreign id is looked for.
    nota.Dest.idEstrangeiro = "AB123456";
    t.danfe.ImprimirDANFE(&nota);
    EXPECT_NE(impressora.Texto().find("CONSUMIDOR - Id. Estrangeiro AB123456"), std::string::npos);
    // The foreign id has to go first, or it would still win and the CNPJ would not be reached. The
    // 14 digits then print with the CNPJ mask.
    nota.Dest.idEstrangeiro.clear();
    nota.Dest.CNPJCPF = "11444777000161";
    t.danfe.ImprimirDANFE(&nota);
    EXPECT_NE(impressora.Texto().find("CONSUMIDOR - CNPJ 11.444.777/0001-61"), std::string::npos);
}

// Each row causes one failure and gives its exact message. The checks after it hold for all rows:
// no text in the buffer, no bytes sent and Cancelada off, including after the row that fails
// inside ImprimirDANFECancelado.
TEST(NFCeEscPos, ErrorsOfTheReceipts) {
    const struct {
        const char* esperado;
        std::function<void(NFCeTeste&, ImpressoraTeste&)> fazer;
    } casos[] = {
        {"Componente PosPrinter não associado", [](NFCeTeste& t, ImpressoraTeste&) { t.danfe.ImprimirDANFE(); }},
        {"Componente PosPrinter não associado",
         [](NFCeTeste& t, ImpressoraTeste&) { t.danfe.ImprimirRelatorio({"linha"}); }},
        {"Componente DAZaNFe não atribuído",
         [](NFCeTeste& t, ImpressoraTeste& i) {
             // The printer is linked here, so the missing component is the only thing left to
             // fail.
             t.danfe.SetDAZaNFe(nullptr);
             t.danfe.SetPosPrinter(&i.pos);
             t.danfe.ImprimirDANFE();
         }},
        {"XML da NFe não informado, obrigatório para o modelo ESCPOS",
         [](NFCeTeste& t, ImpressoraTeste& i) {
             t.danfe.SetPosPrinter(&i.pos);
             // The component stays linked but holds no note, which gives a different message from
             // having no component.
             t.nfe.NotasFiscais().Clear();
             t.danfe.ImprimirEVENTO();
         }},
        {"Arquivo de Evento não informado!",
         [](NFCeTeste& t, ImpressoraTeste& i) {
             // A note passed by the caller gets past the check for a component, so the print goes
             // on until it misses the event.
             TNFe nota;
             MontarNFCeSimples(nota);
             t.danfe.SetDAZaNFe(nullptr);
             t.danfe.SetPosPrinter(&i.pos);
             t.danfe.ImprimirDANFECancelado(&nota);
         }},
        {"Objeto de inutilização não atribuído.",
         [](NFCeTeste& t, ImpressoraTeste& i) {
             // With its own note the print gets as far as the missing voided-range object; the
             // next row passes no note and stops earlier, at the component.
             TNFe nota;
             MontarNFCeSimples(nota);
             t.danfe.SetDAZaNFe(nullptr);
             t.danfe.SetPosPrinter(&i.pos);
             t.danfe.ImprimirINUTILIZACAO(&nota);
         }},
        {"Componente DAZaNFe não atribuído",
         [](NFCeTeste& t, ImpressoraTeste& i) {
             t.danfe.SetDAZaNFe(nullptr);
             t.danfe.SetPosPrinter(&i.pos);
             t.danfe.ImprimirINUTILIZACAO();
         }},
        {"ImprimirDANFEPDF não implementado em: TDAZaNFeDANFeESCPOS",
         [](NFCeTeste& t, ImpressoraTeste&) { t.danfe.ImprimirDANFEPDF(); }},
        {"QRCode muito grande",
         [](NFCeTeste& t, ImpressoraTeste& i) {
             TNFe& n = t.Assinada(Autorizada);
             // The content is replaced after signing, so the print takes these 600 characters as
             // the stored code. With the side QR code on, that is more than it accepts.
             n.infNFeSupl.qrCode = std::string(600, 'Q');
             t.danfe.ImprimeQRCodeLateral = true;
             t.danfe.SetPosPrinter(&i.pos);
             t.danfe.ImprimirDANFE(&n);
         }},
    };
    for (const auto& c : casos) {
        NFCeTeste t;
        ImpressoraTeste impressora;
        try {
            c.fazer(t, impressora);
            // Reached only when nothing was thrown. Without it, a row that stopped failing would
            // pass unnoticed.
            ADD_FAILURE() << "sem falha: " << c.esperado;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.esperado);
        }
        EXPECT_EQ(impressora.pos.Buffer.Count(), 0) << c.esperado;  // nothing left for the next print
        EXPECT_TRUE(impressora.Bytes().empty()) << c.esperado;
        EXPECT_FALSE(t.danfe.Cancelada);
    }
}

// The receipt printed after a failure must equal, byte for byte, the same receipt from a new
// printer.
TEST(NFCeEscPos, FailedPrintFollowedByAGoodOnePrintsOnlyTheGoodOne) {
    // What the good receipt alone prints.
    std::string sozinho;
    {
        // The reference print has its own fixtures, which end with this block and share nothing
        // with the printer that fails later.
        NFCeTeste t;
        ImpressoraTeste impressora;
        TNFe& boa = t.Assinada(Autorizada);
        t.danfe.SetPosPrinter(&impressora.pos);
        t.danfe.ImprimirDANFE(&boa);
        sozinho = impressora.Bytes();
    }
    NFCeTeste t;
    ImpressoraTeste impressora;
    TNFe& boa = t.Assinada(Autorizada);
    // Both notes live in the same component, so each print below names its note. boa is used again
    // after this call, which therefore must not move the notes already added.
    TNFe& ruim = t.Assinada(ContingenciaOffline);
    t.danfe.SetPosPrinter(&impressora.pos);
    // A printer that sends its buffer every few lines sends nothing of a receipt still being built.
    impressora.pos.LinhasBuffer = 3;
    // Fails after the header, title, items, totals and payments were added.
    ruim.infNFeSupl.qrCode = std::string(700, 'X');
    t.danfe.ImprimeQRCodeLateral = true;
    EXPECT_THROW(t.danfe.ImprimirDANFE(&ruim), EPosPrinterException);
    // Switched back so the next print has the settings of the reference one; a side QR code would
    // change the bytes.
    t.danfe.ImprimeQRCodeLateral = false;
    EXPECT_EQ(impressora.Bytes(), "");
    // The caller's limit must survive the exception; a print that alters it while building has to
    // put it back on the failing path too.
    EXPECT_EQ(impressora.pos.LinhasBuffer, 3);
    // Someone else's leftovers in the buffer never reach the receipt either.
    impressora.pos.Buffer.Add("RESTO DE OUTRA IMPRESSAO");
    t.danfe.ImprimirDANFE(&boa);
    // The reference was made with the default LinhasBuffer and this one with 3, so equality also
    // shows that the limit changes no byte.
    EXPECT_EQ(impressora.Bytes(), sozinho);
}

// Page mode needs three things together: 48 columns, the condensed font and a command set that has
// it. The first row meets them all, and each other row breaks one, such as 47 columns.
TEST(NFCeEscPos, PageModeOnlyWhereThePrinterHasIt) {
    const struct {
        int colunas;
        TDAZaPosPrinterModelo modelo;
        bool condensado;
        bool modoPagina;
    } casos[] = {
        {48, ppEscPosEpson, true, true},   {47, ppEscPosEpson, true, false},
        {42, ppEscPosEpson, true, false},  {48, ppEscPosEpson, false, false},
        {48, ppEscBematech, true, false},  // the command set has no page mode
    };
    for (const auto& c : casos) {
        NFCeTeste t;
        ImpressoraTeste impressora(c.colunas, c.modelo);
        TNFe& nota = t.Assinada(Autorizada);
        t.danfe.SetPosPrinter(&impressora.pos);
        t.danfe.SuportaCondensado = c.condensado;
        t.danfe.ImprimeQRCodeLateral = true;
        t.danfe.ImprimeLogoLateral = true;
        t.danfe.Logo = t.programa.File("nao_e_bitmap.bmp");  // not a bitmap: the stored logo
        // The name ends in .bmp but the content is text, so the print has to judge the content to
        // fall back to the stored logo.
        std::ofstream(t.danfe.Logo) << "texto";
        for (int vez = 0; vez < 2; ++vez) {  // the font the first print left set changes nothing
            t.danfe.ImprimirDANFE(&nota);
            const std::string texto = impressora.Texto();
            // Comparing two booleans checks both directions: the tag must be there when page mode
            // is expected and absent when it is not.
            EXPECT_EQ(texto.find("<mp>") != std::string::npos, c.modoPagina) << c.colunas << " " << vez;
            EXPECT_EQ(texto.find("<bmp>"), std::string::npos);
            EXPECT_NE(texto.find("</lf></logo>"), std::string::npos);
            EXPECT_EQ(texto.find("<c>") != std::string::npos, c.condensado);
        }
    }
}

TEST(NFCeEscPos, FreeReport) {
    NFCeTeste t;
    ImpressoraTeste impressora;
    t.danfe.SetPosPrinter(&impressora.pos);
    t.danfe.ImprimirRelatorio({"<n>RELATORIO</n>", "linha 2"}, 1, false, true);
    // The whole text is compared, so the report must come out as one line of setup tags, the two
    // given lines unchanged and the feed tag, with no receipt content.
    EXPECT_EQ(impressora.Texto(), "</zera></ce></logo></ae>\n<n>RELATORIO</n>\nlinha 2\n</pular_linhas>\n");
}

namespace {

// The data of every QR code store command (GS ( k, cn 49, fn 80) in the bytes.
std::vector<std::string> DadosQRCode(const std::string& bytes) {
    std::vector<std::string> r;
    for (size_t p = 0; (p = bytes.find("\x1D(k", p)) != std::string::npos; p += 3) {
        // Stops at a command cut short, which keeps the reads up to offset 7 and the start of the
        // substr inside the string.
        if (p + 8 > bytes.size()) break;
        // The low byte comes first: 2C 01 is 44 + 256 = 300. That length counts cn, fn and the
        // parameter, leaving 297 bytes of data. The casts stop bytes of 0x80 and above from
        // turning negative.
        const size_t tamanho = uint8_t(bytes[p + 3]) + 256u * uint8_t(bytes[p + 4]);
        if (bytes[p + 5] == '\x31' && bytes[p + 6] == '\x50' && tamanho >= 3)
            r.push_back(bytes.substr(p + 8, tamanho - 3));
    }
    return r;
}

// SHA-1 of the text in upper-case hexadecimal, by python3's hashlib.
std::string Sha1Python(const std::string& texto) {
    TempFolder pasta(false);
    const std::string arquivo = pasta.File("entrada.txt");
    std::ofstream(arquivo, std::ios::binary) << texto;
    const std::string cmd = "python3 -c 'import hashlib,sys; "
                            "print(hashlib.sha1(open(sys.argv[1],\"rb\").read()).hexdigest().upper())' " + arquivo;
    std::string saida;
    // If the command cannot start, the result stays empty and the comparison of the URL fails
    // instead of passing.
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[128];
        while (fgets(buf, sizeof buf, f)) saida += buf;
        pclose(f);
    }
    return Trim(saida);
}

std::string HexMinusculo(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string r;
    // The loop variable is unsigned so that a byte such as 0xE7 gives the indexes 14 and 7; a
    // signed char could index before the table.
    for (unsigned char c : s) r += d[c >> 4], r += d[c & 15];
    return r;
}

}  // namespace

// Rebuilds the expected URL from the note's fields and compares it with what the printer was told
// to store, so the check does not lean on the text kept in the note.
TEST(NFCeEscPos, EpsonBytesAndTheQRCodeTheyStore) {
    const std::string base = "https://www.nfce.fazenda.sp.gov.br/qrcode?p=";
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        NFCeTeste t;
        ImpressoraTeste impressora;
        TNFe& nota = t.Assinada(offline ? ContingenciaOffline : Autorizada);
        t.danfe.SetPosPrinter(&impressora.pos);
        t.danfe.ImprimirDANFE(&nota);
        const std::string bytes = impressora.Bytes();
        if (!offline) { EXPECT_EQ(bytes, Golden("nfce/autorizada_epson.prn", bytes)); }

        const std::string chave = SomenteNumeros(nota.infNFe.ID);
        std::string parametros = chave + "|2|1|";
        if (offline)  // the day of emission, the value and the digest for the offline form
            parametros += "15|43.00|" + HexMinusculo(nota.signature.DigestValue) + "|";
        parametros += kIdCSCTeste;
        // The CSC is appended to the hashed text with no bar before it, and only the hash goes
        // into the URL, not the CSC.
        const std::string url = base + parametros + "|" + Sha1Python(parametros + kCSCTeste);
        const std::vector<std::string> qr = DadosQRCode(bytes);
        // Exactly one store command is expected. The assertion stops the test before qr[0] is read
        // from an empty list.
        ASSERT_EQ(qr.size(), 1u);
        EXPECT_EQ(qr[0], url);
    }
}
