#pragma once
// Composing the fixed-width lines of receipt-printer tickets. Widths count characters (code
// points of the UTF-8 text), not bytes, so an accented letter takes one column as on paper.

#include <string>
#include <string_view>

namespace vantre {

// "E" left, "D" right, "C" centred (an odd extra fill goes to the right), filled with the first
// character of `preenchimento` (a blank when it is empty); any other code leaves the text as it
// is. The result is then cut to its first `largura` characters.
std::string AlinhaTexto(std::string_view texto, std::string_view alinhamento, int largura,
                        std::string_view preenchimento);

// The text in lines of `largura` characters, each padded with blanks: the first line between
// `prefixo` and `sufixo`, the next ones (after "\r\n") under it, with blanks in their place.
std::string QuebraTexto(std::string_view texto, int largura, std::string_view prefixo, std::string_view sufixo);

// The upper-cased, trimmed text in exactly `largura` characters: with `a_esquerda` its first
// characters followed by the fill, else the fill followed by its last characters. A fill of 0 is
// a blank.
std::string CompletaTexto(std::string_view texto, int largura, bool a_esquerda, char32_t caractere);

// The first character of `caractere` repeated; empty for a count of 0 or less.
std::string RepeteCaractere(std::string_view caractere, int quantidade);

}  // namespace vantre
