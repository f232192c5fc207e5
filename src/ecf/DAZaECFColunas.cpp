/*
 * Pads, centres and splits UTF-8 text so that it fits a given number of columns. The work rests on
 * two helpers: one turns a count of characters into a byte offset, so that cuts do not fall inside
 * an accented letter, and the other separates the text at its line breaks. The padding functions
 * treat their text as a single line, while the splitting ones first separate the lines and then
 * shorten each. No state is kept between calls.
 */
#include "ecf/DAZaECFColunas.h"

#include <algorithm>

#include "base/Text.h"

namespace vantre {

namespace {

// The byte offset after the first `n` characters of the text (its size when shorter).
size_t FimDosCaracteresCol(std::string_view texto, size_t n) {
    // Bytes of the form 10xxxxxx continue a character and are skipped with it: in "ção", 2
    // characters end at byte offset 4.
    size_t i = 0;
    while (i < texto.size() && n > 0) {
        ++i;
        while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) ++i;
        --n;
    }
    return i;
}

// The pieces are views into `texto`, which must outlive them. "a\n\nb" gives "a", "" and "b", and
// an empty text gives no lines at all.
std::vector<std::string_view> LinhasCol(std::string_view texto) {
    std::vector<std::string_view> linhas;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        const size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos) {
            linhas.push_back(texto.substr(inicio));
            break;
        }
        linhas.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
        // CR LF is taken as one break; otherwise it would add an empty line.
        if (texto[fim] == '\r' && inicio < texto.size() && texto[inicio] == '\n') ++inicio;
    }
    return linhas;
}

}  // namespace

// A width of 0 or less gives an empty string, which also keeps the conversion to size_t from
// turning negative.
std::string PadDireita(std::string_view texto, int n, char c) {
    if (n <= 0) return {};
    const size_t len = Utf8Length(texto);
    if (len >= size_t(n)) return std::string(texto.substr(0, FimDosCaracteresCol(texto, size_t(n))));
    std::string r(texto);
    r.append(size_t(n) - len, c);
    return r;
}

// For example, "7" in 3 characters with '0' gives "007". A longer text loses its end, not its
// beginning.
std::string PadEsquerda(std::string_view texto, int n, char c) {
    if (n <= 0) return {};
    const size_t len = Utf8Length(texto);
    if (len >= size_t(n)) return std::string(texto.substr(0, FimDosCaracteresCol(texto, size_t(n))));
    std::string r(size_t(n) - len, c);
    r.append(texto);
    return r;
}

std::string Centraliza(std::string_view texto, int n) {
    if (n <= 0) return {};
    const size_t len = Utf8Length(texto);
    if (len >= size_t(n)) return std::string(texto.substr(0, FimDosCaracteresCol(texto, size_t(n))));
    // The odd blank goes behind: "abc" in 8 gives 2 blanks in front and 3 after.
    std::string r((size_t(n) - len) / 2, ' ');
    r.append(texto);
    return PadDireita(r, n);
}

std::vector<std::string> CortaLinhas(std::string_view texto, int colunas) {
    // A width of at least 1 makes each pass consume something, so the loop ends even for a width
    // of 0.
    const size_t largura = size_t(std::max(colunas, 1));
    std::vector<std::string> r;
    for (std::string_view linha : LinhasCol(texto)) {
        // The body runs before the test so that an empty line still yields one empty piece.
        do {
            const size_t fim = FimDosCaracteresCol(linha, largura);
            r.emplace_back(linha.substr(0, fim));
            linha.remove_prefix(fim);
        } while (!linha.empty());
    }
    return r;
}

std::vector<std::string> QuebraLinhas(std::string_view texto, int colunas) {
    const size_t largura = size_t(std::max(colunas, 1));
    std::vector<std::string> r;
    for (std::string_view linha : LinhasCol(texto)) {
        do {
            size_t fim = FimDosCaracteresCol(linha, largura);
            // What is left fits, and this also covers an empty line. Past it, linha[fim] is a
            // valid character to look at.
            if (fim >= linha.size()) {
                r.emplace_back(linha);
                break;
            }
            // Break at the last blank within the width, or right after it when the blank falls
            // just past the width.
            size_t corte = linha[fim] == ' ' ? fim : linha.rfind(' ', fim);
            // With no blank, or only one at the very start, the word is cut at the width; breaking
            // at position 0 would give an empty piece.
            if (corte == std::string_view::npos || corte == 0) {
                r.emplace_back(linha.substr(0, fim));
                linha.remove_prefix(fim);
                continue;
            }
            // With width 5, "abc defgh" gives "abc" and "defgh", and "abcde fg" gives "abcde" and
            // "fg". Only the one blank at the break is dropped.
            r.emplace_back(linha.substr(0, corte));
            linha.remove_prefix(corte + 1);
        } while (!linha.empty());
    }
    return r;
}

}  // namespace vantre
