#pragma once
// A date-time as a clock reading without a time zone: 100-nanosecond ticks
// counted from 1970-01-01 00:00:00 of the same clock. Local readings come
// from UtilTime; arithmetic here never consults a zone.

#include <cstdint>
#include <optional>
#include <string>

class DateTime {
public:
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = TicksPerSecond * 86400;

    constexpr DateTime() = default;
    constexpr explicit DateTime(int64_t ticks) : m_ticks(ticks) {}

    // None when a part is out of range (month 1-12, a real day of that month,
    // hour 0-23, minute and second 0-59, tick fraction 0 to below a second).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                             int64_t fractionTicks = 0);

    int64_t Ticks() const { return m_ticks; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // Ticks since the reading's midnight.
    int64_t TicksOfDay() const;

    DateTime AddSeconds(double seconds) const;
    DateTime AddTicks(int64_t ticks) const { return DateTime(m_ticks + ticks); }

    // "yyyy-MM-dd HH:mm:ss", with ".fffffff" when there is a fraction.
    std::string ToString() const;

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.m_ticks == b.m_ticks; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.m_ticks <=> b.m_ticks; }

private:
    int64_t m_ticks = 0;
};
