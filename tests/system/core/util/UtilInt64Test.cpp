/*
 * Checks 64-bit integer arithmetic and comparison on decimal texts, signed and unsigned. Worked
 * cases pin the edges, a table pins which texts are read at all, and random operations are
 * compared with the answers of a Python script. Operations are chosen by number: 1 adds, 2
 * subtracts, 3 multiplies and 4 divides. Failures are reported through the return value, "0" from
 * an operation and -100 from a comparison.
 */
#include "system/core/util/UtilInt64.h"

#include <gtest/gtest.h>

#include <random>

#include "OracleSupport.h"

TEST(UtilInt64, WorkedCases) {
    EXPECT_EQ(UtilInt64::OperateLong("9223372036854775807", "1", 1), "-9223372036854775808");
    // Signed division cuts toward zero: -3.5 becomes -3, not -4.
    EXPECT_EQ(UtilInt64::OperateLong("-7", "2", 4), "-3");
    EXPECT_EQ(UtilInt64::OperateLong("5", "0", 4), "0");
    // The true quotient, 9223372036854775808, does not fit, so it wraps to the smallest value.
    // Plain C++ division of these two operands is undefined, so the pair needs its own handling.
    EXPECT_EQ(UtilInt64::OperateLong("-9223372036854775808", "-1", 4), "-9223372036854775808");
    EXPECT_EQ(UtilInt64::OperateLong("5", "0", 1), "5");
    // Numbers outside 1 to 4 name no operation and give "0".
    EXPECT_EQ(UtilInt64::OperateLong("5", "3", 0), "0");
    EXPECT_EQ(UtilInt64::OperateLong("5", "3", 5), "0");
    // Unsigned division keeps the fraction, unlike the signed one above.
    EXPECT_EQ(UtilInt64::OperateULong("10", "4", 4), "2.5");
    EXPECT_EQ(UtilInt64::OperateULong("10", "0", 4), "0");
    EXPECT_EQ(UtilInt64::OperateULong("0", "1", 2), "18446744073709551615");
    EXPECT_EQ(UtilInt64::CompareULong("18446744073709551615", "1"), 1);
    EXPECT_EQ(UtilInt64::CompareLong("abc", "1"), -100);
    EXPECT_EQ(UtilInt64::CompareLong("-2", "1"), -1);
    // The values are compared, not the texts, so leading zeros make no difference.
    EXPECT_EQ(UtilInt64::CompareLong("7", "0007"), 0);
}

TEST(UtilInt64, ReadsIntegerTextsStrictly) {
    // An empty optional means the text must be refused for that type. "-0" is fine even as
    // unsigned, because its value is 0.
    struct Case {
        const char* text;
        std::optional<int64_t> asLong;
        std::optional<uint64_t> asULong;
    };
    const Case cases[] = {
        {"42", 42, 42u},
        {"  +42\t\n", 42, 42u},
        {"-42", -42, std::nullopt},
        {"-0", 0, 0u},
        {"9223372036854775807", INT64_MAX, 9223372036854775807u},
        {"9223372036854775808", std::nullopt, 9223372036854775808u},
        {"-9223372036854775808", INT64_MIN, std::nullopt},
        {"-9223372036854775809", std::nullopt, std::nullopt},
        {"18446744073709551615", std::nullopt, UINT64_MAX},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"--1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UtilInt64::ParseLong(c.text), c.asLong);
        EXPECT_EQ(UtilInt64::ParseULong(c.text), c.asULong);
        // The refused texts also go through the operations, to show that a parse failure arrives
        // there as "0" or -100.
        if (!c.asLong) {
            EXPECT_EQ(UtilInt64::OperateLong(c.text, "1", 1), "0");
        }
        if (!c.asULong) {
            EXPECT_EQ(UtilInt64::CompareULong("1", c.text), -100);
        }
    }
}

TEST(UtilInt64, AgreesWithPythonWrapping) {
    // The fixed seed gives the same cases on each run, so a failure can be repeated.
    std::mt19937_64 rng(64);
    auto pick = [&](bool isSigned) -> std::string {
        static const uint64_t edges[] = {0,
                                         1,
                                         2,
                                         3,
                                         7,
                                         0x7fffffffffffffffull,
                                         0x8000000000000000ull,
                                         UINT64_MAX,
                                         UINT64_MAX - 1,
                                         1ull << 32,
                                         (1ull << 32) - 1};
        // About two draws in three are random numbers shifted right by 0 to 63 bits, which mixes
        // short and long values. The rest come from the edge table, where wrapping is likely.
        const uint64_t v = rng() % 3 ? (rng() >> (rng() % 64)) : edges[rng() % std::size(edges)];
        return isSigned ? std::to_string(static_cast<int64_t>(v)) : std::to_string(v);
    };
    const char* ops[] = {"add", "sub", "mul", "div"};
    std::vector<std::string> cases;
    std::vector<std::tuple<bool, std::string, std::string, int>> inputs;
    for (int i = 0; i < 300; ++i) {
        const bool isSigned = i % 2 == 0;
        const std::string a = pick(isSigned), b = pick(isSigned);
        // i / 2 moves on once per signed and unsigned pair, so both kinds meet all four
        // operations: i = 0 and 1 add, 2 and 3 subtract, 8 and 9 add again.
        const int op = 1 + i / 2 % 4;
        inputs.emplace_back(isSigned, a, b, op);
        cases.push_back(std::string(isSigned ? "i64 " : "u64 ") + ops[op - 1] + " " + a + " " + b);
    }
    const auto expected = oracle::Ask("integer_oracle.py", cases);
    // Stops here if an answer is lacking, because the loop below indexes both lists together.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const auto& [isSigned, a, b, op] = inputs[i];
        const std::string got = isSigned ? UtilInt64::OperateLong(a, b, op) : UtilInt64::OperateULong(a, b, op);
        EXPECT_EQ(got, expected[i]) << cases[i];
    }
}
