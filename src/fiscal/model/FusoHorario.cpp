/*
 * Turns a state abbreviation into its fixed offset from UTC, in minutes or as text. The text form
 * first finds the minutes in the table and then formats them, so an unknown state raises the same
 * error on both paths.
 */
#include "fiscal/model/FusoHorario.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/Text.h"

namespace vantre {

namespace {

struct FusoUF {
    std::string_view uf;
    int minutos;
};

// Legal time of each federative unit (decree 11.661/2008 and law 12.876/2013 for AC and part
// of AM; no daylight saving time since decree 9.772/2019).
constexpr std::array<FusoUF, 27> kFusos{{
    {"AC", -300}, {"AL", -180}, {"AP", -180}, {"AM", -240}, {"BA", -180}, {"CE", -180},
    {"DF", -180}, {"ES", -180}, {"GO", -180}, {"MA", -180}, {"MT", -240}, {"MS", -240},
    {"MG", -180}, {"PA", -180}, {"PB", -180}, {"PR", -180}, {"PE", -180}, {"PI", -180},
    {"RJ", -180}, {"RN", -180}, {"RS", -180}, {"RO", -240}, {"RR", -240}, {"SC", -180},
    {"SP", -180}, {"SE", -180}, {"TO", -180},
}};

}  // namespace

int DeslocamentoMinutosUF(const std::string& uf, TDateTime /*quando*/) {
    const std::string chave = UpperCase(Trim(uf));
    for (const auto& f : kFusos)
        if (f.uf == chave) return f.minutos;
    // "EX" has no entry and ends here too, although ValidarUF accepts it.
    throw EFusoHorarioErro("UF \"" + uf + "\" desconhecida: não há fuso horário para ela.");
}

std::string TextoDeslocamento(int minutos) {
    // The sign is split off first, since / and % would both turn negative: -210 gives 3 and 30,
    // hence "-03:30".
    const char sinal = minutos < 0 ? '-' : '+';
    const int absoluto = minutos < 0 ? -minutos : minutos;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sinal, absoluto / 60, absoluto % 60);
    return buf;
}

std::string TextoDeslocamentoUF(const std::string& uf, TDateTime quando) {
    return TextoDeslocamento(DeslocamentoMinutosUF(uf, quando));
}

}  // namespace vantre
