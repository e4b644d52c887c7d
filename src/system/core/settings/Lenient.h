#pragma once
// Lenient reading of setting texts through UtilObject: a missing value is 0
// or false without a word; a text that does not convert is logged at error
// level and is 0 or false.

#include <cstdint>
#include <optional>
#include <string>

namespace Lenient {
int32_t ToInt32(const std::optional<std::string>& text);
bool ToBool(const std::optional<std::string>& text);
}  // namespace Lenient
