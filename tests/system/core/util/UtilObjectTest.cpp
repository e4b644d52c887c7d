/*
 * Checks how script values and setting texts turn into integers, floats and booleans, and what is
 * logged on the way. An unreadable value gives 0 or false plus one error line, while a missing
 * value gives the same result silently, so the log is what tells the two apart. The fixture
 * therefore captures the log, and the tests check error counts or message texts beside the
 * results.
 */
#include "system/core/util/UtilObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/LogCapture.h"

namespace {

using script::Value;

class UtilObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture has to be attached before a conversion runs, since the counts are taken from
        // what it recorded.
        log.Attach();
        log.SetQuiet(true);
    }
    support::LogCapture log;

    // This is a running total for the whole test. Checks either take a difference or expect the
    // sum so far.
    int Errors() const { return log.Count(engine::LogType::Error); }
};

}  // namespace

TEST_F(UtilObjectTest, ToInt32) {
    struct Case {
        Value in;
        int32_t out;
        bool logged;
    };
    // Doubles are rounded first and checked against the range afterwards: -2147483648.4 rounds to
    // INT32_MIN and is accepted. Texts may have blanks around them and a sign, but a fraction is
    // refused, not rounded.
    const Case cases[] = {
        {Value(2.5), 2, false},  // halves to even
        {Value(3.5), 4, false},
        {Value(-2.5), -2, false},
        {Value(2.49), 2, false},
        {Value("12"), 12, false},
        {Value("  -12\t"), -12, false},
        {Value("+7"), 7, false},
        {Value("2147483647"), INT32_MAX, false},
        {Value("-2147483648"), INT32_MIN, false},
        {Value(true), 1, false},
        {Value(false), 0, false},
        {Value(), 0, false},
        {Value(int64_t{42}), 42, false},
        {Value("1.5"), 0, true},
        {Value("2147483648"), 0, true},
        {Value("12abc"), 0, true},
        {Value(""), 0, true},
        {Value("1 2"), 0, true},
        {Value(2147483647.6), 0, true},  // rounds out of range
        {Value(-2147483648.4), INT32_MIN, false},
        {Value(int64_t{1} << 40), 0, true},
        {Value(std::nan("")), 0, true},
        {Value::Array({Value(1)}), 0, true},
    };
    for (const Case& c : cases) {
        const int before = Errors();
        EXPECT_EQ(UtilObject::ToInt32(c.in), c.out) << c.in.Describe();
        EXPECT_EQ(Errors() - before, c.logged ? 1 : 0) << c.in.Describe();
    }
}

TEST_F(UtilObjectTest, ToInt64AndToFloat) {
    EXPECT_EQ(UtilObject::ToInt64(Value("-9223372036854775808")), INT64_MIN);
    EXPECT_EQ(UtilObject::ToInt64(Value("9223372036854775808")), 0);
    // 1e18 is exact as a double, so no digit may change.
    EXPECT_EQ(UtilObject::ToInt64(Value(1e18)), 1000000000000000000LL);
    EXPECT_EQ(UtilObject::ToInt64(Value(9.3e18)), 0);
    // Both halves go to the even neighbour, 0.5 down to 0 and 1.5 up to 2. This 0 is a proper
    // result and logs nothing.
    EXPECT_EQ(UtilObject::ToInt64(Value(0.5)), 0);
    EXPECT_EQ(UtilObject::ToInt64(Value(1.5)), 2);
    // One error comes from the text one above INT64_MAX, the other from 9.3e18, which is beyond
    // about 9.22e18.
    EXPECT_EQ(Errors(), 2);

    EXPECT_FLOAT_EQ(UtilObject::ToFloat(Value(" 1.25 ")), 1.25f);
    EXPECT_FLOAT_EQ(UtilObject::ToFloat(Value("-3e2")), -300.0f);
    EXPECT_FLOAT_EQ(UtilObject::ToFloat(Value("+.5")), 0.5f);
    EXPECT_FLOAT_EQ(UtilObject::ToFloat(Value(true)), 1.0f);
    EXPECT_FLOAT_EQ(UtilObject::ToFloat(Value(int64_t{7})), 7.0f);
    EXPECT_FLOAT_EQ(UtilObject::ToFloat(Value()), 0.0f);
    // Still 2: none of the six float conversions above logged, not even the one from an empty
    // value.
    EXPECT_EQ(Errors(), 2);
    EXPECT_FLOAT_EQ(UtilObject::ToFloat(Value("1,5")), 0.0f);  // "." is the decimal point
    EXPECT_FLOAT_EQ(UtilObject::ToFloat(Value("abc")), 0.0f);
    EXPECT_EQ(Errors(), 4);
}

