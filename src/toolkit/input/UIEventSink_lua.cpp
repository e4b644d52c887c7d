/*
 * Exposes UIEventSink to Lua: Get plus three of its callbacks, which can be set but not read back.
 * Assigning one replaces the callback set before, also one set from C++. Get checks for a null
 * object here because the C++ Get does not.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/input/UIEventSink.h"

using namespace toolkit;

void RegisterUIEventSink(lua_State* L) {
    script::Class<UIEventSink>(L, "UIEventSink")
        .Base<engine::Component>()
        .StaticMethod("Get",
                      [](engine::GameObject* go) { return go ? UIEventSink::Get(go) : engine::Ref<UIEventSink>(); })
        .WriteOnlyProperty("onClick",
                           [](UIEventSink& s, std::function<void(engine::GameObject*)> fn) { s.onClick = fn; })
        .WriteOnlyProperty("onPress",
                           [](UIEventSink& s, std::function<void(engine::GameObject*, bool)> fn) { s.onPress = fn; })
        .WriteOnlyProperty("onDrag", [](UIEventSink& s, std::function<void(engine::GameObject*, engine::Vector2)> fn) {
            s.onDrag = fn;
        });
}
