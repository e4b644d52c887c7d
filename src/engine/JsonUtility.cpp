/*
 * Turns an asset's stored fields into JSON text and back; in both directions a null or destroyed
 * asset ends the call at once, without a log line.
 */
#include "engine/JsonUtility.h"

#include "engine/Log.h"

namespace engine {

std::string JsonUtility::ToJson(const RenderPipelineAsset* asset) {
    if (!asset || asset->IsDestroyed()) return {};
    return asset->WriteFields().dump();
}

bool JsonUtility::FromJsonOverwrite(std::string_view text, RenderPipelineAsset* asset) {
    if (!asset || asset->IsDestroyed()) return false;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log::Warning("JsonUtility.FromJsonOverwrite: the text is no JSON");
        return false;
    }
    std::string error;
    if (!asset->ReadFields(j, &error)) {
        Log::Warning("JsonUtility.FromJsonOverwrite: " + error);
        return false;
    }
    return true;
}

}  // namespace engine
