/*
 * Turns the raw answers of many scale models into a weight in kilograms or a negative status code.
 * Most drivers differ just in the request, the reading strategy and the parser, so their
 * constructors hand the first two to TDAZaBALModeloBase and they override InterpretarRepostaPeso;
 * a few also replace LePeso, LeSerial or SolicitarPeso. A reading runs from LePeso through the
 * request and LeSerial to the parser, with the outcome kept in fpUltimoPesoLido and
 * fpUltimaResposta. Parsers mix 1-based positions (Pos, Copy) with 0-based std::string indexes,
 * which matters when an offset is changed. CriarDriverBalanca at the end maps the enum to these
 * classes.
 */
#include "devices/DAZaBALModelos.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DeviceLog.h"

namespace vantre {

using namespace balanca;

namespace {
// Control characters as one-character strings, so they can be joined into requests and passed to
// Pos. They are built at run time, so a driver must not be constructed during the static
// initialisation of another source file, where ENQ might not exist yet.
const std::string STX(1, '\x02'), ETX(1, '\x03'), EOT(1, '\x04'), ENQ(1, '\x05'), ACK(1, '\x06'), LF(1, '\n'),
    CR(1, '\r'), SOH(1, '\x01'), TAB(1, '\t');


std::string Substituir(std::string s, const std::string& de, const std::string& para) { return StringReplaceAll(std::move(s), de, para); }

// The decimal value, or `falha` when the text is no number.
double DecimalOu(const std::string& s, double falha) {
    double v = 0;
    return ValorDecimal(s, v) ? v : falha;
}
}  // namespace

// ---------------------------------------------------------------- base of the models

TDAZaBALModeloBase::TDAZaBALModeloBase(TDAZaBAL* owner, std::string modelo, std::string pedido, bool limparAntes,
                                       Leitura leitura)
    : TDAZaBALClass(owner), fpPedido(std::move(pedido)), fpLimparAntes(limparAntes), fpLeitura(leitura) {
    // The base constructor has already run with its default name "Generica", so the model name is
    // assigned here.
    fpModeloStr = std::move(modelo);
}

// The request is logged even when it is empty, as with the listening models, but then nothing is
// sent. Clearing comes before sending, so that bytes left from an earlier answer are not taken for
// the reply and the reply itself is not thrown away.
void TDAZaBALModeloBase::SolicitarPeso() {
    LogTX(fpPedido);
    if (fpLimparAntes) fpDevice->Limpar();
    if (!fpPedido.empty()) fpDevice->EnviaString(fpPedido);
}

// Repetida waits for a weight with permission to repeat the request, Escuta waits without
// requesting because the scale transmits by itself, and anything else does one request and one
// read.
double TDAZaBALModeloBase::LePeso(int millisecTimeOut) {
    switch (fpLeitura) {
        case Repetida: return AguardarRespostaPeso(millisecTimeOut, true);
        case Escuta: return AguardarRespostaPeso(millisecTimeOut, false);
        default: return LeituraSimples(millisecTimeOut);
    }
}

// Reads several answers in a row, each ended by CR, and accepts the weight only when the last
// three agree. Needs leituras of at least 3, since the comparison indexes back to n - 3; the
// callers here pass 5 and 4. An exception ends the series with -9, and erroNaResposta chooses
// whether its text becomes the last answer or goes to the log.
void TDAZaBALModeloBase::LeiturasIguais(int millisecTimeOut, int leituras, bool erroNaResposta) {
    fpUltimoPesoLido = 0;
    fpUltimaResposta.clear();
    try {
        std::vector<double> v;
        for (int i = 0; i < leituras; ++i) {
            fpUltimaResposta = LerResposta(millisecTimeOut, CR);
            LogRX(fpUltimaResposta);
            v.push_back(InterpretarRepostaPeso(fpUltimaResposta));
        }
        size_t n = v.size();
        // Exact comparison works because equal texts parse to equal doubles. With four readings
        // 1.20, 1.25, 1.25, 1.25 the result is 1.25; with 1.25, 1.25, 1.25, 1.30 it is -1. Status
        // codes take part too, so three readings of 0 give 0.
        fpUltimoPesoLido = (v[n - 3] == v[n - 2] && v[n - 2] == v[n - 1]) ? v[n - 1] : -1;
    } catch (const std::exception& e) {
        fpUltimoPesoLido = -9;
        if (erroNaResposta)
            fpUltimaResposta = e.what();
        else
            GravaLog(" - " + Hora() + " " + e.what());
    }
    LogResultado();
}

// ---------------------------------------------------------------- Filizola

TDAZaBALFilizola::TDAZaBALFilizola(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Filizola", ENQ, true, Repetida) {}
// Takes the text between the first STX and ETX, or up to CR when there is no ETX, or to the end
// when there is neither. A blank field is 0, and text that is no number goes to the letter rule.
double TDAZaBALFilizola::InterpretarRepostaPeso(const std::string& r) {
    int stx = Pos(STX, r);
    std::string s = r.substr(size_t(stx));  // after the first STX (everything when none)
    auto end = s.find(ETX);
    if (end == std::string::npos) end = s.find(CR);
    s = Trim(s.substr(0, end));
    if (s.empty()) return 0;
    double v = 0;
    // Up to 10 characters are one weight: "001250" is 1.25 and "1,250" is also 1.25. From 11
    // characters on, only the first six are the weight, read with divisor 1 and then divided by
    // 1000, so "001250" followed by other fields is still 1.25. The comma expression does that
    // division only after a successful parse.
    bool ok = s.size() < 11 ? RegraNumero(s, 1000, v) : RegraNumero(s.substr(0, 6), 1, v) && ((v /= 1000), true);
    return ok ? v : RegraLetra(s);
}

// ---------------------------------------------------------------- Toledo 2090

TDAZaBALToledo2090::TDAZaBALToledo2090(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Toledo 2090", ENQ, false, Simples) {}
// Expects at least two lines and reads the second one, because the first may have been caught
// halfway through. Anything that does not have the expected shape gives -9 rather than 0, so a
// broken answer is not mistaken for an empty scale.
double TDAZaBALToledo2090::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return -9;
    std::vector<std::string> linhas;
    std::string cur;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] == '\r' || r[i] == '\n') {
            linhas.push_back(cur);
            cur.clear();
            // CR followed by LF counts as one line break; without this skip the LF would add an
            // empty line and the second line would be the wrong one.
            if (r[i] == '\r' && i + 1 < r.size() && r[i + 1] == '\n') ++i;
        } else {
            cur += r[i];
        }
    }
    if (!cur.empty()) linhas.push_back(cur);
    if (linhas.size() < 2) return -9;
    const std::string& l = linhas[1];
    // STX may be the first or second character, as a stray character can come before it.
    bool stxOk = (!l.empty() && l[0] == '\x02') || (l.size() > 1 && l[1] == '\x02');
    if (!stxOk || (l.size() != 16 && l.size() != 17)) return -9;
    double v = 0;
    // The weight is in characters 5 to 11, and the line length selects the scale: "0001250" is
    // 1.25 in a 16-character line and 12.5 in a 17-character one. The length test above also
    // guarantees that l[2] exists below.
    if (!RegraNumero(Copy(l, 5, 7), l.size() == 16 ? 1000 : 100, v)) return -9;
    char status = l[2];
    if (status == 'r') return -v;
    if (status == 's') return -10;
    return v;
}

