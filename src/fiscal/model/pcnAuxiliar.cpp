/*
 * Text and key helpers for the fiscal documents: XML escaping and its reverse, one-based substring
 * tools, and checks of access keys, municipality codes, CNPJ and CPF. The key functions first
 * reduce their input with ChaveDoTexto and then cut fields by fixed position. ChaveAcessoValida
 * joins them: it checks the character classes, the check digit, the state and the month, and last
 * the issuer number that CNPJCPFDaChave picks out. The functions keep no state between calls.
 */
#include "fiscal/model/pcnAuxiliar.h"

#include <algorithm>
#include <array>

#include "base/Format.h"
#include "base/Modulo11.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"

namespace vantre {

namespace {

// Plain letter of a Latin-1 letter (U+00C0..U+00FF), 0 where the character has none.
constexpr std::array<char, 64> kSemAcento = {
    'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // C0-CF
    'D', 'N', 'O', 'O', 'O', 'O', 'O', 'x', '0', 'U', 'U', 'U', 'U', 'Y', 'b', 'B',  // D0-DF
    'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // E0-EF
    'o', 'n', 'o', 'o', 'o', 'o', 'o', '/', '0', 'u', 'u', 'u', 'u', 'y', 'b', 'y'}; // F0-FF

// Zero is outside both the state codes and the months 1 to 12, so text that is not a number fails
// those checks without a separate test.
int NumeroOuZero(std::string_view s) { return StrToIntDef(std::string(s), 0); }

constexpr int kCodigosUF[] = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15, 25,
                              41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17, 90, 91};
// Codes whose last digit does not follow the usual calculation; CodigoMunicipioValido compares
// them whole.
constexpr int kMunicipiosExcecao[] = {2201919, 2202251, 2201988, 2611533, 3117836,
                                      3152131, 4305871, 5203939, 5203962};

}  // namespace

namespace {
// Gives exactly one byte per character. Codes 8, 10 and 13 pass, while a tab and anything outside
// the table and printable ASCII become a blank.
char SinalASCII(char32_t cp) {
    if (cp >= 0xC0 && cp <= 0xFF && kSemAcento[cp - 0xC0]) return kSemAcento[cp - 0xC0];
    return (cp == 8 || cp == 10 || cp == 13 || (cp >= 32 && cp <= 126)) ? char(cp) : ' ';
}
}  // namespace

std::string RetirarAcentos(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    // Accented letters take two bytes in UTF-8, so other text has to be decoded first; byte by
    // byte, one such letter would give two characters. Pure ASCII can skip the decoding.
    const bool ascii = std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        for (char c : texto) r += SinalASCII(char32_t(c));
    else
        for (char32_t cp : Utf8ToCodePoints(texto)) r += SinalASCII(cp);
    return r;
}

namespace {
// Printable ASCII with nothing to escape, no run of blanks to join (when they are joined) and no
// blank at either end: the text the treatment below gives back as it stands.
bool TextoJaTratado(std::string_view texto, bool retirarEspacos) {
    if (!texto.empty() && (texto.front() == ' ' || texto.back() == ' ')) return false;
    char anterior = 0;
    for (const char c : texto) {
        // Bytes of multi-byte characters are refused here whether char is signed (below the blank)
        // or unsigned (above '~'); line breaks and tabs are refused too, so all of these get the
        // full treatment.
        if (c < ' ' || c > '~' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return false;
        if (retirarEspacos && c == ' ' && anterior == ' ') return false;
        anterior = c;
    }
    return true;
}
}  // namespace

// The steps run in a fixed order: accents, escaping with joining of blanks, line breaks, trim.
// With retirarEspacos, " A  & B " becomes "A &amp; B". The input must be raw text: an "&amp;"
// already in it would come out as "&amp;amp;".
std::string TratarTextoXML(bool retirarEspacos, std::string_view texto, bool retirarAcentos,
                           bool substituirQuebrasLinha, std::string_view quebraDeLinha) {
    if (TextoJaTratado(texto, retirarEspacos)) return std::string(texto);
    const std::string semAcento = retirarAcentos ? RetirarAcentos(texto) : std::string();
    // origem only points at semAcento or at the caller's text, so semAcento must stay a named
    // local that lives as long as origem.
    const std::string_view origem = retirarAcentos ? std::string_view(semAcento) : texto;

    // The five XML characters escaped and, when asked, every run of blanks made one blank.
    std::string r;
    r.reserve(origem.size() + 16);
    for (char c : origem) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&#39;"; break;
            case ' ':
                // Only the blank itself is joined. A tab takes part when retirarAcentos has
                // already turned it into a blank, which is why the accents go first.
                if (!(retirarEspacos && !r.empty() && r.back() == ' ')) r += ' ';
                break;
            default: r += c;
        }
    }

    const bool temTexto = std::any_of(r.begin(), r.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
    // This comes after the escaping, so quebraDeLinha goes in exactly as given. A text of nothing
    // but blanks and breaks is left out, otherwise the replacements would make it look filled.
    if (substituirQuebrasLinha && temTexto && r.find_first_of("\r\n") != std::string::npos) {
        // CR LF and a lone CR become LF; every LF becomes the replacement (unless it is LF).
        std::string q;
        q.reserve(r.size());
        for (size_t i = 0; i < r.size(); ++i) {
            const bool quebra = r[i] == '\n' || r[i] == '\r';
            // Stepping over the LF makes CR LF count once: with ";" as replacement, "a", CR, LF,
            // "b" gives "a;b". quebra was computed before the step, so it still describes the CR.
            if (r[i] == '\r' && i + 1 < r.size() && r[i + 1] == '\n') ++i;
            if (!quebra) q += r[i];
            else if (quebraDeLinha == "\n") q += '\n';
            else q += quebraDeLinha;
        }
        r = std::move(q);
    }
    return Trim(r);
}

