#pragma once
// A value of one of the kinds the program passes around untyped: SQL parameters and fields,
// settings columns, lookups. Unassigned (nothing given) and Null (a database NULL) are distinct,
// as the procedures that return "unassigned when no row" need.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

struct NullValue {
    friend bool operator==(NullValue, NullValue) { return true; }
};
inline constexpr NullValue Null{};

class Variant {
public:
    enum class Kind { Unassigned, Null, Integer, Float, Boolean, Text, DateTime };

    Variant() = default;
    Variant(NullValue) : v_(NullValue{}) {}
    Variant(int v) : v_(int64_t(v)) {}
    Variant(unsigned v) : v_(int64_t(v)) {}
    Variant(long v) : v_(int64_t(v)) {}
    Variant(long long v) : v_(int64_t(v)) {}
    Variant(unsigned long v) : v_(int64_t(v)) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(const char* v) : v_(std::string(v ? v : "")) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(TDateTime v) : v_(v) {}

    Kind GetKind() const { return Kind(v_.index()); }
    bool IsUnassigned() const { return v_.index() == 0; }
    bool IsNull() const { return v_.index() == 1; }
    bool IsEmpty() const { return v_.index() <= 1; }  // unassigned or null

    // Conversions follow the platform's variant rules: null reads as 0, "", false, zero date;
    // text converts by the pt-BR number and date formats (EConvertError when it does not).
    int64_t AsInt64() const;
    int AsInteger() const { return int(AsInt64()); }
    double AsFloat() const;
    bool AsBoolean() const;
    std::string AsString() const;
    TDateTime AsDateTime() const;

    // The text a SQL parameter carries (null and unassigned give no text: IsEmpty()).
    std::string ToSqlText() const;

    template <class T>
    const T* Get() const { return std::get_if<T>(&v_); }

    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, NullValue, int64_t, double, bool, std::string, TDateTime> v_;
};

using VariantArray = std::vector<Variant>;

}  // namespace vantre
