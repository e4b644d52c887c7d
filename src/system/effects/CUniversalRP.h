#pragma once
// The scripts' view of the active render pipeline's settings: the stored
// fields of the pipeline asset as a JSON dictionary, read and overwritten by
// name. Only fields the asset already holds are ever replaced.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class CUniversalRP {
public:
    using KeyValues = std::vector<std::pair<std::string, nlohmann::json>>;

    // The settings dictionary; null JSON when no pipeline asset of the
    // expected kind is active.
    static nlohmann::json GetSetting();
    // Replaces the value of each key the settings hold (in order; a later
    // pair for the same key is reported and skipped), writes the asset back
    // and makes it active again. False when there is no asset to change.
    static bool Modify(const KeyValues& keyValues);
};
