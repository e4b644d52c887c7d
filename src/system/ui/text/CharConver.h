#pragma once
// Folds traditional Chinese characters to simplified ones, one UTF-16 code
// unit at a time, so a listed word and a typed text meet in one script.
// One lookup in a flat table, no chaining.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace Orvel::Extensions {

class CharConver {
public:
    // The pair texts the table is built from (same length; a later pair
    // overwrites an earlier one for the same source).
    static std::u16string_view traditional();
    static std::u16string_view simplify();
    // 0: the unit has no mapping.
    static const std::array<char16_t, 65536>& TradToSimp();
    static char16_t GetSimp(char16_t c) {
        const char16_t s = TradToSimp()[c];
        return s != 0 ? s : c;
    }
};

}  // namespace Orvel::Extensions
