/*
 * Converts script values of differing kinds to integers, floats and flags. Each conversion
 * branches on the kind of the value. A missing value becomes zero or false, and a value that
 * cannot be converted is logged and gives that same result, so the return value alone does not
 * tell the two apart. Both integer widths share ToInteger, and the optional-text forms first wrap
 * their text as a script value.
 */
#include "system/core/util/UtilObject.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "system/core/util/UtilInt64.h"
#include "system/core/util/UtilString.h"

namespace {

using Kind = script::Value::Kind;

// Quotes make an empty text or surrounding spaces visible in the log.
std::string Describe(const script::Value& value) {
    if (value.GetKind() == Kind::String) return "\"" + value.AsString() + "\"";
    return value.Describe();
}

// Logs a line such as ToInt32: "abc" is not an integer, then answers zero or false. T appears in
// no parameter, so callers must name it.
template <typename T>
T Failed(const char* what, const script::Value& value, const char* why) {
    engine::Log::Error(std::string(what) + ": " + Describe(value) + " " + why);
    return T{};
}

// Whole numbers in [lo, hi] from any kind of value.
template <typename T>
T ToInteger(const char* what, const script::Value& value) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    switch (value.GetKind()) {
        case Kind::None:
            return 0;
        case Kind::Bool:
            return value.AsBool() ? 1 : 0;
        case Kind::Integer: {
            const int64_t v = value.AsInteger();
            // For int64_t this test cannot fail; it matters for the narrower int32_t.
            if (v < lo || v > hi) return Failed<T>(what, value, "is outside the range");
            return static_cast<T>(v);
        }
        case Kind::Number: {
            // The default rounding mode rounds halves to even.
            const double r = std::nearbyint(value.AsNumber());
            // hi + 1 is a power of two, exact as a double.
            if (!(r >= static_cast<double>(lo) && r < static_cast<double>(hi) + 1.0))
                return Failed<T>(what, value, "is outside the range");
            // NaN fails both comparisons, so the negated test above has caught it before this
            // cast. For int32_t, 2147483647.4 rounds to 2147483647 and passes, while 2147483647.5
            // rounds to 2147483648 and is refused.
            return static_cast<T>(r);
        }
        case Kind::String: {
            bool negative = false;
            uint64_t magnitude = 0;
            // The limit after a minus sign is one higher, so int32_t accepts "-2147483648" but not
            // "2147483648". A text is not rounded as a number is: "2.5" is refused here, while the
            // number 2.5 gives 2.
            switch (UtilInt64::ReadInteger(value.AsString(), static_cast<uint64_t>(hi), static_cast<uint64_t>(hi) + 1,
                                           negative, magnitude)) {
                case UtilInt64::ReadResult::NotAnInteger:
                    return Failed<T>(what, value, "is not an integer");
                case UtilInt64::ReadResult::OutOfRange:
                    return Failed<T>(what, value, "is outside the range");
                case UtilInt64::ReadResult::Ok:
                    break;
            }
            // The subtraction wraps in 64 bits and the cast keeps the low bits of T: a magnitude
            // of 5 becomes -5, and 2147483648 becomes the lowest int32_t.
            return negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
        }
        default:
            return Failed<T>(what, value, "cannot be converted to a number");
    }
}

// An absent text becomes a value of kind None, which converts to 0 or false without a log entry,
// whereas an empty text is logged as a failure.
script::Value OfText(const std::optional<std::string>& text) { return text ? script::Value(*text) : script::Value(); }

}  // namespace

int32_t UtilObject::ToInt32(const script::Value& value) { return ToInteger<int32_t>("ToInt32", value); }
int64_t UtilObject::ToInt64(const script::Value& value) { return ToInteger<int64_t>("ToInt64", value); }

float UtilObject::ToFloat(const script::Value& value) {
    switch (value.GetKind()) {
        case Kind::None:
            return 0;
        case Kind::Bool:
            return value.AsBool() ? 1.0f : 0.0f;
        case Kind::Integer:
            // A float holds whole numbers exactly up to 16777216; larger ones may be rounded.
            return static_cast<float>(value.AsInteger());
        case Kind::Number:
            return static_cast<float>(value.AsNumber());
        case Kind::String: {
            // Trim gives a view, so the text needs a named variable that lives until parsing is
            // done.
            const std::string text = value.AsString();
            std::string_view s = UtilString::Trim(text);
            // from_chars takes a leading minus sign but not a plus sign.
            if (!s.empty() && s.front() == '+') s.remove_prefix(1);
            double d = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
            // The whole trimmed text must be used up, so "1.5x" fails although 1.5 was read. A
            // value beyond the range of double, such as "1e999", fails through ec. "1e3" reads as
            // 1000.
            if (s.empty() || ec != std::errc() || end != s.data() + s.size())
                return Failed<float>("ToFloat", value, "is not a number");
            return static_cast<float>(d);
        }
        default:
            return Failed<float>("ToFloat", value, "cannot be converted to a number");
    }
}

bool UtilObject::ToBool(const script::Value& value) {
    switch (value.GetKind()) {
        case Kind::None:
            return false;
        case Kind::Bool:
            return value.AsBool();
        case Kind::Integer:
            return value.AsInteger() != 0;
        case Kind::Number:
            // Nothing is rounded first, so 0.5 counts as true although ToInt32 turns it into 0.
            return value.AsNumber() != 0;
        case Kind::String: {
            // The trimmed view is copied within this statement, while the text it points into
            // still exists, and the copy can then be changed to lower case.
            std::string s(UtilString::Trim(value.AsString()));
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF.
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (s == "true") return true;
            if (s == "false") return false;
            // " TRUE " is accepted, but the texts "1" and "0" end here, unlike the integers 1 and
            // 0.
            return Failed<bool>("ToBool", value, "is not true or false");
        }
        default:
            return Failed<bool>("ToBool", value, "cannot be converted to a flag");
    }
}

int32_t UtilObject::ToInt32(const std::optional<std::string>& text) { return ToInt32(OfText(text)); }
bool UtilObject::ToBool(const std::optional<std::string>& text) { return ToBool(OfText(text)); }
