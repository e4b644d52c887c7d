/*
 * Reads and changes the active pipeline asset by way of its JSON form. GetSetting turns the asset
 * into a dictionary; Modify replaces values in that dictionary, writes it back over the asset and
 * sets the asset as the pipeline again.
 */
#include "system/effects/CUniversalRP.h"

#include <set>

#include "engine/ForwardPipelineAsset.h"
#include "engine/JsonUtility.h"
#include "engine/QualitySettings.h"
#include "system/core/log/DB.h"

namespace {
engine::RenderPipelineAsset* ActiveAsset() {
    engine::RenderPipelineAsset* a = engine::QualitySettings::GetRenderPipeline().get();
    // Another kind of pipeline counts as none, so its fields are not touched.
    if (!a || std::string(a->GetPipelineKind()) != engine::ForwardPipelineAsset::kKind) return nullptr;
    return a;
}
}  // namespace

nlohmann::json CUniversalRP::GetSetting() {
    engine::RenderPipelineAsset* a = ActiveAsset();
    if (!a) return nullptr;
    // Parsing without exceptions gives a discarded value on bad text, which the object test below
    // turns into null.
    nlohmann::json j = nlohmann::json::parse(engine::JsonUtility::ToJson(a), nullptr, false);
    return j.is_object() ? j : nlohmann::json();
}

bool CUniversalRP::Modify(const KeyValues& keyValues) {
    engine::RenderPipelineAsset* a = ActiveAsset();
    nlohmann::json settings = GetSetting();
    if (!a || !settings.is_object()) {
        DB::LogWarning("CUniversalRP.Modify: no render pipeline settings of the expected kind are active");
        return false;
    }
    std::set<std::string, std::less<>> seen;
    for (const auto& [key, value] : keyValues) {
        // Two script keys with the same text (1 and "1") name one setting:
        // the first wins and the clash is said.
        if (!seen.insert(key).second) {
            DB::LogWarning("CUniversalRP.Modify: the key \"" + key + "\" is given twice; the later value is ignored");
            continue;
        }
        auto it = settings.find(key);
        // A key the settings lack is passed over without a warning, and the result is still true.
        if (it != settings.end()) *it = value;
    }
    // Holds a reference while the asset is overwritten and set again.
    engine::Ref<engine::RenderPipelineAsset> keep(a);
    engine::JsonUtility::FromJsonOverwrite(settings.dump(), a);
    engine::QualitySettings::SetRenderPipeline(keep);
    return true;
}
