/*
 * Turns the settings of the printer component into ESC/POS byte strings and decodes what the
 * printer answers. The constructor fills the Cmd table with fixed sequences, and the Comando
 * methods build those that need parameters; they return bytes and send nothing themselves.
 * LerStatus, LerInfo and LeituraCheque do talk to the printer, through TxRx. For logos and images,
 * ConfigLogo.KeyCode2 picks the command family: zero means the older commands, nonzero the GS ( L
 * graphics commands. The EscPos functions outside the class take the printer or the set as a
 * parameter, so that other sets can reuse them.
 */
#include "devices/DAZaEscPosEpson.h"

#include <algorithm>

#include "base/Text.h"
#include "devices/DAZaImage.h"
#include "devices/DAZaPosPrinter.h"

namespace vantre {

namespace {

const std::string ESC = "\x1B", GS = "\x1D", FS = "\x1C";

// Builds the string byte by byte, so zero bytes survive; in a plain string literal the first zero
// would end the text.
std::string B(std::initializer_list<int> bytes) {
    std::string r;
    for (int b : bytes) r += char(b);
    return r;
}

bool Bit(uint8_t v, int n) { return (v >> n) & 1; }

}  // namespace

TDAZaEscPosEpson::TDAZaEscPosEpson(TDAZaPosPrinter* AOwner) : TDAZaPosPrinterClass(AOwner) {
    ModeloStr = "EscPosEpson";
    RazaoColunaFonte = {0.75, 2.0};
    Cmd.Zera = ESC + "@";
    Cmd.EspacoEntreLinhasPadrao = ESC + "2";
    Cmd.EspacoEntreLinhas = ESC + "3";
    Cmd.FonteNormal = ESC + "!" + B({0});
    Cmd.FonteA = ESC + "M" + B({0});
    Cmd.FonteB = ESC + "M" + B({1});
    Cmd.LigaNegrito = ESC + "E" + B({1});
    Cmd.DesligaNegrito = ESC + "E" + B({0});
    // Double width and double height share GS !, with width in the high half of the byte and
    // height in the low half. Sending 0 to end one also ends the other, which is why ComandoFonte
    // builds both through ComandoFonteModo instead of using these entries.
    Cmd.LigaExpandido = GS + "!" + B({0x10});
    Cmd.DesligaExpandido = GS + "!" + B({0});
    Cmd.LigaAlturaDupla = GS + "!" + B({0x01});
    Cmd.DesligaAlturaDupla = GS + "!" + B({0});
    Cmd.LigaSublinhado = ESC + "-" + B({1});
    Cmd.DesligaSublinhado = ESC + "-" + B({0});
    Cmd.LigaInvertido = GS + "B" + B({1});
    Cmd.DesligaInvertido = GS + "B" + B({0});
    Cmd.LigaCondensado = B({0x0F});
    Cmd.DesligaCondensado = B({0x12});
    Cmd.AlinhadoEsquerda = ESC + "a" + B({0});
    Cmd.AlinhadoCentro = ESC + "a" + B({1});
    Cmd.AlinhadoDireita = ESC + "a" + B({2});
    Cmd.CorteTotal = GS + "V" + B({0});
    Cmd.CorteParcial = GS + "V" + B({1});
    Cmd.Beep = ESC + B({0x28, 0x41, 0x05, 0x00, 0x61, 0x64, 0x01, 0x32, 0x32});
    Cmd.LigaModoPagina = ESC + "L";
    Cmd.DesligaModoPagina = ESC + "S";
    Cmd.ImprimePagina = ESC + B({0x0C});
    TagsNaoSuportadas = {"<msi>", "<i>", "</i>"};
}

// ESC ! replaces all print attributes at once, so the byte has to carry those already on as well
// as the one that changes. With bold on, switching expanded on gives 0x08 | 0x20 = 0x28; sending
// 0x20 alone would end the bold. The change is made on a copy, and FonteStatus itself stays as it
// was.
std::string TDAZaEscPosEpson::ComandoFonteModo(TDAZaPosTipoFonte TipoFonte, bool Ligar, bool italicoBit,
                                               bool fonteBNoBit0) {
    TDAZaPosFonte f = fpPosPrinter->FonteStatus;
    f.Set(TipoFonte, Ligar);
    uint8_t n = 0;
    if (f.Has(ftCondensado) || (fonteBNoBit0 && f.Has(ftFonteB))) n |= 0x01;
    if (f.Has(ftNegrito)) n |= 0x08;
    if (f.Has(ftAlturaDupla)) n |= 0x10;
    if (f.Has(ftExpandido)) n |= 0x20;
    if (italicoBit && f.Has(ftItalico)) n |= 0x40;
    if (f.Has(ftSublinhado)) n |= 0x80;
    std::string r = ESC + "!" + char(n);
    // Inverse has no bit in the mode byte, so it is switched on again after it if the font has it.
    if (f.Has(ftInvertido)) r += Cmd.LigaInvertido;
    if (!italicoBit && f.Has(ftItalico)) r += Cmd.LigaItalico;
    return r;
}

// Attributes that have a bit in the ESC ! byte are rebuilt together; the others, such as inverse,
// italic and the font choice, go to the base class.
std::string TDAZaEscPosEpson::ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
        case ftCondensado:
        case ftExpandido:
        case ftNegrito:
        case ftSublinhado:
        case ftAlturaDupla: return ComandoFonteModo(TipoFonte, Ligar, false, false);
        default: return TDAZaPosPrinterClass::ComandoFonte(TipoFonte, Ligar);
    }
}

