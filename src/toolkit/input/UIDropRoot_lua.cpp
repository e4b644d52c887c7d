/*
 * Exposes the current drop root's transform to Lua as a read-only static property, looked up anew
 * on each read.
 */
#include "script/Class.h"
#include "toolkit/input/UIDropRoot.h"

using namespace toolkit;

void RegisterUIDropRoot(lua_State* L) {
    script::Class<UIDropRoot>(L, "UIDropRoot").Base<engine::Behaviour>().StaticProperty("root", [] {
        return engine::Ref<engine::Transform>(UIDropRoot::root());
    });
}
