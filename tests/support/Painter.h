#pragma once
// A component that runs a test's function in the immediate-mode GUI pass and
// another in the debug-drawing pass.

#include <functional>

#include "engine/DebugDraw.h"
#include "engine/DebugDrawer.h"
#include "engine/SwitchableComponent.h"

namespace support {

class Painter : public engine::SwitchableComponent, public engine::DebugDrawer {
public:
    std::function<void()> gui, debug;
    void Awake() override { engine::DebugDraw::AddDrawer(this); }
    void OnImmediateGui() override {
        if (gui) gui();
    }
    void OnDebugDraw() override {
        if (debug) debug();
    }
};

}  // namespace support