std::string DecodificarTextoXML(std::string_view texto) {
    if (texto.find('&') == std::string_view::npos && texto.find("<![CDATA[") == std::string_view::npos)
        return std::string(texto);  // nothing to decode
    std::string r(texto);
    // CDATA content is literal, so only the first pair of markers is removed and the entities
    // inside stay undecoded.
    if (const size_t ini = r.find("<![CDATA["); ini != std::string::npos) {
        r.erase(ini, 9);
        if (const size_t fim = r.find("]]>"); fim != std::string::npos) r.erase(fim, 3);
        return Trim(r);
    }
    std::string saida;
    saida.reserve(r.size());
    size_t i = 0;
    // One pass from left to right, and what was decoded is not looked at again: "&amp;lt;" gives
    // "&lt;", not "<".
    while (i < r.size()) {
        if (r[i] != '&') {
            saida += r[i++];
            continue;
        }
        const std::string_view resto = std::string_view(r).substr(i);
        static constexpr std::pair<std::string_view, char> kNomeadas[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool feito = false;
        for (const auto& [entidade, c] : kNomeadas)
            if (resto.starts_with(entidade)) {
                saida += c;
                i += entidade.size();
                feito = true;
                break;
            }
        if (feito) continue;
        if (resto.starts_with("&#")) {
            const bool hexa = resto.size() > 2 && (resto[2] == 'x' || resto[2] == 'X');
            const size_t inicioDigitos = hexa ? 3 : 2;
            size_t fim = resto.find(';');
            // Without a semicolon the reference runs to the end of the text. For "&#39;" fim is 4,
            // the digits are "39" and five characters are consumed; for "&#x41;" the digits start
            // at 3 and give 65, the letter A.
            const size_t tamanho = fim == std::string_view::npos ? resto.size() : fim;
            const std::string digitos(resto.substr(inicioDigitos, tamanho - inicioDigitos));
            char32_t cp = 0;
            // Eight digits, even FFFFFFFF in hexadecimal, still fit in 32 bits, so an accepted
            // value has not wrapped around.
            bool valido = !digitos.empty() && digitos.size() <= 8;
            for (char c : digitos) {
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hexa && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hexa && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                if (d < 0) { valido = false; break; }
                cp = cp * (hexa ? 16 : 10) + char32_t(d);
            }
            // Zero, values above 10FFFF and the surrogate range D800 to DFFF are not characters
            // that can be written as UTF-8.
            if (valido && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF))
                saida += CodePointToUtf8(cp);
            else if (hexa)
                saida += digitos;  // digits that do not convert stand for themselves
            else
                saida += std::string(resto.substr(0, tamanho + (fim == std::string_view::npos ? 0 : 1)));
            i += tamanho + (fim == std::string_view::npos ? 0 : 1);
            continue;
        }
        // An ampersand that starts no known entity is kept as it is.
        saida += r[i++];
    }
    return Trim(saida);
}

