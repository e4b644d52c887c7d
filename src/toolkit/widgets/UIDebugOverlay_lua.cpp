/*
 * Exposes the debug overlay to Lua: the composed text, the raycast switch, the kept lines and the
 * calls that log and clear.
 */
#include <deque>
#include <vector>

#include "script/Class.h"
#include "toolkit/widgets/UIDebugOverlay.h"

using namespace toolkit;

void RegisterUIDebugOverlay(lua_State* L) {
    script::Class<UIDebugOverlay>(L, "UIDebugOverlay")
        .Base<engine::Behaviour>()
        .Property("text", &UIDebugOverlay::text)
        .StaticProperty("debugRaycast", &UIDebugOverlay::debugRaycast, &UIDebugOverlay::SetDebugRaycast)
        .StaticProperty("lines",
                        [] {
                            // Copies the deque into a vector, so later Log or Clear calls do not
                            // change what a script already holds.
                            const auto& l = UIDebugOverlay::lines();
                            return std::vector<std::string>(l.begin(), l.end());
                        })
        .StaticMethod("Log", &UIDebugOverlay::Log)
        .StaticMethod("Clear", &UIDebugOverlay::Clear);
}
