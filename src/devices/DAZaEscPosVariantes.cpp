/*
 * Adapts the ESC/POS set of TDAZaEscPosEpson to brands that differ from it. Each constructor runs
 * after the base one, so it changes or clears only the table entries that differ, and an
 * assignment to TagsNaoSuportadas replaces the inherited list. Methods are overridden where a
 * brand needs another byte layout, mostly for QR codes, logos, images and identification. The
 * shared pieces stay in the base file and are called with this brand's choices, such as a line
 * feed after each image band or a bit for italic.
 */
#include "devices/DAZaEscPosVariantes.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaEscBematech.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DeviceLog.h"

namespace vantre {

namespace {
bool Bit(uint8_t v, int n) { return (v >> n) & 1; }

std::string Hex(std::initializer_list<int> bytes) {
    std::string r;
    for (int b : bytes) r += char(b);
    return r;
}

// Page mode tags, added to the unsupported list by the sets that clear the page mode commands.
const std::string kSemPagina[] = {"<mp>", "</mp>", "</mp_imprimir>", "<mp_direcao>", "<mp_esquerda>", "<mp_topo>",
                                  "<mp_largura>", "<mp_altura>", "<mp_espaco>", "</mp_configurar>"};

std::string SemZeroFinal(std::string s) {
    if (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// The "1D 49 41 / 42 / 43 / 44" identification requests (up to a 00 byte); false when the firmware
// does not answer.
bool InfoGSI(TDAZaPosPrinter& pp, const std::function<void(const std::string&, const std::string&)>& add,
             std::string* fabricante = nullptr, std::string* modelo = nullptr) {
    // Reads up to a zero byte and strips it.
    auto ler = [&](char c) { return SemZeroFinal(pp.TxRx(std::string("\x1DI") + c, 0, 0, true)); };
    std::string fw = ler('A');
    // The firmware request doubles as a test: without an answer the other three are not sent,
    // which spares their waits, and the two output strings stay untouched.
    if (fw.empty()) return false;
    add("Firmware", fw);
    std::string f = ler('B');
    add("Fabricante", f);
    std::string m = ler('C');
    add("Modelo", m);
    add("Serial", ler('D'));
    // Both outputs are optional; a caller that just wants the list filled leaves them null.
    if (fabricante) *fabricante = f;
    if (modelo) *modelo = m;
    return true;
}
}  // namespace

// Diebold
TDAZaEscDiebold::TDAZaEscDiebold(TDAZaPosPrinter* AOwner) : TDAZaEscPosEpson(AOwner) {
    ModeloStr = "EscDiebold";
    Cmd.DesligaExpandido = std::string("\x1B!\x00", 3);
    Cmd.LigaItalico = "\x1B" "4";
    Cmd.DesligaItalico = "\x1B" "5";
    // Replaces the inherited list, so the italic tags become usable with the two commands set
    // above.
    TagsNaoSuportadas = {"<msi>", "<code128c>"};
}

std::string TDAZaEscDiebold::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    // False means no "{A", "{B" or "{C" is put before Code 128 data.
    return EscPosCodBarras(*fpPosPrinter, ATag, ACodigo, false);
}

// Same sequence as the Epson form but introduced by ESC ( k instead of GS ( k, and with an
// alignment setting in place of the model. That setting has two states, so centred and
// right-aligned text both send "1".
std::string TDAZaEscDiebold::ComandoQrCode(const std::string& ACodigo) {
    const auto& q = fpPosPrinter->ConfigQRCode;
    const std::string k = "\x1B(k";
    return k + Hex({0x03, 0x00, 0x31, 0x42}) + (fpPosPrinter->Alinhamento != alEsquerda ? "1" : "0") + k +
           Hex({0x03, 0x00, 0x31, 0x43}) + char(q.LarguraModulo()) + k + Hex({0x03, 0x00, 0x31, 0x45}) +
           char('0' + q.ErrorLevel()) + k + IntToLEStr(int64_t(ACodigo.size()) + 3) + "1P0" + ACodigo + k +
           Hex({0x03, 0x00, 0x31, 0x51, 0x30});
}

std::string TDAZaEscDiebold::ComandoLogo() {
    const auto& l = fpPosPrinter->ConfigLogo;
    // The two key codes are read together as a decimal number: '0' and '7' give 7, '4' and '2'
    // give 42, which is capped at 9. Text that isn't a number gives 0.
    int n = std::min(StrToIntDef(std::string{char(l.KeyCode1), char(l.KeyCode2)}, 0), 9);
    return std::string("\x1D" "09", 3) + char(n);
}

std::string TDAZaEscDiebold::LerInfo() {
    Info.clear();
    AddInfo("Fabricante", std::string("Diebold"));
    return InfoText();
}

// Custom
TDAZaEscCustomPos::TDAZaEscCustomPos(TDAZaPosPrinter* AOwner) : TDAZaEscPosEpson(AOwner) {
    ModeloStr = "EscCustomPos";
    Cmd.CorteTotal = "\x1Bi";
    Cmd.CorteParcial = "\x1Bm";
    // Cleared entries make these commands empty. Italic and condensed lose their table commands
    // because ComandoFonte below sets both through the mode byte.
    Cmd.Beep.clear();
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.ImprimePagina.clear();
    Cmd.LigaItalico.clear();
    Cmd.DesligaItalico.clear();
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    TagsNaoSuportadas = {"<msi>", "</beep>"};
    TagsNaoSuportadas.insert(TagsNaoSuportadas.end(), std::begin(kSemPagina), std::end(kSemPagina));
}

// Italic is a bit of the mode byte here, so it is rebuilt with the others: bold plus italic gives
// 0x08 | 0x40 = 0x48.
std::string TDAZaEscCustomPos::ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
        case ftCondensado:
        case ftExpandido:
        case ftNegrito:
        case ftSublinhado:
        case ftItalico:
        case ftAlturaDupla: return ComandoFonteModo(TipoFonte, Ligar, true, false);
        default: return TDAZaEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    }
}

