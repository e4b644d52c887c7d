#pragma once
// What the scene manager's effect preloading needs of the effects, which are
// built above the world: the effects install it at start.

#include <string>

#include "engine/Service.h"

class SceneEffectServices : public engine::Service<SceneEffectServices> {
public:
    static constexpr const char* kServiceName = "Scene effect services";
    // Loads `count` idle copies of the effect into the effect pool.
    virtual void preLoadEfx(const std::string& name, int32_t count, bool isCache, bool isShow) = 0;
};
