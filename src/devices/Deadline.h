#pragma once
// Milliseconds left until a deadline of the steady clock (0 once it passed), for the bounded waits.

#include <chrono>

namespace vantre {

using SteadyClock = std::chrono::steady_clock;

inline SteadyClock::time_point DeadlineIn(int ms) { return SteadyClock::now() + std::chrono::milliseconds(ms); }

inline int MsLeft(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left < 0 ? 0 : int(left);
}

}  // namespace vantre
