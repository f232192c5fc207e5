/*
 * Supplies the neutral behaviour a brand command set starts from. Many operations return an empty
 * string, meaning no bytes to send, while fonts, line feeds and line spacing are built from the
 * Cmd table, so filling that table is enough to change them. Images take one route for printing
 * and for storing a logo: a file or BMP stream becomes raster bytes with a width and height, which
 * go to a virtual method that a brand set overrides. Nothing here transmits; the methods hand
 * their bytes back to the caller.
 */
#include "devices/DAZaPosPrinterClass.h"

#include <algorithm>
#include <filesystem>

#include "base/Text.h"
#include "devices/DAZaImage.h"
#include "devices/DAZaPosPrinter.h"

namespace vantre {

// Lowest byte first: 300 is 0x012C, so two bytes give 0x2C and then 0x01. Higher bytes that do not
// fit are dropped, so 65536 in two bytes gives two zero bytes. Keep bytes at 8 or below, because a
// shift by 64 bits is undefined.
std::string IntToLEStr(int64_t n, int bytes) {
    std::string r;
    for (int i = 0; i < bytes; ++i) r += char((n >> (8 * i)) & 0xFF);
    return r;
}

TDAZaPosPrinterClass::TDAZaPosPrinterClass(TDAZaPosPrinter* AOwner) : fpPosPrinter(AOwner) {}

// The comparison is exact, including case and any brackets, so tags must be listed in the same
// form in which they are asked for.
bool TDAZaPosPrinterClass::TagNaoSuportada(const std::string& tag) const {
    return std::find(TagsNaoSuportadas.begin(), TagsNaoSuportadas.end(), tag) != TagsNaoSuportadas.end();
}

std::string TDAZaPosPrinterClass::InfoText() const {
    std::string r;
    for (const auto& l : Info) r += l + "\n";
    return r;
}

// Appends without looking for an earlier line of the same name, so a second call with that name
// adds a second line.
void TDAZaPosPrinterClass::AddInfo(const std::string& AName, const std::string& AValue) {
    std::string v = Trim(AValue);
    if (!v.empty() && (v[0] == ':' || v[0] == '_')) v.erase(0, 1);
    // Tested after the removal, so a value that was only ":" or "_" adds no line.
    if (v.empty()) return;
    Info.push_back(AName + "=" + v);
}

// The explicit std::string matters: a bare literal converts to bool more readily than to
// std::string, and the call would then select this same overload and recurse without end.
void TDAZaPosPrinterClass::AddInfo(const std::string& AName, bool AValue) { AddInfo(AName, std::string(AValue ? "1" : "0")); }

void TDAZaPosPrinterClass::AntesDecodificar(std::string&) {}
void TDAZaPosPrinterClass::AdicionarBlocoResposta(const std::string&) {}
void TDAZaPosPrinterClass::DepoisDecodificar(std::string&) {}
// False with the output left untouched reports that this set did not translate the tag.
bool TDAZaPosPrinterClass::TraduzirTag(const std::string&, std::string&) { return false; }
bool TDAZaPosPrinterClass::TraduzirTagBloco(const std::string&, const std::string&, std::string&) { return false; }
// The data itself is returned, so a set without bar code or QR commands still yields the content
// as readable text.
std::string TDAZaPosPrinterClass::ComandoCodBarras(const std::string&, const std::string& ACodigo) { return ACodigo; }
std::string TDAZaPosPrinterClass::ComandoQrCode(const std::string& ACodigo) { return ACodigo; }

std::string TDAZaPosPrinterClass::ComandoEspacoEntreLinhas(uint8_t Espacos) {
    // Without the empty test, a set that has no spacing command would send the lone argument byte,
    // which the printer would take as data. With a command, a spacing of 30 gives that command
    // followed by byte 30.
    if (Espacos > 0) return Cmd.EspacoEntreLinhas.empty() ? std::string() : Cmd.EspacoEntreLinhas + char(Espacos);
    return Cmd.EspacoEntreLinhasPadrao;
}

std::string TDAZaPosPrinterClass::ComandoPaginaCodigo(TDAZaPosPaginaCodigo) { return {}; }
std::string TDAZaPosPrinterClass::ComandoGaveta(int) { return {}; }

// Needs an owner: fpPosPrinter is dereferenced without a test. Either part may be empty, and a
// brand set changes the result by overriding the two methods called here.
std::string TDAZaPosPrinterClass::ComandoInicializa() {
    return ComandoEspacoEntreLinhas(fpPosPrinter->EspacoEntreLinhas) + ComandoPaginaCodigo(fpPosPrinter->PaginaDeCodigo);
}

std::string TDAZaPosPrinterClass::ComandoPuloLinhas(int NLinhas) {
    std::string r;
    // One blank goes before each feed, so no line is sent empty: 3 gives " \n \n \n" with the
    // default table. Zero or a negative count gives an empty string.
    for (int i = 0; i < NLinhas; ++i) r += " " + Cmd.PuloDeLinha;
    return r;
}

std::string TDAZaPosPrinterClass::ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
        case ftCondensado: return Ligar ? Cmd.LigaCondensado : Cmd.DesligaCondensado;
        case ftExpandido: return Ligar ? Cmd.LigaExpandido : Cmd.DesligaExpandido;
        case ftNegrito: return Ligar ? Cmd.LigaNegrito : Cmd.DesligaNegrito;
        case ftSublinhado: return Ligar ? Cmd.LigaSublinhado : Cmd.DesligaSublinhado;
        case ftInvertido: return Ligar ? Cmd.LigaInvertido : Cmd.DesligaInvertido;
        case ftItalico: return Ligar ? Cmd.LigaItalico : Cmd.DesligaItalico;
        // Font B has no off command of its own; switching it off means selecting font A.
        case ftFonteB: return Ligar ? Cmd.FonteB : Cmd.FonteA;
        case ftAlturaDupla: return Ligar ? Cmd.LigaAlturaDupla : Cmd.DesligaAlturaDupla;
        // Not a switch with an on and an off state, so it yields no bytes here; Cmd.FonteNormal is
        // not consulted.
        case ftNormal: break;
    }
    return {};
}

