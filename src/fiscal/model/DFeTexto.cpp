/*
 * Text helpers for fiscal documents, in two groups. The first wraps, pads, centres and spreads
 * text over a fixed number of columns, counting characters rather than UTF-8 bytes so that
 * accented letters take one column. The second turns document numbers, postal codes, phones, dates
 * and amounts into masked text, mostly by stripping the input to its digits, filling it with zeros
 * and applying a mask. The functions share no state, and each returns a new string.
 */
#include "fiscal/model/DFeTexto.h"

#include <vector>

#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/InscricaoEstadual.h"

namespace vantre {

namespace {

using Cps = std::vector<char32_t>;

// In pure ASCII one byte is one character, which lets the callers skip decoding.
bool SoAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The text as the workstation's ANSI code page holds it, back in UTF-8 ("?" for what it cannot).
std::string PelaPaginaAnsi(std::string_view texto) {
    if (SoAscii(texto)) return std::string(texto);
    // CP1252 holds every character of U+00A0..U+00FF (the accents of Portuguese): such a text
    // passes unchanged without a conversion.
    bool latin1 = IsValidUtf8(texto);
    if (latin1)
        for (char32_t c : Utf8ToCodePoints(texto))
            if (c >= 0x80 && (c < 0xA0 || c > 0xFF)) {
                latin1 = false;
                break;
            }
    if (latin1) return std::string(texto);
    // Reached by invalid UTF-8 and by characters outside that range. "€" (U+20AC) exists in CP1252
    // and survives the round trip.
    return FromCodePage(ToCodePage(texto, "CP1252"), "CP1252");
}

std::string Texto(const Cps& cps, size_t de, size_t ate) {
    std::string r;
    r.reserve(ate - de);
    for (size_t i = de; i < ate; ++i) r += CodePointToUtf8(cps[i]);
    return r;
}

std::string Repetir(char32_t c, int n) {
    std::string r;
    const std::string um = CodePointToUtf8(c);
    for (int i = 0; i < n; ++i) r += um;
    return r;
}

// The first `n` characters of the text.
std::string Primeiros(std::string_view texto, size_t n, size_t& tamanho) {
    if (SoAscii(texto)) {
        tamanho = std::min(n, texto.size());
        return std::string(texto.substr(0, tamanho));
    }
    const Cps cps = Utf8ToCodePoints(texto);
    tamanho = std::min(n, cps.size());
    return Texto(cps, 0, tamanho);
}

size_t Tamanho(std::string_view texto) { return SoAscii(texto) ? texto.size() : Utf8Length(texto); }

// Cuts to the width first, then pads the difference, so the result has exactly `colunas`
// characters. "ação" in 6 columns counts 4 and gets 2 fillers, although it already takes 6 bytes.
std::string Preencher(std::string_view texto, int colunas, char32_t preenchimento, bool aEsquerda) {
    if (colunas <= 0) return "";
    size_t n = 0;
    std::string r = Primeiros(texto, size_t(colunas), n);
    const std::string fill = Repetir(preenchimento, colunas - int(n));
    return aEsquerda ? fill + r : r + fill;
}

}  // namespace

std::string DividirEmLinhas(std::string_view texto, int colunas) {
    if (colunas <= 0) return std::string(texto);
    // With each CRLF reduced to one character, a line break counts as a single position in the
    // loop below.
    const std::string ansi = StringReplaceAll(PelaPaginaAnsi(texto), "\r\n", "\n");
    const Cps s = Utf8ToCodePoints(ansi);
    const size_t n = size_t(colunas), total = s.size();
    auto quebra = [&](size_t i) { return s[i] == U' ' || s[i] == U'\n'; };

    std::vector<std::string> linhas;
    size_t pos = 0;
    while (pos < total) {
        size_t fim;  // the line is s[pos, fim)
        if (total - pos <= n) {
            fim = total;
        } else if (quebra(pos + n)) {
            // The blank just past the width stays on this line, so "abc def ghi" in 7 columns
            // starts with "abc def " (8 characters).
            fim = pos + n + 1;
        } else {
            fim = pos + n;
            // Looks back for the last blank or break and cuts after it: "abc def ghi" in 5 columns
            // gives "abc ", "def ", "ghi". With none in reach, the word is cut at the full width.
            for (size_t i = pos + n; i > pos; --i)
                if (quebra(i - 1)) {
                    fim = i;
                    break;
                }
        }
        // A line break inside the line ends it there and is spent by it.
        bool terminada = false;
        for (size_t i = pos; i < fim; ++i)
            if (s[i] == U'\n') {
                fim = i;
                terminada = true;
                break;
            }
        linhas.push_back(Texto(s, pos, fim));
        pos = terminada ? fim + 1 : fim;
        // Blanks and line breaks in front of the rest; a break that no line spent yet ends this
        // line, each further one starts an empty line.
        bool primeiraQuebra = !terminada;
        while (pos < total && quebra(pos)) {
            if (s[pos] == U'\n') {
                if (primeiraQuebra)
                    primeiraQuebra = false;
                else
                    linhas.emplace_back();
            }
            ++pos;
        }
    }
    std::string r;
    for (size_t i = 0; i < linhas.size(); ++i) {
        if (i) r += "\r\n";
        r += linhas[i];
    }
    return r;
}

std::string AlinharColunas(std::string_view texto, int colunas, std::string_view separador) {
    if (colunas <= 0) return "";
    size_t n = 0;
    // The cut comes before the split, so separators beyond the width have no effect.
    const std::string cortado = Primeiros(texto, size_t(colunas), n);
    if (separador.empty() || cortado.find(separador) == std::string::npos)
        return cortado + std::string(size_t(colunas) - n, ' ');

    const std::string t = Trim(cortado);
    std::vector<std::string> partes;
    for (size_t de = 0;;) {
        const size_t p = t.find(separador, de);
        partes.push_back(t.substr(de, p == std::string::npos ? std::string::npos : p - de));
        if (p == std::string::npos) break;
        de = p + separador.size();
    }
    const int k = int(partes.size()) - 1;
    const int L = int(Tamanho(t));
    // The separators are dropped and their width goes back to the blanks. "A|B|C" in 10 columns:
    // 10 + 2 - 5 = 7 blanks for 2 gaps, so cada is 3 and resto is 1.
    const int sobra = colunas + k * int(Tamanho(separador)) - L;  // blanks to share out
    const int cada = sobra / k, resto = sobra % k;
    std::string r = partes[0];
    for (int i = 1; i <= k; ++i) {
        // The last `resto` gaps get one blank more: the example becomes "A", 3 blanks, "B", 4
        // blanks, "C", 10 characters in all.
        r.append(size_t(std::max(0, cada + (i > k - resto ? 1 : 0))), ' ');
        r += partes[size_t(i)];
    }
    return r;
}

std::string CompletarDireita(std::string_view texto, int colunas, char32_t preenchimento) {
    return Preencher(texto, colunas, preenchimento, false);
}

std::string CompletarEsquerda(std::string_view texto, int colunas, char32_t preenchimento) {
    return Preencher(texto, colunas, preenchimento, true);
}

std::string Centralizar(std::string_view texto, int colunas, char32_t preenchimento) {
    const int tamanho = int(Tamanho(texto));
    // The odd filler goes to the right: "abc" in 8 columns gets 2 in front and 3 behind. Text
    // wider than the field gets none in front and is cut at its right end by CompletarDireita.
    const int frente = std::max(0, (colunas - tamanho) / 2);
    return CompletarDireita(Repetir(preenchimento, frente) + std::string(texto), colunas, preenchimento);
}

// The sign is not counted in `digitos`: -5 with 3 digits gives "-005". A longer number is not cut.
std::string ZerosEsquerda(int64_t numero, int digitos) {
    std::string r = std::to_string(numero < 0 ? -numero : numero);
    if (int(r.size()) < digitos) r.insert(0, size_t(digitos) - r.size(), '0');
    return numero < 0 ? "-" + r : r;
}

std::string FormatarCNPJ(std::string_view cnpj) {
    std::string d = CNPJCPFSemMascara(cnpj);
    if (d.size() < 14) d.insert(0, 14 - d.size(), '0');
    return AplicaMascara("AA.AAA.AAA/AAAA-99", d);
}

std::string FormatarCPF(std::string_view cpf) {
    std::string d = SomenteNumeros(cpf);
    if (d.size() < 11) d.insert(0, 11 - d.size(), '0');
    return AplicaMascara("999.999.999-99", d);
}

std::string FormatarDocumento(std::string_view documento) {
    const std::string d = CNPJCPFSemMascara(documento);
    // Without this test, text with no digits would come out as a mask full of zeros. After it, 14
    // characters mean a CNPJ and any other length is treated as a CPF.
    if (SomenteNumeros(d).empty()) return "";
    return d.size() == 14 ? FormatarCNPJ(d) : FormatarCPF(d);
}

std::string FormatarCEP(std::string_view cep) {
    std::string d = SomenteNumeros(cep);
    // Up to 5 digits are taken as the front part alone: "1234" becomes "01234", then "01234-000".
    // With 6 or 7 digits the leading zeros are what is absent: "1234567" becomes "01234-567".
    if (d.size() < 5) d.insert(0, 5 - d.size(), '0');
    if (d.size() == 5)
        d += "000";
    else if (d.size() < 8)
        d.insert(0, 8 - d.size(), '0');
    return AplicaMascara("99999-999", d);
}

// An integer cannot hold leading zeros; the text version puts them back.
std::string FormatarCEP(int cep) { return FormatarCEP(std::to_string(cep)); }

std::string FormatarIE(std::string_view ie, std::string_view uf) {
    const std::string t = Trim(ie);
    if (SameText(t, "ISENTO")) return t;
    const std::string estado = UpperCase(Trim(uf));
    // An SP rural producer: "P-99999999.9/999".
    if (estado == "SP" && !t.empty() && (t[0] == 'P' || t[0] == 'p')) {
        const std::string d = SomenteNumeros(t);
        // With any digit count other than 12 the trimmed text is returned as it came.
        return d.size() == 12 ? "P-" + AplicaMascara("99999999.9/999", d) : t;
    }
    const std::string d = SomenteNumeros(t);
    const std::string mascara = MascaraInscricaoEstadual(estado, d.size());
    // The mask depends on both state and digit count; when there is none for the pair, the trimmed
    // input is returned unformatted.
    return mascara.empty() || d.empty() ? t : AplicaMascara(mascara, d);
}

std::string FormatarFone(std::string_view fone) {
    const std::string todos = SomenteNumeros(fone);
    const size_t primeiro = todos.find_first_not_of('0');
    if (primeiro == std::string::npos) return "";
    // The mask is chosen by the length without leading zeros; comZero remembers that there were
    // some, which the 10-digit case needs.
    const std::string d = todos.substr(primeiro);
    const bool comZero = primeiro > 0;
    std::string_view mascara;
    switch (d.size()) {
        case 9: mascara = "*****-****"; break;
        case 10:
            // The 0800 / 0300 numbers (a 0 in front, then "00" as second and third digits).
            mascara = comZero && d.substr(1, 2) == "00" ? "****-***-****" : "(**)****-****";
            break;
        case 11: mascara = "(**)*****-****"; break;
        case 12: mascara = "+**(**)****-****"; break;
        default: mascara = d.size() <= 8 ? "****-****" : "+**(**)*****-****"; break;
    }
    std::string r(mascara);
    size_t proximo = d.size();  // digits are taken from the right end
    // Filling from the right turns missing digits into zeros on the left: "08001234567" leaves 10
    // digits for 11 places and gives "0800-123-4567", and "1234567" gives "0123-4567". Digits
    // beyond the 13 places of the longest mask are dropped from the left.
    for (size_t i = r.size(); i-- > 0;)
        if (r[i] == '*') r[i] = proximo > 0 ? d[--proximo] : '0';
    return r;
}

std::string FormatarDataHora(TDateTime dataHora, std::string_view mascara) {
    return FormatDateTime(mascara.empty() ? std::string_view("DD/MM/YYYY hh:nn:ss") : mascara, dataHora);
}

std::string FormatFloatBr(double valor, std::string_view mascara) {
    return FormatFloat(mascara.empty() ? std::string_view(",0.00") : mascara, valor);
}

// 2 places give ",0.00", the default mask of FormatFloatBr; zero or fewer give "0", which has no
// "," for grouping.
std::string MascaraCasasDecimais(int casas) { return casas < 1 ? "0" : ",0." + std::string(size_t(casas), '0'); }

}  // namespace vantre