std::string TDAZaEscCustomPos::ComandoQrCode(const std::string& ACodigo) {
    const auto& q = fpPosPrinter->ConfigQRCode;
    const std::string k = "\x1D(k";
    // Type 2 is sent as 0 and every other type as 1. The module width is raised to at least 2, and
    // the error level goes out as a plain number, not as a digit character. The stored length
    // again includes three bytes before the data.
    return k + Hex({0x03, 0x00, 0x31, 0x41}) + char(q.Tipo() != 2 ? 1 : 0) + k + Hex({0x03, 0x00, 0x31, 0x42}) +
           char(std::max(q.LarguraModulo(), 2)) + k + Hex({0x03, 0x00, 0x31, 0x45}) + char(q.ErrorLevel()) + k +
           IntToLEStr(int64_t(ACodigo.size()) + 3) + "1P1" + ACodigo + k + Hex({0x03, 0x00, 0x31, 0x51, 0x31});
}

// The base version would still send direction and print area, even though the page mode commands
// are cleared.
std::string TDAZaEscCustomPos::ComandoConfiguraModoPagina() { return {}; }

void TDAZaEscCustomPos::VerificarKeyCodes() { ApenasLogoUm("Custom"); }

std::string TDAZaEscCustomPos::ComandoLogo() {
    // A nonzero KeyCode2 ends in an exception, as this set has no graphics form to fall back on;
    // otherwise the legacy command prints the logo.
    if (fpPosPrinter->ConfigLogo.KeyCode2 != 0) VerificarKeyCodes();
    return EscPosLogoLegado(*fpPosPrinter, EscPosNumeroLogoLegado(*fpPosPrinter));
}

std::string TDAZaEscCustomPos::ComandoGravarLogoRasterStr(const std::string&, int, int) {
    // Throws instead of returning an empty command, so the caller can't take the logo as stored.
    throw EPosPrinterException("Comando GravarLogoRasterStr ainda não suportado na CustomPos");
}

