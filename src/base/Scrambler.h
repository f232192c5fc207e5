#pragma once
// The program's reversible string scrambler (the database password of the server file).
//   modo "C": a random start a (0..255) as two hexadecimal digits, then for each character
//             a := ((a + code) mod 255) XOR (next key character), as two hexadecimal digits;
//   modo "D": the reverse; an empty text or one made only of the start gives an empty text;
//   any other modo (compared exactly): an empty result.
// Character codes are the Unicode code points of the UTF-8 text; only codes 0..255 can be
// scrambled (Exception for others). Codes 0 and 255 scramble alike and both come back as 255:
// that is how the scheme is, and no stored password holds a character 0.
// The key (94 characters, used cyclically from its first) is the installation's.

#include <string>

namespace vantre {

std::string EmbaralhaTexto(const std::string& modo, const std::string& texto);
std::string EmbaralhaTexto(const std::string& modo, const std::string& texto, const std::string& chave);

}  // namespace vantre
