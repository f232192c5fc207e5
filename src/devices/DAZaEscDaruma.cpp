/*
 * Builds the byte sequences for Daruma printers and adapts to the connected model. Configurar asks
 * the printer for its data through LerInfo, picks column count, font ratio and mode from the
 * answers, and sends the configuration; fConfigurado records that this went through. While it is
 * false, ComandoInicializa puts a default configuration in front of the initialisation instead.
 * The entries in Info link LerInfo to Configurar, so the names used on both sides must match.
 */
#include "devices/DAZaEscDaruma.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaEscBematech.h"
#include "devices/DAZaPosPrinter.h"

namespace vantre {

namespace {
bool Bit(uint8_t v, int n) { return (v >> n) & 1; }

std::string ValorInfo(const std::vector<std::string>& info, const std::string& nome) {
    // Including the equals sign stops a name from matching a longer one that starts the same.
    for (const auto& l : info)
        if (l.rfind(nome + "=", 0) == 0) return l.substr(nome.size() + 1);
    return {};
}
}  // namespace

TDAZaEscDaruma::TDAZaEscDaruma(TDAZaPosPrinter* AOwner) : TDAZaPosPrinterClass(AOwner) {
    ModeloStr = "EscDaruma";
    RazaoColunaFonte = {0.8421, 2.0};
    Cmd.Zera = "\x1B@";
    Cmd.EspacoEntreLinhasPadrao = "\x1B" "2";
    Cmd.EspacoEntreLinhas = "\x1B" "3";
    Cmd.LigaNegrito = "\x1B" "E";
    Cmd.DesligaNegrito = "\x1B" "F";
    Cmd.LigaExpandido = std::string("\x1BW\x01", 3);
    Cmd.DesligaExpandido = std::string("\x1BW\x00", 3);
    Cmd.LigaAlturaDupla = std::string("\x1Bw\x01", 3);
    Cmd.DesligaAlturaDupla = std::string("\x1Bw\x00", 3);
    Cmd.LigaSublinhado = std::string("\x1B-\x01", 3);
    Cmd.DesligaSublinhado = std::string("\x1B-\x00", 3);
    Cmd.LigaItalico = std::string("\x1B" "4\x01", 3);
    Cmd.DesligaItalico = std::string("\x1B" "4\x00", 3);
    Cmd.LigaCondensado = "\x1B\x0F";
    Cmd.DesligaCondensado = "\x12";
    Cmd.FonteNormal = std::string("\x1B!\x00\x12", 4);
    Cmd.FonteA = "\x14";
    Cmd.FonteB = "\x1B\x0F";
    Cmd.AlinhadoEsquerda = std::string("\x1Bj\x00", 3);
    Cmd.AlinhadoCentro = std::string("\x1Bj\x01", 3);
    Cmd.AlinhadoDireita = std::string("\x1Bj\x02", 3);
    Cmd.CorteTotal = "\x1Bm";
    Cmd.CorteParcial = "\x1Bm";
    Cmd.Beep = "\x07";
    TagsNaoSuportadas = {"<code128c>", "<mp>"};
}

std::string TDAZaEscDaruma::ComandoConfiguracao(char modo) {
    // The mode lands at position 31 of 40 parameter characters, with X in all the others.
    return std::string("\x1B\xC6", 2) + std::string(30, 'X') + modo + std::string(9, 'X');
}

void TDAZaEscDaruma::Configurar() {
    // Cleared first, so an early return or an exception leaves ComandoInicializa supplying the
    // configuration.
    fConfigurado = false;
    TDAZaDevice& d = fpPosPrinter->Device();
    if (!(d.IsSerialPort() || d.IsTCPPort() || d.IsDLLPort())) return;
    LerInfo();
    fpPosPrinter->ColunasFonteNormal = StrToIntDef(ValorInfo(Info, "Colunas"), fpPosPrinter->ColunasFonteNormal);
    int modelo = StrToIntDef(ValorInfo(Info, "Modelo"), 0);
    char modo = '1';
    // A model that is missing or not a number counts as 0 and takes the '1' branch, as does 20000
    // itself.
    if (modelo > 20000) {
        RazaoColunaFonte.Condensada = 0.75;
        modo = '0';
    } else {
        // Set again because an earlier Configurar may have left 0.75 here.
        RazaoColunaFonte.Condensada = 0.8421;
    }
    d.EnviaString(ComandoConfiguracao(modo));
    fConfigurado = true;
}

std::string TDAZaEscDaruma::ComandoInicializa() {
    std::string r = TDAZaPosPrinterClass::ComandoInicializa();
    if (!fConfigurado) r = ComandoConfiguracao('1') + r;
    return r;
}

std::string TDAZaEscDaruma::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    // A tag that matches none of these returns the bare code, with no command around it.
    int t = 0;
    if (ATag == "<ean13>") t = 1;
    else if (ATag == "<ean8>") t = 2;
    else if (ATag == "<std>") t = 3;
    else if (ATag == "<inter>") t = 4;
    else if (ATag == "<code128>" || ATag == "<code128a>" || ATag == "<code128b>" || ATag == "<code128c>") t = 5;
    else if (ATag == "<code39>") t = 6;
    else if (ATag == "<code93>") t = 7;
    else if (ATag == "<upca>") t = 8;
    else if (ATag == "<codabar>") t = 9;
    else if (ATag == "<msi>") t = 10;
    else if (ATag == "<code11>") t = 11;
    else return ACodigo;
    const auto& cb = fpPosPrinter->ConfigBarras;
    // Widths end up from 2 to 5: 1 gives 2, 3 stays and 8 gives 5. Heights are held between 50 and
    // 200.
    int w = std::min(cb.LarguraLinha, 5);
    if (w < 3) w = 2;
    int h = std::min(cb.Altura, 200);
    if (h <= 50) h = 50;
    return "\x1B" "b" + std::string{char(t), char(w), char(h), char(cb.MostrarCodigo ? 1 : 0)} + ACodigo +
           std::string(1, '\0');
}