// Maps the page to the printer's own table number, for example pc852 to 18. A page without a
// number here gives an empty string, so the printer keeps its current table.
std::string TDAZaEscPosEpson::ComandoPaginaCodigo(TDAZaPosPaginaCodigo p) {
    int n = -1;
    switch (p) {
        case pc437: n = 0; break;
        case pc850: n = 2; break;
        case pc852: n = 0x12; break;
        case pc860: n = 3; break;
        case pc1252: n = 0x10; break;
        default: return {};
    }
    return ESC + "t" + char(n);
}

std::string TDAZaEscPosEpson::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    return EscPosCodBarras(*fpPosPrinter, ATag, ACodigo, true);
}

// Emits width, height and text position before GS k, since the printer applies them to the barcode
// that follows. The data goes out in the form with a length byte, so it may contain any byte
// value, zero included. An unknown tag returns the code unchanged, to be printed as text.
std::string EscPosCodBarras(TDAZaPosPrinter& pp, const std::string& ATag, const std::string& ACodigo, bool prefixo128) {
    int m = 0;
    std::string prefixo, codigo = ACodigo;
    if (ATag == "<upca>") m = 0x41;
    else if (ATag == "<upce>") m = 0x42;
    else if (ATag == "<ean13>") m = 0x43;
    else if (ATag == "<ean8>") m = 0x44;
    else if (ATag == "<code39>") m = 0x45;
    else if (ATag == "<inter>") m = 0x46;
    else if (ATag == "<codabar>") m = 0x47;
    else if (ATag == "<code93>") m = 0x48;
    else if (ATag == "<code128>" || ATag == "<code128b>") { m = 0x49; prefixo = "{B"; }
    else if (ATag == "<code128a>") { m = 0x49; prefixo = "{A"; }
    else if (ATag == "<code128c>") { m = 0x49; prefixo = "{C"; }
    else if (ATag == "<msi>") m = 0x52;
    else return ACodigo;
    if (!prefixo128) prefixo.clear();
    // Code set C packs two digits in one byte. Other characters are dropped and an odd count gets
    // a leading zero: "12345" becomes "012345" and then the bytes 1, 23 and 45.
    if (prefixo128 && ATag == "<code128c>") {
        std::string d;
        for (char c : codigo)
            if (c >= '0' && c <= '9') d += c;
        if (d.size() % 2) d = "0" + d;
        codigo.clear();
        for (size_t i = 0; i < d.size(); i += 2) codigo += char((d[i] - '0') * 10 + (d[i + 1] - '0'));
    }
    // A code that already starts with '{' has chosen its own code set and keeps it. Packed set C
    // data can't be mistaken for that, since its bytes go up to 99 and '{' is 123.
    if (m == 0x49 && (codigo.empty() || codigo[0] != '{')) codigo = prefixo + codigo;
    const auto& cb = pp.ConfigBarras;
    // Zero in the settings means the default, width 2 and height 50; other values are forced into
    // the range, so a height of 300 becomes 255 and still fits its byte.
    int largura = cb.LarguraLinha == 0 ? 2 : std::clamp(cb.LarguraLinha, 1, 4);
    int altura = cb.Altura == 0 ? 50 : std::clamp(cb.Altura, 1, 255);
    int posicao = cb.MostrarCodigo ? 2 : 0;
    // The length travels in one byte, so longer data is cut to 255 to keep the count and the data
    // in step.
    if (codigo.size() > 255) codigo.resize(255);
    return GS + "w" + char(largura) + GS + "h" + char(altura) + GS + "H" + char(posicao) + GS + "k" + char(m) +
           char(codigo.size()) + codigo;
}

