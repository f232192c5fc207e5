#pragma once
// The values of the INI forms of the fiscal documents, read from a TMemIniFile.
//
// TIniValores: a value may be given under several keys (the tag name of the layout first, then
// older names): the first key present in the section gives it, even when its value is empty.
// The CF-e form reads numbers with one "," or "." as the decimal mark, dates as "dd/mm/yyyy"
// (with or without " hh:nn:ss") and times as "hh:nn:ss"; none of its readers raises.
//
// The NF-e form's rules (the Ini... functions): a number may carry "." and "," in any mix, the
// last one being the decimal mark ("2.500,75" and "2,500.75" are 2500.75); an integer is decimal
// or "0x" and hexadecimal digits; a strict integer must be decimal or the read fails; a date or
// date-time drops a trailing zone designator ("Z", "-03:00") and fails the read when it is no
// date; "0" or nothing is no date. Writing uses the pt-BR forms of base (decimal comma,
// "dd/mm/yyyy", "hh:nn:ss"), never the OS locale, so every installation reads what another wrote.
//
// CarregarIni takes an INI text or the name of an INI file, the one rule of both forms.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "base/IniFile.h"

namespace vantre {

class TIniValores {
public:
    using Chaves = std::initializer_list<std::string_view>;

    explicit TIniValores(const TMemIniFile& ini) : FIni(ini) {}

    const TMemIniFile& Ini() const { return FIni; }

    // The value of the first of `chaves` present in the section; none when no key is.
    std::optional<std::string> Valor(std::string_view secao, Chaves chaves) const;
    // The same without a copy: null when no key is present (valid while the store is unchanged).
    const std::string* Primeiro(std::string_view secao, std::span<const std::string_view> chaves) const;
    bool Existe(std::string_view secao, Chaves chaves) const { return Valor(secao, chaves).has_value(); }

    std::string Texto(std::string_view secao, Chaves chaves, const std::string& padrao = "") const;
    // `padrao` when no key is present or the value is no integer.
    int Inteiro(std::string_view secao, Chaves chaves, int padrao) const;
    // `padrao` when no key is present; 0 when the value is no number.
    double Decimal(std::string_view secao, Chaves chaves, double padrao = 0) const;
    // A date with or without its time of day; `padrao` when no key is present or the value is
    // not a date.
    TDateTime DataHora(std::string_view secao, Chaves chaves, TDateTime padrao) const;
    // A time of day (on 30/12/1899); `padrao` when no key is present or the value is no time.
    TDateTime Hora(std::string_view secao, Chaves chaves, TDateTime padrao) const;

    // The value of the first key present is filled: present, not empty and, when `fimAusente`,
    // not "FIM" (the end mark of the NF-e form's numbered sections).
    bool Preenchido(std::string_view secao, std::span<const std::string_view> chaves, bool fimAusente = true) const;

private:
    const TMemIniFile& FIni;
};

// The CF-e form's value forms on their own: a number with "," or "." (`padrao` when the text is
// none), a date with an optional time of day, a time of day alone (false when the text is not one).
double StringToFloatDef(std::string_view texto, double padrao);
bool TryStringToDateTime(std::string_view texto, TDateTime& valor);
bool TryStringToTime(std::string_view texto, TDateTime& valor);

// ---- The NF-e form's values -------------------------------------------------------------------

// "FIM" (in capitals): the value that ends a walk through numbered sections.
inline bool IniValorFim(std::string_view valor) { return valor == "FIM"; }

// A number with "." and "," in any mix; false when the text (trimmed, not empty) is no number.
bool IniTryNumero(std::string_view texto, double& valor);
// A decimal integer (a sign allowed) or "0x" and hexadecimal digits; false otherwise.
bool IniTryInteiro(std::string_view texto, int& valor);
// A decimal integer; EConvertError otherwise (also for the empty text).
int IniInteiroEstrito(std::string_view texto);
// "0" and the empty text give no date (0); otherwise the date, or date and time, after a
// trailing zone designator is dropped and ".", "-" and "/" are taken as the date separator;
// EConvertError when it is none.
TDateTime IniDataHora(std::string_view texto);

// A code of an M1 table: the table's first entry when the text is no code of it.
template <class E>
E IniCodigo(E (*StrTo)(bool&, std::string_view), std::string_view texto) {
    bool ok = false;
    return StrTo(ok, texto);
}

std::string IniNumeroTexto(double valor);         // "1,5", "10", "0": the shortest form, 15 digits
std::string IniDataTexto(TDateTime valor);        // "dd/mm/yyyy" (the zero date is 30/12/1899)
std::string IniDataHoraTexto(TDateTime valor);    // "dd/mm/yyyy hh:nn:ss", no time at midnight
std::string IniDataHoraFixaTexto(TDateTime valor);  // "dd/mm/yyyy hh:nn:ss" always

// ---- Loading ----------------------------------------------------------------------------------

// The store of `textoOuArquivo`: INI text when it holds "[", "]" and "="; otherwise the name of an
// INI file, when it is not empty, does not look like XML and is shorter than 255 characters
// ("String INI informada não é válida." otherwise; "Arquivo: <name> não encontrado." when there
// is no such file). Text is UTF-8 (bytes that are not UTF-8 read as CP1252); a file is read by its
// byte-order mark (UTF-8, UTF-16), else the same way. With `escapesHexadecimais`, "\x" and two
// hexadecimal digits in a text given in memory stand for the character of that code (U+0000 to
// U+00FF).
TMemIniFile CarregarIni(const std::string& textoOuArquivo, bool escapesHexadecimais = false);

}  // namespace vantre
