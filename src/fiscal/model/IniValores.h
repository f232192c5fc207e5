#pragma once
// TIniValores: the values of the INI forms of the fiscal documents, read from a TMemIniFile. A
// value may be given under several keys (the tag name of the layout first, then older names):
// the first key present in the section gives it, even when its value is empty. Values are in
// pt-BR form: numbers with "," or "." as the decimal mark and no thousands marks, dates as
// "dd/mm/yyyy" (with or without " hh:nn:ss"), times as "hh:nn:ss". No reader raises.

#include <initializer_list>
#include <optional>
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

private:
    const TMemIniFile& FIni;
};

// The pt-BR value forms on their own: a number with "," or "." (`padrao` when the text is none),
// a date with an optional time of day, a time of day alone (false when the text is not one).
double StringToFloatDef(std::string_view texto, double padrao);
bool TryStringToDateTime(std::string_view texto, TDateTime& valor);
bool TryStringToTime(std::string_view texto, TDateTime& valor);

}  // namespace vantre
