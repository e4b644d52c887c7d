/*
 * Checks the local time functions of UtilTime against a zone and a clock that the tests choose. A
 * test that depends on them first sets the TZ rule, then installs a clock function, and only then
 * calls UtilTime. Both settings are shared by the whole process, so teardown undoes them after
 * each test. Expected local stamps come from a Python script, while the other tests carry their
 * expected values in the code.
 */
#include "system/core/util/UtilTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "OracleSupport.h"

namespace {

using namespace std::chrono;

// Pins the zone and the clock for one test.
class UtilTimeTest : public ::testing::Test {
protected:
    void TearDown() override {
        UtilTime::SetClock(nullptr);
        unsetenv("TZ");
        tzset();
    }

    static void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        // The C library keeps the zone it last read, so a changed TZ is sure to count only after
        // tzset.
        tzset();
    }

    // The clock reads a UTC moment given in seconds plus ticks of 100 ns.
    static void Now(int64_t utcSeconds, int64_t ticks = 0) {
        // The cast is needed because the system clock's unit may be coarser than a nanosecond.
        // With microseconds, 1234567 ticks would lose the last digit.
        UtilTime::SetClock([=] {
            return system_clock::time_point(
                duration_cast<system_clock::duration>(seconds(utcSeconds) + nanoseconds(ticks * 100)));
        });
    }
};

// POSIX rules count hours west of UTC, so the minus sign means eight hours ahead.
constexpr const char* kShanghai = "CST-8";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* kKolkata = "IST-5:30";

}  // namespace

TEST_F(UtilTimeTest, LocalStampsAgreeWithTheCLibrary) {
    const char* zones[] = {"UTC0", kShanghai, kNewYork, kKolkata, "NZST-12NZDT,M9.5.0,M4.1.0/3"};
    // 1710054000 and 1699164000 are the seconds at which New York's summer time starts in 2024 and
    // ends in 2023. The pair around 2147483647 straddles the signed 32-bit limit.
    const int64_t moments[] = {0,          86399,      951782400,    1710054000,  1710054000 + 7200,
                               1699164000, 2147483647, 2147483648LL, 4102444800LL};
    std::vector<std::string> cases;
    for (const char* z : zones) {
        for (int64_t m : moments) cases.push_back(std::string(z) + " " + std::to_string(m));
    }
    const auto expected = oracle::Ask("time_oracle.py", cases);
    // Answers are matched by position, so a short reply must stop the test before expected is
    // indexed. The loops below must nest as the ones above do.
    ASSERT_EQ(expected.size(), cases.size());
    size_t k = 0;
    for (const char* z : zones) {
        Zone(z);
        for (int64_t m : moments) {
            Now(m);
            EXPECT_EQ(std::to_string(UtilTime::GetTimeStamp()), expected[k++]) << z << " at " << m;
        }
    }
}

TEST_F(UtilTimeTest, NextDateTimeAtAClockTime) {
    Zone(kShanghai);
    struct Case {
        int64_t localTime;  // seconds into the local day 2024-03-01
        int h, m, s;
        int64_t ahead;  // seconds until the result
    };
    // A difference that is zero or negative gains a day: 9:30 asked at 10:00 gives -1800 + 86400 =
    // 84600.
    const Case cases[] = {
        {23 * 3600, 0, 0, 0, 3600},             // next midnight, one hour ahead
        {0, 0, 0, 0, 86400},                    // exactly midnight: the one after
        {8 * 3600, 9, 30, 0, 5400},             // later today
        {10 * 3600, 9, 30, 0, 84600},           // already past: tomorrow
        {9 * 3600 + 30 * 60, 9, 30, 0, 86400},  // now exactly: tomorrow
        {3600, 25, 0, 0, 24 * 3600},            // beyond a day: not clamped
    };
    const DateTime day = *DateTime::FromParts(2024, 3, 1);
    for (const Case& c : cases) {
        // The stamp of a given DateTime ignores the zone, so Shanghai's eight hours come off to
        // get UTC.
        const int64_t utc = UtilTime::GetTimeStamp(day) + c.localTime - 8 * 3600;
        Now(utc, 1234567);  // with a fraction of a second
        const DateTime next = UtilTime::GetNextDateTime(c.h, c.m, c.s);
        const DateTime now = UtilTime::LocalNow();
        EXPECT_EQ(next.Ticks() - now.Ticks(), c.ahead * DateTime::TicksPerSecond) << c.localTime;
        EXPECT_EQ(next.TicksOfDay() % DateTime::TicksPerSecond, 1234567) << "keeps the fraction";
        // Both stamps carry the same zone offset, which cancels out.
        const int64_t span = UtilTime::GetNextTimeStamp(c.h, c.m, c.s) - UtilTime::GetTimeStamp();
        EXPECT_EQ(span, c.ahead);
    }
    EXPECT_EQ(UtilTime::GetTimeOfDay(1, 2, 3), 3723);
}

TEST_F(UtilTimeTest, StampsPassTheYear2038) {
    Zone(kShanghai);
    // Cut to 32 bits, this value would become 0.
    Now(int64_t{1} << 33);  // 2242
    EXPECT_EQ(UtilTime::GetTimeStamp(), (int64_t{1} << 33) + 8 * 3600);
    EXPECT_EQ(UtilTime::LocalNow().Year(), 2242);
}

TEST_F(UtilTimeTest, DeltaSecondsTruncates) {
    const DateTime a = *DateTime::FromParts(2024, 1, 1, 0, 0, 1, 9'000'000);
    const DateTime b = *DateTime::FromParts(2024, 1, 1, 0, 0, 0);
    EXPECT_EQ(UtilTime::DeltaSeconds(a, b), 1);  // 1.9 s
    // -1.9 s goes toward zero; rounding down would give -2.
    EXPECT_EQ(UtilTime::DeltaSeconds(b, a), -1);
    EXPECT_EQ(UtilTime::GetTimeStamp(UtilTime::GetBaseTime()), 0);
    EXPECT_EQ(UtilTime::GetTimeStamp(*DateTime::FromParts(1969, 12, 31, 23, 59, 59)), -1);
}

TEST_F(UtilTimeTest, ParsesDateTimeTexts) {
    Zone("UTC0");
    // The fixed day supplies the date for the text that holds only a time.
    Now(1709251200 + 3600);  // 2024-03-01 01:00 UTC
    struct Case {
        const char* text;
        const char* want;
    };
    const Case good[] = {
        {"2024-03-01", "2024-03-01 00:00:00"},
        {"2024/3/1 8:05", "2024-03-01 08:05:00"},
        {"2024-03-01 08:05:09", "2024-03-01 08:05:09"},
        {"2024-03-01T08:05:09.5", "2024-03-01 08:05:09.5000000"},
        {"  2024-02-29 23:59:59 ", "2024-02-29 23:59:59"},
        {"8:05:09", "2024-03-01 08:05:09"},
    };
    for (const Case& c : good) EXPECT_EQ(UtilTime::GetDateTime(c.text).ToString(), c.want) << c.text;
    for (const char* bad : {"", "abc", "2024-13-01", "2023-02-29", "2024-03-01 24:00", "2024-03-01 08:60",
                            "2024-03-01x", "2024-03/01", "24-03-01", "2024-03-01 08:05:09 PM"}) {
        EXPECT_THROW(UtilTime::GetDateTime(bad), std::invalid_argument) << bad;
    }
}
