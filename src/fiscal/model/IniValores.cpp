#include "fiscal/model/IniValores.h"

#include "base/Format.h"
#include "base/Text.h"

namespace vantre {

double StringToFloatDef(std::string_view texto, double padrao) {
    double v = 0;
    return TryStrToFloat(texto, v) ? v : padrao;
}

bool TryStringToDateTime(std::string_view texto, TDateTime& valor) {
    // A time alone is no date.
    return texto.find('/') != std::string_view::npos && TryStrToDateTime(texto, valor);
}

bool TryStringToTime(std::string_view texto, TDateTime& valor) {
    TDateTime lido;
    if (texto.find('/') != std::string_view::npos || texto.find(':') == std::string_view::npos ||
        !TryStrToDateTime(texto, lido))
        return false;
    valor = TimeOf(lido);
    return true;
}

std::optional<std::string> TIniValores::Valor(std::string_view secao, Chaves chaves) const {
    for (std::string_view chave : chaves)
        if (FIni.ValueExists(secao, chave)) return FIni.ReadString(secao, chave, "");
    return std::nullopt;
}

std::string TIniValores::Texto(std::string_view secao, Chaves chaves, const std::string& padrao) const {
    return Valor(secao, chaves).value_or(padrao);
}

int TIniValores::Inteiro(std::string_view secao, Chaves chaves, int padrao) const {
    const std::optional<std::string> v = Valor(secao, chaves);
    int n = 0;
    return v && TryStrToInt(*v, n) ? n : padrao;
}

double TIniValores::Decimal(std::string_view secao, Chaves chaves, double padrao) const {
    const std::optional<std::string> v = Valor(secao, chaves);
    return v ? StringToFloatDef(*v, 0) : padrao;
}

TDateTime TIniValores::DataHora(std::string_view secao, Chaves chaves, TDateTime padrao) const {
    const std::optional<std::string> v = Valor(secao, chaves);
    TDateTime lido;
    return v && TryStringToDateTime(*v, lido) ? lido : padrao;
}

TDateTime TIniValores::Hora(std::string_view secao, Chaves chaves, TDateTime padrao) const {
    const std::optional<std::string> v = Valor(secao, chaves);
    TDateTime lido;
    return v && TryStringToTime(*v, lido) ? lido : padrao;
}

}  // namespace vantre
