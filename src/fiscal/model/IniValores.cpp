/*
 * Turns the text values of INI documents into numbers, dates and times and back, and loads the
 * store they are read from. TIniValores finds the first key present through Primeiro and hands its
 * text to a converter, falling back to a default instead of raising. The Ini functions are
 * separate, stand-alone converters: the two Try ones report failure by their result, while the
 * strict integer and the date raise. CarregarIni comes first in use, as TIniValores keeps only a
 * reference to the store, which must outlive it.
 */
#include "fiscal/model/IniValores.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/Workstation.h"

namespace vantre {

double StringToFloatDef(std::string_view texto, double padrao) {
    double v = 0;
    return TryStrToFloat(texto, v) ? v : padrao;
}

bool TryStringToDateTime(std::string_view texto, TDateTime& valor) {
    // A time alone is no date.
    return texto.find('/') != std::string_view::npos && TryStrToDateTime(texto, valor);
}

// The reverse of the date test: a ":" and no "/". `valor` is left as it was on failure.
bool TryStringToTime(std::string_view texto, TDateTime& valor) {
    TDateTime lido;
    if (texto.find('/') != std::string_view::npos || texto.find(':') == std::string_view::npos ||
        !TryStrToDateTime(texto, lido))
        return false;
    valor = TimeOf(lido);
    return true;
}

std::optional<std::string> TIniValores::Valor(std::string_view secao, Chaves chaves) const {
    if (const std::string* v = Primeiro(secao, std::span<const std::string_view>(chaves.begin(), chaves.size())))
        return *v;
    return std::nullopt;
}

const std::string* TIniValores::Primeiro(std::string_view secao, std::span<const std::string_view> chaves) const {
    return FIni.FindValue(secao, chaves);
}

// Only the first key present is judged: when it is empty, a filled value under a later key does
// not count. The end mark is matched exactly, so "fim" is a filled value.
bool TIniValores::Preenchido(std::string_view secao, std::span<const std::string_view> chaves, bool fimAusente) const {
    const std::string* v = Primeiro(secao, chaves);
    return v && !v->empty() && !(fimAusente && IniValorFim(*v));
}

// A key present with an empty value gives the empty text, not `padrao`.
std::string TIniValores::Texto(std::string_view secao, Chaves chaves, const std::string& padrao) const {
    return Valor(secao, chaves).value_or(padrao);
}

int TIniValores::Inteiro(std::string_view secao, Chaves chaves, int padrao) const {
    const std::optional<std::string> v = Valor(secao, chaves);
    int n = 0;
    return v && TryStrToInt(*v, n) ? n : padrao;
}

double TIniValores::Decimal(std::string_view secao, Chaves chaves, double padrao) const {
    const std::optional<std::string> v = Valor(secao, chaves);
    // With a `padrao` of 5, a missing key gives 5 but "abc" gives 0.
    return v ? StringToFloatDef(*v, 0) : padrao;
}

TDateTime TIniValores::DataHora(std::string_view secao, Chaves chaves, TDateTime padrao) const {
    const std::optional<std::string> v = Valor(secao, chaves);
    TDateTime lido;
    // `lido` is used only when the reading succeeded; an empty value gives `padrao` too.
    return v && TryStringToDateTime(*v, lido) ? lido : padrao;
}

TDateTime TIniValores::Hora(std::string_view secao, Chaves chaves, TDateTime padrao) const {
    const std::optional<std::string> v = Valor(secao, chaves);
    TDateTime lido;
    return v && TryStringToTime(*v, lido) ? lido : padrao;
}

// ---- The NF-e form's values -------------------------------------------------------------------

bool IniTryNumero(std::string_view texto, double& valor) {
    std::string t = Trim(texto);
    // Every "." and "," is a decimal mark; while more than one is left, the first one goes.
    size_t marcas = 0;
    for (char& c : t)
        if (c == '.' || c == ',') {
            c = ',';
            ++marcas;
        }
    // "1.234.567,89" becomes "1,234,567,89" with 3 marks, and two removals leave "1234567,89". A
    // single mark is always the decimal one, so "2.500" is 2.5.
    for (; marcas > 1; --marcas) t.erase(t.find(','), 1);
    double v = 0;
    if (!TryStrToFloat(t, v) || !std::isfinite(v)) return false;
    valor = v;
    return true;
}

bool IniTryInteiro(std::string_view texto, int& valor) {
    const std::string t = Trim(texto);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        unsigned long long n = 0;
        const char* fim = t.data() + t.size();
        // from_chars takes no "0x", hence the start at 2, and no sign for an unsigned type.
        // Stopping before the end means a character that is no hexadecimal digit.
        const auto [p, ec] = std::from_chars(t.data() + 2, fim, n, 16);
        if (ec != std::errc() || p != fim || n > 0xFFFFFFFFull) return false;
        valor = int(static_cast<uint32_t>(n));  // as the platform reads "0xFFFFFFFF": -1
        return true;
    }
    return TryStrToInt(t, valor);
}

