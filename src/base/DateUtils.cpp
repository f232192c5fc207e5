/*
 * Formats a date for SQL and joins a given day to the clock's time of day.
 */
#include "base/DateUtils.h"

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"

namespace vantre {

std::string FormataDataSQL(TDateTime data) {
    try {
        return FormatDateTime("yyyy-mm-dd", data);
    } catch (const Exception&) {
        return "";
    }
}

TDateTime DataHoraAtual() { return Clock::Now(); }

TDateTime DataComHoraAtual(TDateTime data) {
    // Any time in `data` is dropped: 10/05/2024 08:00 at 14:30 gives 10/05/2024 14:30.
    const DateParts day = DecodeDateTime(data);
    const DateParts now = DecodeDateTime(Clock::Now());
    return EncodeDateTime(day.Year, day.Month, day.Day, now.Hour, now.Minute, now.Second, now.Millisecond);
}

}  // namespace vantre
