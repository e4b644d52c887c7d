#pragma once
// Lenient reading of setting texts (a missing value is 0 or false without a
// word; a text that does not convert is logged at error level and is 0 or
// false), as the build settings and switches are read.

#include <cstdint>
#include <optional>
#include <string>

namespace Lenient {
int32_t ToInt32(const std::optional<std::string>& text);
bool ToBool(const std::optional<std::string>& text);
}  // namespace Lenient

struct ScriptValue;
namespace Lenient {
// A script's answer: a number rounds half to even (out of range fails), a
// text is read as above, a flag is 1 or 0, none is 0; anything else fails.
int32_t ToInt32(const ScriptValue& value);
}  // namespace Lenient
