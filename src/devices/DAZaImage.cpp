/*
 * Turns image files and texts into the dot data that printer commands carry. CarregarImagemStream
 * picks a decoder by the first bytes and yields a TDAZaBitmap, which BitmapParaRasterStr reduces
 * to one bit per dot; a 1-bit BMP skips the pixels and goes through BMPMonoParaRasterStr from its
 * own bytes. Lines of '0' and '1' are the middle form between raster rows and the vertical bands
 * of AscIIParaColunas. Bad input ends in EDAZaImage, also where libpng or libjpeg report it by a
 * long jump.
 */
#include "devices/DAZaImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <jpeglib.h>
#include <png.h>

#include "base/Barcode.h"
#include "base/Text.h"

namespace vantre {

namespace {

// Little-endian read that returns false, leaving v untouched, when the two bytes do not fit in the
// stream. The uint8_t casts keep bytes from 0x80 up from being sign-extended into the upper bits.
bool Le16(const std::string& s, size_t at, uint32_t& v) {
    if (s.size() < at + 2) return false;
    v = uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8;
    return true;
}

// The value is signed, since a BMP height may be negative: bytes FE FF FF FF give -2. It is
// widened to 64 bits so that later size products do not overflow.
bool Le32(const std::string& s, size_t at, int64_t& v) {
    if (s.size() < at + 4) return false;
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | uint8_t(s[at + size_t(i)]);
    v = int32_t(u);
    return true;
}

const char* kNaoMono = "Imagem não é BMP Monocromática";
// The limit also bounds what a header can make the decoders allocate.
constexpr int64_t kMaxLado = 32767;  // no receipt or logo comes near this many dots

}  // namespace

// With VerificarPlanosEBits the stream needs at least 30 bytes, as the bit count sits at offset
// 28; without it the "BM" mark alone is enough.
bool EhBMPMonocromatico(const std::string& AStream, bool VerificarPlanosEBits) {
    if (AStream.size() < 2 || AStream[0] != 'B' || AStream[1] != 'M') return false;
    if (!VerificarPlanosEBits) return true;
    uint32_t planos = 0, bits = 0;
    return Le16(AStream, 26, planos) && Le16(AStream, 28, bits) && planos == 1 && bits == 1;
}

// The three outputs are assigned only after the last check, so an exception leaves the caller's
// values as they were. AWidth comes back rounded up to whole bytes, not as the width in the file.
void BMPMonoParaRasterStr(const std::string& s, bool InvertImg, int& AWidth, int& AHeight, std::string& ARasterStr) {
    if (!EhBMPMonocromatico(s, true)) throw EDAZaImage(kNaoMono);
    int64_t offset = 0, imgSize = 0, width = 0, height = 0;
    // Every field is checked against the stream: a damaged file is refused, never read past its end.
    if (!Le32(s, 10, offset) || !Le32(s, 34, imgSize) || !Le32(s, 18, width) || !Le32(s, 22, height))
        throw EDAZaImage(kNaoMono);
    if (height <= 0) throw EDAZaImage("Altura do Bitmap [" + std::to_string(height) + "] inválida");
    const int64_t total = int64_t(s.size());
    if (width <= 0 || width > kMaxLado || height > kMaxLado || offset < 30 || offset >= total || imgSize < 0)
        throw EDAZaImage(kNaoMono);
    // Width 100 gives 13 bytes and a returned width of 104 dots.
    const int64_t bytesLinha = (width + 7) / 8;
    const int larguraRet = int(bytesLinha * 8);
    uint8_t mascara = 0;
    // For width 100 there are 104 - 100 = 4 filler dots, so the mask is 0x0F, the low bits of the
    // last byte in each row.
    if (larguraRet != width) mascara = uint8_t((1u << (larguraRet - width)) - 1u);
    // An uncompressed BMP may leave its image size as zero; the rest of the stream then counts as
    // image.
    if (imgSize == 0) imgSize = total - offset;
    // The stored row length comes from the image size, so the padding of BMP rows is included: 160
    // bytes over 10 rows give 128 bits, or 16 bytes per row, of which a width of 100 uses 13.
    int64_t linhaGravada = ((imgSize * 8 / height) + 7) / 8;
    if ((imgSize * 8) % height != 0) imgSize = linhaGravada * height;
    // A stored row shorter than the dots it must hold would make the inner loop run into the next
    // row or past the end.
    if (linhaGravada < bytesLinha) throw EDAZaImage(kNaoMono);
    int64_t fim = std::min(offset + imgSize, total);
    std::string r;
    r.reserve(size_t(bytesLinha * height));
    int64_t linhas = 0;
    // BMP rows are stored bottom-up, so walking back from the end yields the top row first. The
    // walk stops before a row that would start ahead of offset, and the check after it refuses an
    // image with too few rows.
    for (int64_t ini = fim - linhaGravada; ini >= offset && linhas < height; ini -= linhaGravada, ++linhas) {
        for (int64_t i = 0; i < bytesLinha; ++i) {
            uint8_t b = uint8_t(s[size_t(ini + i)]);
            if (i == bytesLinha - 1) b |= mascara;  // filler dots white (1 in a BMP) before the inversion
            if (InvertImg) b = uint8_t(~b);
            r += char(b);
        }
    }
    if (linhas < height) throw EDAZaImage(kNaoMono);
    AWidth = larguraRet;
    AHeight = int(height);
    ARasterStr = std::move(r);
}

// Each line holds a whole number of bytes, so a width of 100 gives lines of 104 characters. Bytes
// at the end that do not fill a row produce no line.
void RasterStrToAscII(const std::string& ARasterStr, int AWidth, bool InvertImg, std::vector<std::string>& AStr) {
    if (AWidth < 1) throw EDAZaImage("RasterStrToAscII: AWidth é obrigatório");
    AStr.clear();
    const size_t porLinha = size_t((AWidth + 7) / 8);
    std::string linha;
    size_t n = 0;
    for (char c : ARasterStr) {
        uint8_t b = uint8_t(c);
        if (InvertImg) b = uint8_t(~b);
        for (int bit = 7; bit >= 0; --bit) linha += ((b >> bit) & 1) ? '1' : '0';
        if (++n == porLinha) {
            AStr.push_back(linha);
            linha.clear();
            n = 0;
        }
    }
}

// The first line sets the width: longer lines are cut and shorter ones filled with '0'. AWidth
// stays unrounded although the rows are padded to bytes, so "101" gives width 3 and the byte 0xA0.
// No lines give 0 by 0 and an empty raster.
void AscIIParaRasterStr(const std::vector<std::string>& AStr, int& AWidth, int& AHeight, std::string& ARasterStr) {
    ARasterStr.clear();
    AHeight = int(AStr.size());
    AWidth = AStr.empty() ? 0 : int(AStr[0].size());
    const size_t largura = size_t((AWidth + 7) / 8) * 8;
    for (std::string l : AStr) {
        l.resize(largura, '0');
        for (size_t i = 0; i < largura; i += 8) {
            uint8_t b = 0;
            for (size_t j = 0; j < 8; ++j) b = uint8_t((b << 1) | (l[i + j] == '1' ? 1 : 0));
            ARasterStr += char(b);
        }
    }
}

// Each entry of slColunas is one band across the whole width, its bytes running down a column
// before moving to the next one, top dot in the highest bit. With 3 bytes per column a band is 24
// dots high, so 50 rows take 3 bands and the last is filled with blanks.
void AscIIParaColunas(const std::vector<std::string>& AStr, int BytesPorColuna, std::vector<std::string>& slColunas,
                      int& AWidth, int& AHeight) {
    slColunas.clear();
    AHeight = int(AStr.size());
    AWidth = AStr.empty() ? 0 : int(AStr[0].size());
    const int largura = (AWidth + 7) / 8 * 8;
    int b = BytesPorColuna;
    // A count of zero or less, or above the height, selects one band for the whole image: 50 rows
    // need 7 bytes per column.
    if (b <= 0 || b > AHeight) b = (AHeight + 7) / 8;
    // Only an image without rows gets here with b at zero; going on would divide by a band height
    // of zero.
    if (b <= 0) return;
    const int alturaBanda = 8 * b;
    const int bandas = (AHeight + alturaBanda - 1) / alturaBanda;
    for (int banda = 0; banda < bandas; ++banda) {
        std::string s;
        s.reserve(size_t(largura * b));
        for (int col = 0; col < largura; ++col) {
            for (int k = 0; k < b; ++k) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    int row = banda * alturaBanda + k * 8 + bit;
                    // Rows below the image and columns beyond a short line read as blank, so lines
                    // may differ in length.
                    bool on = row < AHeight && col < int(AStr[size_t(row)].size()) && AStr[size_t(row)][size_t(col)] == '1';
                    byte = uint8_t((byte << 1) | (on ? 1 : 0));
                }
                s += char(byte);
            }
        }
        slColunas.push_back(std::move(s));
    }
}

