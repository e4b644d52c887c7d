/*
 * Converts between calendar parts and a single tick count, using std::chrono for the calendar.
 * FromParts validates the parts and sums days, seconds and fraction; the date getters go back
 * through DateOf and the clock getters through TicksOfDay. Both split the count with FloorDiv,
 * which keeps readings before 1970 on the right day.
 */
#include "system/core/util/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// C++ division truncates toward zero, so this subtracts one for an inexact negative quotient. Tick
// -1 gives day -1, which is 1969-12-31, and TicksOfDay then yields 863,999,999,999 rather than a
// negative time.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::chrono::year_month_day DateOf(int64_t ticks) {
    const int64_t days = FloorDiv(ticks, DateTime::TicksPerDay);
    return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(days)));
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int64_t fractionTicks) {
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // The ranges are tested on the original ints because chrono's month and day hold only small
    // values, so an oversized number could wrap into a valid one. ok() then rejects dates such as
    // 30 February.
    if (month < 1 || month > 12 || day < 1 || day > 31 || !date.ok()) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (fractionTicks < 0 || fractionTicks >= TicksPerSecond) return std::nullopt;
    const int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return DateTime(days * TicksPerDay + (hour * 3600 + minute * 60 + second) * TicksPerSecond + fractionTicks);
}

int DateTime::Year() const { return static_cast<int>(DateOf(m_ticks).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(DateOf(m_ticks).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(DateOf(m_ticks).day())); }
int64_t DateTime::TicksOfDay() const { return m_ticks - FloorDiv(m_ticks, TicksPerDay) * TicksPerDay; }
int DateTime::Hour() const { return static_cast<int>(TicksOfDay() / (3600 * TicksPerSecond)); }
int DateTime::Minute() const { return static_cast<int>(TicksOfDay() / (60 * TicksPerSecond) % 60); }
int DateTime::Second() const { return static_cast<int>(TicksOfDay() / TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(TicksOfDay() % TicksPerSecond / 10000); }

DateTime DateTime::AddSeconds(double seconds) const {
    // Rounds to the nearest tick; only the offset passes through double, so m_ticks keeps its full
    // precision.
    return DateTime(m_ticks + static_cast<int64_t>(std::llround(seconds * TicksPerSecond)));
}

std::string DateTime::ToString() const {
    char text[48];
    const int64_t fraction = TicksOfDay() % TicksPerSecond;
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(),
                                Minute(), Second());
    std::string out(text, static_cast<size_t>(n));
    if (fraction) {
        // Zero-padded to seven places because a tick is 0.0000001 s: 5,000,000 ticks print as
        // .5000000.
        std::snprintf(text, sizeof text, ".%07lld", static_cast<long long>(fraction));
        out += text;
    }
    return out;
}
