#pragma once
// The play request of one effect: where, how large, on which layer, for how
// long, after which delay, and whom to call when its life ends. One order
// belongs to one effect and is reused for each of its plays.

#include <memory>
#include <string>

#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/effects/EffectMoveData.h"

class EfxOrder {
public:
    static constexpr const char* kDefaultLayer = "Default";

    std::string name;  // empty reads as none
    float delay = 0;
    float buf_delay = 0;
    float duration = 0;
    engine::Ref<engine::Transform> parent;
    engine::Vector3 scale{1, 1, 1};
    float particlesScale = 0;
    EVENT_ELEMENT callback;
    script::Value param;
    std::string key;
    engine::Vector3 pos;
    engine::Vector3 Euler;
    std::shared_ptr<EffectMoveData> moveParam;
    std::string layer = kDefaultLayer;
    bool isForce = false;
    bool isSkill = false;

    // Back to a fresh request for the next user of the effect. The caller's
    // parameter and the flight parameters are let go too (the flight's
    // object belongs to whoever made it, who may be using it elsewhere), so
    // nothing of one play reaches the next; pos and Euler stay.
    void reset();
};
