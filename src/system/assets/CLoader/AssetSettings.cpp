/*
 * Reads loader settings as text or whole numbers from GameData. A local value wins even when it is
 * empty, and a key found nowhere reads as an empty string.
 */
#include "system/assets/CLoader/AssetSettings.h"

#include <charconv>

#include "system/core/settings/GameData.h"

namespace CLoader {

std::string AssetSettings::Get(const std::string& key) {
    GameData* gd = GameData::getInstance();
    if (auto v = gd->GetLocalValue(key)) return *v;
    return gd->GetSourceValue(key).value_or("");
}

int64_t AssetSettings::GetInt(const std::string& key, int64_t fallback) {
    const std::string text = Get(key);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number in range: "10" gives 10, while "10s", an empty text or an
    // overflow gives the fallback.
    if (ec != std::errc() || p != text.data() + text.size()) return fallback;
    return v;
}

}  // namespace CLoader
