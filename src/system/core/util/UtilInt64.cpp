/*
 * Reads decimal texts as 64-bit integers, compares or combines them, and writes arithmetic results
 * back as text. Signed and unsigned input both go through ReadInteger and differ in the limits
 * they pass to it. The parsers turn its answer into an optional value, and the compare and operate
 * functions turn an empty optional into a fixed answer.
 */
#include "system/core/util/UtilInt64.h"

#include <cstdio>

#include "system/core/util/UtilString.h"

namespace {

template <typename T>
int32_t Order(T a, T b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

}  // namespace

UtilInt64::ReadResult UtilInt64::ReadInteger(std::string_view text, uint64_t maxPositive, uint64_t maxNegative,
                                             bool& negative, uint64_t& magnitude) {
    text = UtilString::Trim(text);
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Turns away an empty text, a lone sign, a second sign and fractions such as 1.5.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return ReadResult::NotAnInteger;
    const uint64_t limit = negative ? maxNegative : maxPositive;
    uint64_t v = 0;
    for (char c : text) {
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v cannot wrap. With a limit of 2147483647 and v at
        // 214748364, a digit 7 passes but 8 does not, since (limit - 8) / 10 is 214748363. The
        // first test keeps limit - d from going below zero.
        if (d > limit || v > (limit - d) / 10) return ReadResult::OutOfRange;
        v = v * 10 + d;
    }
    // The magnitude is written on success alone, while negative is set in each case.
    magnitude = v;
    return ReadResult::Ok;
}

std::optional<int64_t> UtilInt64::ParseLong(std::string_view text) {
    bool negative = false;
    uint64_t magnitude = 0;
    // The negative side reaches one further than the positive, down to -9223372036854775808.
    if (ReadInteger(text, INT64_MAX, static_cast<uint64_t>(INT64_MAX) + 1, negative, magnitude) != ReadResult::Ok)
        return std::nullopt;
    // Negating in unsigned form also covers the lowest value, whose magnitude does not fit a
    // signed 64-bit integer.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

std::optional<uint64_t> UtilInt64::ParseULong(std::string_view text) {
    bool negative = false;
    uint64_t magnitude = 0;
    // With a limit of 0 after a minus sign, "-5" is out of range.
    if (ReadInteger(text, UINT64_MAX, 0, negative, magnitude) != ReadResult::Ok) return std::nullopt;
    return magnitude;  // "-0" reads as 0
}

int32_t UtilInt64::CompareLong(std::string_view v1, std::string_view v2) {
    const auto a = ParseLong(v1);
    const auto b = ParseLong(v2);
    // -100 lies outside the results of Order, so it cannot be mistaken for a comparison.
    return a && b ? Order(*a, *b) : -100;
}

int32_t UtilInt64::CompareULong(std::string_view v1, std::string_view v2) {
    const auto a = ParseULong(v1);
    const auto b = ParseULong(v2);
    return a && b ? Order(*a, *b) : -100;
}

std::string UtilInt64::OperateLong(std::string_view v1, std::string_view v2, int32_t op) {
    const auto a = ParseLong(v1);
    const auto b = ParseLong(v2);
    if (!a || !b) return "0";
    // Wrapping arithmetic is done on the unsigned forms.
    const uint64_t x = static_cast<uint64_t>(*a);
    const uint64_t y = static_cast<uint64_t>(*b);
    switch (op) {
        case 1:
            // 9223372036854775807 plus 1 gives -9223372036854775808.
            return std::to_string(static_cast<int64_t>(x + y));
        case 2:
            return std::to_string(static_cast<int64_t>(x - y));
        case 3:
            return std::to_string(static_cast<int64_t>(x * y));
        case 4:
            if (*b == 0) return "0";
            // The lowest value divided by -1 does not fit and would be undefined in signed
            // division; this form wraps it back to itself.
            if (*b == -1) return std::to_string(static_cast<int64_t>(0 - x));
            return std::to_string(*a / *b);
        default:
            return "0";
    }
}

std::string UtilInt64::OperateULong(std::string_view v1, std::string_view v2, int32_t op) {
    const auto a = ParseULong(v1);
    const auto b = ParseULong(v2);
    if (!a || !b) return "0";
    switch (op) {
        case 1:
            return std::to_string(*a + *b);
        case 2:
            // 0 minus 1 gives 18446744073709551615.
            return std::to_string(*a - *b);
        case 3:
            return std::to_string(*a * *b);
        case 4: {
            if (*b == 0) return "0";
            char text[40];
            // 7 by 2 gives 3.5, 10 by 2 gives 5, and a quotient of 10 to the 16th gives 1E+16.
            // Operands above 2 to the 53rd may be rounded when they become doubles.
            std::snprintf(text, sizeof text, "%.15G", static_cast<double>(*a) / static_cast<double>(*b));
            return text;
        }
        default:
            return "0";
    }
}
