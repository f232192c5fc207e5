/*
 * Builds the byte sequences for Bematech and Elgin printers and decodes their status replies. The
 * constructor fills the table of fixed commands; commands that depend on data or settings are
 * built on request from the configuration in fpPosPrinter and returned as strings, while LerStatus
 * and LerInfo talk to the printer themselves through TxRx. TDAZaEscElgin's constructor runs the
 * Bematech one first, so it shares that table and changes only the model name in it.
 */
#include "devices/DAZaEscBematech.h"

#include <algorithm>

#include "base/Format.h"
#include "devices/DAZaEscPosEpson.h"
#include "devices/DAZaPosPrinter.h"

namespace vantre {

namespace {
bool Bit(uint8_t v, int n) { return (v >> n) & 1; }
}  // namespace

char LetraErroQRCode(int ErrorLevel, char outro) {
    switch (ErrorLevel) {
        case 1: return 'M';
        case 2: return 'Q';
        case 3: return 'H';
        default: return outro;
    }
}

TDAZaEscBematech::TDAZaEscBematech(TDAZaPosPrinter* AOwner) : TDAZaPosPrinterClass(AOwner) {
    ModeloStr = "EscBematech";
    Cmd.Zera = "\x1B@";
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1B2"
    // would be read as one number.
    Cmd.EspacoEntreLinhasPadrao = "\x1B" "2";
    Cmd.EspacoEntreLinhas = "\x1B" "3";
    Cmd.LigaNegrito = "\x1B" "E";
    Cmd.DesligaNegrito = "\x1B" "F";
    Cmd.LigaExpandido = std::string("\x1BW\x01", 3);
    // The explicit length keeps the zero byte, which the plain conversion from a literal would
    // treat as the end of the text.
    Cmd.DesligaExpandido = std::string("\x1BW\x00", 3);
    Cmd.LigaAlturaDupla = std::string("\x1B" "d\x01", 3);
    Cmd.DesligaAlturaDupla = std::string("\x1B" "d\x00", 3);
    Cmd.LigaSublinhado = std::string("\x1B-\x01", 3);
    Cmd.DesligaSublinhado = std::string("\x1B-\x00", 3);
    Cmd.LigaItalico = "\x1B" "4";
    Cmd.DesligaItalico = "\x1B" "5";
    Cmd.LigaCondensado = "\x1B\x0F";
    Cmd.DesligaCondensado = "\x1BH";
    // Also switches condensed and italic off, by repeating DesligaCondensado and DesligaItalico.
    Cmd.FonteNormal = std::string("\x1B!\x00\x1BH\x1B" "5", 7);
    Cmd.FonteA = "\x1BH";
    Cmd.FonteB = "\x1B\x0F";
    Cmd.AlinhadoEsquerda = std::string("\x1B" "a\x00", 3);
    Cmd.AlinhadoCentro = std::string("\x1B" "a\x01", 3);
    Cmd.AlinhadoDireita = std::string("\x1B" "a\x02", 3);
    Cmd.CorteTotal = "\x1Bw";
    Cmd.CorteParcial = "\x1Bm";
    Cmd.Beep = std::string("\x1B(A\x04\x00\x01\x02\x01\x00", 9);
    TagsNaoSuportadas = {"<msi>", "<code128c>", "<mp>"};
}

std::string TDAZaEscBematech::ComandoInicializa() {
    return std::string("\x1D\xF9\x20\x00", 4) + TDAZaPosPrinterClass::ComandoInicializa();
}

std::string TDAZaEscBematech::ComandoPaginaCodigo(TDAZaPosPaginaCodigo p) {
    switch (p) {
        case pc437: return "\x1Bt\x03";
        case pc850: return "\x1Bt\x02";
        case pc860: return "\x1Bt\x04";
        case pcUTF8: return "\x1Bt\x08";
        default: return {};
    }
}

std::string TDAZaEscBematech::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    return EscPosCodBarras(*fpPosPrinter, ATag, ACodigo, false);
}

std::string TDAZaEscBematech::ComandoQrCode(const std::string& ACodigo) {
    const auto& q = fpPosPrinter->ConfigQRCode;
    // The width byte is doubled, so a module width of 4 is sent as 8, and the length counts the
    // code alone.
    return std::string("\x1Dk\x51", 3) + char(q.ErrorLevel()) + char(q.LarguraModulo() * 2) + std::string("\x00\x01", 2) +
           IntToLEStr(int64_t(ACodigo.size())) + ACodigo;
}

std::string TDAZaEscBematech::ComandoGaveta(int NumGaveta) {
    const auto& g = fpPosPrinter->ConfigGaveta;
    // The command has a single time byte, so the longer of the two wins: 50 and 100 give 100.
    char t = char(std::max(g.TempoON, g.TempoOFF));
    return (NumGaveta < 2 ? std::string("\x1Bv") : std::string("\x1B\x80")) + t;
}

std::string TDAZaEscBematech::ComandoLogo() {
    const auto& l = fpPosPrinter->ConfigLogo;
    // With KeyCode2 set, both codes are read as the digits of a number: 49 and 50 are '1' and '2',
    // giving logo 12. Text that is no number gives 1.
    int numero = l.KeyCode2 != 0 ? StrToIntDef(std::string{char(l.KeyCode1), char(l.KeyCode2)}, 1)
                                 : EscPosNumeroLogoLegado(*fpPosPrinter);
    return EscPosLogoLegado(*fpPosPrinter, numero);
}

