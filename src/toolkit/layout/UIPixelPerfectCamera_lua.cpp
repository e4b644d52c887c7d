/*
 * Gives Lua the unitsPerPixel field and Apply, which puts a changed value into effect without
 * waiting for LateFrame.
 */
#include <deque>
#include <vector>

#include "script/Class.h"
#include "toolkit/layout/UIPixelPerfectCamera.h"

using namespace toolkit;

void RegisterUIPixelPerfectCamera(lua_State* L) {
    script::Class<UIPixelPerfectCamera>(L, "UIPixelPerfectCamera")
        .Base<engine::Behaviour>()
        .Field("unitsPerPixel", &UIPixelPerfectCamera::unitsPerPixel)
        .Method("Apply", &UIPixelPerfectCamera::Apply);
}