// Weights 1 and 2 alternate from the left, and a product of two digits counts as the sum of its
// digits: 7 * 2 = 14 adds 5. Other characters are skipped without moving the weight on.
int SomaPesos12(std::string_view digitos) {
    int soma = 0;
    int peso = 1;
    for (char c : digitos) {
        if (c < '0' || c > '9') continue;
        const int produto = (c - '0') * peso;
        soma += produto >= 10 ? produto / 10 + produto % 10 : produto;
        peso = 3 - peso;
    }
    return soma;
}

std::string InteiroComZeros(int64_t numero, int largura) {
    if (largura <= 0) return "";
    // The zeros guarantee enough characters for the cut from the right: 7 in width 3 gives "007".
    // A number that is too long loses its leading digits, so 1234 in width 3 gives "234".
    const std::string s = std::string(size_t(largura), '0') + IntToStr(numero);
    return s.substr(s.size() - size_t(largura));
}

// Positions count from 1. A start of 0 or past the end gives an empty text, and a piece that runs
// over the end is shortened.
std::string Trecho(std::string_view texto, size_t inicio1, size_t n) {
    if (inicio1 == 0 || inicio1 > texto.size()) return "";
    return std::string(texto.substr(inicio1 - 1, n));
}

std::string SomenteDigitos(std::string_view texto) {
    std::string r;
    for (char c : texto)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// Everything before the first digit is dropped, which removes a prefix such as "NFe"; after that
// digits and capital letters stay, because a CNPJ may hold letters. "NFe3526 12AB" becomes
// "352612AB".
std::string ChaveDoTexto(std::string_view texto) {
    std::string r;
    size_t i = 0;
    while (i < texto.size() && (texto[i] < '0' || texto[i] > '9')) ++i;
    for (; i < texto.size(); ++i)
        if ((texto[i] >= '0' && texto[i] <= '9') || (texto[i] >= 'A' && texto[i] <= 'Z')) r += texto[i];
    return r;
}

bool TextoSoDigitos(std::string_view texto) {
    return !texto.empty() && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Positions count from 1 and 0 means not found; a start below 1 is taken as 1. Looking for "b" in
// "abcb" from 3 gives 4.
int PosicaoAPartir(std::string_view sub, std::string_view texto, int inicio) {
    if (inicio < 1) inicio = 1;
    if (size_t(inicio) > texto.size() + 1) return 0;
    const size_t p = texto.find(sub, size_t(inicio - 1));
    return p == std::string_view::npos ? 0 : int(p) + 1;
}

bool DigitoChaveCalculado(std::string_view chave, int& digito) {
    const std::string d = ChaveDoTexto(chave);
    digito = 0;
    if (d.size() < 43) return false;
    // Weights 4,3,2,9,...,2 from the left are 2..9 repeating from the right; a letter of the
    // alphanumeric CNPJ counts as its code minus 48.
    digito = Modulo11DigitAlnum(std::string_view(d).substr(0, 43), 2, 9);
    // True is only for a key still without its check digit. For a full key of 44 characters digito
    // is filled as well, but the result is false.
    return d.size() == 43;
}

bool ChaveAcessoValida(std::string_view chave) {
    const std::string d = ChaveDoTexto(chave);
    if (d.size() != 44) return false;
    // Letters only where the issuer's CNPJ begins (characters 7-18).
    const std::string_view v(d);
    // Once these parts are known to be digits, the subtraction of '0' and the numeric reads below
    // are sound.
    if (!TextoSoDigitos(v.substr(0, 6)) || !TextoSoDigitos(v.substr(18))) return false;
    int digito = 0;
    DigitoChaveCalculado(v.substr(0, 43), digito);
    if (digito != d[43] - '0') return false;
    if (!CodigoUFValido(NumeroOuZero(d.substr(0, 2)))) return false;
    if (!AAMMValido(d.substr(2, 4))) return false;
    // The reduced key is passed on, since CNPJCPFDaChave counts positions in the very text it is
    // given. Its length, 11 or 14, then selects the check.
    const std::string doc = CNPJCPFDaChave(d);
    return doc.size() == 11 ? CPFValido(doc) : CNPJValido(doc);
}

bool AAMMValido(std::string_view aamm) {
    if (aamm.size() != 4 || !TextoSoDigitos(aamm)) return false;
    const int mes = NumeroOuZero(aamm.substr(2, 2));
    return mes >= 1 && mes <= 12;
}

bool CodigoUFValido(int cUF) { return std::find(std::begin(kCodigosUF), std::end(kCodigosUF), cUF) != std::end(kCodigosUF); }

bool CodigoMunicipioValido(int cMun) {
    if (cMun == 9999999) return true;
    const std::string s = IntToStr(cMun);
    // A code sharing its first six digits with an exception must be that exception. For 220191 the
    // calculation gives 1, so without this step 2201919 would be refused and 2201911 accepted.
    for (int excecao : kMunicipiosExcecao)
        if (s.size() >= 6 && IntToStr(excecao).starts_with(s.substr(0, 6)))
            return std::find(std::begin(kMunicipiosExcecao), std::end(kMunicipiosExcecao), cMun) !=
                   std::end(kMunicipiosExcecao);
    if (s.size() != 7 || !CodigoUFValido(NumeroOuZero(s.substr(0, 2))) || s.substr(2, 4) == "0000") return false;
    // For 3550308 the digits 355030 add 3 + 1 + 5 + 0 + 3 + 0 = 12, the rest is 2, and 10 - 2 = 8
    // matches the last digit.
    const int resto = SomaPesos12(std::string_view(s).substr(0, 6)) % 10;  // weights 1212120
    return (resto == 0 ? 0 : 10 - resto) == s[6] - '0';
}

namespace {
// The characters a formatted CNPJ or CPF may carry.
std::string SemMascara(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c != '.' && c != '/' && c != '-') r += c;
    return Trim(r);
}
}  // namespace

bool CNPJValido(std::string_view cnpj) {
    const std::string d = SemMascara(cnpj);
    // Fourteen zeros are refused here, whatever CNPJConfere would answer.
    return d != std::string(14, '0') && CNPJConfere(d);
}

bool CPFValido(std::string_view cpf) {
    const std::string d = SemMascara(cpf);
    // Eleven equal digits satisfy both check digits, so they need a test of their own. The length
    // comes first because d[0] needs a character.
    if (d.size() != 11 || !TextoSoDigitos(d) || d == std::string(11, d[0])) return false;
    const std::string_view v(d);
    // The second check digit also covers the first one, hence ten digits and weights up to 11.
    return Modulo11Digit(v.substr(0, 9), 2, 10) == d[9] - '0' && Modulo11Digit(v.substr(0, 10), 2, 11) == d[10] - '0';
}

std::string ModeloDaChave(std::string_view chave) { return Trecho(chave, 21, 2); }

// The series starts at character 23 and has three digits, but nine for model 59: "001" there gives
// 1. A key too short for it gives 0.
int SerieDaChave(std::string_view chave) {
    const std::string d = ChaveDoTexto(chave);
    return NumeroOuZero(Trecho(d, 23, ModeloDaChave(d) == "59" ? 9 : 3));
}

int TipoEmissaoDaChave(std::string_view chave) {
    const std::string d = ChaveDoTexto(chave);
    // Model 59 gives 0, because its nine-digit field from character 23 changes what follows.
    return ModeloDaChave(d) == "59" ? 0 : NumeroOuZero(Trecho(d, 35, 1));
}

// The issuer field covers characters 7 to 20. A CPF fills only its last eleven, 10 to 20, and the
// model with the series or emission type tells which is meant: model 55, emission type 1 and
// series 920 gives the CPF, series 1 the CNPJ.
std::string CNPJCPFDaChave(std::string_view chave) {
    const std::string d = ChaveDoTexto(chave);
    const int modelo = NumeroOuZero(ModeloDaChave(d));
    const int serie = SerieDaChave(d);
    const int tpEmis = TipoEmissaoDaChave(d);
    const std::string cnpj = Trecho(chave, 7, 14);
    const std::string cpf = Trecho(chave, 10, 11);
    switch (modelo) {
        case 55:
        case 65:
            // With emission type 3 the series is not consulted; character 30 decides instead.
            if (tpEmis == 3) return Trecho(chave, 30, 1) == "2" ? cpf : cnpj;
            return serie >= 910 && serie <= 969 ? cpf : cnpj;
        case 57: return tpEmis == 3 ? cpf : cnpj;
        case 58: return serie >= 920 && serie <= 969 ? cpf : cnpj;
        // An unlisted model, or a key too short to hold one, gets the plain 14 characters, or
        // fewer if the text ends earlier.
        default: return Trecho(d, 7, 14);
    }
}

}  // namespace vantre