void TDAZaEscBematech::ApenasLogoUm() {
    const auto& l = fpPosPrinter->ConfigLogo;
    // Storing and erasing both run this check first, so a refused key code means no command is
    // built.
    if (!(l.KeyCode1 == 1 && l.KeyCode2 == 0))
        throw EPosPrinterException("Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
}

std::string TDAZaEscBematech::ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    ApenasLogoUm();
    return EscPosGravarLogoLegado(*fpPosPrinter, RasterStr, AWidth, AHeight);
}

std::string TDAZaEscBematech::ComandoApagarLogo() {
    ApenasLogoUm();
    return EscPosApagarLogoLegado(*fpPosPrinter);
}

std::string TDAZaEscBematech::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int) {
    return EscPosImagemColunas(*this, RasterStr, AWidth, true);
}

void TDAZaEscBematech::LerStatus(TDAZaPosPrinterStatus& st) {
    try {
        std::string r = fpPosPrinter->TxRx(std::string("\x1D\xF8\x31", 3), 5, 0, false);
        // A short reply is turned into an exception so that it ends in the handler below as
        // stErroLeitura, like a failed exchange.
        if (r.size() < 2) throw EPosPrinterException("Leitura Status, retorno inválido");
        uint8_t b = uint8_t(r[0]);
        if (Bit(b, 2)) st.Include(stImprimindo);
        if (Bit(b, 3)) st.Include(stOffLine);
        if (Bit(b, 4)) st.Include(stImprimindo);
        b = uint8_t(r[1]);
        if (Bit(b, 1)) st.Include(stPoucoPapel);
        if (Bit(b, 2)) st.Include(stSemPapel);
        // Bits 4 and 7 work in reverse, clear meaning open: a second byte of 0x90 adds no flag,
        // while 0x00 adds drawer and cover open.
        if (!Bit(b, 4)) st.Include(stGavetaAberta);
        if (Bit(b, 5)) st.Include(stSemPapel);
        if (Bit(b, 6)) st.Include(stErro);
        if (!Bit(b, 7)) st.Include(stTampaAberta);
    } catch (...) {
        st.Include(stErroLeitura);
    }
}

std::string TDAZaEscBematech::LerInfo() {
    Info.clear();
    AddInfo("Modelo", fpPosPrinter->TxRx(std::string("\x1D\xF9\x27\x00", 4), 10, 0, false));
    AddInfo("Serial", fpPosPrinter->TxRx(std::string("\x1D\xF9\x27\x01", 4), 0, 0, false));
    AddInfo("Firmware", fpPosPrinter->TxRx(std::string("\x1D\xF9\x27\x03", 4), 3, 0, false));
    std::string r = fpPosPrinter->TxRx(std::string("\x1D\xF8\x31", 3), 5, 0, false);
    // The cutter is told by the third byte, where a clear bit 2 is reported as true; a shorter
    // reply leaves the entry out.
    if (r.size() > 2) AddInfo("Guilhotina", !Bit(uint8_t(r[2]), 2));
    return InfoText();
}

TDAZaEscElgin::TDAZaEscElgin(TDAZaPosPrinter* AOwner) : TDAZaEscBematech(AOwner) { ModeloStr = "EscElgin"; }

std::string TDAZaEscElgin::ComandoGaveta(int) {
    const auto& g = fpPosPrinter->ConfigGaveta;
    return std::string("\x1Bvn") + char(std::max(g.TempoON, g.TempoOFF));
}

std::string TDAZaEscElgin::ComandoQrCode(const std::string& ACodigo) {
    const auto& q = fpPosPrinter->ConfigQRCode;
    // No length is sent: a zero byte ends the code. Level 2 puts "QA," in front of the code, and
    // level 0 uses 'L'.
    return std::string("\x1Do\x00", 3) + char(q.LarguraModulo()) + std::string(1, '\0') + char(q.Tipo()) +
           std::string("\x1Dk\x0B", 3) + LetraErroQRCode(q.ErrorLevel()) + "A," + ACodigo + std::string(1, '\0');
}

void TDAZaEscElgin::LerStatus(TDAZaPosPrinterStatus& st) {
    try {
        std::string r = fpPosPrinter->TxRx("\x05", 1, 0, false);
        // Unlike in the Bematech version, an empty reply adds no flag, not even stErroLeitura.
        if (r.empty()) return;
        uint8_t b = uint8_t(r[0]);
        // Bits 0 and 3 signal by being clear, so a reply of 0x09 adds nothing.
        if (!Bit(b, 0)) st.Include(stOffLine);
        if (Bit(b, 1)) st.Include(stSemPapel);
        if (Bit(b, 2)) st.Include(stGavetaAberta);
        if (!Bit(b, 3)) st.Include(stTampaAberta);
        if (Bit(b, 4)) st.Include(stPoucoPapel);
    } catch (...) {
        st.Include(stErroLeitura);
    }
}

}  // namespace vantre