void RasterStrParaColunas(const std::string& ARasterStr, int AWidth, std::vector<std::string>& slColunas,
                          int BytesPorColuna) {
    // The dots pass through the '0'/'1' form, so a width below 1 raises the exception of
    // RasterStrToAscII.
    std::vector<std::string> ascii;
    RasterStrToAscII(ARasterStr, AWidth, false, ascii);
    int w = 0, h = 0;
    AscIIParaColunas(ascii, BytesPorColuna, slColunas, w, h);
}

void BitmapParaRasterStr(const TDAZaBitmap& bmp, bool InvertImg, int LumThreshold, int& AWidth, int& AHeight,
                         std::string& ARasterStr) {
    if (!bmp.MonoBMP.empty()) {
        // The fixed true turns the BMP's 1 for white into 1 for a dot. InvertImg and LumThreshold
        // play no part in this branch, and AWidth comes back rounded to a multiple of 8, unlike in
        // the pixel branch.
        BMPMonoParaRasterStr(bmp.MonoBMP, true, AWidth, AHeight, ARasterStr);
        return;
    }
    ARasterStr.clear();
    for (int y = 0; y < bmp.Height; ++y) {
        uint8_t b = 0;
        int n = 0;
        for (int x = 0; x < bmp.Width; ++x) {
            uint32_t p = bmp.Pixel(x, y);
            // Weighted brightness from 0 to 255: pure red gives 76, so with a threshold of 128 it
            // becomes a dot when InvertImg is set and stays blank otherwise.
            int lum = int(0.30 * double((p >> 16) & 0xFF) + 0.59 * double((p >> 8) & 0xFF) + 0.11 * double(p & 0xFF));
            bool dot = InvertImg ? lum <= LumThreshold : lum > LumThreshold;
            b = uint8_t((b << 1) | (dot ? 1 : 0));
            if (++n == 8) {
                ARasterStr += char(b);
                b = 0;
                n = 0;
            }
        }
        // The last dots of a row move up to the high bits: width 10 leaves 2 in the final byte,
        // shifted by 6. Without this they would print too far right.
        if (n > 0) ARasterStr += char(uint8_t(b << (8 - n)));
    }
    AWidth = bmp.Width;
    AHeight = bmp.Height;
}