// The order matters: model, module size and error correction first, then the data is stored in the
// printer, and the last command prints what was stored. The stored length counts the three bytes
// "1P0" as well, so a code of 100 characters announces 103.
std::string TDAZaEscPosEpson::QrCodeEpson(const std::string& ACodigo, const std::string& modelo) {
    const auto& q = fpPosPrinter->ConfigQRCode;
    return modelo + GS + B({0x28, 0x6B, 0x03, 0x00, 0x31, 0x43}) + char(q.LarguraModulo()) + GS +
           B({0x28, 0x6B, 0x03, 0x00, 0x31, 0x45}) + char('0' + q.ErrorLevel()) + GS + "(k" +
           IntToLEStr(int64_t(ACodigo.size()) + 3, 2) + "1P0" + ACodigo + GS + B({0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
}

std::string TDAZaEscPosEpson::ComandoQrCode(const std::string& ACodigo) {
    const auto& q = fpPosPrinter->ConfigQRCode;
    return QrCodeEpson(ACodigo, GS + B({0x28, 0x6B, 0x04, 0x00, 0x31, 0x41}) + char('0' + q.Tipo()) + B({0}));
}

// A number above 1 selects the second drawer pulse; anything else, zero and negatives included,
// selects the first. The two times come from ConfigGaveta as single bytes.
std::string TDAZaEscPosEpson::ComandoGaveta(int NumGaveta) {
    const auto& g = fpPosPrinter->ConfigGaveta;
    return ESC + "p" + char(NumGaveta > 1 ? 1 : 0) + char(g.TempoON) + char(g.TempoOFF);
}

// Sends direction, line spacing and then the print area as left, top, width and height. The
// direction numbers run counterclockwise from left to right: 1 is bottom to top, 2 right to left
// and 3 top to bottom, so they don't follow the order of the cases.
std::string TDAZaEscPosEpson::ComandoConfiguraModoPagina() {
    const auto& mp = fpPosPrinter->ConfigModoPagina;
    int d = 0;
    switch (mp.Direcao) {
        case dirEsquerdaParaDireita: d = 0; break;
        case dirTopoParaBaixo: d = 3; break;
        case dirDireitaParaEsquerda: d = 2; break;
        case dirBaixoParaTopo: d = 1; break;
    }
    return ESC + "T" + char(d) + ComandoEspacoEntreLinhas(mp.EspacoEntreLinhas) + ESC + "W" +
           IntToLEStr(mp.Esquerda) + IntToLEStr(mp.Topo) + IntToLEStr(mp.Largura) + IntToLEStr(mp.Altura);
}

// ESC $ sets the horizontal position and GS $ the vertical one; both are absolute within the page
// area, so earlier output doesn't shift them.
std::string TDAZaEscPosEpson::ComandoPosicionaModoPagina(TPoint p) {
    return ESC + "$" + IntToLEStr(p.X) + GS + "$" + IntToLEStr(p.Y);
}

// The wait is sent in tenths of a second: 5 seconds becomes 50. The value has to fit in one byte,
// so 25 is the highest number of whole seconds.
std::string TDAZaEscPosEpson::SelecaoCheque(int s) {
    return ESC + "=" + B({1}) + ESC + "f" + B({0}) + char(uint8_t(s * 10)) + ESC + "J" + B({0});
}

std::string TDAZaEscPosEpson::ComandoLerCMC7(int s) {
    return SelecaoCheque(s) + FS + B({0x28, 0x66, 0x08, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x01, 0x02, 0x01, 0x03, 0x00}) +
           FS + B({0x61, 0x30, 0x01});
}

std::string TDAZaEscPosEpson::ComandoCarregaCheque(bool LerCMC7, int s) {
    return (LerCMC7 ? ComandoLerCMC7(0) : SelecaoCheque(s)) + GS + B({0x28, 0x47, 0x02, 0x00, 0x30, 0x04}) + GS +
           B({0x28, 0x47, 0x02, 0x00, 0x54, 0x01});
}

// Page mode is left before the form feed, because inside page mode that byte prints the page
// instead of feeding the paper.
std::string TDAZaEscPosEpson::ComandoEjetarCheque() {
    return B({0x10, 0x05, 0x03, 0x18}) + Cmd.DesligaModoPagina + FS + B({0x61, 0x32}) + Cmd.PuloDePagina;
}

// Asks for the last check reading and returns it from its first '=' on without spaces, or an empty
// string if the answer has an unknown start or reports a failed reading. For example "_", a status
// byte of 0x40 and "=12 34" give "=1234".
std::string TDAZaEscPosEpson::LeituraCheque() {
    // Waits at least two seconds even if the device has a shorter timeout.
    int t = std::max(fpPosPrinter->Device().TimeOutMilissegundos(), 2000);
    std::string a = fpPosPrinter->TxRx(FS + "b", 0, t, true);
    if (!a.empty() && a.back() == '\0') a.pop_back();
    // cab is the header size to skip. Its last byte is the status, so an answer shorter than the
    // header is refused before that byte is read.
    size_t cab = 0;
    if (a.rfind("_", 0) == 0) cab = 2;
    else if (a.rfind("7*", 0) == 0) cab = 3;
    else if (a.rfind("=", 0) == 0) cab = 0;
    else return {};
    std::string leitura;
    if (cab > 0) {
        if (a.size() < cab) return {};
        // Bit 5 set marks a failed reading; leitura then stays empty and the method returns
        // nothing.
        if (!Bit(uint8_t(a[cab - 1]), 5)) leitura = Trim(a.substr(cab));
    } else {
        leitura = Trim(a);
    }
    if (leitura.empty()) return {};
    leitura = StringReplaceAll(leitura, " ", "");
    size_t eq = leitura.find('=');
    return eq == std::string::npos ? leitura : leitura.substr(eq);
}

// Sends one real-time request per status group and adds a flag for each condition found. Flags are
// added and never removed, so the caller has to pass a set that is already cleared.
void TDAZaEscPosEpson::LerStatus(TDAZaPosPrinterStatus& st) {
    try {
        fpPosPrinter->Ativar();
        // Returns false when no byte came, so that silence adds no flag and the previous value of
        // b is not decoded again.
        auto pedir = [&](const std::string& cmd, uint8_t& b) {
            std::string r = fpPosPrinter->TxRx(cmd, 1, 0, false);
            if (r.empty()) return false;
            b = uint8_t(r[0]);
            return true;
        };
        uint8_t b = 0;
        if (pedir(B({0x10, 0x04, 0x01}), b)) {
            // The drawer bit is inverted: 0x12 has bit 2 clear and counts as open, 0x16 has it set
            // and doesn't.
            if (!Bit(b, 2)) st.Include(stGavetaAberta);
            if (Bit(b, 3)) st.Include(stOffLine);
            if (Bit(b, 5)) st.Include(stErro);
            if (Bit(b, 6)) st.Include(stImprimindo);
        }
        if (pedir(B({0x10, 0x04, 0x02}), b)) {
            if (Bit(b, 2)) st.Include(stTampaAberta);
            if (Bit(b, 3)) st.Include(stImprimindo);
            if (Bit(b, 5)) st.Include(stSemPapel);
            if (Bit(b, 6)) st.Include(stErro);
        }
        if (pedir(B({0x10, 0x04, 0x04}), b)) {
            // Both sensor bits of a pair have to be set: 0x0C means paper is low and 0x60 that it
            // has run out.
            if (Bit(b, 2) && Bit(b, 3)) st.Include(stPoucoPapel);
            if (Bit(b, 5) && Bit(b, 6)) st.Include(stSemPapel);
        }
        // The slip and check requests go only to printers that report a check unit.
        if (fpPosPrinter->TemCheque() == 1) {
            if (pedir(B({0x10, 0x04, 0x05}), b)) {
                if (!Bit(b, 2)) st.Include(stSlip);
                if (Bit(b, 3)) st.Include(stAguardandoSlip);
                if (!Bit(b, 5)) st.Include(stTOF);
                if (!Bit(b, 6)) st.Include(stBOF);
            }
            if (pedir(B({0x10, 0x04, 0x08, 0x01}), b)) {
                if (!Bit(b, 2)) st.Include(stMICR);
                if (Bit(b, 3)) st.Include(stAguardandoSlip);
                if (!Bit(b, 5)) st.Include(stTOF);
                if (!Bit(b, 6)) st.Include(stBOF);
            }
        }
    } catch (...) {
        // A failure to open the port or to read becomes a flag instead of an exception; flags
        // found before it are kept.
        st.Include(stErroLeitura);
    }
}

std::string TDAZaEscPosEpson::LerInfo() {
    Info.clear();
    // Reads up to the closing zero byte and drops it, so it doesn't end up in the value.
    auto texto = [&](const std::string& cmd) {
        std::string r = fpPosPrinter->TxRx(GS + cmd, 0, 0, true);
        if (!r.empty() && r.back() == '\0') r.pop_back();
        return r;
    };
    AddInfo("Fabricante", texto("IB"));
    AddInfo("Firmware", texto("IA"));
    AddInfo("Modelo", texto("IC"));
    // An empty serial is asked for again without waiting for the zero byte. If a read fails with
    // an Exception, the serial is left out and the rest of the information is still collected.
    try {
        std::string serial = texto("ID");
        if (serial.empty()) serial = fpPosPrinter->TxRx(GS + "ID", 0, 0, false);
        AddInfo("Serial", serial);
    } catch (const Exception&) {
    }
    std::string r = fpPosPrinter->TxRx(GS + "I2", 1, 0, false);
    if (!r.empty()) {
        uint8_t b = uint8_t(r[0]);
        AddInfo("Guilhotina", Bit(b, 1));
        AddInfo("Cheque", Bit(b, 3));
        AddInfo(" MICR", Bit(b, 3));
        AddInfo("Autenticacao", Bit(b, 6));
    }
    return InfoText();
}

std::string EscPosImagemColunas(TDAZaPosPrinterClass& set, const std::string& RasterStr, int AWidth, bool pularLinha) {
    // ESC * 33 always takes three bytes per column: an image shorter than one band is filled with
    // empty rows, so the printer never reads the following commands as picture data.
    std::vector<std::string> arte;
    // Without rows there is nothing to print, and the padding below needs the first row to know
    // the width.
    RasterStrToAscII(RasterStr, AWidth, false, arte);
    if (arte.empty()) return {};
    while (arte.size() % 24) arte.push_back(std::string(arte[0].size(), '0'));
    // Each band is 24 rows high, three bytes per column: an image of 30 rows is padded to 48 and
    // gives two bands.
    std::vector<std::string> bandas;
    int w = 0, h = 0;
    AscIIParaColunas(arte, 3, bandas, w, h);
    // The line spacing is narrowed so that the bands meet without white gaps, and the printer's
    // own spacing is put back at the end.
    std::string r = set.ComandoEspacoEntreLinhas(16);
    // Raster rows consist of whole bytes, so a width of 250 dots is announced as 256 columns. This
    // count has to match the band data, or the printer would take commands for picture bytes or
    // print picture bytes as text.
    const int colunas = (AWidth + 7) / 8 * 8;
    for (const auto& b : bandas) {
        r += ESC + "*" + char(0x21) + IntToLEStr(colunas) + b;
        if (pularLinha) r += "\n";
    }
    return r + set.ComandoEspacoEntreLinhas(set.PosPrinter()->EspacoEntreLinhas);
}

// With KeyCode2 at zero the image goes out as column bands. Otherwise one command loads the raster
// into the print buffer and a second one prints it.
std::string TDAZaEscPosEpson::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    if (fpPosPrinter->ConfigLogo.KeyCode2 == 0) return EscPosImagemColunas(*this, RasterStr, AWidth, true);
    std::string bloco = B({0x30, 0x70, 0x30, 0x01, 0x01, 0x31}) + IntToLEStr(AWidth) + IntToLEStr(AHeight) + RasterStr;
    // GS ( L has a two-byte length, so a larger block needs GS 8 L with four bytes. An image of
    // 576 by 1000 dots has 72 * 1000 = 72000 raster bytes and takes the long form.
    std::string cab = bloco.size() > 65535 ? GS + "8L" + IntToLEStr(int64_t(bloco.size()), 4)
                                           : GS + "(L" + IntToLEStr(int64_t(bloco.size()), 2);
    return cab + bloco + GS + B({0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});
}

// The two codes name a stored logo and have to be printable ASCII. Virtual, so that sets which
// keep one logo can put their own rule here.
void TDAZaEscPosEpson::VerificarKeyCodes() {
    const auto& l = fpPosPrinter->ConfigLogo;
    if (l.KeyCode1 < 32 || l.KeyCode1 > 126) throw EPosPrinterException("KeyCode1 deve estar entre 32 a 126");
    if (l.KeyCode2 < 32 || l.KeyCode2 > 126) throw EPosPrinterException("KeyCode2 deve estar entre 32 a 126");
}

// ComandoLogo and the store and delete methods call VerificarKeyCodes only when KeyCode2 is
// nonzero, so an override that leads here from them ends in the exception.
void TDAZaEscPosEpson::ApenasLogoUm(const std::string& prefixo) {
    const auto& l = fpPosPrinter->ConfigLogo;
    if (!(l.KeyCode1 == 1 && l.KeyCode2 == 0))
        throw EPosPrinterException(prefixo + " apenas aceitas KeyCode1=1, KeyCode2=0");
}

// Accepts the number as a value or as a character: both 1 and '1' (49) give 1.
int EscPosNumeroLogoLegado(const TDAZaPosPrinter& pp) {
    uint8_t k = pp.ConfigLogo.KeyCode1;
    return (k >= '0' && k <= '9') ? k - '0' : k;
}

std::string EscPosLogoLegado(const TDAZaPosPrinter& pp, int numero) {
    const auto& l = pp.ConfigLogo;
    // The scale byte has one bit for double width and one for double height: factors 2 and 2 give
    // 3, and a factor of 5 still means double.
    int s = (l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0);
    return FS + "p" + char(numero) + char(s);
}

std::string TDAZaEscPosEpson::ComandoLogo() {
    const auto& l = fpPosPrinter->ConfigLogo;
    if (l.KeyCode2 != 0) {
        VerificarKeyCodes();
        return GS + B({0x28, 0x4C, 0x06, 0x00, 0x30, 0x45}) + char(l.KeyCode1) + char(l.KeyCode2) + char(l.FatorX) +
               char(l.FatorY);
    }
    return EscPosLogoLegado(*fpPosPrinter, EscPosNumeroLogoLegado(*fpPosPrinter));
}

std::string EscPosGravarLogoLegado(const TDAZaPosPrinter& pp, const std::string& RasterStr, int AWidth, int AHeight) {
    // FS q replaces the whole set of stored logos, so just position 1 is accepted.
    if (EscPosNumeroLogoLegado(pp) != 1)
        throw EPosPrinterException(
            "DAZaPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"");
    std::vector<std::string> bandas;
    RasterStrParaColunas(RasterStr, AWidth, bandas, 0);
    std::string dados = bandas.empty() ? std::string() : bandas[0];
    dados += "\r\n";
    // The height is sent in units of 8 dots, rounded up: 20 rows become 3 units.
    const int h8 = (AHeight + 7) / 8;
    const size_t total = size_t(h8) * 8 * size_t(AWidth);
    // The printer derives the number of data bytes from the two size fields: width 100 and 3 units
    // make 2400. Short data is filled with zeros so that it doesn't swallow the commands that
    // follow.
    if (dados.size() < total) dados.append(total - dados.size(), '\0');
    return FS + "q" + B({1}) + IntToLEStr(AWidth) + IntToLEStr(h8) + dados;
}

// FS q has no delete form, so this stores one blank logo of 8 by 8 dots, eight zero bytes, over
// the old one.
std::string EscPosApagarLogoLegado(const TDAZaPosPrinter& pp) {
    if (EscPosNumeroLogoLegado(pp) != 1)
        throw EPosPrinterException(
            "DAZaPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"");
    return FS + "q" + B({1, 1, 0, 1, 0}) + std::string(8, '\0');
}

// KeyCode2 at zero uses the legacy store with its own position check; otherwise the codes are
// checked before the block is built, so an invalid logo name sends nothing.
std::string TDAZaEscPosEpson::ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    const auto& l = fpPosPrinter->ConfigLogo;
    if (l.KeyCode2 == 0) return EscPosGravarLogoLegado(*fpPosPrinter, RasterStr, AWidth, AHeight);
    VerificarKeyCodes();
    std::string bloco = B({0x30, 0x43, 0x30}) + char(l.KeyCode1) + char(l.KeyCode2) + B({1}) + IntToLEStr(AWidth) +
                        IntToLEStr(AHeight) + B({0x31}) + RasterStr + B({1});
    std::string cab = bloco.size() > 65535 ? GS + "8L" + IntToLEStr(int64_t(bloco.size()), 4)
                                           : GS + "(L" + IntToLEStr(int64_t(bloco.size()), 2);
    return cab + bloco;
}

// The nonzero branch deletes just the logo named by the two codes; the legacy branch overwrites
// the stored logo with a blank one.
std::string TDAZaEscPosEpson::ComandoApagarLogo() {
    const auto& l = fpPosPrinter->ConfigLogo;
    if (l.KeyCode2 == 0) return EscPosApagarLogoLegado(*fpPosPrinter);
    VerificarKeyCodes();
    return GS + B({0x28, 0x4C, 0x04, 0x00, 0x30, 0x42}) + char(l.KeyCode1) + char(l.KeyCode2);
}

}  // namespace vantre
