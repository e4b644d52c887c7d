#pragma once
// The binding layer's host component: lives on its own scene object while a
// Lua server runs and ticks it once per frame (registration, timers, waits).

#include "engine/SwitchableComponent.h"

namespace script {

class LuaServer;

class LuaHost : public engine::SwitchableComponent {
public:
    static constexpr const char* kObjectName = "LuaHost";

    void Update() override;
    void OnDestroy() override;

private:
    friend class LuaServer;
    LuaServer* m_server = nullptr;
};

}  // namespace script
