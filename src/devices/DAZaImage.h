#pragma once
// Printer images: monochrome BMP streams, other bitmaps and ASCII art ("0"/"1" lines) to the raster
// string of the command sets (rows top-down, ceil(width / 8) bytes per row, most significant bit
// leftmost, 1 = dot), to column bands of the bit-image commands, and QR codes drawn as bitmaps.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EDAZaImage, Exception);

// A bitmap in memory: 0xRRGGBB per pixel, rows top-down. A 1-bit BMP also keeps its file bytes.
struct TDAZaBitmap {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
    std::string MonoBMP;
    uint32_t Pixel(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

bool EhBMPMonocromatico(const std::string& AStream, bool VerificarPlanosEBits = true);
void BMPMonoParaRasterStr(const std::string& ABMPStream, bool InvertImg, int& AWidth, int& AHeight,
                          std::string& ARasterStr);
void RasterStrToAscII(const std::string& ARasterStr, int AWidth, bool InvertImg, std::vector<std::string>& AStr);
void AscIIParaRasterStr(const std::vector<std::string>& AStr, int& AWidth, int& AHeight, std::string& ARasterStr);
void RasterStrParaColunas(const std::string& ARasterStr, int AWidth, std::vector<std::string>& slColunas,
                          int BytesPorColuna = 3);
void AscIIParaColunas(const std::vector<std::string>& AStr, int BytesPorColuna, std::vector<std::string>& slColunas,
                      int& AWidth, int& AHeight);
void BitmapParaRasterStr(const TDAZaBitmap& ABmpSrc, bool InvertImg, int LumThreshold, int& AWidth, int& AHeight,
                         std::string& ARasterStr);
// Encoding "UTF-8" takes the text as it is; any other name converts it from UTF-8 to that code page.
void QRCodeParaBitmap(const std::string& ATexto, TDAZaBitmap& ABitmap, const std::string& AEncoding = "UTF-8");

// Loads a BMP (1, 24 or 32 bits), PNG or JPEG file; EDAZaImage when it is none of them or damaged.
TDAZaBitmap CarregarImagem(const std::string& AArquivo);
TDAZaBitmap CarregarImagemStream(const std::string& AStream);

}  // namespace vantre