std::string TDAZaEscCustomPos::ComandoApagarLogo() {
    throw EPosPrinterException("Comando ApagarLogo ainda não suportado na CustomPos");
}

std::string TDAZaEscCustomPos::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int) {
    // Always uses column bands; unlike the base version, KeyCode2 plays no part.
    return EscPosImagemColunas(*this, RasterStr, AWidth, true);
}

std::string TDAZaEscCustomPos::LerInfo() {
    Info.clear();
    AddInfo("Fabricante", std::string("CUSTOM"));
    AddInfo("Firmware", fpPosPrinter->TxRx(Hex({0x1D, 0x49, 0x03}), 4, 0, false));
    std::string r = fpPosPrinter->TxRx(Hex({0x1D, 0x49, 0x01}), 1, 0, false);
    std::string nome;
    // The first answer tells the family and decides which second request can tell the models
    // apart. The name stays empty if either answer is unknown.
    if (r == "\x8E" || r == "\xFF") {
        std::string m = fpPosPrinter->TxRx(Hex({0x1D, 0x49, 0xFF}), 2, 0, false);
        if (m == Hex({0x02, 0x0A})) nome = "K3";
        else if (m == Hex({0x02, 0x29})) nome = "Q3X";
        else if (m == Hex({0x02, 0x4F})) nome = "Q3X ETH";
    } else if (r == "_" || r == "e") {
        std::string m = fpPosPrinter->TxRx(Hex({0x1D, 0x49, 0x05}), 1, 0, false);
        if (m == "\xBC") nome = "KUBE II";
        else if (m == "\xA6") nome = "KUBE II ETH";
    }
    // An unknown model is reported as its raw first answer in log form, so it can still be
    // identified.
    AddInfo("Modelo", nome.empty() ? LogForm(r) : nome);
    std::string g = fpPosPrinter->TxRx(Hex({0x1D, 0x49, 0x02}), 1, 0, false);
    if (!g.empty()) AddInfo("Guilhotina", Bit(uint8_t(g[0]), 1));
    return InfoText();
}

// Star
TDAZaEscPosStar::TDAZaEscPosStar(TDAZaPosPrinter* AOwner) : TDAZaEscPosEpson(AOwner) {
    ModeloStr = "EscPosStar";
    Cmd.Beep = Hex({0x1B, 0x1D, 0x07, 0x01, 0x02, 0x05});
}

std::string TDAZaEscPosStar::ComandoPaginaCodigo(TDAZaPosPaginaCodigo p) {
    // FS . leaves the double-byte character mode first; otherwise accented letters above 127 could
    // be taken as halves of such characters. For a page the base doesn't know, this prefix is all
    // that is sent.
    return "\x1C." + TDAZaEscPosEpson::ComandoPaginaCodigo(p);
}

// The drawer number is ignored. The time is scaled down by whole division: 250 / 31 gives 8, and
// anything below 31 gives 0.
std::string TDAZaEscPosStar::ComandoGaveta(int) {
    const auto& g = fpPosPrinter->ConfigGaveta;
    return Hex({0x10, 0x14, 0x01}) + char(g.SinalInvertido ? 1 : 0) + char(g.TempoOFF / 31);
}

std::string TDAZaEscPosStar::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int) {
    // No line feed after each band, unlike the base version.
    return EscPosImagemColunas(*this, RasterStr, AWidth, false);
}

