/*
 * Aligns, wraps, pads and repeats text for fixed-width tickets. Each function turns UTF-8 into
 * code points, counts and cuts there, and converts back at the end, so a cut never splits an
 * accented letter's bytes.
 */
#include "shell/printing/TextoTicket.h"

#include <vector>

#include "base/Text.h"

namespace vantre {

namespace {

using Pontos = std::vector<char32_t>;

char32_t PrimeiroCaractere(std::string_view texto) {
    const Pontos pontos = Utf8ToCodePoints(texto);
    return pontos.empty() ? U' ' : pontos.front();
}

// A count of 0 or less adds nothing, so callers can pass a negative difference when the text is
// already too long.
void Acrescenta(Pontos& destino, char32_t caractere, long quantidade) {
    if (quantidade > 0) destino.insert(destino.end(), static_cast<size_t>(quantidade), caractere);
}

// The characters [inicio, inicio + largura) of `pontos`, padded with blanks to `largura`.
void AcrescentaTrecho(Pontos& destino, const Pontos& pontos, size_t inicio, size_t largura) {
    // `inicio` must not lie beyond the end of `pontos`, or the range would run backwards;
    // QuebraTexto's loop condition ensures this.
    const size_t fim = std::min(pontos.size(), inicio + largura);
    destino.insert(destino.end(), pontos.begin() + static_cast<long>(inicio), pontos.begin() + static_cast<long>(fim));
    Acrescenta(destino, U' ', static_cast<long>(largura - (fim - inicio)));
}

}  // namespace

std::string AlinhaTexto(std::string_view texto, std::string_view alinhamento, int largura,
                        std::string_view preenchimento) {
    const Pontos pontos = Utf8ToCodePoints(texto);
    const char32_t fill = PrimeiroCaractere(preenchimento);
    // Negative when the text is longer than the width; no fill is added then and the final cut
    // shortens it.
    const long d = static_cast<long>(largura) - static_cast<long>(pontos.size());
    Pontos saida;
    if (alinhamento == "E") {
        saida = pontos;
        Acrescenta(saida, fill, d);
    } else if (alinhamento == "D") {
        Acrescenta(saida, fill, d);
        saida.insert(saida.end(), pontos.begin(), pontos.end());
    } else if (alinhamento == "C") {
        // "ABC" in width 8 leaves d = 5: two fills go on the left and 5 - 2 = 3 on the right.
        Acrescenta(saida, fill, d / 2);
        saida.insert(saida.end(), pontos.begin(), pontos.end());
        if (d > 0) Acrescenta(saida, fill, d - d / 2);
    } else {
        saida = pontos;
    }
    // The cut keeps the left part even for "D": "12345" in width 3 gives "123". A negative width
    // counts as 0 and gives an empty text.
    if (saida.size() > static_cast<size_t>(std::max(largura, 0))) saida.resize(static_cast<size_t>(std::max(largura, 0)));
    return CodePointsToUtf8(saida);
}

// "ABCDEFG" in width 3 with prefix "> " and suffix "|" gives "> ABC|", then "  DEF ", then "  G
// ": every line is equally wide, so columns after the text stay aligned.
std::string QuebraTexto(std::string_view texto, int largura, std::string_view prefixo, std::string_view sufixo) {
    const Pontos pontos = Utf8ToCodePoints(texto);
    const size_t passo = static_cast<size_t>(std::max(largura, 0));
    const Pontos pre = Utf8ToCodePoints(prefixo);
    const Pontos suf = Utf8ToCodePoints(sufixo);
    Pontos saida = pre;
    AcrescentaTrecho(saida, pontos, 0, passo);
    saida.insert(saida.end(), suf.begin(), suf.end());
    // A zero width places nothing, so it gives the first line only instead of looping forever.
    for (size_t colocados = passo; passo > 0 && colocados < pontos.size(); colocados += passo) {
        saida.push_back(U'\r');
        saida.push_back(U'\n');
        Acrescenta(saida, U' ', static_cast<long>(pre.size()));
        AcrescentaTrecho(saida, pontos, colocados, passo);
        Acrescenta(saida, U' ', static_cast<long>(suf.size()));
    }
    return CodePointsToUtf8(saida);
}

std::string CompletaTexto(std::string_view texto, int largura, bool a_esquerda, char32_t caractere) {
    // Trimmed before measuring, so outer blanks take up no columns and push out no characters.
    const Pontos pontos = Utf8ToCodePoints(AnsiUpperCase(Trim(texto)));
    const size_t n = static_cast<size_t>(std::max(largura, 0));
    const char32_t fill = caractere == 0 ? U' ' : caractere;
    Pontos saida;
    if (a_esquerda) {
        saida.assign(pontos.begin(), pontos.begin() + static_cast<long>(std::min(n, pontos.size())));
        Acrescenta(saida, fill, static_cast<long>(n - saida.size()));
    } else {
        // Right alignment keeps the end of a long text: "12345" in width 3 gives "345", where
        // `a_esquerda` gives "123".
        const size_t usados = std::min(n, pontos.size());
        Acrescenta(saida, fill, static_cast<long>(n - usados));
        saida.insert(saida.end(), pontos.end() - static_cast<long>(usados), pontos.end());
    }
    // This second pass also reaches the fill, so a fill of "x" comes out as "X".
    return AnsiUpperCase(CodePointsToUtf8(saida));
}

// Only the first character counts: "ab" with a count of 3 gives "aaa".
std::string RepeteCaractere(std::string_view caractere, int quantidade) {
    const Pontos pontos = Utf8ToCodePoints(caractere);
    if (pontos.empty() || quantidade <= 0) return {};
    return CodePointsToUtf8(Pontos(static_cast<size_t>(quantidade), pontos.front()));
}

}  // namespace vantre
