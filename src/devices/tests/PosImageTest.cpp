// Printer images: monochrome BMP (every field checked), ASCII art, column bands, the "<bmp>" tag and
// the QR bitmap.
#include <gtest/gtest.h>

#include <random>

#include "base/ProtectedValue.h"
#include "devices/DAZaImage.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/tests/BmpFuzzTarget.h"
#include "devices/tests/PosPrinterTestSupport.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

void Put32(std::string& s, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

// A 1-bit BMP (palette black, white) of ASCII-art rows, top row first; "1" is a black dot.
std::string Bmp(const std::vector<std::string>& linhas, bool tamanhoZero = false) {
    const int w = int(linhas[0].size()), h = int(linhas.size());
    const int linha = (w + 31) / 32 * 4;
    std::string s(62, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 10, 62);
    Put32(s, 14, 40);
    Put32(s, 18, w);
    Put32(s, 22, h);
    s[26] = 1;
    s[28] = 1;
    Put32(s, 34, tamanhoZero ? 0 : linha * h);
    s[58] = s[59] = s[60] = char(0xFF);  // palette: 0 black, 1 white
    for (int y = h - 1; y >= 0; --y) {
        std::string row(size_t(linha), char(0xFF));
        for (int x = 0; x < w; ++x)
            if (linhas[size_t(y)][size_t(x)] == '1') row[size_t(x / 8)] = char(row[size_t(x / 8)] & ~(0x80 >> (x % 8)));
        s += row;
    }
    Put32(s, 2, int32_t(s.size()));
    return s;
}

TEST(PosImage, MonochromeBmpToRaster) {
    const std::vector<std::string> arte = {"1000000001", "0100000000"};
    for (bool zero : {false, true}) {  // an image size of 0 converts the same
        int w = 0, h = 0;
        std::string raster;
        BMPMonoParaRasterStr(Bmp(arte, zero), true, w, h, raster);
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(test::Hex(raster), "80 40 40 00");  // the six filler dots stay white
    }
    std::vector<std::string> volta;
    RasterStrToAscII(std::string("\x80\x40", 2), 16, false, volta);
    EXPECT_EQ(volta, std::vector<std::string>{"1000000001000000"});
    EXPECT_THROW(RasterStrToAscII("x", 0, false, volta), EDAZaImage);
}

TEST(PosImage, DamagedBmpIsRefused) {
    const std::string bom = Bmp({"1010", "0101", "1111"});
    struct Caso {
        std::string bytes;
        const char* mensagem;
    };
    std::vector<Caso> casos;
    auto com = [&](size_t at, int32_t v) {
        std::string s = bom;
        Put32(s, at, v);
        return s;
    };
    casos.push_back({com(22, 0), "Altura do Bitmap [0] inválida"});
    casos.push_back({com(22, -3), "Altura do Bitmap [-3] inválida"});  // top-down BMP
    casos.push_back({com(10, 100000), "Imagem não é BMP Monocromática"});  // pixel data beyond the file
    casos.push_back({com(18, 5000), "Imagem não é BMP Monocromática"});   // rows wider than stored
    casos.push_back({com(22, 4000), "Imagem não é BMP Monocromática"});   // more rows than stored
    casos.push_back({bom.substr(0, 36), "Imagem não é BMP Monocromática"});
    std::string cor = bom;
    cor[28] = 24;
    casos.push_back({cor, "Imagem não é BMP Monocromática"});
    for (const auto& c : casos) {
        int w = 0, h = 0;
        std::string raster;
        try {
            BMPMonoParaRasterStr(c.bytes, true, w, h, raster);
            ADD_FAILURE() << c.mensagem;
        } catch (const EDAZaImage& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
    // Bounded random damage: never a read beyond the bytes, never a raster larger than they are.
    std::mt19937 rng(20261215);
    for (int i = 0; i < 4000; ++i) {
        std::string s = bom;
        int n = 1 + int(rng() % 6);
        for (int k = 0; k < n; ++k) s[rng() % s.size()] = char(rng() & 0xFF);
        if (rng() % 4 == 0) s.resize(rng() % s.size());
        test::FuzzBmp(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
}

TEST(PosImage, AsciiArtAndColumnBands) {
    int w = 0, h = 0;
    std::string raster;
    AscIIParaRasterStr({"101"}, w, h, raster);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(test::Hex(raster), "A0");

    std::vector<std::string> arte(30, "1");
    arte[29] = "01";
    std::vector<std::string> bandas;
    AscIIParaColunas(arte, 3, bandas, w, h);
    ASSERT_EQ(bandas.size(), 2u);             // 24 + 6 rows
    ASSERT_EQ(bandas[1].size(), 8u * 3u);     // 8 columns of 3 bytes
    EXPECT_EQ(test::Hex(bandas[1].substr(0, 3)), "F8 00 00");  // column 1: rows 25..29, rest empty
    EXPECT_EQ(test::Hex(bandas[1].substr(3, 3)), "04 00 00");  // column 2: only row 30
}

TEST(PosImage, BmpTagAndImageFiles) {
    test::TempFolder tmp;
    TDAZaPosPrinter::SetPausaMs(0);
    TDAZaPosPrinter pp;
    pp.SetModelo(ppEscPosEpson);
    pp.SetPorta(tmp.File("saida.prn"));
    pp.ConfigLogo.KeyCode2 = 0;  // column mode
    pp.Ativar();
    pp.Imprimir("<bmp>1111111111\n1000000001</bmp>");
    pp.Desativar();
    std::string s = test::LerArquivo(tmp.File("saida.prn"));
    // 16 columns: spacing 16, ESC * 33 with 16 columns, the band (3 bytes each), LF, spacing back.
    std::string esperado = std::string("\x1B" "2\x1Bt\x02\x1B" "3\x10\x1B*\x21\x10\x00", 13);
    esperado += std::string("\xC0\x00\x00", 3);
    for (int i = 1; i < 9; ++i) esperado += std::string("\x80\x00\x00", 3);
    esperado += std::string("\xC0\x00\x00", 3);
    for (int i = 10; i < 16; ++i) esperado += std::string(3, '\0');
    esperado += "\n\x1B" "2";
    EXPECT_EQ(test::Hex(s), test::Hex(esperado));

    // A Base64 JPEG is not a monochrome BMP.
    pp.Ativar();
    try {
        pp.Imprimir("<bmp>" + EncodeBase64(std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)) + "</bmp>");
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "Imagem não é BMP Monocromática");
    }
    tmp.Write("logo.bmp", Bmp({"11", "11"}));
    EXPECT_TRUE(pp.ValidaLogoBmp(" " + tmp.File("logo.bmp") + " "));
    EXPECT_FALSE(pp.ValidaLogoBmp(tmp.File("nada.bmp")));
    try {
        pp.PosPrinter().ComandoImprimirImagemArquivo(tmp.File("nada.png"));
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "Arquivo: " + tmp.File("nada.png") + " não encontrado");
    }
    // A 24-bit picture goes through the luminosity threshold.
    TDAZaBitmap b;
    b.Width = 3;
    b.Height = 1;
    b.Pixels = {0x000000, 0xFFFFFF, 0x7F7F7F};
    int w = 0, h = 0;
    std::string raster;
    BitmapParaRasterStr(b, true, 127, w, h, raster);
    EXPECT_EQ(test::Hex(raster), "A0");
}

TEST(PosImage, QRCodeBitmapOnePixelPerModule) {
    TDAZaBitmap b;
    QRCodeParaBitmap("https://vantre.exemplo/nfce?p=1", b);
    EXPECT_EQ(b.Width, b.Height);
    EXPECT_EQ((b.Width - 2 - 21) % 4, 0);  // versions are 21 + 4n modules, plus the quiet zone of 1
    for (int i = 0; i < b.Width; ++i) EXPECT_EQ(b.Pixel(i, 0), 0xFFFFFFu);
    EXPECT_EQ(b.Pixel(1, 1), 0u);  // the finder pattern's corner
}

}  // namespace
}  // namespace vantre
