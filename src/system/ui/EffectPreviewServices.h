#pragma once
// What the value binding needs of the effect preview, an effects component
// built above the UI: its model name. The effects install it at start; until
// then the property sets nothing (one error line).

#include <string>

#include "engine/Component.h"
#include "engine/Service.h"

class EffectPreviewServices : public engine::Service<EffectPreviewServices> {
public:
    static constexpr const char* kServiceName = "Effect preview services";
    static constexpr const char* kTypeName = "CEffectModel";

    // Fails (an exception) when the component is not an effect preview.
    virtual void SetModelName(engine::Component* preview, const std::string& name) = 0;
};