TEST_F(UtilObjectTest, ToBool) {
    EXPECT_TRUE(UtilObject::ToBool(Value("  TRUE ")));
    EXPECT_TRUE(UtilObject::ToBool(Value("True")));
    EXPECT_FALSE(UtilObject::ToBool(Value("false")));
    EXPECT_TRUE(UtilObject::ToBool(Value(true)));
    // A number is true unless it is zero. It is not rounded to an integer first, or 0.1 would read
    // as false.
    EXPECT_TRUE(UtilObject::ToBool(Value(0.1)));
    EXPECT_FALSE(UtilObject::ToBool(Value(0.0)));
    EXPECT_FALSE(UtilObject::ToBool(Value()));
    EXPECT_EQ(Errors(), 0);
    EXPECT_FALSE(UtilObject::ToBool(Value("1")));  // a text must say true or false
    EXPECT_FALSE(UtilObject::ToBool(Value("yes")));
    EXPECT_EQ(Errors(), 2);
    // The message quotes the refused text, which lets a reader of the log find the setting.
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "\"1\""));
}

// The log line tells a text that is no integer from one that does not fit.
TEST_F(UtilObjectTest, IntegerTextFailuresSayWhy) {
    struct Case {
        const char* in;
        bool wide;  // ToInt64 rather than ToInt32
        const char* why;
    };
    const Case cases[] = {
        {"12abc", false, "is not an integer"},
        {"99999999999999999999x", false, "is not an integer"},  // the letter counts before the size
        {"+-1", true, "is not an integer"},
        {"2147483648", false, "is outside the range"},
        {"-2147483649", false, "is outside the range"},
        {"99999999999999999999999", true, "is outside the range"},
        {"-9223372036854775809", true, "is outside the range"},
    };
    for (const Case& c : cases) {
        // Clearing per case makes sure that a match below comes from this case and not from an
        // earlier one.
        log.Clear();
        const int64_t got = c.wide ? UtilObject::ToInt64(Value(c.in)) : UtilObject::ToInt32(Value(c.in));
        EXPECT_EQ(got, 0) << c.in;
        // The expected message is the quoted input followed by the reason, such as "12abc" is not
        // an integer.
        EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string("\"") + c.in + "\" " + c.why)) << c.in;
    }
}

TEST_F(UtilObjectTest, SettingTextsMissingReadAsNone) {
    // An absent setting behaves like an empty script value: 0 or false, and no error.
    EXPECT_EQ(UtilObject::ToInt32(std::optional<std::string>()), 0);
    EXPECT_FALSE(UtilObject::ToBool(std::optional<std::string>()));
    EXPECT_EQ(UtilObject::ToInt32(std::optional<std::string>(" 13 ")), 13);
    EXPECT_TRUE(UtilObject::ToBool(std::optional<std::string>("True")));
    EXPECT_EQ(Errors(), 0);
    // A setting that is present but unreadable is an error, unlike an absent one.
    EXPECT_EQ(UtilObject::ToInt32(std::optional<std::string>("seven")), 0);
    EXPECT_FALSE(UtilObject::ToBool(std::optional<std::string>("")));
    EXPECT_EQ(Errors(), 2);
}
