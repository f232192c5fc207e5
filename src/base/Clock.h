#pragma once
// The workstation's clock. Tests set a fixed or moving clock; the program never does.

#include <functional>

#include "base/DateTime.h"

namespace vantre {

class Clock {
public:
    using Source = std::function<TDateTime()>;
    static TDateTime Now();             // the set source, else the system's local time
    static void Set(Source source);     // tests only
    static void SetFixed(TDateTime dt); // tests only
    static void Reset();
    static TDateTime SystemNow();
};

}  // namespace vantre
