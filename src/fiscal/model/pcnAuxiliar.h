#pragma once
// Fiscal text and key functions: the value filter of XML text and its decoder, zero padding,
// and the tests of the identifiers a fiscal document carries (access key and its parts, state
// and municipality codes, CNPJ, CPF). Free functions, no state.
//
// Access key (44 characters, from 1): 1-2 state, 3-6 AAMM, 7-20 issuer CNPJ (CPF in 10-20),
// 21-22 model, 23-25 series (model 59: 23-31 equipment serial), 26-34 number, 35 emission type,
// 36-43 numeric code, 44 check digit. All digits but for an alphanumeric CNPJ, whose 12 first
// characters (7-18) may be letters A-Z; the check digit weighs each character by its code minus 48.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantre {

// Accented Latin letters to their plain letters, per code point; afterwards every character that
// is not BS, LF, CR or printable ASCII becomes one blank ("Açaí" gives "Acai", "1º" gives "1 ").
std::string RetirarAcentos(std::string_view texto);

// The value filter of XML text: accents out (when asked), the five XML characters escaped,
// blank runs collapsed (when asked), line breaks replaced (when asked), trimmed. Text stays UTF-8.
std::string TratarTextoXML(bool retirarEspacos, std::string_view texto, bool retirarAcentos = true,
                           bool substituirQuebrasLinha = false, std::string_view quebraDeLinha = ";");

// Undoes the filter: a CDATA section is unwrapped (nothing else changed); otherwise each entity
// (&amp; &lt; &gt; &quot; &apos; &#NN; &#xHH;) is decoded once, numeric references as Unicode
// code points; trimmed.
std::string DecodificarTextoXML(std::string_view texto);

// Weights 1, 2, 1, 2 ... from the leftmost digit, a product of 10 or more counting as the sum of
// its two digits (the municipality code and the MG state registration use it).
int SomaPesos12(std::string_view digitos);

std::string InteiroComZeros(int64_t numero, int largura);  // the rightmost `largura` characters
std::string SomenteDigitos(std::string_view texto);
// The access key a text holds: from its first digit on, its characters 0-9 and A-Z (a formatted key
// loses its blanks, an Id "NFe" + key its prefix). What the key routines read a key through.
std::string ChaveDoTexto(std::string_view texto);
// `n` characters from position `inicio1` (counted from 1); "" when it lies beyond the text.
std::string Trecho(std::string_view texto, size_t inicio1, size_t n);
bool TextoSoDigitos(std::string_view texto);
int PosicaoAPartir(std::string_view sub, std::string_view texto, int inicio);  // from 1; 0 when absent

bool DigitoChaveCalculado(std::string_view chave, int& digito);
bool ChaveAcessoValida(std::string_view chave);
bool AAMMValido(std::string_view aamm);
bool CodigoUFValido(int cUF);
bool CodigoMunicipioValido(int cMun);
// 12 characters 0-9/A-Z and two check digits (base's CNPJConfere), not fourteen zeros; "." "/" "-"
// and the outer blanks are ignored, any other sign makes it invalid.
bool CNPJValido(std::string_view cnpj);
bool CPFValido(std::string_view cpf);    // 11 digits, not one repeated digit, check digits right

std::string ModeloDaChave(std::string_view chave);
std::string CNPJCPFDaChave(std::string_view chave);
int SerieDaChave(std::string_view chave);
int TipoEmissaoDaChave(std::string_view chave);

}  // namespace vantre
