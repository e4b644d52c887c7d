/*
 * Registers the CHeadAnchor enum with Lua under the same names as in C++.
 */
#include "system/effects/CHeadAnchor_lua.h"

#include "script/Class.h"
#include "system/effects/CHeadAnchor.h"

void RegisterCHeadAnchor(lua_State* L) {
    // Values are taken from the enumerators, so renumbering them needs no change here, but a new
    // one must be added.
    script::Enum<CHeadAnchor>(L, "CHeadAnchor")
        .Value("BottomLeft", CHeadAnchor::BottomLeft)
        .Value("Left", CHeadAnchor::Left)
        .Value("TopLeft", CHeadAnchor::TopLeft)
        .Value("Top", CHeadAnchor::Top)
        .Value("TopRight", CHeadAnchor::TopRight)
        .Value("Right", CHeadAnchor::Right)
        .Value("BottomRight", CHeadAnchor::BottomRight)
        .Value("Bottom", CHeadAnchor::Bottom)
        .Value("Center", CHeadAnchor::Center);
}