// Uses two requests of its own instead of the four groups of the base. In the paper answer one bit
// of a pair is enough, so 0x01 already means low paper, where the base wants both bits.
void TDAZaEscPosStar::LerStatus(TDAZaPosPrinterStatus& st) {
    try {
        fpPosPrinter->Ativar();
        std::string r = fpPosPrinter->TxRx(Hex({0x1D, 0x72, 0x01}), 1, 0, false);
        if (!r.empty()) {
            uint8_t b = uint8_t(r[0]);
            if (Bit(b, 0) || Bit(b, 1)) st.Include(stPoucoPapel);
            if (Bit(b, 2) || Bit(b, 3)) st.Include(stSemPapel);
        }
        r = fpPosPrinter->TxRx(Hex({0x1D, 0x72, 0x02}), 1, 0, false);
        // Here a set bit means an open drawer, the reverse of the base version.
        if (!r.empty() && Bit(uint8_t(r[0]), 0)) st.Include(stGavetaAberta);
    } catch (...) {
        st.Include(stErroLeitura);
    }
}

std::string TDAZaEscPosStar::LerInfo() {
    Info.clear();
    auto add = [this](const std::string& n, const std::string& v) { AddInfo(n, v); };
    // Without an answer the result is empty and the cutter request is not sent.
    if (!InfoGSI(*fpPosPrinter, add)) return {};
    std::string r = fpPosPrinter->TxRx("\x1DI2", 1, 0, false);
    if (!r.empty()) {
        uint8_t b = uint8_t(r[0]);
        AddInfo("Guilhotina", Bit(b, 1));
        AddInfo("Cheque", Bit(b, 3));
        AddInfo(" MICR", Bit(b, 3));
    }
    return InfoText();
}

// ZJiang
TDAZaEscZJiang::TDAZaEscZJiang(TDAZaPosPrinter* AOwner) : TDAZaEscPosEpson(AOwner) {
    ModeloStr = "EscZJiang";
    // Full cut sends the same bytes as the inherited partial cut, so both tags give the same cut.
    Cmd.CorteTotal = Hex({0x1D, 0x56, 0x01});
    Cmd.Beep = Hex({0x1B, 0x42, 0x01, 0x03});
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.ImprimePagina.clear();
    TagsNaoSuportadas = {"<msi>", "<i>", "</i>"};
    TagsNaoSuportadas.insert(TagsNaoSuportadas.end(), std::begin(kSemPagina), std::end(kSemPagina));
}

// One command carries everything and prints at once. The error level is sent as a letter, the
// module width is capped at 8, and the length counts the data alone, without the three extra bytes
// of the Epson form.
std::string TDAZaEscZJiang::ComandoQrCode(const std::string& ACodigo) {
    const auto& q = fpPosPrinter->ConfigQRCode;
    return Hex({0x1B, 0x5A, 0x00}) + LetraErroQRCode(q.ErrorLevel()) + char(std::min(q.LarguraModulo(), 8)) +
           IntToLEStr(int64_t(ACodigo.size())) + ACodigo;
}

// The inherited logo methods call this when KeyCode2 is nonzero, so such a logo is refused and the
// legacy commands remain for KeyCode2 at zero.
void TDAZaEscZJiang::VerificarKeyCodes() { ApenasLogoUm(ModeloStr); }

// GPrinter
TDAZaEscGPrinter::TDAZaEscGPrinter(TDAZaPosPrinter* AOwner) : TDAZaEscPosEpson(AOwner) {
    ModeloStr = "EscGPrinter";
    Cmd.Beep = Hex({0x1B, 0x42, 0x01, 0x03});
}

// Datecs
TDAZaEscDatecs::TDAZaEscDatecs(TDAZaPosPrinter* AOwner) : TDAZaEscPosEpson(AOwner) {
    ModeloStr = "EscDatecs";
    Cmd.Beep = "\x07";
}

std::string TDAZaEscDatecs::ComandoQrCode(const std::string& ACodigo) {
    const auto& q = fpPosPrinter->ConfigQRCode;
    // The module width is capped at 14 and the error level is counted from 1, so level 0 is sent
    // as 1. The length covers the data alone.
    return Hex({0x1D, 0x53, 0x00, 0x1D, 0x51, 0x06}) + char(std::min(q.LarguraModulo(), 14)) + char(q.ErrorLevel() + 1) +
           IntToLEStr(int64_t(ACodigo.size())) + ACodigo;
}

