/*
 * Reads and writes JSON with strict parsing of the whole message but lenient reading of its
 * members. Ler raises on a bad message; after that, Inteiro and Valor turn missing or unreadable
 * members into zero, falling back on Texto for values that are not native numbers.
 */
#include "fiscal/emission/JsonSAT.h"

#include <charconv>
#include <cmath>
#include <set>
#include <vector>

#include "base/Exception.h"
#include "fiscal/sat/CFeComum.h"

namespace vantre::jsonsat {

Json Ler(const std::string& texto) {
    // One set of names per open object: a name seen before in the same object is dropped with
    // its value.
    std::vector<std::set<std::string>> nomes;
    // At a key, insert returns false for a repeated name and the parser leaves the pair out:
    // {"a":1,"a":2} yields a = 1.
    auto primeiro = [&](int, Json::parse_event_t evento, Json& valor) {
        switch (evento) {
            case Json::parse_event_t::object_start: nomes.emplace_back(); return true;
            case Json::parse_event_t::object_end: if (!nomes.empty()) nomes.pop_back(); return true;
            case Json::parse_event_t::key:
                return nomes.empty() || nomes.back().insert(valor.get<std::string>()).second;
            default: return true;
        }
    };
    Json j = Json::parse(texto, primeiro, false);
    // With exceptions off, malformed text comes back discarded; an array parses but is refused
    // here too.
    if (j.is_discarded() || !j.is_object()) throw EConvertError("Mensagem JSON inválida.");
    return j;
}

// Invalid UTF-8 is written as the replacement character instead of raising.
std::string Escrever(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json Moeda(double valor) {
    const double v = TMoeda::Arredondar(valor);
    // The bound keeps the cast within int64_t; whole amounts become integers, so 3.0 is written as
    // 3.
    if (std::fabs(v) < 1e15 && v == std::floor(v)) return Json(static_cast<int64_t>(v));
    return Json(v);
}

std::string Texto(const Json& obj, const char* chave) {
    auto it = obj.find(chave);
    if (it == obj.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

int Inteiro(const Json& obj, const char* chave) {
    auto it = obj.find(chave);
    if (it == obj.end()) return 0;
    if (it->is_number_integer()) return it->get<int>();
    const std::string t = Texto(obj, chave);
    int v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be consumed: "12" gives 12, while "12x" and "1.5" give 0.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() ? v : 0;
}

double Valor(const Json& obj, const char* chave) {
    auto it = obj.find(chave);
    if (it == obj.end()) return 0;
    if (it->is_number()) return TMoeda::Arredondar(it->get<double>());
    const std::string t = Texto(obj, chave);
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars also accepts "inf" and "nan", hence isfinite; "12,5" stops at the comma and gives
    // 0.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v) ? TMoeda::Arredondar(v) : 0;
}

}  // namespace vantre::jsonsat