std::string TDAZaEscDaruma::ComandoQrCode(const std::string& ACodigo) {
    auto& q = fpPosPrinter->ConfigQRCode;
    // The '\0' marks that no level from 1 to 3 was chosen.
    char letra = LetraErroQRCode(q.ErrorLevel(), '\0');
    // Over 256 bytes the width is raised to at least 4 and a missing letter becomes M. The new
    // width is written to the shared configuration, so later codes use it too.
    if (ACodigo.size() > 256) {
        if (q.LarguraModulo() < 4) q.SetLarguraModulo(4);
        if (letra == '\0') letra = 'M';
    }
    int w = q.LarguraModulo() == 0 ? 5 : std::clamp(q.LarguraModulo(), 3, 7);
    // The 2 added to the length covers the width and letter bytes, so 10 characters are announced
    // as 12.
    return std::string("\x1B\x81", 2) + IntToLEStr(int64_t(ACodigo.size()) + 2) + char(w) + letra + ACodigo;
}

std::string TDAZaEscDaruma::ComandoGaveta(int) { return "\x1Bp"; }
std::string TDAZaEscDaruma::ComandoLogo() { return "\x16\x08\x16\x09"; }

void TDAZaEscDaruma::LerStatus(TDAZaPosPrinterStatus& st) {
    try {
        std::string r = fpPosPrinter->TxRx("\x05", 1, 0, false);
        if (!r.empty()) {
            uint8_t b = uint8_t(r[0]);
            if (Bit(b, 0)) st.Include(stImprimindo);
            if (Bit(b, 3)) st.Include(stErro);
            if (!Bit(b, 4)) st.Include(stOffLine);
            if (Bit(b, 5)) st.Include(stSemPapel);
            if (Bit(b, 7)) st.Include(stTampaAberta);
        }
        // The second query runs even when the first got no reply. An open cover is signalled by a
        // clear bit 4 here and by a set bit 7 above.
        r = fpPosPrinter->TxRx("\x1D\x05", 1, 0, false);
        if (!r.empty()) {
            uint8_t b = uint8_t(r[0]);
            if (Bit(b, 0)) st.Include(stPoucoPapel);
            if (Bit(b, 1)) st.Include(stSemPapel);
            if (Bit(b, 3)) st.Include(stOffLine);
            if (!Bit(b, 4)) st.Include(stTampaAberta);
            if (Bit(b, 6)) st.Include(stErro);
            if (Bit(b, 7)) st.Include(stGavetaAberta);
        }
    } catch (...) {
        st.Include(stErroLeitura);
    }
}

std::string TDAZaEscDaruma::LerInfo() {
    Info.clear();
    auto ler = [&](const std::string& cmd) {
        std::string r = fpPosPrinter->TxRx(cmd, 13, 0, true);
        // A trailing carriage return would otherwise become part of the values, including the
        // model number Configurar parses.
        if (!r.empty() && r.back() == '\r') r.pop_back();
        return r;
    };
    AddInfo("Fabricante", std::string("Daruma"));
    AddInfo("Firmware", ler(std::string("\x1B\xC7", 2)));
    AddInfo("Modelo", ler(std::string("\x1B\xC3", 2)));
    std::string conf = ler(std::string("\x1B\xE5", 2));
    // Positions count from 1, so car(9) reads conf[8]; a reply that is too short gives an empty
    // string.
    auto car = [&](size_t n) { return conf.size() >= n ? std::string(1, conf[n - 1]) : std::string(); };
    AddInfo("Guilhotina", car(9));
    std::string c = car(12);
    // A missing or unexpected character counts as 48 columns, so Configurar always finds a number.
    AddInfo("Colunas", std::string(c == "1" ? "52" : c == "2" ? "34" : "48"));
    AddInfo("CodPage", car(40));
    return InfoText();
}

}  // namespace vantre