int IniInteiroEstrito(std::string_view texto) { return StrToInt(texto); }

TDateTime IniDataHora(std::string_view texto) {
    std::string t = Trim(texto);
    if (t.empty() || t == "0") return TDateTime(0);
    // A zone designator at the end: "Z", or a sign and hh:mm.
    if (t.back() == 'Z' || t.back() == 'z') {
        t.pop_back();
    } else if (t.size() > 6) {
        // In "2024-05-10" the last six characters are "-05-10", whose fourth is no ":", so the
        // date stays whole. A designator is dropped without shifting the time: "08:00:00-03:00"
        // stays 08:00:00.
        const std::string_view fim = std::string_view(t).substr(t.size() - 6);
        auto digito = [](char c) { return c >= '0' && c <= '9'; };
        if ((fim[0] == '+' || fim[0] == '-') && digito(fim[1]) && digito(fim[2]) && fim[3] == ':' && digito(fim[4]) &&
            digito(fim[5]))
            t.resize(t.size() - 6);
    }
    t = Trim(t);
    // Must come after the designator is cut, or the "-" of "-03:00" would become a "/" and no
    // longer be recognised.
    for (char& c : t)
        if (c == '.' || c == '-') c = '/';
    return StrToDateTime(t);
}

std::string IniNumeroTexto(double valor) { return FloatToStr(valor); }

std::string IniDataTexto(TDateTime valor) { return FormatDateTime("dd/mm/yyyy", valor); }

std::string IniDataHoraTexto(TDateTime valor) {
    const DateParts p = DecodeDateTime(valor);
    // Milliseconds count as well: a value one millisecond past midnight is written in the long
    // form.
    if (p.Hour == 0 && p.Minute == 0 && p.Second == 0 && p.Millisecond == 0) return IniDataTexto(valor);
    return FormatDateTime("dd/mm/yyyy hh:nn:ss", valor);
}

std::string IniDataHoraFixaTexto(TDateTime valor) { return FormatDateTime("dd/mm/yyyy hh:nn:ss", valor); }

// ---- Loading ----------------------------------------------------------------------------------

namespace {

// 64 MiB, the limit handed to ReadWholeFile.
constexpr size_t kLimiteArquivo = 64u << 20;  // an INI document is never near this

int ValorHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodificarEscapes(std::string_view texto) {
    if (texto.find("\\x") == std::string_view::npos) return std::string(texto);
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        // An escape takes four characters, so three must follow the backslash. "\x41" gives 4 * 16
        // + 1 = 65, "A"; "\xE9" gives 233, written as two bytes of UTF-8. Anything incomplete,
        // such as "\xG1", is copied as it stands.
        if (texto[i] == '\\' && i + 3 < texto.size() && texto[i + 1] == 'x') {
            const int a = ValorHexa(texto[i + 2]), b = ValorHexa(texto[i + 3]);
            if (a >= 0 && b >= 0) {
                r += CodePointToUtf8(char32_t(a * 16 + b));
                // The loop's own step passes the fourth character.
                i += 3;
                continue;
            }
        }
        r += texto[i];
    }
    return r;
}

// The UTF-16 marks are cut off before converting, so they do not end up in the text.
std::string TextoDoArquivo(const std::string& bytes) {
    const std::string_view b = bytes;
    if (b.starts_with("\xFF\xFE")) return FromCodePage(b.substr(2), "UTF-16LE");
    if (b.starts_with("\xFE\xFF")) return FromCodePage(b.substr(2), "UTF-16BE");
    return DecodeText(b);  // drops a UTF-8 mark
}

}  // namespace

TMemIniFile CarregarIni(const std::string& textoOuArquivo, bool escapesHexadecimais) {
    const std::string& a = textoOuArquivo;
    TMemIniFile ini;
    if (a.find('[') != std::string::npos && a.find(']') != std::string::npos && a.find('=') != std::string::npos) {
        const std::string texto = DecodeText(a);
        // Escapes are decoded before the text is parsed, so "\x0A" reaches the store as a real
        // line break.
        ini.SetText(escapesHexadecimais ? DecodificarEscapes(texto) : texto);
        return ini;
    }
    const size_t menor = a.find('<');
    const bool pareceXML = menor != std::string::npos && a.find('>', menor) != std::string::npos;
    if (a.empty() || pareceXML || Utf8Length(a) >= 255) throw Exception("String INI informada não é válida.");
    // The form with an error code does not throw, so a path that cannot be examined gives the same
    // message as a missing file.
    std::error_code erro;
    if (!std::filesystem::is_regular_file(a, erro)) throw Exception("Arquivo: " + a + " não encontrado.");
    std::string bytes;
    if (!ReadWholeFile(a, bytes, nullptr, kLimiteArquivo)) throw Exception("Arquivo: " + a + " não encontrado.");
    // Escapes in a file are left as they are, whatever `escapesHexadecimais` says.
    ini.SetText(TextoDoArquivo(bytes));
    return ini;
}

}  // namespace vantre
