#pragma once
// What avatars need of the effects, which are built above the world: the
// effects install it at start. Until then an avatar has no effects to
// recycle or show.

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Service.h"

class AvatarEffectServices : public engine::Service<AvatarEffectServices> {
public:
    static constexpr const char* kServiceName = "Avatar effect services";
    // Recycles (with stop) every effect under the object, inactive ones
    // included; with onlyRemoveParent, only those marked to leave their parent.
    virtual void RecycleEffects(engine::GameObject* root, bool onlyRemoveParent) = 0;
    // The objects of the effects under the object.
    virtual std::vector<engine::Ref<engine::GameObject>> EffectObjects(engine::GameObject* root,
                                                                       bool includeInactive) = 0;
    // Every alpha-fade effect part under the object, inactive ones included,
    // takes the layer name it puts its object on when it plays.
    virtual void SetAlphaEffectLayer(engine::GameObject* root, const std::string& layerName) = 0;
    // Fills `out` with the root transforms of the effects on the object or
    // its active descendants that are marked to keep their own facing while
    // the avatar turns.
    virtual void DetachedEffects(engine::GameObject* root, std::vector<engine::Ref<engine::Transform>>& out) = 0;

    // The installed services, or none without a message (the effects may
    // not be part of this program).
    static AvatarEffectServices* Quiet() { return IsInstalled() ? Find() : nullptr; }
};