std::string TDAZaPosPrinterClass::ComandoConfiguraModoPagina() { return {}; }
std::string TDAZaPosPrinterClass::ComandoPosicionaModoPagina(TPoint) { return {}; }
std::string TDAZaPosPrinterClass::ComandoCarregaCheque(bool, int) { return {}; }
std::string TDAZaPosPrinterClass::ComandoEjetarCheque() { return {}; }
void TDAZaPosPrinterClass::Configurar() {}
// Leaves the status as the caller prepared it.
void TDAZaPosPrinterClass::LerStatus(TDAZaPosPrinterStatus&) {}
std::string TDAZaPosPrinterClass::LerInfo() { return {}; }
std::string TDAZaPosPrinterClass::ComandoLerCMC7(int) { return {}; }
std::string TDAZaPosPrinterClass::LeituraCheque() { return {}; }
std::string TDAZaPosPrinterClass::ComandoImprimirImagemRasterStr(const std::string&, int, int) { return {}; }
std::string TDAZaPosPrinterClass::ComandoLogo() { return {}; }
std::string TDAZaPosPrinterClass::ComandoGravarLogoRasterStr(const std::string&, int, int) { return {}; }
std::string TDAZaPosPrinterClass::ComandoApagarLogo() { return {}; }

void TDAZaPosPrinterClass::ArquivoImagemToRasterStr(const std::string& ArquivoImagem, int& AWidth, int& AHeight,
                                                    std::string& ARasterStr) {
    // Raised before any output parameter is written, with the path in the message.
    if (!std::filesystem::exists(ArquivoImagem))
        throw EPosPrinterException("Arquivo: " + ArquivoImagem + " não encontrado");
    TDAZaBitmap bmp = CarregarImagem(ArquivoImagem);
    BitmapParaRasterStr(bmp, true, 127, AWidth, AHeight, ARasterStr);
}

std::string TDAZaPosPrinterClass::ComandoImprimirImagemArquivo(const std::string& ArquivoImagem) {
    // No path means nothing to print and gives an empty command, whereas a path to a file that
    // does not exist raises an exception.
    if (ArquivoImagem.empty()) return {};
    int w = 0, h = 0;
    std::string raster;
    ArquivoImagemToRasterStr(ArquivoImagem, w, h, raster);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

std::string TDAZaPosPrinterClass::ComandoGravarLogoArquivo(const std::string& ArquivoImagem) {
    if (ArquivoImagem.empty()) return {};
    int w = 0, h = 0;
    std::string raster;
    ArquivoImagemToRasterStr(ArquivoImagem, w, h, raster);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

// Works from bytes in memory, without the empty test and the file check of the file variant; what
// an empty stream does is decided by the BMP conversion.
std::string TDAZaPosPrinterClass::ComandoImprimirImagemStream(const std::string& ABMPStream) {
    int w = 0, h = 0;
    std::string raster;
    BMPMonoParaRasterStr(ABMPStream, true, w, h, raster);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

std::string TDAZaPosPrinterClass::ComandoGravarLogoStream(const std::string& ABMPStream) {
    int w = 0, h = 0;
    std::string raster;
    BMPMonoParaRasterStr(ABMPStream, true, w, h, raster);
    // Same conversion as for printing, but the raster goes to the storing command.
    return ComandoGravarLogoRasterStr(raster, w, h);
}

}  // namespace vantre
