#pragma once
// The bundle dependency table for the scripts: Init fetches the current
// table through the download queue and falls back to the shipped one; then
// GetDependencies names the bundles to load before an asset. The table is
// read by the one JSON reader the loader facade uses too.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "system/assets/CLoader/DependencyTable.h"
#include "system/core/callbacks/CallbackTypes.h"

class CDependenceManager : public engine::SwitchableComponent {
public:
    static CDependenceManager* getInstance();
    static engine::Ref<CDependenceManager> g_instance;

    const std::string jsonName = CLoader::DependencyTable::kFileName;

    void Init(EVENT_VOID fnFinish);
    // Dependencies in table order, then the asset's own file name; none for a
    // name not in the table. A name without an extension gets ".ab".
    std::optional<std::vector<std::string>> GetDependencies(const std::string& assetName) const;
    // The same as a list (empty for a name not in the table).
    std::vector<std::string> GetDependenciesByLua(const std::string& assetName) const;

    void OnComplete();
    void OnError(int32_t errorCode);
    void OnProgress(float, float, int64_t, int64_t) {}

    const CLoader::DependencyTable::Map& Table() const { return dependency; }

private:
    void Finish();
    CLoader::DependencyTable::Map dependency;
    EVENT_VOID onFinish;
};