void QRCodeParaBitmap(const std::string& ATexto, TDAZaBitmap& ABitmap, const std::string& AEncoding) {
    std::string dados = UpperCase(AEncoding) == "UTF-8" || AEncoding.empty() ? ATexto : ToCodePage(ATexto, AEncoding);
    TQRMatrix m = EncodeQRCode(dados, 1);
    // Built aside and moved at the end, so a failed encoding leaves ABitmap alone. MonoBMP stays
    // empty, which sends the result through the pixel branch of BitmapParaRasterStr.
    TDAZaBitmap r;
    r.Width = r.Height = m.Size;
    r.Pixels.resize(size_t(m.Size) * size_t(m.Size));
    for (int y = 0; y < m.Size; ++y)
        for (int x = 0; x < m.Size; ++x) r.Pixels[size_t(y) * size_t(m.Size) + size_t(x)] = m.Dark(x, y) ? 0 : 0xFFFFFF;
    ABitmap = std::move(r);
}

namespace {

// A monochrome file returns with Pixels empty, so Pixel must not be called on it; its Width is the
// one rounded to whole bytes. Other accepted files have 24 or 32 bits per pixel and are unpacked
// into Pixels.
TDAZaBitmap LerBMP(const std::string& s) {
    if (EhBMPMonocromatico(s, true)) {
        TDAZaBitmap b;
        int w = 0, h = 0;
        std::string raster;
        BMPMonoParaRasterStr(s, false, w, h, raster);  // validates the stream
        b.Width = w;
        b.Height = h;
        b.MonoBMP = s;
        return b;
    }
    int64_t offset = 0, width = 0, height = 0;
    uint32_t bits = 0, planos = 0;
    if (!Le32(s, 10, offset) || !Le32(s, 18, width) || !Le32(s, 22, height) || !Le16(s, 26, planos) ||
        !Le16(s, 28, bits) || planos != 1 || (bits != 24 && bits != 32))
        throw EDAZaImage("Formato de imagem não suportado");
    // A negative height marks rows stored top-down; the sign is taken off before the limits are
    // tested.
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxLado || height > kMaxLado || offset < 0)
        throw EDAZaImage("Imagem danificada");
    const int64_t bpp = bits / 8;
    // BMP rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy 16.
    const int64_t linha = (width * bpp + 3) / 4 * 4;
    // This check comes before the allocation and covers every read below, including the padding of
    // the last row.
    if (offset + linha * height > int64_t(s.size())) throw EDAZaImage("Imagem danificada");
    TDAZaBitmap b;
    b.Width = int(width);
    b.Height = int(height);
    b.Pixels.resize(size_t(width * height));
    for (int64_t y = 0; y < height; ++y) {
        int64_t src = offset + (topDown ? y : height - 1 - y) * linha;
        for (int64_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(s.data() + src + x * bpp);
            // The file stores blue, green, red; the fourth byte of a 32-bit pixel is ignored.
            b.Pixels[size_t(y * width + x)] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return b;
}

// Read cursor for the libpng callback. It does not own the string, which has to outlive the
// decoding.
struct LeitorPNG {
    const std::string* s;
    size_t pos;
};

// libpng reports errors by jumping back to setjmp, where the structs are freed and the jump
// becomes an EDAZaImage. The vectors are declared ahead of setjmp so that a jump does not bypass
// their destructors.
TDAZaBitmap LerPNG(const std::string& s) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw EDAZaImage("Imagem danificada");
    png_infop info = png_create_info_struct(png);
    TDAZaBitmap b;
    std::vector<uint8_t> dados;
    std::vector<png_bytep> linhas;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw EDAZaImage("Imagem danificada");
    }
    LeitorPNG leitor{&s, 0};
    png_set_read_fn(png, &leitor, [](png_structp p, png_bytep out, png_size_t n) {
        auto* l = static_cast<LeitorPNG*>(png_get_io_ptr(p));
        // png_error does not return, so a truncated file never reaches the copy.
        if (l->pos + n > l->s->size()) png_error(p, "fim");
        std::copy_n(l->s->data() + l->pos, n, out);
        l->pos += n;
    });
    // Set before the header is read, so that libpng itself refuses larger dimensions.
    png_set_user_limits(png, uint32_t(kMaxLado), uint32_t(kMaxLado));
    png_read_info(png, info);
    // Palette, low-depth grey, 16-bit and alpha images are all brought to 3 bytes per pixel, which
    // the x * 3 below relies on. png_read_update_info must follow, or png_get_rowbytes would still
    // give the size before conversion.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    const auto w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const size_t rb = png_get_rowbytes(png, info);
    dados.resize(rb * h);
    linhas.resize(h);
    for (size_t y = 0; y < h; ++y) linhas[y] = dados.data() + y * rb;
    png_read_image(png, linhas.data());
    png_destroy_read_struct(&png, &info, nullptr);
    b.Width = int(w);
    b.Height = int(h);
    b.Pixels.resize(size_t(w) * h);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* p = linhas[y] + x * 3;
            b.Pixels[y * w + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    return b;
}

// pub has to stay the first member: libjpeg hands back a pointer to it, which is cast to the whole
// struct.
struct ErroJPEG {
    jpeg_error_mgr pub;
    jmp_buf salto;
};

TDAZaBitmap LerJPEG(const std::string& s) {
    jpeg_decompress_struct cinfo{};
    ErroJPEG erro{};
    cinfo.err = jpeg_std_error(&erro.pub);
    // The default error_exit ends the process; this one jumps back into LerJPEG instead.
    erro.pub.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<ErroJPEG*>(c->err)->salto, 1); };
    std::vector<uint8_t> dados;
    int w = 0, h = 0;
    // An error may arrive as early as the create call; cinfo starts zeroed, so destroying it at
    // that point finds nothing to free.
    if (setjmp(erro.salto)) {
        jpeg_destroy_decompress(&cinfo);
        throw EDAZaImage("Imagem danificada");
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(s.data()), static_cast<unsigned long>(s.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Must come after the header, which sets the default, and before the start; it makes greyscale
    // files deliver 3 bytes per pixel too.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    // Leaves by the same jump as a library error, so the cleanup stands in one place.
    if (w > kMaxLado || h > kMaxLado) longjmp(erro.salto, 1);
    dados.resize(size_t(w) * size_t(h) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg advances output_scanline by itself, so the target row is worked out anew on each
        // pass.
        JSAMPROW row = dados.data() + size_t(cinfo.output_scanline) * size_t(w) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    TDAZaBitmap b;
    b.Width = w;
    b.Height = h;
    b.Pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < b.Pixels.size(); ++i)
        b.Pixels[i] = uint32_t(dados[i * 3]) << 16 | uint32_t(dados[i * 3 + 1]) << 8 | dados[i * 3 + 2];
    return b;
}

}  // namespace

// The content decides, not a file name. The lengths are tested first, so an empty or very short
// stream ends in the unsupported format exception.
TDAZaBitmap CarregarImagemStream(const std::string& s) {
    if (s.size() >= 2 && s[0] == 'B' && s[1] == 'M') return LerBMP(s);
    if (s.size() >= 8 && s.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return LerPNG(s);
    if (s.size() >= 3 && s.compare(0, 3, "\xFF\xD8\xFF") == 0) return LerJPEG(s);
    throw EDAZaImage("Formato de imagem não suportado");
}

TDAZaBitmap CarregarImagem(const std::string& AArquivo) {
    // Binary mode keeps the bytes unchanged on Windows, where text mode would alter line ends
    // inside the image.
    std::ifstream in(AArquivo, std::ios::binary);
    if (!in) throw EDAZaImage("Arquivo: " + AArquivo + " não encontrado");
    std::stringstream ss;
    ss << in.rdbuf();
    return CarregarImagemStream(ss.str());
}

}  // namespace vantre
