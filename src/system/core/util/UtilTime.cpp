/*
 * Reads the clock, converts it to local DateTime ticks of 100 nanoseconds, and parses date texts.
 * UtcNow feeds ToLocal, and LocalNow joins the two; time stamps, GetNextDateTime and texts with
 * only a clock time start from LocalNow, so a clock set with SetClock reaches them too. The parser
 * moves one position through the text, and GetDateTime accepts the result only when that position
 * has reached the end.
 */
#include "system/core/util/UtilTime.h"

#include <ctime>
#include <stdexcept>
#include <string>

#include "system/core/util/UtilString.h"

const DateTime UtilTime::baseDateTime{0};

namespace {

UtilTime::Clock& ClockSlot() {
    static UtilTime::Clock clock;
    return clock;
}

// Reads a run of 1..maxDigits digits at pos.
bool ReadNumber(std::string_view s, size_t& pos, size_t maxDigits, int64_t* value, size_t* digits = nullptr) {
    // Stops after maxDigits and leaves further digits unread: with a limit of 2, "123" gives 12
    // and the "3" makes the caller's next check fail. Callers here ask for 7 digits at most, so
    // the 64-bit value cannot overflow.
    size_t n = 0;
    int64_t v = 0;
    while (pos < s.size() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10 + (s[pos++] - '0');
        ++n;
    }
    if (digits) *digits = n;
    *value = v;
    return n > 0;
}

// Moves pos only on a match, so ReadClock can try an optional ':' or '.' without having to step
// back.
bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

struct ClockTime {
    int64_t hour = 0, minute = 0, second = 0, fraction = 0;
};

// H:mm[:ss[.fffffff]]
bool ReadClock(std::string_view s, size_t& pos, ClockTime* t) {
    if (!ReadNumber(s, pos, 2, &t->hour) || !Expect(s, pos, ':') || !ReadNumber(s, pos, 2, &t->minute)) return false;
    if (Expect(s, pos, ':')) {
        if (!ReadNumber(s, pos, 2, &t->second)) return false;
        if (Expect(s, pos, '.')) {
            size_t digits = 0;
            if (!ReadNumber(s, pos, 7, &t->fraction, &digits)) return false;
            // Scales the digits read to seven places, which is ticks: ".5" reads 5 with one digit,
            // and six multiplications make it 5000000, half a second.
            for (size_t i = digits; i < 7; ++i) t->fraction *= 10;
        }
    }
    return true;
}

[[noreturn]] void NotADateTime(std::string_view text) {
    throw std::invalid_argument("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
}

}  // namespace

DateTime UtilTime::GetBaseTime() { return baseDateTime; }

int64_t UtilTime::DeltaSeconds(DateTime a, DateTime b) { return (a.Ticks() - b.Ticks()) / DateTime::TicksPerSecond; }

DateTime UtilTime::GetDateTime(std::string_view strTime) {
    const std::string_view s = UtilString::Trim(strTime);
    size_t pos = 0;
    int64_t year = 0, month = 0, day = 0;
    ClockTime clock;
    size_t yearDigits = 0;
    const size_t save = pos;
    // Exactly four digits followed by '-' or '/' mark a date. "8:05" reads one digit here, so the
    // other branch goes back to the saved position and reads it as a clock time.
    if (ReadNumber(s, pos, 4, &year, &yearDigits) && yearDigits == 4 && pos < s.size() &&
        (s[pos] == '-' || s[pos] == '/')) {
        const char sep = s[pos++];
        // The second separator must equal the first: "2024-03/01" throws.
        if (!ReadNumber(s, pos, 2, &month) || !Expect(s, pos, sep) || !ReadNumber(s, pos, 2, &day))
            NotADateTime(strTime);
        if (pos < s.size()) {
            if (s[pos] != 'T' && !UtilString::IsSpace(s[pos])) NotADateTime(strTime);
            while (pos < s.size() && (s[pos] == 'T' || UtilString::IsSpace(s[pos]))) ++pos;
            if (!ReadClock(s, pos, &clock)) NotADateTime(strTime);
        }
    } else {
        // A clock time alone is today's.
        pos = save;
        if (!ReadClock(s, pos, &clock)) NotADateTime(strTime);
        const DateTime now = LocalNow();
        year = now.Year();
        month = now.Month();
        day = now.Day();
    }
    // Refuses leftovers such as the "x" in "8:05x" or an eighth fraction digit.
    if (pos != s.size()) NotADateTime(strTime);
    const auto dt = DateTime::FromParts(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                                        static_cast<int>(clock.hour), static_cast<int>(clock.minute),
                                        static_cast<int>(clock.second), clock.fraction);
    // ReadNumber limits the digit count, not the range, so a month of 13 gets as far as FromParts;
    // an empty result from there becomes the same exception.
    if (!dt) NotADateTime(strTime);
    return *dt;
}

int64_t UtilTime::GetTimeStamp() { return DeltaSeconds(LocalNow(), baseDateTime); }
int64_t UtilTime::GetTimeStamp(DateTime dt) { return DeltaSeconds(dt, baseDateTime); }

int32_t UtilTime::GetTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
    // Plain arithmetic without a range check: 8, 5, 9 gives 28800 + 300 + 9 = 29109.
    return hour * ONE_HOUR_SECONDS + minute * ONE_MINUTE_SECONDS + second;
}

DateTime UtilTime::GetNextDateTime(int32_t hour, int32_t minute, int32_t second) {
    const DateTime now = LocalNow();
    const int64_t n = now.TicksOfDay() / DateTime::TicksPerSecond;
    const int64_t t =
        static_cast<int64_t>(hour) * ONE_HOUR_SECONDS + static_cast<int64_t>(minute) * ONE_MINUTE_SECONDS + second;
    // At 10:00:00 (36000) a target of 09:00:00 (32400) is 32400 + 86400 - 36000 = 82800 seconds
    // ahead. A target equal to the current second counts as passed and lands a full day later.
    const int64_t ahead = n < t ? t - n : t + ONE_DAY_SECONDS - n;
    return now.AddTicks(ahead * DateTime::TicksPerSecond);
}

int64_t UtilTime::GetNextTimeStamp(int32_t hour, int32_t minute, int32_t second) {
    return GetTimeStamp(GetNextDateTime(hour, minute, second));
}

void UtilTime::SetClock(Clock clock) { ClockSlot() = std::move(clock); }

std::chrono::system_clock::time_point UtilTime::UtcNow() {
    return ClockSlot() ? ClockSlot()() : std::chrono::system_clock::now();
}

DateTime UtilTime::ToLocal(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<nanoseconds>(moment.time_since_epoch());
    // floor rounds down also before 1970, which keeps the fraction from going negative: -0.5 s
    // splits into -1 s and 5000000 ticks.
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const std::time_t t = static_cast<std::time_t>(wholeSeconds.count());
    std::tm local{};
    localtime_r(&t, &local);
    const int64_t fraction = (sinceEpoch - wholeSeconds).count() / 100;
    // tm_gmtoff is the zone's offset at that moment, summer time included.
    return DateTime((static_cast<int64_t>(t) + local.tm_gmtoff) * DateTime::TicksPerSecond + fraction);
}

DateTime UtilTime::LocalNow() { return ToLocal(UtcNow()); }
