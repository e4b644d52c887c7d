#pragma once
// Lenient conversions of any value (none, a text, a flag, a number) to a
// number or a flag. None gives 0 or false silently; a value that does not
// convert is logged at the engine's Error level and gives 0 or false.
// Values are the system's "any object" (script::Value); tables, functions
// and engine objects never convert.

#include <cstdint>
#include <optional>
#include <string>

#include "script/Value.h"

class UtilObject {
public:
    // Texts: a decimal integer with white space around and a leading sign.
    // Floating-point numbers round to the nearest integer, halves to even;
    // anything outside the range fails. Flags are 1 or 0.
    static int32_t ToInt32(const script::Value& value);
    static int64_t ToInt64(const script::Value& value);
    // Texts: a decimal floating-point number with "." as the point.
    static float ToFloat(const script::Value& value);
    // Texts: "true" or "false" in any letter case, white space around;
    // numbers: true when not zero.
    static bool ToBool(const script::Value& value);

    // Setting texts: a missing text reads as none.
    static int32_t ToInt32(const std::optional<std::string>& text);
    static bool ToBool(const std::optional<std::string>& text);
};