// ---------------------------------------------------------------- Toledo 2180 / Ti420

TDAZaBALToledo2180::TDAZaBALToledo2180(TDAZaBAL* o, const char* modelo) : TDAZaBALModeloBase(o, modelo, ENQ, true, Simples) {}
// Five readings, of which the last three must match; an exception's text goes to the log and not
// into the last answer.
void TDAZaBALToledo2180::LeSerial(int millisecTimeOut) { LeiturasIguais(millisecTimeOut, 5, false); }
// The weight is the six characters after the first backquote. It is taken as written, with no
// division of plain digits, and a missing mark or unreadable number gives 0.
double TDAZaBALToledo2180::InterpretarRepostaPeso(const std::string& r) {
    int p = Pos("`", r);
    if (p == 0) return 0;
    return DecimalOu(Copy(r, p + 1, 6), 0);
}

// ---------------------------------------------------------------- Urano / UranoUDC

TDAZaBALUrano::TDAZaBALUrano(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Urano", ENQ, true, Repetida) {}
// Handles an answer with a label and a unit. The unstable and negative marks are tested before the
// number, because such an answer can still carry readable digits.
double TDAZaBALUrano::InterpretarRepostaPeso(const std::string& r) {
    int p = Pos(":", r);
    // Without a colon, "N0" marks the place from which the weight is counted.
    if (p == 0) p = Pos("N0", r);
    int q = Pos("PESO", r);
    // q is 1-based, so r[q - 3] is the character two places before "PESO"; a blank there means the
    // weight is unstable. The test q > 2 keeps the index from going below zero.
    if (q > 2 && r[size_t(q - 3)] == ' ') return -1;
    if (p > 0 && p < int(r.size()) && r[size_t(p)] == '-') return -2;
    int g = Pos("g", r);
    // Copies from two places after the mark up to the character before "kg". In "PESO: 1,250kg"
    // the colon is at 5 and the g at 13, so the copy starts at 7 and takes 5 characters, "1,250",
    // giving 1.25.
    std::string s = Trim(Copy(r, p + 2, g - 2 - (p + 2) + 1));
    double v = 0;
    if (RegraNumero(s, 1000, v)) return v;
    std::string t = Trim(s);
    return !t.empty() && t[0] == 'I' ? -1 : !t.empty() && t[0] == 'N' ? -2 : 0;
}
// Same parser and reading strategy as Urano; only the name and the request differ, so they are
// overwritten after the base constructor has set them.
TDAZaBALUranoUDC::TDAZaBALUranoUDC(TDAZaBAL* o) : TDAZaBALUrano(o) {
    fpModeloStr = "UranoUDC";
    fpPedido = EOT;
}

// ---------------------------------------------------------------- LucasTec

TDAZaBALLucasTec::TDAZaBALLucasTec(TDAZaBAL* o) : TDAZaBALModeloBase(o, "LucasTec", ENQ, true, Simples) {}
// Four readings, of which the last three must match; here an exception's text replaces the last
// answer.
void TDAZaBALLucasTec::LeSerial(int millisecTimeOut) { LeiturasIguais(millisecTimeOut, 4, true); }
// The answer carries gross (B), tare (T) and net (L) weights, each written before its label.
// Without the gross label followed by a blank the answer counts as incomplete and gives 0.
double TDAZaBALLucasTec::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return 0;
    std::string s = r.substr(size_t(Pos(STX, r)));
    if (Pos("kg B ", s) == 0) return 0;
    // Finds the word just before a label: everything ahead of it, right-trimmed, then the part
    // after the last blank. For "1,500 kg B 0,200 kg T" the label "kg T" yields "0,200", that is
    // 0.2. An absent label or unreadable number counts as 0.
    auto antes = [&](const std::string& rotulo) -> double {
        int p = Pos(rotulo, s);
        if (p == 0) return 0;
        std::string t = TrimRight(s.substr(0, size_t(p - 1)));
        auto blank = t.rfind(' ');
        t = blank == std::string::npos ? t : t.substr(blank + 1);
        double v = 0;
        return RegraNumero(t, 1000, v) ? v : 0;
    };
    double liquido = antes("kg L"), tara = antes("kg T"), bruto = antes("kg B");
    // Gross below tare means the platform shows a negative net weight. Otherwise net wins when it
    // is positive, and gross stands in when there is no net field or it is 0.
    if (bruto < tara) return -2;
    return liquido > 0 ? liquido : bruto;
}

