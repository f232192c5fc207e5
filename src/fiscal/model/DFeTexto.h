#pragma once
// The text functions whose results reach the paper of every fiscal print (the NF-e and NFC-e
// prints, the CF-e receipts): word wrap and column alignment for the receipt printer, padding,
// the masks of CNPJ, CPF, CEP, state registration and telephone, the pt-BR number and date forms.
// Widths count characters (code points of the UTF-8 text), tags included. Nothing here reads the
// workstation's locale: "," is the decimal separator and "." the thousands one, always.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/DateTime.h"

namespace vantre {

// Word wrap to `colunas` columns. The text first passes through the workstation's ANSI code page
// (CP1252: characters outside it become "?") and its CR LF pairs become single line breaks;
// `colunas` of 0 or less gives the text unchanged. From the current position a line takes
// colunas + 1 characters when the character right after the next `colunas` is a blank or a line
// break; else it ends after the last blank or line break among those characters or, with none,
// after exactly `colunas`; a line break inside it ends it there. Blanks and line breaks at the
// start of the rest are skipped, each skipped line break past the one that ended the line
// starting an empty line. Lines are joined with CR LF.
std::string DividirEmLinhas(std::string_view texto, int colunas);

// The text cut to its first `colunas` characters; without a separator padded on the right with
// blanks to `colunas`; otherwise trimmed, and with k separators and L the trimmed length every
// separator becomes (colunas + k - L) div k blanks, the last (colunas + k - L) mod k one more.
std::string AlinharColunas(std::string_view texto, int colunas, std::string_view separador = "|");

// Padded on the right / on the left with `preenchimento` to `colunas`, or cut to the first
// `colunas` characters.
std::string CompletarDireita(std::string_view texto, int colunas, char32_t preenchimento = U' ');
std::string CompletarEsquerda(std::string_view texto, int colunas, char32_t preenchimento = U' ');
// (colunas - length) div 2 fill characters in front, then padded on the right to `colunas`, or cut.
std::string Centralizar(std::string_view texto, int colunas, char32_t preenchimento = U' ');
// The decimal number padded on the left with "0" to `digitos`.
std::string ZerosEsquerda(int64_t numero, int digitos);

// Digits (and the letters of an alphanumeric CNPJ) padded with "0" to 14, "99.999.999/9999-99".
std::string FormatarCNPJ(std::string_view cnpj);
// Digits padded with "0" to 11, "999.999.999-99".
std::string FormatarCPF(std::string_view cpf);
// Empty without digits, a CNPJ for 14 characters, else a CPF.
std::string FormatarDocumento(std::string_view documento);
// Fewer than 5 digits padded to 5; exactly 5 get "000" appended, other lengths leading zeros to
// 8; "99999-999".
std::string FormatarCEP(std::string_view cep);
std::string FormatarCEP(int cep);
// The state's registration mask over the digits; "ISENTO" (any case) unchanged, and a number
// whose length no mask of the state takes stays as given (trimmed).
std::string FormatarIE(std::string_view ie, std::string_view uf);
// The digits without leading zeros in the mask of their count: up to 8 "****-****", 9
// "*****-****", 10 "(**)****-****" ("****-***-****" for a 0800 or 0300 number: it began with "0"
// and the second and third digits left are "00"), 11 "(**)*****-****", 12 "+**(**)****-****", 13 or more
// "+**(**)*****-****"; each "*" takes a digit from the right end, missing ones become "0". Empty
// or only zeros give an empty text.
std::string FormatarFone(std::string_view fone);
// "DD/MM/YYYY hh:nn:ss" or the mask given (FormatDateTime's picture), "/" and ":" as separators.
std::string FormatarDataHora(TDateTime dataHora, std::string_view mascara = "");

// An amount by a number mask ("0" digit, "#" optional digit, "." the decimal point, "," grouping;
// other characters as written), "," as the decimal and "." as the thousands separator; an empty
// mask is ",0.00".
std::string FormatFloatBr(double valor, std::string_view mascara = "");
// The mask of N decimal places: "0" below 1, else "," + "0." + N zeros (",0.00" for 2).
std::string MascaraCasasDecimais(int casas);

}  // namespace vantre
