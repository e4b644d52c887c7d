/*
 * Exposes UIClickActivate to Lua, with targets edited through calls instead of as a field.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/input/UIClickActivate.h"

using namespace toolkit;

void RegisterUIClickActivate(lua_State* L) {
    script::Class<UIClickActivate>(L, "UIClickActivate")
        .Base<engine::Behaviour>()
        .Field("state", &UIClickActivate::state)
        .Field("flip", &UIClickActivate::flip)
        .Method("AddTarget",
                [](UIClickActivate& a, engine::Ref<engine::GameObject> go) {
                    // Duplicates are kept: with flip, an object added twice is switched off and on
                    // again by one click.
                    if (go) a.targets.push_back(std::move(go));
                })
        .Method("ClearTargets", [](UIClickActivate& a) { a.targets.clear(); })
        .Method("Activate", &UIClickActivate::Activate);
}
