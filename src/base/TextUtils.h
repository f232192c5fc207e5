#pragma once
// Small text and number helpers shared by every screen and library.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/Variant.h"

namespace vantre {

bool TextoVazio(std::string_view texto);                 // true when the trimmed text is empty
std::string SomenteNumeros(std::string_view texto);      // the characters "0".."9", in order
std::string ApenasDigitos(std::string_view texto);       // the same as SomenteNumeros
// The text with every occurrence of `caractere` (one character, UTF-8) removed.
std::string RemoveCaractere(std::string_view caractere, std::string_view texto);
inline std::string RemoveCaractere(char caractere, std::string_view texto) {
    return RemoveCaractere(std::string_view(&caractere, 1), texto);
}

// The pieces between separators, each trimmed; empty pieces are left out.
std::vector<std::string> SeparaTexto(std::string_view texto, std::string_view separador);
// The lines joined by "\r\n" when `quebraLinha`, else by `separador`; the whole trimmed.
std::string ListaParaTexto(const std::vector<std::string>& lista, bool quebraLinha, std::string_view separador);
// The text as a list of lines saved as text: each line (ended by CR LF, LF or CR, or by the end
// of the text) followed by CR LF, the last one too; an empty text stays empty.
std::string LinhasComCRLF(std::string_view texto);
// The integers in decimal joined by the separator, trimmed ("1,2,3" for SQL "in" lists of ids).
std::string ArrayIntParaTexto(const std::vector<int>& valores, std::string_view separador);
// A readable form of a raw device answer: printable bytes followed by a blank, the others (the
// double quote, the apostrophe and the grave accent included) as "#" + decimal code + blank.
std::string TextoComCodigos(std::string_view texto);
// The bytes as hexadecimal, two digits each ("0A1B"; "0a1b" with `minusculas`).
std::string TextoHexadecimal(std::string_view bytes, bool minusculas = false);
// True when the text reads as a number in the workstation's format (StrToFloat).
bool ValidaNumero(std::string_view texto);
// Minutes and seconds as "%.2d:%.2d"; minutes are not limited to 59 (3725 gives "62:05").
std::string SegundosParaTempo(int segundos);
// "hh:mm": characters 1-2 as hours times 60 plus characters 4-5; EConvertError otherwise.
int HoraParaMinutos(std::string_view texto);
bool InteiroNoArray(int valor, const std::vector<int>& lista);
bool InteiroNaLista(int valor, std::initializer_list<int> lista);
// A variant array of the values given (parameter lists of ExecutaSQLParametros).
VariantArray ArrayVariant(std::initializer_list<Variant> valores);

// Lays the characters of `texto` into `mascara`: each "9" takes the next digit, each "A" the next
// letter or digit (letters in capitals, as the alphanumeric CNPJ is written), every other mask
// character is copied; the output stops where the characters run out. A letter where a "9" stands
// is left out. An empty mask keeps only the digits. ("99999-999", "12345678") gives "12345-678";
// with "1234" it gives "1234"; ("AA.AAA.AAA/AAAA-99", "12abc34501de35") gives "12.ABC.345/01DE-35".
std::string AplicaMascara(std::string_view mascara, std::string_view texto);

}  // namespace vantre
