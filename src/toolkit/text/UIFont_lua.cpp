/*
 * Binds the font component to Lua with its size, sprite name and atlas open to change, while
 * isDynamic is read-only because it follows from dynamicFont.
 */
#include <map>
#include <memory>
#include <string>

#include "script/Class.h"
#include "toolkit/text/UIFont.h"

using namespace toolkit;

void RegisterUIFont(lua_State* L) {
    script::Class<UIFont>(L, "UIFont")
        .Base<engine::Behaviour>()
        .Field("size", &UIFont::size)
        .Field("spriteName", &UIFont::spriteName)
        .Property("isDynamic", &UIFont::isDynamic)
        .Property(
            "atlas", [](const UIFont& f) { return f.atlas; },
            [](UIFont& f, UIAtlas* a) { f.atlas = engine::Ref<UIAtlas>(a); });
}
