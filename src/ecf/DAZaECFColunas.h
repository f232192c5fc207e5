#pragma once
// Fitting program text (UTF-8) into the columns of a fiscal printer's paper or of its on-screen
// memo. Widths count characters (code points), so an accented letter takes one column.

#include <string>
#include <string_view>
#include <vector>

namespace vantre {

// The text filled with `c` on the right (PadDireita) or on the left (PadEsquerda) up to `n`
// characters; a longer text is cut to its first `n` characters.
std::string PadDireita(std::string_view texto, int n, char c = ' ');
std::string PadEsquerda(std::string_view texto, int n, char c = ' ');
// The text centred in `n` characters: (n - length) / 2 blanks in front, blanks behind up to `n`;
// a longer text is cut to `n`.
std::string Centraliza(std::string_view texto, int n);
// The lines of the text (CR LF, LF or a lone CR end a line; a final break opens no empty line),
// each cut into pieces of at most `colunas` characters.
std::vector<std::string> CortaLinhas(std::string_view texto, int colunas);
// The same, breaking a long line after its last blank that fits (the blank is dropped); a word
// longer than the width is cut.
std::vector<std::string> QuebraLinhas(std::string_view texto, int colunas);

}  // namespace vantre
