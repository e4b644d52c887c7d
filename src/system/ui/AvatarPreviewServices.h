#pragma once
// What the value binding needs of the avatar preview, a world component
// built above the UI: its four script-set properties. The world installs it
// at start; until then those properties set nothing (one error line).

#include <string>

#include "engine/Component.h"
#include "engine/Service.h"
#include "system/assets/CAvatarElementData.h"

class AvatarPreviewServices : public engine::Service<AvatarPreviewServices> {
public:
    static constexpr const char* kServiceName = "Avatar preview services";
    static constexpr const char* kTypeName = "CAvatarModel";

    // Each fails (an exception) when the component is not an avatar preview.
    virtual void SetAssetName(engine::Component* preview, const std::string& name) = 0;
    virtual void SetAniName(engine::Component* preview, const std::string& name) = 0;
    virtual void SetLayerName(engine::Component* preview, const std::string& name) = 0;
    virtual void UpdateElement(engine::Component* preview, const CAvatarElementData& data) = 0;
};
