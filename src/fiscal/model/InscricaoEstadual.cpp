/*
 * Checks a state registration number against the check-digit rule of its state, and finds the
 * printed mask for a state and digit count. ErroInscricaoEstadual strips the separators, settles
 * the exempt, empty and non-digit cases, and only then calls the rule that kRegras pairs with the
 * state; ValidarIE reduces its answer to a bool. The rules therefore receive bare text and test
 * length, prefix and check digits themselves. The mask lookup uses its own table and never runs a
 * rule, so a new state or length has to be entered in both places.
 */
#include "fiscal/model/InscricaoEstadual.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Modulo11.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

namespace {

// Plain subtraction with no range test: a letter would give a meaningless number, so the text must
// be known to hold digits first.
int Dig(char c) { return c - '0'; }

// 11 - remainder, 0 when that gives 10 or 11 (the common rule; Modulo11Digit).
bool ConfereMod11(std::string_view d, size_t base, int ultimoPeso, size_t posDigito) {
    // d[posDigito] is read without a bounds test, so each caller settles the length before coming
    // here.
    return Modulo11Digit(d.substr(0, base), 2, ultimoPeso) == Dig(d[posDigito]);
}

using Regra = bool (*)(const std::string& d);

// AC and DF: 13 digits, two check digits over 11 and 12 digits, weights 2..9 from the right.
bool DoisDigitos13(const std::string& d, std::string_view prefixo) {
    // The size test comes first because the later terms index up to d[12]. The second check runs
    // over 12 digits, so it also covers the first check digit at index 11.
    return d.size() == 13 && d.starts_with(prefixo) && ConfereMod11(d, 11, 9, 11) && ConfereMod11(d, 12, 9, 12);
}
// Nine digits, weights 9..2, 11 - remainder, 0 for 10 and 11 (CE, ES, MA, PA, PB, PI, SC, SE, MS ...).
bool Nove(const std::string& d) { return d.size() == 9 && ConfereMod11(d, 8, 9, 8); }

bool AC(const std::string& d) { return DoisDigitos13(d, "01"); }
bool DF(const std::string& d) { return DoisDigitos13(d, "07"); }

bool AL(const std::string& d) {
    if (d.size() != 9 || !d.starts_with("24") || std::string_view("03578").find(d[2]) == std::string_view::npos)
        return false;
    // Multiplying by 10 before the modulo gives the same digit as 11 minus the remainder: a sum of
    // 25 gives 250 % 11 = 8, and 11 - 25 % 11 = 8. Only the result 10 then needs mapping to 0.
    int dv = Modulo11Sum(std::string_view(d).substr(0, 8), 2, 9) * 10 % 11;
    if (dv == 10) dv = 0;
    return dv == Dig(d[8]);
}

bool AP(const std::string& d) {
    if (d.size() != 9 || !d.starts_with("03")) return false;
    const int n = StrToInt(d.substr(0, 8));
    // p is added to the weighted sum and dd replaces a result of 11; both depend on the number's
    // range and stay 0 above 3019022. For 03017001 the sum is 67, p makes it 76, 76 % 11 = 10, and
    // the digit is 1.
    int p = 0, dd = 0;
    if (n >= 3000001 && n <= 3017000) p = 5;
    else if (n >= 3017001 && n <= 3019022) p = 9, dd = 1;
    int dv = 11 - (p + Modulo11Sum(std::string_view(d).substr(0, 8), 2, 9)) % 11;
    if (dv == 10) dv = 0;
    else if (dv == 11) dv = dd;
    return dv == Dig(d[8]);
}

bool AM(const std::string& d) {
    if (d.size() != 9) return false;
    const int soma = Modulo11Sum(std::string_view(d).substr(0, 8), 2, 9);
    int dv;
    // A sum of 0 gives 11 here, which no digit equals, so a number of all zeros fails in AM.
    if (soma < 11) dv = 11 - soma;
    else dv = soma % 11 <= 1 ? 0 : 11 - soma % 11;
    return dv == Dig(d[8]);
}

bool BA(const std::string& d) {
    if (d.size() != 8 && d.size() != 9) return false;
    const size_t n = d.size();
    // The digit that selects modulus 10 or 11 is the first of an 8-digit number but the second of
    // a 9-digit one.
    const char teste = n == 8 ? d[0] : d[1];
    const bool mod11 = teste == '6' || teste == '7' || teste == '9';
    auto digito = [&](std::string_view base, int ultimoPeso) {
        const int soma = Modulo11Sum(base, 2, ultimoPeso);
        if (mod11) return soma % 11 < 2 ? 0 : 11 - soma % 11;
        return soma % 10 == 0 ? 0 : 10 - soma % 10;
    };
    const std::string_view corpo = std::string_view(d).substr(0, n - 2);
    // The last digit is computed from the body alone, then appended to the body to compute the one
    // before it. Body 123456 uses modulus 10: sum 77 gives 3, then 1234563 has sum 104 and gives
    // 6, so the full number is 12345663.
    const int dv2 = digito(corpo, int(n) - 1);  // the last digit first
    const int dv1 = digito(std::string(corpo) + char('0' + dv2), int(n));
    return dv1 == Dig(d[n - 2]) && dv2 == Dig(d[n - 1]);
}

bool GO(const std::string& d) {
    if (d.size() != 9) return false;
    const int prefixo = StrToInt(d.substr(0, 2));
    if (prefixo != 10 && prefixo != 11 && prefixo != 15 && !(prefixo >= 20 && prefixo <= 29)) return false;
    const int n = StrToInt(d.substr(0, 8));
    const int resto = Modulo11Sum(std::string_view(d).substr(0, 8), 2, 9) % 11;
    // This one number is accepted with either digit, so it must return before the general
    // calculation.
    if (n == 11094402) return d[8] == '0' || d[8] == '1';
    int dv;
    // Remainder 1 would give 10, which is no digit; it becomes 1 inside the listed range and 0
    // outside it.
    if (resto == 0) dv = 0;
    else if (resto == 1) dv = (n >= 10103105 && n <= 10119997) ? 1 : 0;
    else dv = 11 - resto;
    return dv == Dig(d[8]);
}

bool MA(const std::string& d) { return d.starts_with("12") && Nove(d); }
bool PA(const std::string& d) { return d.starts_with("15") && Nove(d); }
bool MS(const std::string& d) { return (d.starts_with("28") || d.starts_with("50")) && Nove(d); }

bool MT(const std::string& d) {
    // The upper limit also keeps 11 - d.size() from wrapping around, and the empty test stops a
    // blank from being padded into eleven zeros, which would pass.
    if (d.empty() || d.size() > 11) return false;
    const std::string c = std::string(11 - d.size(), '0') + d;
    return ConfereMod11(c, 10, 9, 10);
}

bool MG(const std::string& d) {
    if (d.size() != 13) return false;
    // The zero inserted after the third digit stretches 11 digits to 12 for the first check only;
    // the second check uses the number without it.
    const std::string base1 = d.substr(0, 3) + "0" + d.substr(3, 8);
    // The outer % 10 turns 10 into 0 when the sum is a multiple of 10.
    const int dv1 = (10 - SomaPesos12(base1) % 10) % 10;
    const std::string base2 = d.substr(0, 11) + char('0' + dv1);
    const int resto = Modulo11Sum(base2, 2, 11) % 11;
    const int dv2 = resto < 2 ? 0 : 11 - resto;
    return dv1 == Dig(d[11]) && dv2 == Dig(d[12]);
}

bool PR(const std::string& d) { return d.size() == 10 && ConfereMod11(d, 8, 7, 8) && ConfereMod11(d, 9, 7, 9); }

bool PE(const std::string& d) {
    if (d.size() == 9) return ConfereMod11(d, 7, 8, 7) && ConfereMod11(d, 8, 9, 8);
    if (d.size() == 14) {  // the former CACEPE number
        int dv = 11 - Modulo11Sum(std::string_view(d).substr(0, 13), {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // Here 10 becomes 0 but 11 becomes 1, unlike the 9-digit form, where both become 0.
        if (dv > 9) dv -= 10;
        return dv == Dig(d[13]);
    }
    return false;
}

bool RJ(const std::string& d) { return d.size() == 8 && ConfereMod11(d, 7, 7, 7); }

bool RN(const std::string& d) {
    if ((d.size() != 9 && d.size() != 10) || !d.starts_with("20")) return false;
    const size_t n = d.size();
    // The top weight follows the length, 9 or 10, so each digit before the check digit has a
    // weight of its own.
    int dv = Modulo11Sum(std::string_view(d).substr(0, n - 1), 2, int(n)) * 10 % 11;
    if (dv == 10) dv = 0;
    return dv == Dig(d[n - 1]);
}

bool RS(const std::string& d) { return d.size() == 10 && ConfereMod11(d, 9, 9, 9); }

bool RO(const std::string& d) {
    int dv;
    // In the 9-digit form the first three digits take no part in the sum; only the five after them
    // are weighted.
    if (d.size() == 14) dv = 11 - Modulo11Sum(std::string_view(d).substr(0, 13), 2, 9) % 11;
    else if (d.size() == 9) dv = 11 - Modulo11Sum(std::string_view(d).substr(3, 5), 2, 6) % 11;
    else return false;
    if (dv >= 10) dv -= 10;
    return dv == Dig(d.back());
}

bool RR(const std::string& d) {
    if (d.size() != 9 || !d.starts_with("24")) return false;
    // A remainder of 9 is impossible, so a number ending in 9 never passes.
    return Modulo11Sum(std::string_view(d).substr(0, 8), {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == Dig(d[8]);
}

bool SP(const std::string& d) {
    // The final % 10 turns a remainder of 10 into 0.
    auto dv1 = [](std::string_view base8) { return Modulo11Sum(base8, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10; };
    if (d.size() == 13 && d[0] == 'P') {  // rural producer: P + 12 digits, check digit in the 9th digit
        const std::string_view n = std::string_view(d).substr(1);
        return TextoSoDigitos(n) && dv1(n.substr(0, 8)) == Dig(n[8]);
    }
    // The digit test matters even after the caller's: "P" with 11 digits is also 12 characters
    // long, and the caller looks only at what follows the "P".
    if (d.size() != 12 || !TextoSoDigitos(d)) return false;
    return dv1(std::string_view(d).substr(0, 8)) == Dig(d[8]) &&
           Modulo11Sum(std::string_view(d).substr(0, 11), 2, 10) % 11 % 10 == Dig(d[11]);
}

bool TO(const std::string& d) {
    std::string base;
    if (d.size() == 11) {
        const std::string tipo = d.substr(2, 2);
        if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99") return false;
        // Leaving out the two type digits makes both lengths share one calculation: 29010227836
        // reduces to 29022783, sum 170, remainder 5, digit 6, the same as for 290227836.
        base = d.substr(0, 2) + d.substr(4, 6);
    } else if (d.size() == 9) {
        base = d.substr(0, 8);
    } else {
        return false;
    }
    const int resto = Modulo11Sum(base, 2, 9) % 11;
    return (resto < 2 ? 0 : 11 - resto) == Dig(d.back());
}

struct RegraUF {
    std::string_view UF;
    Regra Confere;
};

// States that point straight to Nove have no prefix requirement.
constexpr RegraUF kRegras[] = {
    {"AC", AC}, {"AL", AL}, {"AP", AP}, {"AM", AM}, {"BA", BA}, {"CE", Nove}, {"DF", DF}, {"ES", Nove},
    {"GO", GO}, {"MA", MA}, {"MT", MT}, {"MS", MS}, {"MG", MG}, {"PA", PA}, {"PB", Nove}, {"PR", PR},
    {"PE", PE}, {"PI", Nove}, {"RJ", RJ}, {"RN", RN}, {"RS", RS}, {"RO", RO}, {"RR", RR}, {"SC", Nove},
    {"SP", SP}, {"SE", Nove}, {"TO", TO}};

// The printed forms of each state's registrations, by length (states with two series list both).
struct MascaraUF {
    std::string_view UF;
    std::string_view Mascara;
};

// Within one state each mask needs a different count of 9s, because the lookup returns the first
// match.
constexpr MascaraUF kMascaras[] = {
    {"AC", "99.999.999/999-99"}, {"AL", "999999999"},        {"AP", "999999999"},
    {"AM", "99.999.999-9"},      {"BA", "999999-99"},        {"BA", "9999999-99"},
    {"CE", "99999999-9"},        {"DF", "99999999999-99"},   {"ES", "999.999.99-9"},
    {"GO", "99.999.999-9"},      {"MA", "999999999"},        {"MT", "9999999999-9"},
    {"MS", "999999999"},         {"MG", "999.999.999/9999"}, {"PA", "99-999999-9"},
    {"PB", "99999999-9"},        {"PR", "99999999-99"},      {"PE", "99.9.999.9999999-9"},
    {"PE", "9999999-99"},        {"PI", "999999999"},        {"RJ", "99.999.99-9"},
    {"RN", "99.999.999-9"},      {"RN", "99.9.999.999-9"},   {"RS", "999/9999999"},
    {"RO", "999.99999-9"},       {"RO", "9999999999999-9"},  {"RR", "99999999-9"},
    {"SC", "999.999.999"},       {"SP", "999.999.999.999"},  {"SE", "99999999-9"},
    {"TO", "99999999999"},       {"TO", "999999999"}};

size_t DigitosDaMascara(std::string_view mascara) { return size_t(std::count(mascara.begin(), mascara.end(), '9')); }

}  // namespace

std::string MascaraInscricaoEstadual(std::string_view uf, size_t digitos) {
    const std::string estado = UpperCase(Trim(uf));
    for (const MascaraUF& m : kMascaras)
        if (m.UF == estado && DigitosDaMascara(m.Mascara) == digitos) return std::string(m.Mascara);
    return "";
}

std::string ErroInscricaoEstadual(std::string_view ie, std::string_view uf) {
    const std::string estado = UpperCase(Trim(uf));
    const RegraUF* regra = nullptr;
    for (const RegraUF& r : kRegras)
        if (r.UF == estado) regra = &r;
    // The state is settled before the number is looked at, so even "ISENTO" fails with an unknown
    // state.
    if (!regra) return "UF \"" + std::string(uf) + "\" inválida para a inscrição estadual.";

    std::string d;
    for (char c : UpperCase(Trim(ie)))
        if (c != '.' && c != '-' && c != '/' && c != ' ') d += c;
    if (d == "ISENTO") return "";
    if (d.empty()) return "Inscrição estadual não informada.";
    // Reading d[0] relies on the empty case having returned just above.
    const bool produtorSP = estado == "SP" && d[0] == 'P';
    // This is what lets the rules use Dig and StrToInt without testing characters.
    if (!TextoSoDigitos(produtorSP ? std::string_view(d).substr(1) : std::string_view(d)))
        return "Inscrição estadual deve conter apenas números.";
    if (!regra->Confere(d)) return "Inscrição estadual inválida para " + estado + ".";
    return "";
}

bool ValidarIE(std::string_view ie, std::string_view uf) { return ErroInscricaoEstadual(ie, uf).empty(); }

}  // namespace vantre
