/*
 * Lets Lua set the viewport follower's camera, corners and full size, and call Apply when the
 * viewport must change before the next LateFrame.
 */
#include <deque>
#include <vector>

#include "script/Class.h"
#include "toolkit/layout/UIViewportFollower.h"

using namespace toolkit;

void RegisterUIViewportFollower(lua_State* L) {
    script::Class<UIViewportFollower>(L, "UIViewportFollower")
        .Base<engine::Behaviour>()
        .Field("sourceCamera", &UIViewportFollower::sourceCamera)
        .Field("topLeft", &UIViewportFollower::topLeft)
        .Field("bottomRight", &UIViewportFollower::bottomRight)
        .Field("fullSize", &UIViewportFollower::fullSize)
        .Method("Apply", &UIViewportFollower::Apply);
}
