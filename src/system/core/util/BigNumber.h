#pragma once
// Exact signed integer arithmetic on decimal texts of any length, for the
// scripts. A number text is an optional "-" and one or more digits; results
// carry no leading zeros and zero is "0". Where a result cannot be computed
// the operation answers with one of the fixed texts below, never a failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BigNumber {
public:
    using Text = std::optional<std::string_view>;  // none is a null argument

    // Digit bound of the 64-bit fast paths.
    static constexpr int32_t MAX_LEN = 19;

    static constexpr std::string_view NOT_A_NUMBER = "输入的参数不全是数字";
    static constexpr std::string_view DIVIDE_BY_ZERO = "除数不能为0";
    static constexpr std::string_view NO_REMAINDER = "无法计算出余数";

    BigNumber() = default;

    static std::string BigNumAdd(Text strNum1, Text strNum2);
    static std::string BigNumSub(Text strNum1, Text strNum2);
    static std::string BigNumMul(Text strNum1, Text strNum2);
    // {quotient, remainder}; the remainder is never negative.
    static std::vector<std::string> BigNumDiv(Text strNum1, Text strNum2);
    // 0 equal, 1 strNum1 larger, 2 strNum2 larger, -1 when either is null or
    // not a number text.
    static int32_t BigNumCompare(Text strNum1, Text strNum2);
    // Euclid's steps; the result keeps the sign of the argument it came from.
    static std::string gcd(Text strNum1, Text strNum2);
    static bool IsEachPrime(Text strNum1, Text strNum2);

    static bool IsNumberText(std::string_view text);
};
