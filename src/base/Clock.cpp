/*
 * Answers the current local time from a replaceable source, which a mutex guards, or from the
 * system clock when none is set.
 */
#include "base/Clock.h"

#include <chrono>
#include <mutex>

namespace vantre {
namespace {
std::mutex g_mutex;
Clock::Source g_source;
}  // namespace

TDateTime Clock::SystemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    return FromLocalTimeT(ms / 1000, int(ms % 1000));
}

TDateTime Clock::Now() {
    // The copy is called after the lock is released, so a source may itself call Clock.
    Source source;
    {
        std::lock_guard lock(g_mutex);
        source = g_source;
    }
    return source ? source() : SystemNow();
}

void Clock::Set(Source source) {
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

void Clock::SetFixed(TDateTime dt) {
    Set([dt] { return dt; });
}

void Clock::Reset() { Set(nullptr); }

}  // namespace vantre
