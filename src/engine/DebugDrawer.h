#pragma once
// A component that draws in the developer drawing pass (DebugDraw): derive
// from it beside the component base and register once with
// DebugDraw::AddDrawer (in Awake); the pass calls OnDebugDraw while the
// component is active and enabled, and forgets it once it is destroyed.

namespace engine {

class DebugDrawer {
public:
    virtual ~DebugDrawer() = default;
    virtual void OnDebugDraw() = 0;
};

}  // namespace engine