// ---------------------------------------------------------------- Magna

TDAZaBALMagna::TDAZaBALMagna(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Magna", "P", true, Simples) {}
double TDAZaBALMagna::InterpretarRepostaPeso(const std::string& r) {
    std::string s = Copy(r, LastPos(TAB, r), LastPos(CR, r) - 1);
    auto blank = s.find(' ');
    // The weight sits between the first blank and the "k" of the unit. With no blank the text
    // becomes empty, which ends as 0.
    s = blank == std::string::npos ? std::string() : s.substr(blank);
    s = Trim(s.substr(0, s.find('k')));
    if (s.empty()) return 0;
    double v = 0;
    // Same two layouts as in the Filizola parser: short text is one weight, longer text has the
    // weight in grams in its first six characters.
    bool ok = s.size() < 11 ? RegraNumero(s, 1000, v) : RegraNumero(s.substr(0, 6), 1, v) && ((v /= 1000), true);
    if (ok) return v;
    return s[0] == 'N' ? -2 : 0;
}

// ---------------------------------------------------------------- Digitron / Digitron_UL

TDAZaBALDigitron::TDAZaBALDigitron(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Digitron", ENQ, true, Simples) {}
// Uses the first 10 characters, without a leading STX and cut at ETX. Plain digits are divided by
// 100, so "001250" is 12.5. An empty or unrecognised answer is -9, while I, N and S keep their
// usual codes.
double TDAZaBALDigitron::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return -9;
    std::string s = Copy(r, 1, 10);
    if (!s.empty() && s[0] == '\x02') s.erase(0, 1);
    s = s.substr(0, s.find(ETX));
    if (Trim(s).empty()) return -9;
    double v = 0;
    return RegraNumero(s, 100, v) ? v : RegraLetra(s, -9);
}

TDAZaBALDigitron_UL::TDAZaBALDigitron_UL(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Digitron_UL", ENQ, true, Simples) {}
// Like Digitron but with the first 8 characters and a letter prefix instead of STX.
double TDAZaBALDigitron_UL::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return -9;
    std::string s = Copy(r, 1, 8);
    // Each prefix character is removed at most once and in this order: "DE" disappears entirely,
    // while "ED" loses just the E and then fails as a number.
    for (char c : {'D', 'E', 'F', '@'})
        if (!s.empty() && s[0] == c) s.erase(0, 1);
    if (Trim(s).empty()) return -9;
    double v = 0;
    return RegraNumero(s, 100, v) ? v : RegraLetra(s, -9);
}

// ---------------------------------------------------------------- Magellan

TDAZaBALMagellan::TDAZaBALMagellan(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Magellan", "W", true, Simples) {}
// Short answers, below 21 characters, are read between STX and ETX or CR. Longer ones have the
// weight in characters 3 to 8 and a status byte in the ninth place.
double TDAZaBALMagellan::InterpretarRepostaPeso(const std::string& r) {
    std::string s;
    if (r.size() < 21) {
        int stx = Pos(STX, r);
        std::string rest = r.substr(size_t(stx));
        auto end = rest.find(ETX);
        if (end == std::string::npos) end = rest.find(CR);
        s = Trim(rest.substr(0, end));
    } else {
        // Bit 0x08 of the ninth byte selects two decimals, so "001250" becomes 12.5. The divisor
        // is kept in a member and therefore also applies to the answers that follow.
        if (static_cast<unsigned char>(r[8]) & 0x08) fpDecimais = 100;
        s = Trim(Copy(r, 3, 6));
    }
    // Only "." is a separator for this scale.
    if (s.find(',') != std::string::npos) return RegraLetra(s);
    double v = 0;
    return RegraNumero(s, fpDecimais, v) ? v : RegraLetra(s);
}

// ---------------------------------------------------------------- Urano POP

TDAZaBALUranoPOP::TDAZaBALUranoPOP(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Urano", ENQ, true, Simples) {}
// Starts from -1 and waits 600 ms between the request and a single read, in place of the 200 ms of
// the shared simple read.
double TDAZaBALUranoPOP::LePeso(int millisecTimeOut) {
    fpUltimoPesoLido = -1;
    SolicitarPeso();
    Pausa(600);
    LeSerial(millisecTimeOut);
    return fpUltimoPesoLido;
}
double TDAZaBALUranoPOP::InterpretarRepostaPeso(const std::string& r) {
    std::string s;
    // The labels are tried in this order on purpose: a net weight wins over the rest, a tare line
    // without it must not be read as a weight, and only then is any text before "kg" accepted.
    if (int p = Pos("PESO L:", r)) {
        std::string t = Copy(r, p, 16);
        int a = Pos(": ", t), k = Pos("k", t);
        // Copies from two places after the colon to the character before "k". In "PESO L:
        // 1,250kg" the colon is at 7 and the k at 15, so six characters from 9 give " 1,250",
        // trimmed to 1.25.
        s = a > 0 && k > a ? Copy(t, a + 2, k - 1 - (a + 2) + 1) : std::string();
    } else if (Pos("TARA:", r)) {
        s.clear();
    } else if (int kg = Pos("kg", r)) {
        // Takes the six characters that end two places before "kg", leaving out the one right next
        // to the unit. In "  1,250 kg" the unit is at 9, so characters 2 to 7 are copied and the
        // blank at 8 is skipped.
        s = Copy(r, kg - 7, 6);
    }
    s = Trim(s);
    if (s.empty()) return 0;
    double v = 0;
    if (RegraNumero(s, 1000, v)) return v;
    return s[0] == 'I' ? -1 : s[0] == 'N' ? -2 : 0;
}

// ---------------------------------------------------------------- Lider (listens)

TDAZaBALLider::TDAZaBALLider(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Lider", "", false, Escuta) {}
double TDAZaBALLider::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return 0;
    std::string up = UpperCase(r);
    std::string s = r;
    int p = LastPos("E" + STX, up);
    if (p == 0) p = LastPos("I" + STX, up);
    if (p > 0) s = r.substr(0, size_t(p + 1));
    int soh = LastPos(SOH, s);
    // The last SOH before the chosen end is the start of that frame; earlier ones belong to older
    // frames.
    if (soh > 0) s = s.substr(size_t(soh - 1));
    if (!s.empty() && s[0] == '\x01') s.erase(0, 1);
    if (!s.empty() && s.back() == '\x02') s.pop_back();
    // Blanks used as padding become zeros so that the number can be parsed: "  1.250E" turns into
    // "001.250E" and gives 1.25.
    for (char& c : s)
        if (c == ' ') c = '0';
    if (s.empty()) return 0;
    char flag = char(std::toupper(static_cast<unsigned char>(s.back())));
    if (flag == 'I') return -1;
    if (flag != 'E') return 0;
    return DecimalOu(s.substr(0, s.size() - 1), 0);
}

// ---------------------------------------------------------------- Rinnert / Muller

TDAZaBALRinnert::TDAZaBALRinnert(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Rinnert", ENQ, true, Repetida) {}
// Takes up to seven characters after "+", or the whole answer without one, and drops a closing
// ETX. Plain digits are not divided, so "0000012" is 12.
double TDAZaBALRinnert::InterpretarRepostaPeso(const std::string& r) {
    std::string s = r;
    if (int p = Pos("+", r)) s = Copy(r, p + 1, 7);
    if (!s.empty() && s.back() == '\x03') s.pop_back();
    s = Trim(s);
    if (s.empty()) return 0;
    double v = 0;
    return ValorDecimal(s, v) ? v : RegraLetra(s);
}

TDAZaBALMuller::TDAZaBALMuller(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Muller", ENQ, true, Repetida) {}
double TDAZaBALMuller::InterpretarRepostaPeso(const std::string& r) {
    std::string s = r;
    if (int p = Pos("+", r)) s = Copy(r, p + 1, 7);
    // A closing ETX means the field was framed and can be parsed as it is. Without it, everything
    // but the digits is dropped to get rid of units and blanks, so "+  12 kg" gives 12; letters
    // cannot produce a status code on that path.
    if (!s.empty() && s.back() == '\x03') {
        s.pop_back();
    } else {
        std::string digitos;
        for (char c : s)
            if (c >= '0' && c <= '9') digitos += c;
        s = digitos;
    }
    s = Trim(s);
    if (s.empty()) return 0;
    double v = 0;
    return ValorDecimal(s, v) ? v : RegraLetra(s);
}

// ---------------------------------------------------------------- Saturno

TDAZaBALSaturno::TDAZaBALSaturno(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Saturno", ENQ, true, Simples) {}
double TDAZaBALSaturno::InterpretarRepostaPeso(const std::string& r) {
    std::string s = Trim(r);
    // Bytes 0xB0 to 0xB9 are the ASCII digits with the high bit set; 0xB5 becomes '5'. The
    // unsigned cast is needed because char may be signed, and the comparison would then never
    // match.
    for (char& c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0xB0 && u <= 0xB9) c = char('0' + (u - 0xB0));
    }
    // Line ends are removed both as control characters and as the literal texts "[CR]" and "[LF]".
    for (const char* x : {"\r", "\n", "[CR]", "[LF]"}) s = Substituir(s, x, "");
    if (s.empty()) return 0;
    s = UpperCase(s);
    // The number ends at the first E, or at the first O when there is no E; without either, the
    // first nine characters are tried. "12.5E" gives 12.5.
    int e = Pos("E", s);
    if (e == 0) e = Pos("O", s);
    s = e > 0 ? s.substr(0, size_t(e - 1)) : Copy(s, 1, 9);
    double v = 0;
    return ValorDecimal(s, v) ? v : RegraLetra(s);
}

// ---------------------------------------------------------------- AFTS

TDAZaBALAFTS::TDAZaBALAFTS(TDAZaBAL* o) : TDAZaBALModeloBase(o, "AFTS", ENQ, true, Simples) {}
double TDAZaBALAFTS::InterpretarRepostaPeso(const std::string& r) {
    // Characters 2 to 8 hold the weight with its digits in reverse order, so the text is turned
    // round before parsing: "05.2100" becomes "0012.50", that is 12.5.
    std::string s = Trim(Copy(Copy(r, 1, 10), 2, 7));
    s.assign(s.rbegin(), s.rend());
    double v = 0;
    return ValorDecimal(s, v) ? v : RegraLetra(s);
}

// ---------------------------------------------------------------- Libratek (listens)

TDAZaBALLibratek::TDAZaBALLibratek(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Libratek", "", false, Escuta) {
    // Default place of the weight, which the host can change through PosIni and PosFim. PosFim is
    // used as the number of characters to copy and not as an end position, so 7 and 9 mean
    // characters 7 to 15.
    PosIni = 7;
    PosFim = 9;
}
// Keeps listening until a weight above 0 arrives or the time runs out, so zero and the negative
// codes do not end the wait. At the deadline the last reading is returned, whatever it was; a
// time-out of 0 returns 0 without reading.
double TDAZaBALLibratek::LePeso(int millisecTimeOut) {
    fpUltimoPesoLido = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecTimeOut);
    while (fpUltimoPesoLido <= 0 && std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Passes on just the time that is left, so that the reads together respect the caller's
        // limit, and at least 1 ms so that rounding down never yields 0.
        LeSerial(int(std::max<int64_t>(left, 1)));
    }
    return fpUltimoPesoLido;
}
// The first two characters give the state: ST is stable, US unstable and OL out of range, where a
// minus in place 7 separates below zero (-2) from overload (-10). A stable answer with an
// unreadable number is -9, while an unknown state is 0.
double TDAZaBALLibratek::InterpretarRepostaPeso(const std::string& r) {
    std::string s = Trim(Copy(r, PosIni, PosFim));
    std::string tipo = Copy(r, 1, 2);
    if (tipo == "ST") return DecimalOu(s, -9);
    if (tipo == "OL") return Copy(r, 7, 1) == "-" ? -2 : -10;
    if (tipo == "US") return -1;
    return 0;
}

// ---------------------------------------------------------------- Micheletti, Alfa

TDAZaBALMicheletti::TDAZaBALMicheletti(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Micheletti", ENQ, true, Simples) {}
double TDAZaBALMicheletti::InterpretarRepostaPeso(const std::string& r) {
    // The weight is in characters 4 to 10 of the answer and is taken as written; an unreadable one
    // gives 0.
    return DecimalOu(Trim(Copy(Copy(r, 1, 10), 4, 7)), 0);
}

TDAZaBALAlfa::TDAZaBALAlfa(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Alfa", ENQ, true, Simples) {}
double TDAZaBALAlfa::InterpretarRepostaPeso(const std::string& r) {
    std::string s = Trim(Copy(Copy(r, 1, 10), 5, 6));
    if (s.empty()) return 0;
    double v = 0;
    // Plain digits from characters 5 to 10 are divided by 100, so "001250" is 12.5. When they are
    // no number, the status letter is looked for at the start of the whole answer and not in the
    // weight field.
    return RegraNumero(s, 100, v) ? v : RegraLetra(Trim(r));
}

// ---------------------------------------------------------------- Toledo 9091/8530/8540

TDAZaBALToledo9091_8530_8540::TDAZaBALToledo9091_8530_8540(TDAZaBAL* o)
    : TDAZaBALModeloBase(o, "Toledo 9091 8530 8540", ENQ, true, Simples) {}
// An answer without STX is -9. The positions count from the start of the answer: six characters
// from place 4, or from place 5 when place 4 is blank. The value is a whole number and is not
// divided.
double TDAZaBALToledo9091_8530_8540::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty() || Pos(STX, r) == 0) return -9;
    std::string s = Copy(r, 4, 1) == " " ? Copy(r, 5, 6) : Copy(r, 4, 6);
    int v = 0;
    return TryStrToInt(Trim(s), v) ? double(v) : 0;
}

// ---------------------------------------------------------------- Weightech WT1000 / WT3000_ABS

TDAZaBALWeightechWT1000::TDAZaBALWeightechWT1000(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Weightech WT1000", ENQ, true, Repetida) {}
// The frame is the 25 characters after the first LF, and a shorter one gives 0, so the fixed
// positions below always exist. A leading '1' means unstable, and the weight is the last seven
// characters.
double TDAZaBALWeightechWT1000::InterpretarRepostaPeso(const std::string& r) {
    std::string s = Copy(r, Pos(LF, r) + 1, 25);
    if (Pos(LF, r) == 0 || s.size() != 25) return 0;
    if (s[0] == '1') return -1;
    return DecimalOu(Copy(s, 19, 7), 0);
}

TDAZaBALWeightechWT3000_ABS::TDAZaBALWeightechWT3000_ABS(TDAZaBAL* o)
    : TDAZaBALModeloBase(o, "Weightech WT3000_ABS", ENQ, true, Repetida) {}
// Same scheme as the WT1000 with a 16-character frame and the weight in characters 8 to 14.
double TDAZaBALWeightechWT3000_ABS::InterpretarRepostaPeso(const std::string& r) {
    std::string s = Copy(r, Pos(LF, r) + 1, 16);
    if (Pos(LF, r) == 0 || s.size() != 16) return 0;
    if (s[0] == '1') return -1;
    return DecimalOu(Copy(s, 8, 7), 0);
}

// ---------------------------------------------------------------- Marel

TDAZaBALMarelCG62XL::TDAZaBALMarelCG62XL(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Marel", ENQ, true, Repetida) {}
double TDAZaBALMarelCG62XL::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return -9;
    // The last STX marks the newest frame when several have piled up, and the stored answer is cut
    // to start there.
    int stx = LastPos(STX, r);
    if (stx > 0) fpUltimaResposta = r.substr(size_t(stx - 1));
    std::string s = Trim(Copy(r, stx + 14, 9));
    // An integer is itself the weight (not divided), a decimal its value.
    double v = 0;
    return ValorDecimal(s, v) ? v : RegraLetra(s, -9);
}

// ---------------------------------------------------------------- Toledo 2090N

TDAZaBALToledo2090N::TDAZaBALToledo2090N(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Toledo 2090N", ENQ, true, Simples) {}
// Reads two consecutive six-digit fields and a status letter, the second character after STX. The
// weight is the first field, divided by 1000 when it has no separator.
double TDAZaBALToledo2090N::InterpretarRepostaPeso(const std::string& r) {
    int stx = Pos(STX, r);
    std::string t = r;
    if (stx > 0) {
        t = r.substr(size_t(stx - 1));
        t = t.substr(0, t.find(ETX));
        fpUltimaResposta = t;
    }
    std::string peso = Trim(Copy(r, stx + 4, 6)), segundo = Trim(Copy(r, stx + 10, 6));
    if (peso.empty()) return 0;
    double v = 0, v2 = 0;
    if (!RegraNumero(peso, 1000, v)) return 0;
    if (!RegraNumero(segundo, 1000, v2)) v2 = 0;
    char c = t.size() >= 3 ? t[2] : '\0';
    // The meaning of the status letter depends on whether the second field is above 0: 's' is
    // overload without it and weight 0 with it, and the unstable mark is 'x' in the first case and
    // 'y' in the second. Other letters let the weight through.
    if (v2 <= 0) {
        if (c == 'x') return -1;
        if (c == 'r') return -2;
        if (c == 's') return -10;
    } else {
        if (c == 'y') return -1;
        if (c == 's') return 0;
    }
    return v;
}

// ---------------------------------------------------------------- Toledo BCS21

TDAZaBALToledoBCS21::TDAZaBALToledoBCS21(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Toledo BCS21", ENQ, true, Simples) {}
double TDAZaBALToledoBCS21::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return 0;
    std::string s = r.substr(size_t(LastPos(STX, r) > 0 ? LastPos(STX, r) - 1 : 0));
    s = Trim(s.substr(0, s.find(CR)));
    std::string tipo = Copy(s, 1, 2);
    // The first character tells stable (S) from unstable (D) and the second is the sign. "S+
    // 12.50" gives 12.5; a stable positive answer with an unreadable number is -9, and an unknown
    // type is 0.
    if (tipo == "S+") return DecimalOu(Trim(Copy(s, 3, 8)), -9);
    if (tipo == "S-") return -2;
    if (tipo == "D+" || tipo == "D-") return -1;
    return 0;
}

// ---------------------------------------------------------------- Precision

TDAZaBALPrecision::TDAZaBALPrecision(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Precision", "", false, Simples) {}
double TDAZaBALPrecision::InterpretarRepostaPeso(const std::string& r) {
    int stx = Pos(STX, r);
    std::string t = r.substr(size_t(stx > 0 ? stx - 1 : 0));
    t = t.substr(0, t.find(CR));
    if (t.empty()) return 0;
    char first = t[0];
    bool negar = std::string("HILMT").find(first) != std::string::npos;
    std::string s = Trim(Copy(t, (stx > 0 ? 1 : 0) + 2, 6));
    if (s.empty()) return 0;
    double v = 0;
    // The number is parsed before the status letter is considered, so an unreadable weight gives 0
    // whatever the letter is.
    if (!RegraNumero(s, 1000, v)) return 0;
    if (negar) v = -v;
    if (first == 'G' || first == 'F') return 0;
    if (first == 'A' || first == '@') return -1;
    if (negar) return -2;
    return v;
}

// ---------------------------------------------------------------- Libratek WT3000IR

TDAZaBALLibratekWT3000IR::TDAZaBALLibratekWT3000IR(TDAZaBAL* o)
    : TDAZaBALModeloBase(o, "Libratek WT3000IR", ENQ, true, Simples) {}
// Same state letters as Libratek, with the weight in characters 8 to 15 after the sign: "ST,GS,+
// 12.500kg" gives 12.5. An unknown state is -9 here and not 0.
double TDAZaBALLibratekWT3000IR::InterpretarRepostaPeso(const std::string& r) {
    std::string s = Trim(Copy(r, 1, 19));
    std::string tipo = Copy(r, 1, 2);
    if (tipo == "ST") return DecimalOu(Trim(Copy(s, 8, 8)), -9);
    if (tipo == "OL") return Copy(r, 7, 1) == "-" ? -2 : -10;
    if (tipo == "US") return -1;
    return -9;
}

// ---------------------------------------------------------------- Weightech WT27R_ETH

TDAZabalWeightechWT27R_ETH::TDAZabalWeightechWT27R_ETH(TDAZaBAL* o)
    : TDAZaBALModeloBase(o, "WeightechWT27R_ETH", ENQ, true, Simples) {}
double TDAZabalWeightechWT27R_ETH::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return 0;
    std::string t = Trim(r);
    if (Copy(t, 1, 1) == "I") return -1;
    if (Copy(t, 9, 1) == "-") return -2;
    std::string s = Trim(Copy(t, 10, 6));
    if (s.size() != 6) return 0;
    // Must come before the number is parsed, since "999999" is the overload mark and would
    // otherwise pass as a weight.
    if (s == "999999") return -10;
    double v = 0;
    if (!ValorDecimal(s, v)) return 0;
    // Digits without a separator are grams unless places 4 and 5 say "kg": "001250" is 1.25
    // without that unit and 1250 with it. A value with a separator is never divided.
    if (s.find_first_of(".,") == std::string::npos && Copy(t, 4, 2) != "kg") v /= 1000;
    return v;
}

// ---------------------------------------------------------------- Capital

TDAZaBALCapital::TDAZaBALCapital(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Capital", ENQ, true, Simples) {}
double TDAZaBALCapital::InterpretarRepostaPeso(const std::string& r) {
    int e = LastPos("E", r);
    std::string s = r.substr(size_t(e));
    auto cr = s.find(CR);
    // Drops the two characters before CR, where the unit stands: " 12.50kg" becomes " 12.50". The
    // test on cr prevents the unsigned subtraction from wrapping round when fewer than two
    // characters precede CR.
    s = cr == std::string::npos ? s : s.substr(0, cr >= 2 ? cr - 2 : 0);
    s = Trim(s);
    if (s.empty()) return 0;
    return DecimalOu(s, 0);
}

// ---------------------------------------------------------------- Marte

TDAZaBALMarte::TDAZaBALMarte(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Marte", ENQ, false, Simples) {}
// Needs two commands, so the base request is replaced. The buffer is cleared between them to
// discard what has arrived in reply to ENQ, leaving the answer to "D05" to be read; only ENQ is
// logged.
void TDAZaBALMarte::SolicitarPeso() {
    LogTX(ENQ);
    fpDevice->EnviaString(ENQ);
    fpDevice->Limpar();
    fpDevice->EnviaString("D05");
}

// ---------------------------------------------------------------- Lenke LK2500

TDAZaBALLenkeLK2500::TDAZaBALLenkeLK2500(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Lenke LK2500", "", false, Simples) {}
double TDAZaBALLenkeLK2500::InterpretarRepostaPeso(const std::string& r) {
    int stx = Pos(STX, r);
    std::string t = r.substr(size_t(stx > 0 ? stx - 1 : 0));
    t = t.substr(0, t.find(CR));
    std::string s = Trim(Copy(t, 1, 8));
    if (s.empty()) return 0;
    double v = 0;
    if (!RegraNumero(s, 1000, v)) return 0;
    if (Pos("MN", t)) v = -v;
    std::string flag = Copy(t, 9, 2);
    // The two characters after the eight of the weight hold the state, and they are considered
    // only once the weight has been parsed.
    if (flag == "MP") return -1;
    if (flag == "MN") return -2;
    return v;
}

// ---------------------------------------------------------------- Weigh TRU-Test

TDAZaBALWeighTRUTest::TDAZaBALWeighTRUTest(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Weigh TRU-Test", "{RW}", true, Repetida) {}
// The brackets around the answer are removed first. Blank text is -9, a leading U is unstable, and
// "[12.5]" gives 12.5.
void TDAZaBALWeighTRUTest::SolicitarPeso() {
    // This request is not logged.
    fpDevice->Limpar();
    fpDevice->EnviaString(fpPedido);
}
void TDAZaBALWeighTRUTest::LeSerial(int) {
    // Whatever is waiting within a fixed 200 ms.
    TDAZaBALClass::LeSerial(200);
}
double TDAZaBALWeighTRUTest::InterpretarRepostaPeso(const std::string& r) {
    std::string s = Substituir(Substituir(r, "[", ""), "]", "");
    s = Trim(s);
    if (s.empty()) return -9;
    if (s[0] == 'U') return -1;
    // A decimal comma, read here without touching any program-wide separator.
    return DecimalOu(Substituir(s, ".", ","), 0);
}

// ---------------------------------------------------------------- Siciliano

TDAZaBALSiciliano::TDAZaBALSiciliano(TDAZaBAL* o) : TDAZaBALModeloBase(o, "Siciliano", ENQ, true, Simples) {}
// Tells two layouts apart by the frame length: 13 characters between STX and ETX are IP09,
// anything else is treated as IP10. The name found is kept in fpProtocolo.
double TDAZaBALSiciliano::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return 0;
    int stx = Pos(STX, r);
    int etx = Pos(ETX, r);
    std::string t = stx > 0 && etx > stx ? r.substr(size_t(stx), size_t(etx - stx - 1)) : std::string();
    if ((stx == 1 && etx == 15) || (stx > 0 && etx == stx + 14)) {
        fpProtocolo = "Protocolo IP09";
        // IP09 has its sign in place 5 and one weight in places 6 to 11, taken as written.
        if (Copy(t, 5, 1) == "-") return -2;
        std::string s = Trim(Copy(t, 6, 6));
        double v = 0;
        return ValorDecimal(s, v) ? v : RegraLetra(s);
    }
    fpProtocolo = "Protocolo IP10";
    // IP10 sends gross in places 5 to 10 and tare in 16 to 21, so the net weight is computed here:
    // 12.500 and 02.500 give 10. An unreadable tare counts as 0, and when gross equals tare the
    // gross weight is returned.
    std::string g = Trim(Copy(t, 5, 6)), ta = Trim(Copy(t, 16, 6));
    double bruto = 0, tara = 0;
    if (!ValorDecimal(g, bruto)) return RegraLetra(g);
    if (!ValorDecimal(ta, tara)) tara = 0;
    if (bruto < tara || Copy(t, 4, 1) == "-") return -2;
    double liquido = bruto - tara;
    return liquido > 0 ? liquido : bruto;
}

// ---------------------------------------------------------------- self-checkout and Toledo

void TDAZaBALSelfCheckout::Comando(const std::string& c, const std::string& legenda) {
    // Logs the caption instead of the bytes sent. The caption follows the time directly, so it has
    // to bring its own separator.
    GravaLog(" - " + Hora() + legenda);
    fpDevice->EnviaString(c);
}

TDAZaBALToledo::TDAZaBALToledo(TDAZaBAL* o) : TDAZaBALSelfCheckout(o) { fpModeloStr = "Toledo"; }


// Recognises the protocol from the position of the control characters, starting at the last STX to
// use the newest frame. The order of the tests matters: an Eth frame also has an ETX after its STX
// and would be taken for protocol B if that were tested first.
double TDAZaBALToledo::InterpretarRepostaPeso(const std::string& r) {
    if (r.empty()) return 0;
    int b = LastPos(STX, r);
    // 1-based access that returns '\0' outside the answer, so the tests below can probe positions
    // beyond the end of a short one.
    auto at = [&](int pos) -> char { return pos >= 1 && pos <= int(r.size()) ? r[size_t(pos - 1)] : '\0'; };
    std::string valor;
    int etxDepois = b > 0 ? Pos(ETX, r.substr(size_t(b))) : 0;  // relative to after b
    if (b > 0 && Copy(r, b + 1, 2) == "02" && at(b + 60) == '\x03') {
        fpProtocolo = "Protocolo Eth";
        fpUltimaResposta = Copy(r, b, 60);
        valor = Trim(Copy(r, b + 6, 6));
    } else if (b > 0 && at(b + 21) == '\r') {
        fpProtocolo = "Protocolo A";
        if (r.size() >= 9 && (static_cast<unsigned char>(r[8]) & 0x08)) fpDecimais = 100;
        valor = Trim(Copy(r, b + 2, 6));
    } else if (b > 0 && etxDepois > 0) {
        fpProtocolo = "Protocolo B";
        // etxDepois counts from the character after STX, so one less is the length of the text
        // between the two marks.
        valor = Trim(Copy(r, b + 1, etxDepois - 1));
    } else if (int s1 = Pos(STX, r); s1 > 0 && ((s1 == 1 && at(17) == '\r') || Pos(CR, r.substr(size_t(s1))) == 16)) {
        // Uses the first STX and requires CR as the 16th character after it. Bit 0x08 of the byte
        // following STX selects the divisor 100, and the weight is in characters 5 to 10 of the
        // frame, counting STX as 1.
        fpProtocolo = "Protocolo P03";
        int cr = s1 + Pos(CR, r.substr(size_t(s1)));
        std::string framed = Copy(r, s1, cr - s1 + 1);
        if (framed.size() >= 2 && (static_cast<unsigned char>(framed[1]) & 0x08)) fpDecimais = 100;
        valor = Copy(framed, 5, 6);
    } else {
        std::string rest = b > 0 ? r.substr(size_t(b)) : r;
        auto cr = rest.find(CR);
        // Without a CR the protocol name stays as an earlier answer left it, but the text is still
        // tried as a weight.
        if (cr != std::string::npos) fpProtocolo = "Protocolo C";
        valor = Substituir(Trim(rest.substr(0, cr)), "kg", "");
    }
    valor = Trim(valor);
    if (!valor.empty()) {
        valor = Substituir(valor, "+III,III", "IIIII");
        valor = Substituir(valor, "-III,III", "NNNNN");
        valor = Substituir(valor, "+SSS,SSS", "SSSSS");
        valor = Substituir(Substituir(valor, "+", ""), "-", "");
    }
    if (valor.empty()) return 0;
    double v = 0;
    if (RegraNumero(valor, fpDecimais, v)) return v;
    switch (Trim(valor)[0]) {
        case 'I': return -1;
        case 'N': return -2;
        case 'S': return -10;
        case 'C': return -11;
        case 'E': return -12;
        default: return 0;
    }
}

// Sends the price per kg in cents as six digits between STX and ETX; 12.34 travels as "001234".
// The buffer is cleared first so that old bytes do not mix with the reply. Success requires the
// reply to be exactly one ACK, so a time-out, which gives an empty answer, or any extra byte
// returns false.
bool TDAZaBALToledo::EnviarPrecoKg(double aValor, int aMillisecTimeOut) {
    long long centavos = std::llround(aValor * 100);  // halves away from zero
    std::string digitos = std::to_string(centavos < 0 ? -centavos : centavos);
    if (digitos.size() < 6) digitos.insert(0, 6 - digitos.size(), '0');
    digitos = digitos.substr(0, 6);
    std::string frame = STX + digitos + ETX;
    LogTX(frame);
    fpDevice->Limpar();
    fpDevice->EnviaString(frame);
    Pausa(200);
    std::string resposta = LerResposta(aMillisecTimeOut);
    LogRX(resposta);
    return resposta == ACK;
}

// ---------------------------------------------------------------- model table

std::unique_ptr<TDAZaBALClass> CriarDriverBalanca(TDAZaBALModelo m, TDAZaBAL* o) {
    // A new model needs its own case here, as a missing one falls through to the base class
    // without any error. The driver belongs to the caller through the unique_ptr, while o is just
    // a plain pointer back to the component that owns the device.
    switch (m) {
        case balFilizola: return std::make_unique<TDAZaBALFilizola>(o);
        case balToledo: return std::make_unique<TDAZaBALToledo>(o);
        case balToledo2090: return std::make_unique<TDAZaBALToledo2090>(o);
        case balToledo2180: return std::make_unique<TDAZaBALToledo2180>(o);
        case balUrano: return std::make_unique<TDAZaBALUrano>(o);
        case balLucasTec: return std::make_unique<TDAZaBALLucasTec>(o);
        case balMagna: return std::make_unique<TDAZaBALMagna>(o);
        case balDigitron: return std::make_unique<TDAZaBALDigitron>(o);
        case balMagellan: return std::make_unique<TDAZaBALMagellan>(o);
        case balUranoPOP: return std::make_unique<TDAZaBALUranoPOP>(o);
        case balLider: return std::make_unique<TDAZaBALLider>(o);
        case balRinnert: return std::make_unique<TDAZaBALRinnert>(o);
        case balMuller: return std::make_unique<TDAZaBALMuller>(o);
        case balSaturno: return std::make_unique<TDAZaBALSaturno>(o);
        case balAFTS: return std::make_unique<TDAZaBALAFTS>(o);
        case balLibratek: return std::make_unique<TDAZaBALLibratek>(o);
        case balMicheletti: return std::make_unique<TDAZaBALMicheletti>(o);
        case balAlfa: return std::make_unique<TDAZaBALAlfa>(o);
        case balToledo9091_8530_8540: return std::make_unique<TDAZaBALToledo9091_8530_8540>(o);
        case balWeightechWT1000: return std::make_unique<TDAZaBALWeightechWT1000>(o);
        case balMarelCG62XL: return std::make_unique<TDAZaBALMarelCG62XL>(o);
        case balWeightechWT3000_ABS: return std::make_unique<TDAZaBALWeightechWT3000_ABS>(o);
        case balToledo2090N: return std::make_unique<TDAZaBALToledo2090N>(o);
        case balToledoBCS21: return std::make_unique<TDAZaBALToledoBCS21>(o);
        case balPrecision: return std::make_unique<TDAZaBALPrecision>(o);
        case balDigitron_UL: return std::make_unique<TDAZaBALDigitron_UL>(o);
        case balLibratekWT3000IR: return std::make_unique<TDAZaBALLibratekWT3000IR>(o);
        case balToledoTi420: return std::make_unique<TDAZaBALToledoTi420>(o);
        case balWeightechWT27R_ETH: return std::make_unique<TDAZabalWeightechWT27R_ETH>(o);
        case balCapital: return std::make_unique<TDAZaBALCapital>(o);
        case balMarte: return std::make_unique<TDAZaBALMarte>(o);
        case balLenkeLK2500: return std::make_unique<TDAZaBALLenkeLK2500>(o);
        case balWeighTRUTest: return std::make_unique<TDAZaBALWeighTRUTest>(o);
        case balUranoUDC: return std::make_unique<TDAZaBALUranoUDC>(o);
        case balSiciliano: return std::make_unique<TDAZaBALSiciliano>(o);
        default: return std::make_unique<TDAZaBALClass>(o);
    }
}

}  // namespace vantre
