/*
 * Computes modulo-11 check digits in two steps: a weighted sum of the characters, then the digit
 * derived from its remainder. The digit-only and alphanumeric variants share one loop and differ
 * in the function that gives a character its value. No state is kept between calls.
 */
#include "base/Modulo11.h"

namespace vantre {

namespace {

// The value of a character in the sums, -1 for a character that is skipped.
int Digito(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }
int Alfanumerico(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ? c - '0' : -1; }

// A skipped character uses up no weight, so punctuation does not change the result: "12-3" with
// weights 2 to 9 gives 3*2 + 2*3 + 1*4 = 16.
template <int (*Valor)(char)>
int Soma(std::string_view chars, int firstWeight, int lastWeight) {
    int sum = 0;
    int weight = firstWeight;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        const int v = Valor(*it);
        if (v < 0) continue;
        sum += v * weight;
        weight = weight >= lastWeight ? firstWeight : weight + 1;
    }
    return sum;
}

// A sum of 16 leaves 5 and gives 6; remainders 0 and 1 would give 11 and 10, which do not fit one
// digit.
int DigitoDaSoma(int sum) {
    const int d = 11 - sum % 11;
    return d >= 10 ? 0 : d;
}

}  // namespace

int Modulo11Sum(std::string_view digits, int firstWeight, int lastWeight) {
    return Soma<Digito>(digits, firstWeight, lastWeight);
}

int Modulo11Sum(std::string_view digits, std::initializer_list<int> weightsFromLeft) {
    int sum = 0;
    auto weight = weightsFromLeft.begin();
    for (char c : digits) {
        if (c < '0' || c > '9') continue;
        if (weight == weightsFromLeft.end()) break;
        sum += (c - '0') * *weight++;
    }
    return sum;
}

int Modulo11Digit(std::string_view digits, int firstWeight, int lastWeight) {
    return DigitoDaSoma(Modulo11Sum(digits, firstWeight, lastWeight));
}

int Modulo11SumAlnum(std::string_view chars, int firstWeight, int lastWeight) {
    return Soma<Alfanumerico>(chars, firstWeight, lastWeight);
}

int Modulo11DigitAlnum(std::string_view chars, int firstWeight, int lastWeight) {
    return DigitoDaSoma(Modulo11SumAlnum(chars, firstWeight, lastWeight));
}

}  // namespace vantre
