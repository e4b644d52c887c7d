#pragma once
// 64-bit integer arithmetic for the scripts, whose numbers cannot hold 64
// bits: operands and results are decimal texts. Unreadable input gives the
// fixed answers below rather than a failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class UtilInt64 {
public:
    // 1 when v1 > v2, -1 when v1 < v2, 0 when equal, -100 when a text does not read.
    static int32_t CompareLong(std::string_view v1, std::string_view v2);
    static int32_t CompareULong(std::string_view v1, std::string_view v2);
    // op 1 add, 2 subtract, 3 multiply (all wrapping), 4 divide (toward zero;
    // "0" for a zero divisor); "0" for unreadable texts or another op.
    static std::string OperateLong(std::string_view v1, std::string_view v2, int32_t op);
    // As OperateLong on unsigned values, except op 4: the quotient as a
    // double in the general form with up to 15 significant digits.
    static std::string OperateULong(std::string_view v1, std::string_view v2, int32_t op);

    // Integer texts: white space around, an optional leading sign, digits.
    static std::optional<int64_t> ParseLong(std::string_view text);
    static std::optional<uint64_t> ParseULong(std::string_view text);

    // The one reader of integer texts (the lenient conversions use it too):
    // sign and magnitude, which may reach maxPositive, or maxNegative after
    // a minus sign.
    enum class ReadResult { Ok, NotAnInteger, OutOfRange };
    static ReadResult ReadInteger(std::string_view text, uint64_t maxPositive, uint64_t maxNegative, bool& negative,
                                  uint64_t& magnitude);
};
