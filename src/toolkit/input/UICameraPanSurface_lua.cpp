/*
 * Exposes UICameraPanSurface to Lua with its target, so a script can choose which pan it drives.
 */
#include <deque>
#include <vector>

#include "script/Class.h"
#include "toolkit/input/UICameraPanSurface.h"

using namespace toolkit;

void RegisterUICameraPanSurface(lua_State* L) {
    script::Class<UICameraPanSurface>(L, "UICameraPanSurface")
        .Base<engine::Behaviour>()
        .Field("target", &UICameraPanSurface::target);
}
