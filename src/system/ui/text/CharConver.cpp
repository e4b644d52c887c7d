/*
 * Builds the folding table on the first call, from two parallel texts, and hands the same table to
 * later callers.
 */
#include "system/ui/text/CharConver.h"

#include <algorithm>

namespace Orvel::Extensions {

namespace {
#include "system/ui/text/CharConverTable.inc"
}  // namespace

std::u16string_view CharConver::traditional() { return {kTraditional, std::size(kTraditional) - 1}; }
std::u16string_view CharConver::simplify() { return {kSimplify, std::size(kSimplify) - 1}; }

const std::array<char16_t, 65536>& CharConver::TradToSimp() {
    static const std::array<char16_t, 65536> table = [] {
        std::array<char16_t, 65536> t{};
        const std::u16string_view from = traditional(), to = simplify();
        const size_t n = std::min(from.size(), to.size());
        // Pairs go by position and the shorter text sets their count; units not listed stay 0,
        // which GetSimp returns unchanged.
        for (size_t i = 0; i < n; ++i) t[from[i]] = to[i];
        return t;
    }();
    return table;
}

}  // namespace Orvel::Extensions
