/*
 * Converts an untyped value to the number, text, date or SQL text a caller asks for. Each method
 * switches on GetKind(), which is the index of the alternative held in v_, so Kind and the
 * alternatives of v_ must stay in the same order; that match is also why a case can dereference
 * Get without a null test. Unassigned and Null share a case throughout and give the zero value of
 * the result.
 */
#include "base/Variant.h"

#include <cmath>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"

namespace vantre {

int64_t Variant::AsInt64() const {
    switch (GetKind()) {
        case Kind::Unassigned:
        case Kind::Null: return 0;
        case Kind::Integer: return *Get<int64_t>();
        case Kind::Float: return int64_t(std::llround(*Get<double>()));
        case Kind::Boolean: return *Get<bool>() ? -1 : 0;  // the platform's True is -1
        case Kind::Text: {
            const std::string t = Trim(*Get<std::string>());
            int64_t v;
            // Whole numbers are tried first because a double holds integers exactly only up to
            // 2^53; a longer number would lose its last digits through StrToFloat.
            if (TryStrToInt64(t, v)) return v;
            return int64_t(std::llround(StrToFloat(t)));
        }
        // Drops the time of day and keeps the day number: 46370.75 gives 46370.
        case Kind::DateTime: return int64_t(std::floor(Get<TDateTime>()->Value));
    }
    return 0;
}

double Variant::AsFloat() const {
    switch (GetKind()) {
        case Kind::Unassigned:
        case Kind::Null: return 0.0;
        case Kind::Integer: return double(*Get<int64_t>());
        case Kind::Float: return *Get<double>();
        case Kind::Boolean: return *Get<bool>() ? -1.0 : 0.0;
        case Kind::Text: return StrToFloat(Trim(*Get<std::string>()));
        case Kind::DateTime: return Get<TDateTime>()->Value;
    }
    return 0.0;
}

bool Variant::AsBoolean() const {
    switch (GetKind()) {
        case Kind::Unassigned:
        case Kind::Null: return false;
        case Kind::Integer: return *Get<int64_t>() != 0;
        case Kind::Float: return *Get<double>() != 0.0;
        case Kind::Boolean: return *Get<bool>();
        case Kind::Text: {
            const std::string t = UpperCase(Trim(*Get<std::string>()));
            if (t == "TRUE" || t == "T" || t == "S" || t == "SIM" || t == "Y" || t == "YES") return true;
            // Text that is empty after trimming counts as false and never reaches the number test
            // or the error below.
            if (t == "FALSE" || t == "F" || t == "N" || t == "NAO" || t == "NÃO" || t == "NO" || t.empty())
                return false;
            double d;
            if (TryStrToFloat(t, d)) return d != 0.0;
            // The message quotes the text as stored, before trimming and upper-casing.
            throw EConvertError("Não foi possível converter \"" + *Get<std::string>() + "\" em valor lógico");
        }
        case Kind::DateTime: return Get<TDateTime>()->Value != 0.0;
    }
    return false;
}

std::string Variant::AsString() const {
    switch (GetKind()) {
        case Kind::Unassigned:
        case Kind::Null: return "";
        case Kind::Integer: return IntToStr(*Get<int64_t>());
        case Kind::Float: return FloatToStr(*Get<double>());
        case Kind::Boolean: return *Get<bool>() ? "True" : "False";
        case Kind::Text: return *Get<std::string>();
        case Kind::DateTime: return DateTimeToStr(*Get<TDateTime>());
    }
    return "";
}

// Numbers are taken as days from the zero date, with the fraction as time of day. A boolean has no
// date meaning and gives the zero date.
TDateTime Variant::AsDateTime() const {
    switch (GetKind()) {
        case Kind::Unassigned:
        case Kind::Null: return TDateTime();
        case Kind::Integer: return TDateTime(double(*Get<int64_t>()));
        case Kind::Float: return TDateTime(*Get<double>());
        case Kind::Boolean: return TDateTime();
        case Kind::Text: {
            TDateTime dt;
            const std::string& t = *Get<std::string>();
            // The ISO form is tried before the pt-BR one, so both "2026-12-14 08:05:03" and
            // "14/12/2026 08:05:03" are read.
            if (TryIsoToDateTime(t, dt)) return dt;
            return StrToDateTime(t);
        }
        case Kind::DateTime: return *Get<TDateTime>();
    }
    return TDateTime();
}

// Unlike AsString, the result does not follow the display forms: booleans are lower case and dates
// are ISO with milliseconds.
std::string Variant::ToSqlText() const {
    switch (GetKind()) {
        case Kind::Unassigned:
        case Kind::Null: return "";
        case Kind::Integer: return std::to_string(*Get<int64_t>());
        case Kind::Float: {
            // Round-trip form with a decimal point, as the database reads numbers.
            std::string s = FloatToStr(*Get<double>());
            for (char& c : s)
                if (c == ',') c = '.';
            return s;
        }
        case Kind::Boolean: return *Get<bool>() ? "true" : "false";
        case Kind::Text: return *Get<std::string>();
        case Kind::DateTime: return DateTimeToIso(*Get<TDateTime>(), true);
    }
    return "";
}

}  // namespace vantre
