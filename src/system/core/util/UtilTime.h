#pragma once
// Local date-times and local time stamps for the scripts. A local time stamp
// counts whole seconds from 1970-01-01 00:00 to the local clock reading, so
// east of UTC it runs ahead of the UTC-based count by the zone's offset.
// Stamps are 64-bit: they do not stop in 2038.
//
// The clock can be replaced (tests); the zone is the process's (TZ).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "system/core/util/DateTime.h"

class UtilTime {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr int32_t ONE_DAY_SECONDS = 86400;
    static constexpr int32_t ONE_HOUR_SECONDS = 60 * 60;
    static constexpr int32_t ONE_MINUTE_SECONDS = 60;
    static const DateTime baseDateTime;

    static DateTime GetBaseTime();
    // Seconds of a - b, truncated toward zero.
    static int64_t DeltaSeconds(DateTime a, DateTime b);
    // "2024-03-01", "2024/3/1 8:05", "2024-03-01T08:05:09.5", "8:05:09" (today);
    // anything else throws std::invalid_argument.
    static DateTime GetDateTime(std::string_view strTime);
    static int64_t GetTimeStamp();
    static int64_t GetTimeStamp(DateTime dt);
    static int32_t GetTimeOfDay(int32_t hour, int32_t minute, int32_t second);
    // The next local date-time at that clock time; today's when still ahead,
    // else tomorrow's. Keeps now's fraction of a second.
    static DateTime GetNextDateTime(int32_t hour, int32_t minute, int32_t second);
    static int64_t GetNextTimeStamp(int32_t hour, int32_t minute, int32_t second);

    // The wall clock every time helper reads; nullptr restores the system clock.
    static void SetClock(Clock clock);
    static std::chrono::system_clock::time_point UtcNow();
    // The local clock reading of a moment, in the process's time zone.
    static DateTime ToLocal(std::chrono::system_clock::time_point moment);
    static DateTime LocalNow();
};