void TDAZaEscDatecs::VerificarKeyCodes() { ApenasLogoUm(ModeloStr); }

std::string TDAZaEscDatecs::LerInfo() {
    Info.clear();
    AddInfo("Fabricante", std::string("Datecs"));
    std::string r = fpPosPrinter->TxRx("\x1BZ", 0, 0, false);
    // Model and firmware come from one fixed-width answer: the first 22 characters are the model
    // and the next 3 the firmware. The size test matters because substr throws when it starts
    // beyond the end of a short answer.
    AddInfo("Firmware", r.size() > 22 ? r.substr(22, 3) : std::string());
    AddInfo("Modelo", r.substr(0, std::min<size_t>(22, r.size())));
    std::string serial;
    // A failed serial request leaves the field empty and keeps what was already read.
    try {
        serial = Trim(fpPosPrinter->TxRx("\x1BN", 0, 0, false));
    } catch (const Exception&) {
    }
    AddInfo("Serial", serial);
    AddInfo("Guilhotina", std::string("0"));
    return InfoText();
}

// Sunmi
TDAZaEscSunmi::TDAZaEscSunmi(TDAZaPosPrinter* AOwner) : TDAZaEscPosEpson(AOwner) {
    ModeloStr = "EscSunmi";
    Cmd.FonteA = std::string("\x1BM\x00", 3);
    // Font A is selected again right after the reset. The length of 5 keeps the final zero byte.
    Cmd.Zera = std::string("\x1B@\x1BM\x00", 5);
    Cmd.Beep = Hex({0x1B, 0x1D, 0x07, 0x31, 0x02, 0x05});
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    TagsNaoSuportadas = {"<msi>", "<i>", "</i>", "</logo>", "<logo_kc1>", "<logo_kc2>", "<logo_fatorx>", "<logo_fatory>"};
}

// Font B shares bit 0 with condensed and italic has its own bit, so everything but inverse and
// normal goes through the mode byte. Font B with bold gives 0x01 | 0x08 = 0x09.
std::string TDAZaEscSunmi::ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar) {
    if (TipoFonte == ftInvertido || TipoFonte == ftNormal) return TDAZaEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    return ComandoFonteModo(TipoFonte, Ligar, true, true);
}

std::string TDAZaEscSunmi::ComandoPaginaCodigo(TDAZaPosPaginaCodigo p) {
    return "\x1C." + TDAZaEscPosEpson::ComandoPaginaCodigo(p);
}

std::string TDAZaEscSunmi::ComandoQrCode(const std::string& ACodigo) {
    // The model command has fixed values, so the QR type in the settings has no effect here.
    return QrCodeEpson(ACodigo, Hex({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x00, 0x00}));
}

// The logo commands are empty, in line with the logo tags listed as unsupported above. Storing or
// deleting a logo therefore sends nothing and raises no error.
std::string TDAZaEscSunmi::ComandoLogo() { return {}; }
std::string TDAZaEscSunmi::ComandoGravarLogoRasterStr(const std::string&, int, int) { return {}; }
std::string TDAZaEscSunmi::ComandoApagarLogo() { return {}; }

std::string TDAZaEscSunmi::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int) {
    return EscPosImagemColunas(*this, RasterStr, AWidth, false);
}

std::string TDAZaEscSunmi::LerInfo() {
    Info.clear();
    auto add = [this](const std::string& n, const std::string& v) { AddInfo(n, v); };
    std::string f, m;
    if (!InfoGSI(*fpPosPrinter, add, &f, &m)) return {};
    // The cutter is inferred from the names, not asked for: maker "SUNMI" with model "NT311" gives
    // true, and model "V2" gives false. Both comparisons ignore case.
    bool guilhotina = LowerCase(f).find("sunmi") != std::string::npos && LowerCase(m).find("nt") != std::string::npos;
    AddInfo("Guilhotina", guilhotina);
    return InfoText();
}

}  // namespace vantre
