#pragma once
// The engine's object serialiser: an asset's stored fields as JSON text,
// and the overwrite of those fields from such text.

#include <string>
#include <string_view>

#include "engine/RenderPipelineAsset.h"

namespace engine {

class JsonUtility {
public:
    // Empty for none.
    static std::string ToJson(const RenderPipelineAsset* asset);
    // False (with a warning) for text that does not parse or fields of the
    // wrong form; fields the text does not name keep their values.
    static bool FromJsonOverwrite(std::string_view text, RenderPipelineAsset* asset);
};

}  // namespace engine
