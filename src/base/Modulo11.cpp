#include "base/Modulo11.h"

namespace vantre {

int Modulo11Sum(std::string_view digits, int firstWeight, int lastWeight) {
    int sum = 0;
    int weight = firstWeight;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it < '0' || *it > '9') continue;
        sum += (*it - '0') * weight;
        weight = weight >= lastWeight ? firstWeight : weight + 1;
    }
    return sum;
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
    const int d = 11 - Modulo11Sum(digits, firstWeight, lastWeight) % 11;
    return d >= 10 ? 0 : d;
}

}  // namespace vantre
